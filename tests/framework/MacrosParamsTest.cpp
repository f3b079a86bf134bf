/*
 * Checks how ##name## markers in text are expanded and how a ParamCollection is read from and
 * written to its one-line string form, with no node or scene involved. Macros outlive the call
 * that sets them, so a test that sets some first creates a MacroScope. Its destructor empties the
 * table even when an assertion leaves the test early, so the next test starts with none.
 */
#include <gtest/gtest.h>

#include "app/ValueConvert.h"
#include "framework/ParamCollection.h"
#include "framework/xmlLoader.h"

namespace {

struct MacroScope {
  ~MacroScope() { xmlLoader::macros::clear(); }
};

TEST(Macros, Expansion) {
  MacroScope scope;
  xmlLoader::macros::set("a", "1");
  xmlLoader::macros::set("nested", "<##a##>");
  // A name with no macro expands to itself, so "##a##-##b##" gives "1-b". Values are expanded in
  // turn: "##nested##" becomes "<##a##>" and then "<1>".
  struct Case { const char* in; const char* out; } cases[] = {
      {"##a##-##b##", "1-b"}, {"no markers", "no markers"}, {"lone ## stays", "lone ## stays"},
      {"##nested##", "<1>"}, {"####", ""}, {"x##a##y##a##z", "x1y1z"},
  };
  for (auto& c : cases) EXPECT_EQ(xmlLoader::macros::parse(c.in), c.out) << c.in;
  EXPECT_EQ(xmlLoader::macros::get("a"), "1");
  EXPECT_EQ(xmlLoader::macros::get("missing"), "missing");
  xmlLoader::macros::erase("a");
  EXPECT_EQ(xmlLoader::macros::parse("##a##"), "a");
}

// A macro that refers to itself, directly or through others, used to expand for ever.
TEST(Macros, SelfReferenceStopsAndKeepsMarker) {
  MacroScope scope;
  xmlLoader::macros::set("self", "x##self##");
  xmlLoader::macros::set("p", "##q##");
  xmlLoader::macros::set("q", "##p##");
  xmlLoader::macros::set("ok", "fine");

  std::string direct = xmlLoader::macros::parse("##ok##:##self##");
  EXPECT_EQ(direct, "fine:##self##");
  EXPECT_TRUE(log_once_was_logged("macro expansion stopped (self-referring macro?) in text [##ok##:##self##]"));

  std::string ring = xmlLoader::macros::parse("[##p##]");
  EXPECT_EQ(ring, "[##p##]");

  // Doubling at every level would explode without the total cap.
  xmlLoader::macros::set("d0", "##d1####d1##");
  // Each of d0 to d39 names the next one twice, so full expansion would end in 2^40 copies of
  // "d40".
  for (int i = 1; i < 40; ++i)
    xmlLoader::macros::set("d" + std::to_string(i), "##d" + std::to_string(i + 1) + "####d" + std::to_string(i + 1) + "##");
  std::string boom = xmlLoader::macros::parse("##d0##");
  EXPECT_LT(boom.size(), 100000u);
}

TEST(ParamCollection, TextForm) {
  // Commas split the entries and the first colon splits name from value, so "c:x:y" holds "x:y".
  // The empty entry and the nameless ":z" are dropped, leaving three.
  ParamCollection pc("a:1,b,c:x:y,,:z");
  EXPECT_EQ(pc.size(), 3u);
  EXPECT_EQ(pc.get("a"), "1");
  EXPECT_TRUE(pc.isExist("b"));
  // "b" exists with an empty value, so the default is not used.
  EXPECT_EQ(pc.get("b", "def"), "");
  EXPECT_EQ(pc.get("c"), "x:y");
  EXPECT_EQ(pc.get("missing", "def"), "def");

  ParamCollection two("a:1,b");
  EXPECT_EQ(two.string(), "a:1,b");
  EXPECT_EQ(ParamCollection("").size(), 0u);
}

TEST(ParamCollection, CommaInValueRoundTrips) {
  ParamCollection pc;
  pc.set("list", "1,2,3");
  std::string text = pc.string();
  // A comma inside a value is written as \x01, since a plain one would start a new entry. The
  // literal is in pieces because "\x012" would be read as one longer hex escape.
  EXPECT_EQ(text, std::string("list:1\x01" "2\x01" "3"));
  ParamCollection back(text);
  EXPECT_EQ(back.get("list"), "1,2,3");
}

TEST(ParamCollection, ReplaceFlagAndMacros) {
  MacroScope scope;
  xmlLoader::macros::set("m", "expanded");
  ParamCollection pc;
  pc.set("k", "a");
  pc.set("k", "b", false);
  EXPECT_EQ(pc.get("k"), "a");
  pc.set("k", "b", true);
  EXPECT_EQ(pc.get("k"), "b");
  pc.set("v", "##m##");
  EXPECT_EQ(pc.get("v"), "expanded");
}

}  // namespace
