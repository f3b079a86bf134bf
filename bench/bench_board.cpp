// Battle frame speed: GameBoard::update on a level with 200 creeps walking three long roads
// and 20 towers choosing targets and firing, on the null back end, beside a plain loop that
// moves 200 structs along the same polylines with the same step rule (the floor any board
// pays for movement alone). Prints frames per second of both and their ratio.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/Config.h"
#include "board/GameBoard.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"

namespace {

// Both benchmarks use this count, so the printed ratio compares equal crowds. Creep i takes road i
// % 3, which puts 67, 67 and 66 creeps on the three roads.
constexpr int kCreeps = 200;
constexpr int kTowers = 20;
constexpr float kDt = 1.0f / 60;

// Three zigzag roads across a 1024x768 map, long enough that nobody arrives during a run.
std::vector<std::vector<Point>> roads() {
  // Points repeat every four: for r = 0 they run (60,150), (960,150), (60,190), (960,190) and back
  // to the first. A leg is about 900 units, so 400 points give roughly 359 000 units of road.
  std::vector<std::vector<Point>> out;
  for (int r = 0; r < 3; ++r) {
    std::vector<Point> p;
    for (int i = 0; i < 400; ++i) {
      float x = (i % 2 == 0) ? 60.f : 960.f;
      float y = 150.f + 200.f * static_cast<float>(r) + static_cast<float>(i % 4 < 2 ? 0 : 40);
      p.emplace_back(x, y);
    }
    out.push_back(p);
  }
  return out;
}

// Replaces both unit files on each run, so edits made in the temporary directory are lost. The
// streams are temporaries that close at the end of their statement, so the data is on disk before
// anything reads it. Walker health is huge beside the turret's damage of 5 so that shots do not
// thin out the crowd while timing. The velocity of 60 is repeated by hand in the plain loop, and
// the two must change together.
void writeData(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "ini" / "units");
  std::ofstream(dir / "ini" / "units" / "walker.xml") << R"(<walker name="walker" unittype="creep" health="1000000000" velocity="60" lifecost="1">
  <machine_unit>
    <transitions><sleep move="move"/><move stop="stop"/><stop move="move"/><move die="death"/><death stop="stop"/></transitions>
    <params><state_death duration="0.5"/></params>
  </machine_unit>
  <mover><params><allowangles value="0,90,180,270"/><thresold value="45"/></params></mover>
</walker>)";
  std::ofstream(dir / "ini" / "units" / "turret1.xml") << R"(<turret name="turret" unittype="tower" radius="150" maxtargets="2">
  <effects><positive damage="5" fireRate="1" fireTime="1"/></effects>
  <machine_unit>
    <transitions><sleep seetarget="readyfire"/><readyfire notarget="sleep"/><readyfire charge="charging"/><charging ready="readyfire"/></transitions>
    <params><state_readyfire charge_volume="2" delay="0.1"/><state_charging duration="0.3"/></params>
  </machine_unit>
</turret>)";
}

struct Setup {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelvaro_bench_board";
  Setup() {
    // The files must exist before the search path, UD and Config are pointed at them.
    writeData(dir);
    engine::FileUtils::getInstance()->setSearchPaths({dir.string() + "/"});
    UD::open(dir.string());
    Config::set("levelMapSize", "1024x768");
    Config::set("isometricValue", "0.75");
  }
};

Setup& setup() {
  // A function-local static delays the disk work until the board benchmark first runs and does it
  // once, although the library calls the benchmark function repeatedly.
  static Setup s;
  return s;
}

