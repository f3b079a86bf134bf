// The content-author commands of kelvaro-tool, run as a user would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// code is the exit status of the tool, or -1 when its binary does not exist; a real exit status is
// 0 to 255, so the two cannot be confused. out holds standard output only.
struct Result {
  int code;
  std::string out;
};

// Runs the tool through the shell, so callers put single quotes around arguments holding
// characters such as '#', '[' or '<'. Error output is discarded, which keeps it out of the JSON
// that the tests parse.
Result tool(const std::string& args) {
  std::string bin = KELVARO_BINARY_DIR "/kelvaro-tool";
  if (!std::filesystem::exists(bin)) return {-1, ""};
  std::string cmd = bin + " " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  // The pipe is closed by hand because the deleter would throw the exit status away. release()
  // comes first so that the pipe is not closed a second time; until then the pointer closes it if
  // append throws.
  int status = pclose(p.release());
  return {WEXITSTATUS(status), out};
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on.
#define REQUIRE_TOOL(r) \
  if ((r).code == -1) GTEST_SKIP() << "kelvaro-tool is not built"

TEST(ToolCommands, ValueAndMacros) {
  auto r = tool("value point 'righttop:-10x-10' --design 1136x640");
  REQUIRE_TOOL(r);
  ASSERT_EQ(r.code, 0);
  auto j = nlohmann::json::parse(r.out);
  // The offset counts from the right top corner of the design size: 1136 - 10 = 1126 and 640 - 10
  // = 630.
  EXPECT_FLOAT_EQ(j["value"]["x"].get<float>(), 1126);
  EXPECT_EQ(j["text"], "1126.00x630.00");
  EXPECT_EQ(tool("value nosuchtype 1").code, 2);
  EXPECT_EQ(tool("value strech '100x50:min[maxu:2,max:1]'").out.find("\"maxScaleY\":1.0") != std::string::npos, true);

  EXPECT_EQ(tool("macros '##a##-##b##' --macro a=1").out, "1-b\n");
  EXPECT_EQ(tool("macros '<##a##>' --macro 'a=x##a##'").out, "<##a##>\n");  // self-reference stops
  EXPECT_EQ(tool("macros x --macro novalue").code, 2);
}

TEST(ToolCommands, ActionTrace) {
  auto r = tool("action 'MoveBy[1,100,0]' --step 0.5 --from 10,20");
  REQUIRE_TOOL(r);
  ASSERT_EQ(r.code, 0);
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> steps;
  for (std::string l; std::getline(lines, l);) steps.push_back(nlohmann::json::parse(l));
  // The start is printed as well as each step: a one second move in steps of 0.5 gives three
  // lines, with x at 10, 10 + 50 and 10 + 100. The assertion also guards the indexing below.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_FLOAT_EQ(steps[0]["x"].get<float>(), 10);
  EXPECT_NEAR(steps[1]["x"].get<float>(), 60, 1e-3);
  EXPECT_NEAR(steps[2]["x"].get<float>(), 110, 1e-3);
  EXPECT_EQ(tool("action 'MoveBy[1,100]'").code, 1);  // missing parameter: no action
}

TEST(ToolCommands, LayoutAndConfig) {
  std::string data = KELVARO_FIXTURES "/framework";
  auto r = tool("layout ini/layout_basic.xml --data " + data + " --macro listname=fromtool");
  REQUIRE_TOOL(r);
  ASSERT_EQ(r.code, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["type"], "nodeext");
  EXPECT_EQ(j["name"], "root");
  EXPECT_EQ(j["events"]["show"], 3);
  // The layout names one of its event lists with the listname macro, so the value given on the
  // command line turns up here as an event name.
  EXPECT_EQ(j["events"]["fromtool"], 1);
  EXPECT_EQ(j["children"].size(), 3u);
  EXPECT_EQ(tool("layout ini/none.xml --data " + data).code, 1);

  auto c = tool("config --data " KELVARO_FIXTURES "/framework/startup");
  ASSERT_EQ(c.code, 0);
  auto cj = nlohmann::json::parse(c.out);
  EXPECT_EQ(cj["values"]["speedRate"], "5");
  EXPECT_EQ(cj["values"]["useFreeFuel"], "yes");
  EXPECT_EQ(cj["searchPaths"].size(), 4u);

  auto t = tool("text '#level# 5' --lang ru --data " KELVARO_FIXTURES "/framework/startup");
  ASSERT_EQ(t.code, 0);
  auto tj = nlohmann::json::parse(t.out);
  EXPECT_EQ(tj["text"], "Uroven 5");
  EXPECT_EQ(tj["language"], "ru");
}

TEST(ToolCommands, LayoutShowsWidgetState) {
  std::string data = KELVARO_FIXTURES "/framework";
  auto r = tool("layout ini/widgets.xml --data " + data);
  REQUIRE_TOOL(r);
  ASSERT_EQ(r.code, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  auto& kids = j["children"];
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0]["type"], "menuitem");
  EXPECT_EQ(kids[0]["imageN"], "images/button.png");
  EXPECT_EQ(kids[0]["callback"], "close");
  EXPECT_EQ(kids[0]["hasCallback"], true);  // answered by the layer being loaded
  EXPECT_EQ(kids[1]["type"], "scrollmenu");
  EXPECT_EQ(kids[1]["scrollMenu"]["items"], 2);
  EXPECT_EQ(kids[1]["scrollMenu"]["grid"][0], 50.0);
  EXPECT_EQ(kids[2]["progress"]["percent"], 25.0);
}

}  // namespace
