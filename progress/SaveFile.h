#pragma once
// The file under the saved-data document: atomic replacement, one backup generation and
// recovery from files that do not parse. Players forgive many things, but not lost progress.
//
//   save(text): the text goes to "<file>.tmp" in the same folder, is flushed and synced; the
//   current file (when it parses) becomes the backup "<file>.bak" through a hard link (a copy
//   where links are not available); then the temporary file is renamed over the file and the
//   folder is synced. A kill at any moment leaves the file holding either the old or the new text.
//
//   load(doc): the file when it parses; otherwise the unreadable file is kept beside it under a
//   new name ("<file>.bad-YYYYMMDD-HHMMSS") and the backup is loaded when it parses; with neither,
//   the document stays empty. What happened is logged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

class SaveFile {
 public:
  explicit SaveFile(std::string path = {});

  const std::string& path() const { return path_; }
  void setPath(std::string path) { path_ = std::move(path); }
  std::string backupPath() const { return path_ + ".bak"; }
  std::string tempPath() const { return path_ + ".tmp"; }

  enum class Source { none, file, backup };

  struct FileState {
    bool exists = false;
    bool parses = false;
    std::string error;  // the parser's description when it does not parse
  };

  // What a load would do, found without touching anything.
  struct Plan {
    FileState file;
    FileState backup;
    Source source = Source::none;
  };
  Plan plan() const;

  struct LoadResult {
    Source source = Source::none;
    std::vector<std::string> keptAside;  // unreadable files renamed out of the way
  };
  // Fills doc by the recovery rules above (doc is reset first).
  LoadResult load(pugi::xml_document& doc);
  // Fills doc from what load() would use, touching no file.
  Source peek(pugi::xml_document& doc) const;

  // Writes text atomically. Refuses (returns false, writes nothing) text that does not parse
  // as a document with an element "root", so a good file is never replaced by a bad one.
  bool save(const std::string& text);

  // Test seam: called after each step of save(). A crash test kills the process there.
  enum class Step { tempWritten, backupRotated, renamed, folderSynced };
  static void setStepHook(std::function<void(Step)> hook);

  static FileState inspect(const std::string& path);
  static std::string sourceName(Source s);

 private:
  std::string keepAside(const std::string& path) const;
  std::string path_;
};

// Parses text as a saved-data document. With requireRoot, a document without an element
// "root" under the document node is refused too (error says so).
bool parseSavedDocument(std::string_view text, pugi::xml_document& out, std::string* error, bool requireRoot);

// True when s may be used as an element name: a letter, '_', ':' or a byte of a multi-byte
// UTF-8 sequence first, then those or digits, '-' and '.'.
bool isXmlName(std::string_view s);

// Reads a whole file; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& out);
