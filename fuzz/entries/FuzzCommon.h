#pragma once
// Shared by the fuzz targets (fuzz/fuzz_<name>.cpp) and the regression replay test
// (tests/fuzz_regressions): every parser has one entry function here that takes raw bytes,
// so a finding replays in CI through exactly the code the fuzzer ran.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzentry {

using Entry = int (*)(const uint8_t* data, size_t size);

// The key the encrypted pictures of fuzz/corpus/ and fuzz/data/ were packed with (fuzz data
// only; the game's key is a build setting).
inline constexpr uint32_t kFuzzTextureKey[4] = {0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u};

inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A broken invariant is a finding like a crash: report it and abort so that both libFuzzer
// and the test runner see it.
[[noreturn]] inline void fail(const char* entry, const char* what) {
  std::fprintf(stderr, "fuzz invariant broken in %s: %s\n", entry, what);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(cond, entry, what) \
  do {                                \
    if (!(cond)) ::fuzzentry::fail(entry, what); \
  } while (0)

// Splits the input into a head and a tail at the first byte sep (the tail is empty without one).
inline std::pair<std::string_view, std::string_view> cut(std::string_view s, char sep) {
  size_t k = s.find(sep);
  if (k == std::string_view::npos) return {s, {}};
  return {s.substr(0, k), s.substr(k + 1)};
}

}  // namespace fuzzentry
