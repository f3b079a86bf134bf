#pragma once
// The one-line parameter text "key:value,key2:value2": parse, write back, parse again.
#include "framework/ParamCollection.h"
#include "app/ValueConvert.h"
#include "framework/xmlLoader.h"
#include "fuzz/entries/FuzzCommon.h"

namespace fuzzentry {

inline int params(const uint8_t* data, size_t size) {
  // No macros are defined, so expansion only removes "##" markers and is idempotent.
  xmlLoader::macros::clear();
  log_once_reset();
  const std::string s = text(data, size);

  ParamCollection a(s);
  for (auto& [key, value] : a) {
    FUZZ_CHECK(!key.empty(), "params", "empty key stored");
    (void)value;
  }
  const std::string written = a.string();
  ParamCollection b(written);
  FUZZ_CHECK(a.map() == b.map(), "params", "parse(string()) does not give the same pairs");
  FUZZ_CHECK(b.string() == written, "params", "string() is not stable");

  // Keeping and replacing: set without replace never changes a present key.
  ParamCollection c(s);
  for (auto& [key, value] : a) c.set(key, value + "#", false);
  FUZZ_CHECK(c.map() == a.map(), "params", "set(..., false) replaced a present value");
  return 0;
}

}  // namespace fuzzentry
