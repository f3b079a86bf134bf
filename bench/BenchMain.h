#pragma once
// Shared main() body of the ratio benchmarks. The machines are shared: unless the command line
// names a repetition count, take `repetitions` interleaved repetitions, so load from other
// processes falls on the measured code and its baseline alike.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

inline int runRatioBenchmarks(int argc, char** argv, int repetitions, benchmark::BenchmarkReporter& reporter) {
  std::vector<std::string> extra;
  bool repetitionsGiven = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) repetitionsGiven = true;
  if (!repetitionsGiven) {
    extra.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    extra.push_back("--benchmark_enable_random_interleaving=true");
  }
  std::vector<char*> args(argv, argv + argc);
  for (auto& e : extra) args.push_back(e.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
