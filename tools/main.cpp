// kelvaro-tool: the headless command line for content authors and tests.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/Tool.h"

namespace tool {

// The vector is a local static, built on first use. registerCommand can therefore be called from
// static initialisers in other files, whatever order those files are initialised in.
static std::vector<Command>& registry() {
  static std::vector<Command> r;
  return r;
}

// The constant result gives a caller something to initialise a variable with, so that registering
// can happen outside any function.
bool registerCommand(const Command& c) {
  registry().push_back(c);
  return true;
}

const std::vector<Command>& commands() { return registry(); }

// Finds the help switch at any position, even where it would be another option's value. The test
// for an empty usage text comes first because strlen - 1 would otherwise index out of range.
bool wantsHelp(const Command& c, const Args& args) {
  for (auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(c.usage, stdout);
      if (!*c.usage || c.usage[std::strlen(c.usage) - 1] != '\n') std::fputc('\n', stdout);
      return true;
    }
  return false;
}

// "--level 3" and "--level=3" both store ("level", "3"), and a name listed in flags stores an
// empty value. A bare "--" is positional. Parsing stops at the first error, so callers must test
// error before using the rest.
Options Options::parse(const Args& args, const std::vector<std::string>& flags) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::string name = a.substr(2), value;
      auto eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      } else if (std::find(flags.begin(), flags.end(), name) == flags.end()) {
        if (i + 1 >= args.size()) {
          o.error = "option --" + name + " needs a value";
          return o;
        }
        value = args[++i];
      }
      o.named.emplace_back(name, value);
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

bool Options::has(const std::string& name) const {
  return std::any_of(named.begin(), named.end(), [&](auto& p) { return p.first == name; });
}

// Searches from the back so that the last of several wins: "--seed 1 --seed 2" gives "2". Flags
// need has, since their stored value is empty.
std::string Options::get(const std::string& name, const std::string& def) const {
  for (auto it = named.rbegin(); it != named.rend(); ++it)
    if (it->first == name) return it->second;
  return def;
}

std::vector<std::string> Options::all(const std::string& name) const {
  std::vector<std::string> out;
  for (auto& p : named)
    if (p.first == name) out.push_back(p.second);
  return out;
}

}  // namespace tool

static void printUsage(FILE* to) {
  std::fputs("usage: kelvaro-tool <command> [options]\n       kelvaro-tool <command> --help\n\ncommands:\n", to);
  // A copy, so sorting for display leaves the registry in its own order.
  auto cmds = tool::commands();
  std::sort(cmds.begin(), cmds.end(), [](auto& a, auto& b) { return std::strcmp(a.name, b.name) < 0; });
  for (auto& c : cmds) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    printUsage(stdout);
    return 0;
  }
  tool::Args args(argv + 2, argv + argc);
  for (auto& c : tool::commands())
    if (name == c.name) {
      // Tested before run, so help works without the arguments the command requires.
      if (tool::wantsHelp(c, args)) return 0;
      return c.run(args);
    }
  std::fprintf(stderr, "kelvaro-tool: unknown command '%s'\n", name.c_str());
  printUsage(stderr);
  return 2;
}
