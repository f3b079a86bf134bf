// kelvaro-tool save: read and edit the saved-data file with the store's own code.
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "progress/EngineSeams.h"
#include "progress/SaveFile.h"
#include "progress/UserData.h"
#include "tools/Tool.h"

namespace {

const char* const kUsage =
    "usage: kelvaro-tool save show [--save-dir DIR]\n"
    "       kelvaro-tool save get KEY [--save-dir DIR]\n"
    "       kelvaro-tool save set KEY VALUE [--save-dir DIR]\n"
    "       kelvaro-tool save check [--save-dir DIR]\n"
    "\n"
    "Reads and edits the saved-data file \"xmlfile_pugi.xml\" (default folder: the game's\n"
    "writable folder) with the same code the game uses.\n"
    "\n"
    "  show   every key and value as JSON, from the document a start-up would load\n"
    "  get    the value of KEY as a JSON string; exit 1 when the key holds nothing\n"
    "  set    writes KEY = VALUE and saves the way the game does (atomic replacement, the\n"
    "         previous file kept as \"xmlfile_pugi.xml.bak\"); a KEY that is not a valid XML\n"
    "         name is refused (exit 1). A file that does not parse is first kept aside as\n"
    "         \"xmlfile_pugi.xml.bad-<time>\" and the backup is used, as at start-up.\n"
    "  check  whether the file and its backup parse and what a start-up would load;\n"
    "         exit 1 when either of them exists and does not parse\n"
    "\n"
    "show, get and check change no file.\n";

// The file name is appended directly to this result, so "saves" must become "saves/". An empty
// folder stays empty, since adding a slash would turn a path relative to the current directory
// into one at the root.
std::string folderFrom(const tool::Options& o) {
  std::string dir = o.get("save-dir", progress_engine::writablePath());
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// ordered_json keeps the keys in the order written here. "error" is present only when there is a
// text for it.
nlohmann::ordered_json stateJson(const std::string& path, const SaveFile::FileState& st) {
  nlohmann::ordered_json j = {{"path", path}, {"exists", st.exists}, {"parses", st.parses}};
  if (!st.error.empty()) j["error"] = st.error;
  return j;
}

int run(const tool::Args& args) {
  tool::Options o = tool::Options::parse(args);
  if (!o.error.empty() || o.positional.empty()) {
    std::fprintf(stderr, "%s\n%s", o.error.c_str(), kUsage);
    return 2;
  }
  const std::string& sub = o.positional[0];
  // The count includes the command word: "get KEY" is 2 and "set KEY VALUE" is 3. An unknown word
  // also gets 1, so the test below has to compare the names as well.
  const size_t want = sub == "get" ? 2 : sub == "set" ? 3 : 1;
  if ((sub != "show" && sub != "get" && sub != "set" && sub != "check") || o.positional.size() != want) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const std::string dir = folderFrom(o);
  SaveFile file(dir + UD::kFileName);

  if (sub == "check") {
    SaveFile::Plan p = file.plan();
    nlohmann::ordered_json j = {{"file", stateJson(file.path(), p.file)},
                                {"backup", stateJson(file.backupPath(), p.backup)},
                                {"startup_loads", SaveFile::sourceName(p.source)}};
    std::cout << j.dump(2) << "\n";
    // A file that does not exist is no failure: with neither file present the result is 0, and one
    // existing but unparsable file is enough for 1.
    return (p.file.exists && !p.file.parses) || (p.backup.exists && !p.backup.parses) ? 1 : 0;
  }

  if (sub == "set") {
    const std::string& key = o.positional[1];
    // Tested before UD::open, so a refused key ends the command before the stored data is opened.
    if (!isXmlName(key)) {
      std::fprintf(stderr, "kelvaro-tool save: \"%s\" is not a valid key (keys are XML names)\n", key.c_str());
      return 1;
    }
    // Opening comes first so that the key is written into this folder's data; UD::text() then
    // supplies the document to save.
    UD::open(dir);
    auto& ud = Singlton<UserData>::shared();
    ud.write_string(key, o.positional[2]);
    if (!file.save(UD::text())) {
      std::fprintf(stderr, "kelvaro-tool save: could not write %s\n", file.path().c_str());
      return 1;
    }
    return 0;
  }

  pugi::xml_document doc;
  // show and get read into a local document through peek and do not go through UD::open, which
  // belongs to the editing path.
  SaveFile::Source source = file.peek(doc);
  if (sub == "get") {
    // pugixml returns empty handles for a missing node or attribute, and value() on those gives
    // "", so the chain needs no null checks. An absent key and a key with an empty value therefore
    // both exit 1. v may point into doc, which must outlive it.
    const char* v = doc.child("root").child(o.positional[1].c_str()).attribute("value").value();
    if (!*v) {
      std::fprintf(stderr, "kelvaro-tool save: no value for \"%s\"\n", o.positional[1].c_str());
      return 1;
    }
    // Wrapping the text as JSON adds the quotes and escapes characters such as a quote or line
    // break.
    std::cout << nlohmann::ordered_json(v).dump() << "\n";
    return 0;
  }
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  // Comments and stray text are skipped. If an element name occurs twice, the later value replaces
  // the earlier one here, while get reads the first.
  for (pugi::xml_node n : doc.child("root").children())
    if (n.type() == pugi::node_element) values[n.name()] = n.attribute("value").value();
  nlohmann::ordered_json j = {{"path", file.path()}, {"loaded_from", SaveFile::sourceName(source)}, {"values", values}};
  std::cout << j.dump(2) << "\n";
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("save", "read and edit the saved-data file (show, get, set, check)", kUsage, run);