void BM_BoardUpdate(benchmark::State& state) {
  setup();
  GameBoard board;
  ScoreCounter::shared().setMoney(currency::kLives, 1000, false);
  std::vector<TripleRoute> routes;
  // The same polyline fills all three branches, so the choice of branch cannot change the distance
  // walked.
  for (auto& r : roads()) routes.push_back(TripleRoute{UnitLayer::earth, false, r, r, r});
  board.setCreepsRoutes(routes);
  for (int i = 0; i < kCreeps; ++i) {
    // The start offset (i / 3) % 50 ranges from 0 to 49 and wraps at i = 150: creep 151 starts
    // where creep 1 does. The shortest route keeps 351 points, about 315 000 frames at one unit
    // per frame.
    const auto& road = routes[static_cast<std::size_t>(i % 3)].main;
    // Spread along the first legs of the road.
    std::vector<Point> rest(road.begin() + (i / 3) % 50, road.end());
    board.createCreep("walker", rest, rest.front());
  }
  // Towers stand at x = 100 to 955, alternating between y = 450 and y = 250. Those rows lie
  // between the roads, 60 and 100 units from the nearest ones, so the radius of 150 has creeps to
  // choose from on both sides.
  for (int t = 0; t < kTowers; ++t) {
    IntrusivePtr<Unit> tower = board.buildTower("turret", 1, nullptr);
    Point p(100.f + 45.f * static_cast<float>(t), t % 2 ? 250.f : 450.f);
    tower->setPosition(p);
    tower->getMover().setLocation(p);
    board.addUnit(tower);
  }
  // Thirty steps are half a second of game time, longer than the 0.1 delay and 0.3 charging
  // duration in the turret data.
  for (int i = 0; i < 30; ++i) board.update(kDt);  // targets taken, machines warmed up
  for (auto _ : state) board.update(kDt);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Read after the timed loop, so a crowd that shrank during the run shows up beside the timing.
  state.counters["units"] = static_cast<double>(board.getUnits().size());
  board.clear();
  engine::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_BoardUpdate)->Unit(benchmark::kMicrosecond);

// The floor: the same walk (consume passed points, half speed vertically) in a plain loop.
struct Walker {
  std::vector<Point> route;
  std::size_t next = 0;
  Point pos;
};

void BM_PlainWalkBaseline(benchmark::State& state) {
  auto rs = roads();
  std::vector<Walker> walkers(kCreeps);
  for (int i = 0; i < kCreeps; ++i) {
    auto& w = walkers[static_cast<std::size_t>(i)];
    const auto& road = rs[static_cast<std::size_t>(i % 3)];
    w.route.assign(road.begin() + (i / 3) % 50, road.end());
    w.pos = w.route.front();
  }
  for (auto _ : state) {
    for (auto& w : walkers) {
      // 60 is the walker's velocity from the XML; times 1/60 it gives a step of one unit.
      float step = 60 * kDt;
      Point d;
      // Points nearer than one step count as reached. The first pass drops the starting point this
      // way, since its distance is zero.
      while (w.next < w.route.size()) {
        d = w.route[w.next] - w.pos;
        if (std::sqrt(d.x * d.x + d.y * d.y) / step >= 1) break;
        ++w.next;
      }
      float l = std::sqrt(d.x * d.x + d.y * d.y);
      // The guard avoids dividing by zero when the walker stands exactly on its last point.
      if (l > 0) d = d * (1 / l);
      // A horizontal direction gives (1 + 1) * 0.5 = 1, a vertical one (0 + 1) * 0.5 = 0.5.
      float k = (std::fabs(d.x) + 1) * 0.5f;
      w.pos = w.pos + d * (step * k);
    }
    benchmark::DoNotOptimize(walkers.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainWalkBaseline)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (auto& r : runs) {
      if (r.error_occurred) continue;
      // Single repetitions are stored too, but the aggregates are reported after them, so the
      // median overwrites them under the same function name.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      times_[r.run_name.function_name] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto a = times_.find("BM_BoardUpdate");
    auto b = times_.find("BM_PlainWalkBaseline");
    // Both times are needed, so a filter that leaves out one benchmark prints no ratio. The 1e6
    // relies on the kMicrosecond unit of both registrations: 250 per frame means 4000 frames per
    // second.
    if (a != times_.end() && b != times_.end() && a->second > 0 && b->second > 0)
      std::printf("board frames/s %.0f, plain walk frames/s %.0f, ratio board/plain time: %.1f\n", 1e6 / a->second,
                  1e6 / b->second, a->second / b->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  // The median of five is the third time in order, so two disturbed repetitions cannot set the
  // result.
  return runRatioBenchmarks(argc, argv, 5, reporter);
}
