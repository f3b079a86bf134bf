// kelvaro-tool save, run as the binary the build produces.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "tests/progress/TestDir.h"

namespace {

struct ToolRun {
  int code;
  std::string out;
};

// The arguments pass through a shell, so callers must quote anything that holds spaces. A code of
// -1 means that the pipe could not be opened or the process did not exit normally, which keeps it
// apart from the 0, 1 and 2 expected below.
ToolRun tool(const std::string& args) {
  const std::string cmd = std::string(KELVARO_BINARY_DIR) + "/kelvaro-tool save " + args + " 2>/dev/null";
  ToolRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(SaveTool, EditsAndChecksTheFileWithTheStoresRules) {
  ASSERT_TRUE(std::filesystem::exists(std::string(KELVARO_BINARY_DIR) + "/kelvaro-tool")) << "build kelvaro-tool first";
  TestDir dir;
  const std::string at = " --save-dir '" + dir.path + "'";
  EXPECT_EQ(tool("set level_passed 3" + at).code, 0);
  EXPECT_EQ(tool("set hero_current 0,2" + at).code, 0);
  ToolRun get = tool("get level_passed" + at);
  EXPECT_EQ(get.code, 0);
  EXPECT_EQ(get.out, "\"3\"\n");
  EXPECT_EQ(tool("get never_written" + at).code, 1);

  auto show = nlohmann::json::parse(tool("show" + at).out);
  EXPECT_EQ(show["loaded_from"], "file");
  EXPECT_EQ(show["values"], (nlohmann::json{{"level_passed", "3"}, {"hero_current", "0,2"}}));

  // The bytes are kept to show that a refused write leaves the file alone: '3 bad' starts with a
  // digit and holds a space, so it cannot be an XML name.
  const std::string good = TestDir::read(dir.file("xmlfile_pugi.xml"));
  EXPECT_EQ(tool("set '3 bad' 1" + at).code, 1);
  EXPECT_EQ(TestDir::read(dir.file("xmlfile_pugi.xml")), good);
  // Code 2 stands for a command line the tool cannot use, here an unknown word and then a missing
  // key; 1 is for a request that was understood but failed.
  EXPECT_EQ(tool("frobnicate" + at).code, 2);
  EXPECT_EQ(tool("get" + at).code, 2);

  // A broken file: check says so and what a start-up would load; show reads the backup and
  // moves nothing; set recovers like a start-up and writes a good file.
  TestDir::write(dir.file("xmlfile_pugi.xml"), "<root><level_passed value=\"9\"");
  ToolRun check = tool("check" + at);
  EXPECT_EQ(check.code, 1);
  auto c = nlohmann::json::parse(check.out);
  EXPECT_EQ(c["file"]["parses"], false);
  EXPECT_EQ(c["backup"]["parses"], true);
  EXPECT_EQ(c["startup_loads"], "backup");
  EXPECT_EQ(tool("get level_passed" + at).out, "\"3\"\n");  // the backup predates hero_current
  EXPECT_TRUE(dir.list("xmlfile_pugi.xml.bad-").empty());

  // This set moves the broken file aside, which the check and get before it did not do, so exactly
  // one such file exists afterwards.
  EXPECT_EQ(tool("set gift_counter 4" + at).code, 0);
  EXPECT_EQ(dir.list("xmlfile_pugi.xml.bad-").size(), 1u);
  EXPECT_EQ(tool("check" + at).code, 0);
  EXPECT_EQ(tool("get gift_counter" + at).out, "\"4\"\n");
}
