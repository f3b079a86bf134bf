#pragma once
// Macro expansion. The input is lines: every line "name=value" but the last defines a macro,
// the last line is the text to expand.
#include <string_view>

#include "app/ValueConvert.h"
#include "framework/xmlLoader.h"
#include "fuzz/entries/FuzzCommon.h"

namespace fuzzentry {

inline int macros(const uint8_t* data, size_t size) {
  xmlLoader::macros::clear();
  log_once_reset();
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t lastBreak = all.rfind('\n');
  std::string_view defs = lastBreak == std::string_view::npos ? std::string_view() : all.substr(0, lastBreak);
  const std::string_view last = lastBreak == std::string_view::npos ? all : all.substr(lastBreak + 1);
  while (!defs.empty()) {
    auto [line, tail] = cut(defs, '\n');
    auto [name, value] = cut(line, '=');
    xmlLoader::macros::set(std::string(name), std::string(value));
    defs = tail;
  }
  const std::string textToExpand(last);
  const std::string out = xmlLoader::macros::parse(textToExpand);
  if (textToExpand.find("##") == std::string::npos)
    FUZZ_CHECK(out == textToExpand, "macros", "text without markers changed");
  // get() of an unknown name is the name itself.
  if (!xmlLoader::macros::isExist(textToExpand))
    FUZZ_CHECK(xmlLoader::macros::get(textToExpand) == textToExpand, "macros", "unknown macro is not its name");
  xmlLoader::macros::clear();
  return 0;
}

}  // namespace fuzzentry
