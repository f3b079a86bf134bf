#pragma once
// Command registry of kelvaro-tool. Each command lives in its own source file under tools/
// and books itself with KELVARO_TOOL_COMMAND; main() dispatches on the first argument.
// Conventions: JSON on stdout where the output is data, messages on stderr, exit 0 on
// success, 1 on a failure caused by the input, 2 on a usage error; "--help" on every command.
#include <string>
#include <vector>

namespace tool {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args);  // args exclude the program and command names

struct Command {
  const char* name;
  const char* summary;  // one line for the command list
  const char* usage;    // full help text printed by "--help"
  CommandFn run;
};

bool registerCommand(const Command& c);
const std::vector<Command>& commands();

// True when args holds "--help" or "-h"; prints the command's usage to stdout.
bool wantsHelp(const Command& c, const Args& args);

// Small option reader: "--name value" pairs and positional arguments.
struct Options {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> named;  // in order, repeats kept
  std::string error;                                       // set on a malformed line
  // Every name in `flags` takes no value; every other "--x" takes the next argument.
  static Options parse(const Args& args, const std::vector<std::string>& flags = {});
  bool has(const std::string& name) const;
  std::string get(const std::string& name, const std::string& def = "") const;
  std::vector<std::string> all(const std::string& name) const;
};

}  // namespace tool

#define KELVARO_TOOL_CONCAT2(a, b) a##b
#define KELVARO_TOOL_CONCAT(a, b) KELVARO_TOOL_CONCAT2(a, b)
#define KELVARO_TOOL_COMMAND(...) \
  static const bool KELVARO_TOOL_CONCAT(kelvaro_tool_cmd_, __LINE__) = ::tool::registerCommand(::tool::Command{__VA_ARGS__})
