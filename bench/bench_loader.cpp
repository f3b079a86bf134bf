// Layout loading speed: a generated layout of 1 000 nodes built through the game's loader,
// beside pugixml parsing the same file and walking every attribute (the floor any loader
// pays). The ratio loader / baseline is printed at the end of the run.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "framework/xmlLoader.h"

namespace {

constexpr int kGroups = 10;
constexpr int kPerGroup = 99;  // 1 root + 10 groups + 990 leaves = 1 001 nodes

std::string layoutPath() {
  // The lambda runs on the first call only, so both benchmarks share one file and its writing
  // stays outside the timed loops. It also points the engine's resource root at the directory,
  // which the loader needs to resolve its relative path.
  static std::string path = [] {
    auto dir = std::filesystem::temp_directory_path() / "kelvaro_bench_loader";
    std::filesystem::create_directories(dir / "ini");
    std::ofstream out(dir / "ini" / "bench_layout.xml");
    out << "<layer type=\"nodeext\" name=\"root\" size=\"1136x640\">\n  <children>\n";
    for (int g = 0; g < kGroups; ++g) {
      out << "    <node type=\"nodeext\" name=\"group" << g << "\" pos=\"" << g * 100 << "x20\" z=\"" << g
          << "\">\n      <children>\n";
      // A leaf carries eleven attributes, so value conversion is a large part of the work. With 99
      // leaves per group, 33 are nodeext and 66 are node.
      for (int i = 0; i < kPerGroup; ++i) {
        out << "        <node type=\"" << (i % 3 == 0 ? "nodeext" : "node") << "\" name=\"n" << i << "\" pos=\""
            << i * 3 << "x" << i * 2 << "\" scale=\"0.5x0.5\" rotation=\"" << i % 360 << "\" z=\"" << i % 7
            << "\" tag=\"" << i << "\" opacity=\"200\" color=\"FF8800\" center=\"0.5x0.5\" visible=\"yes\"/>\n";
      }
      out << "      </children>\n    </node>\n";
    }
    out << "  </children>\n</layer>\n";
    // Closing flushes the text before the path is handed out for reading.
    out.close();
    auto* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(dir.string() + "/");
    files->setSearchPaths({});
    return (dir / "ini" / "bench_layout.xml").string();
  }();
  return path;
}

void BM_LoaderLoadNode(benchmark::State& state) {
  // Called for its side effects; the returned absolute path is used by the pugixml benchmark
  // instead.
  layoutPath();
  size_t nodes = 0;
  for (auto _ : state) {
    IntrusivePtr<engine::Node> root = xmlLoader::load_node("ini/bench_layout.xml");
    benchmark::DoNotOptimize(root.ptr());
    // Derived from the root's child count, not by visiting the leaves: 1 + 10 * (1 + 99) = 1001. A
    // failed load gives 0, which makes an empty measurement visible in the counter.
    nodes = root ? 1 + root->getChildrenCount() * (1 + kPerGroup) : 0;
    // Teardown is timed on purpose, as the pugixml document is also destroyed inside its loop.
    // Draining here keeps autoreleased nodes from piling up across iterations.
    root.reset();
    engine::AutoreleasePool::instance().drain();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_LoaderLoadNode)->Unit(benchmark::kMicrosecond);

// Adding up the lengths forces a read of the names and values, so the baseline cannot skip the
// attributes. Null handles convert to false, which ends both loops and the recursion at a leaf.
void walk(const pugi::xml_node& n, size_t& sum) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    sum += std::char_traits<char>::length(a.name()) + std::char_traits<char>::length(a.value());
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) walk(c, sum);
}

void BM_PugixmlParseAndWalk(benchmark::State& state) {
  std::string path = layoutPath();
  for (auto _ : state) {
    // Declared inside the loop so that reading, parsing and freeing are all paid in each
    // iteration.
    pugi::xml_document doc;
    doc.load_file(path.c_str());
    size_t sum = 0;
    walk(doc, sum);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PugixmlParseAndWalk)->Unit(benchmark::kMicrosecond);

// Prints the loader / baseline ratio after the usual console report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With --benchmark_repetitions the medians are compared, otherwise the single runs.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (auto& r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      // Later results replace earlier ones under the plain function name. Aggregates come after
      // the repetitions, so the median is what remains.
      times_[name] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto a = times_.find("BM_LoaderLoadNode");
    auto b = times_.find("BM_PugixmlParseAndWalk");
    // Only the divisor needs to be positive. If a filter removed either benchmark, its entry is
    // missing and nothing is printed.
    if (a != times_.end() && b != times_.end() && b->second > 0)
      std::printf("ratio loader/pugixml (1 000-node layout, CPU time): %.2f (target <= 3)\n", a->second / b->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  // Nine repetitions make the fifth time in order the median.
  return runRatioBenchmarks(argc, argv, 9, reporter);
}
