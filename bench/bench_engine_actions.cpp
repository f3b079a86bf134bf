// 10 000 nodes, each running a repeating sequence of a move and a scale: the engine's cost
// per frame beside a plain loop that applies the same motion to 10 000 plain structs.
// Also: one touch delivered to 1 000 listeners beside calling 1 000 functions directly.
#include <functional>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "engine/Engine.h"

using namespace engine;

namespace {
constexpr int kNodes = 10000;
constexpr float kDt = 1.0f / 60;

void BM_EngineActions10k(benchmark::State& state) {
  Director* d = Director::getInstance();
  d->reset();
  Scene* scene = Scene::create();
  d->runWithScene(scene);
  for (int i = 0; i < kNodes; ++i) {
    Node* n = Node::create();
    n->setPosition(static_cast<float>(i % 100), static_cast<float>(i / 100));
    scene->addChild(n);
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, Point(10, 5)), ScaleBy::create(0.5f, 1.5f))));
  }
  AutoreleasePool::instance().drain();
  ActionManager* am = d->getActionManager();
  for (auto _ : state) am->update(kDt);
  benchmark::DoNotOptimize(scene->getChildren()[17]->getPosition());
  d->reset();
}
BENCHMARK(BM_EngineActions10k)->Unit(benchmark::kMicrosecond);

// The same motion by hand: a phase clock per object, the move for the first half second,
// the scale for the second, relative to the values at the start of each step.
struct Plain {
  float x, y, sx, sy;
  float t;
  float startX, startY, startSx, startSy;
  int step;
};

void BM_PlainLoop10k(benchmark::State& state) {
  std::vector<Plain> v(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    Plain& p = v[static_cast<size_t>(i)];
    p = Plain{static_cast<float>(i % 100), static_cast<float>(i / 100), 1, 1, 0, 0, 0, 1, 1, -1};
  }
  for (auto _ : state) {
    for (Plain& p : v) {
      p.t += kDt;
      while (p.t >= 1.0f) p.t -= 1.0f;
      int step = p.t < 0.5f ? 0 : 1;
      if (step != p.step) {
        if (step == 0) {
          p.startX = p.x;
          p.startY = p.y;
        } else {
          p.startSx = p.sx;
          p.startSy = p.sy;
        }
        p.step = step;
      }
      float k = step == 0 ? p.t / 0.5f : (p.t - 0.5f) / 0.5f;
      if (step == 0) {
        p.x = p.startX + 10 * k;
        p.y = p.startY + 5 * k;
      } else {
        p.sx = p.startSx + (p.startSx * 1.5f - p.startSx) * k;
        p.sy = p.startSy + (p.startSy * 1.5f - p.startSy) * k;
      }
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(v[17].x);
}
BENCHMARK(BM_PlainLoop10k)->Unit(benchmark::kMicrosecond);

void BM_EngineTouchTo1000Listeners(benchmark::State& state) {
  Director* d = Director::getInstance();
  d->reset();
  Scene* scene = Scene::create();
  d->runWithScene(scene);
  EventDispatcher* ed = d->getEventDispatcher();
  long hits = 0;
  for (int i = 0; i < 1000; ++i) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&hits](Touch*, Event*) {
      ++hits;
      return false;
    };
    ed->addEventListenerWithSceneGraphPriority(l, n);
  }
  AutoreleasePool::instance().drain();
  for (auto _ : state) {
    ed->handleTouchBegan(0, Point(10, 10));
    ed->handleTouchEnded(0, Point(10, 10));
  }
  benchmark::DoNotOptimize(hits);
  d->reset();
}
BENCHMARK(BM_EngineTouchTo1000Listeners)->Unit(benchmark::kMicrosecond);

void BM_PlainCalls1000(benchmark::State& state) {
  long hits = 0;
  std::vector<std::function<bool(int)>> fns;
  for (int i = 0; i < 1000; ++i)
    fns.emplace_back([&hits](int) {
      ++hits;
      return false;
    });
  for (auto _ : state) {
    for (auto& f : fns) benchmark::DoNotOptimize(f(0));
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_PlainCalls1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The machines are shared and the action loop is bound by memory, which other processes
  // load the most: unless the command line names a repetition count, take 15 repetitions of
  // each benchmark in random interleaved order, so the load falls on engine and baseline alike.
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false;
  for (int i = 1; i < argc; ++i)
    repetitionsGiven = repetitionsGiven || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  static char kRepetitions[] = "--benchmark_repetitions=15";
  static char kInterleave[] = "--benchmark_enable_random_interleaving=true";
  static char kAggregates[] = "--benchmark_report_aggregates_only=true";
  if (!repetitionsGiven) {
    args.push_back(kRepetitions);
    args.push_back(kInterleave);
    args.push_back(kAggregates);
  }
  return kbench::runWithRatios(static_cast<int>(args.size()), args.data(),
                               {{"BM_EngineActions10k", "BM_PlainLoop10k"},
                                {"BM_EngineTouchTo1000Listeners", "BM_PlainCalls1000"}},
                               {4.0, 0.0});
}
