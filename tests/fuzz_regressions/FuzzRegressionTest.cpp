// Replays every input the fuzzers ever found a fault with (fuzz/regressions/<name>/) and the
// seed corpora (fuzz/corpus/<name>/) through the fuzz entry functions, so the sanitized suite
// catches a fault coming back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/entries/Entries.h"

namespace fuzzentry {
// Test names and failure messages show the entry's name.
inline void PrintTo(const Named& n, std::ostream* os) { *os << n.name; }
}  // namespace fuzzentry

namespace fs = std::filesystem;

namespace {

const fs::path kFuzzDir = fs::path(KELVARO_SOURCE_DIR) / "fuzz";

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  if (!fs::is_directory(dir)) return out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> entryNames() {
  std::set<std::string> names;
  for (auto& e : fuzzentry::kEntries) names.insert(e.name);
  return names;
}

class FuzzReplay : public ::testing::TestWithParam<fuzzentry::Named> {};

TEST_P(FuzzReplay, RegressionsAndSeedsRunClean) {
  const auto& e = GetParam();
  size_t replayed = 0;
  for (const char* sub : {"regressions", "corpus"}) {
    for (const fs::path& file : filesIn(kFuzzDir / sub / e.name)) {
      std::vector<uint8_t> bytes = readBytes(file);
      // A sanitizer report or broken invariant aborts; this line says which input it was.
      std::fprintf(stderr, "replaying %s\n", file.c_str());
      EXPECT_EQ(e.entry(bytes.data(), bytes.size()), 0) << file;
      ++replayed;
    }
  }
  // Every target starts from a seed corpus; an empty one means the folder went missing.
  EXPECT_GT(replayed, 0u) << "no inputs for " << e.name;
}

INSTANTIATE_TEST_SUITE_P(Entries, FuzzReplay, ::testing::ValuesIn(fuzzentry::kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// A target, corpus or regression folder without an entry would never run in CI.
TEST(FuzzLayout, EveryTargetAndFolderHasAnEntry) {
  const std::set<std::string> names = entryNames();
  for (auto& e : fs::directory_iterator(kFuzzDir)) {
    const std::string file = e.path().filename().string();
    if (e.is_regular_file() && file.rfind("fuzz_", 0) == 0 && e.path().extension() == ".cpp") {
      const std::string name = e.path().stem().string().substr(5);
      EXPECT_TRUE(names.count(name)) << file << " has no entry in fuzz/entries/Entries.h";
    }
  }
  for (const char* sub : {"regressions", "corpus"}) {
    if (!fs::is_directory(kFuzzDir / sub)) continue;
    for (auto& e : fs::directory_iterator(kFuzzDir / sub)) {
      if (!e.is_directory()) continue;
      EXPECT_TRUE(names.count(e.path().filename().string())) << e.path();
    }
  }
  for (const std::string& name : names)
    EXPECT_TRUE(fs::exists(kFuzzDir / ("fuzz_" + name + ".cpp"))) << "entry " << name << " has no target";
}

}  // namespace
