#pragma once
// Prints, after the usual table, the ratio of each measured benchmark to its baseline
// measured in the same run: call KELVARO_BENCH_MAIN({{"engine name", "baseline name"}, ...}).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // the median of the repetitions when there are several, else the single run
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[r.run_name.str()] = r.GetAdjustedRealTime();
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times, medians;
};

inline int runWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs,
                         const std::vector<double>& targets) {
  // five repetitions by default: the machines are shared and single runs are noisy
  std::vector<char*> args(argv, argv + argc);
  bool reps = false;
  for (int i = 1; i < argc; ++i) reps = reps || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  static char kReps[] = "--benchmark_repetitions=5";
  static char kAgg[] = "--benchmark_report_aggregates_only=true";
  if (!reps) {
    args.push_back(kReps);
    args.push_back(kAgg);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (auto& [k, v] : rep.medians) rep.times[k] = v;
  for (size_t i = 0; i < pairs.size(); ++i) {
    auto a = rep.times.find(pairs[i].first), b = rep.times.find(pairs[i].second);
    if (a == rep.times.end() || b == rep.times.end() || b->second <= 0) continue;
    double ratio = a->second / b->second;
    const double target = i < targets.size() ? targets[i] : 0.0;
    if (target > 0)
      std::printf("ratio %s / %s = %.2f (target <= %.2f)\n", pairs[i].first.c_str(), pairs[i].second.c_str(), ratio,
                  target);
    else
      std::printf("ratio %s / %s = %.2f\n", pairs[i].first.c_str(), pairs[i].second.c_str(), ratio);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace kbench
