/*
 * Keeps the saved document on disk through a temporary file, a backup and renames. Loading first
 * inspects both copies, picks the main file or else the backup, and moves a copy that does not
 * parse aside. Saving checks the text, syncs it to the temporary file, rotates the backup and then
 * renames the new file into place. That order matters: the main file is not replaced before its
 * successor is fully on the disk.
 */
#include "progress/SaveFile.h"

#include "progress/EngineSeams.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static is built on first use, so the hook can be set or called during static
// initialisation of other code.
std::function<void(SaveFile::Step)>& stepHook() {
  static std::function<void(SaveFile::Step)> hook;
  return hook;
}

void step(SaveFile::Step s) {
  if (stepHook()) stepHook()(s);
}

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// "a/b.xml" gives "a", "/b.xml" gives "/", and a bare "b.xml" gives "." so that the result can
// always be opened as a folder.
std::string folderOf(const std::string& p) {
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// Writes all of text to fd; false on any short write.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // write may accept fewer bytes than asked: if 60 of 100 are taken, the loop goes on with the
    // remaining 40. A call interrupted by a signal is simply repeated.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Creates (or truncates) path, writes text, flushes it to the disk.
bool writeSynced(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Without fsync, the later rename could reach the disk before the data, and a power loss could
  // leave an empty or partial file under the final name.
  bool ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even when writing
  // failed; an error from close also counts as failure.
  ok = (::close(fd) == 0) && ok;
  return ok;
}

// Makes renames in the folder durable. It is best effort: by the time it runs the new file is
// already in place, so a failure is not reported.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = std::move(ss).str();
  return true;
}

bool isXmlName(std::string_view s) {
  if (s.empty()) return false;
  auto isStart = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
  };
  // Digits, '-' and '.' may follow but not lead: "level1" passes, "1level" does not. The unsigned
  // char casts matter, because a signed char would make bytes from 0x80 up negative and fail the
  // comparison.
  auto isPart = [&](unsigned char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
  if (!isStart(static_cast<unsigned char>(s[0]))) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!isPart(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool parseSavedDocument(std::string_view text, pugi::xml_document& out, std::string* error, bool requireRoot) {
  out.reset();
  pugi::xml_parse_result r = out.load_buffer(text.data(), text.size());
  if (!r) {
    if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    // pugixml can leave a partly built tree after an error, so it is dropped; callers get either a
    // full document or an empty one.
    out.reset();
    return false;
  }
  if (requireRoot && !out.child("root")) {
    if (error) *error = "no element \"root\"";
    out.reset();
    return false;
  }
  return true;
}

SaveFile::SaveFile(std::string path) : path_(std::move(path)) {}

void SaveFile::setStepHook(std::function<void(Step)> hook) { stepHook() = std::move(hook); }

std::string SaveFile::sourceName(Source s) {
  switch (s) {
    case Source::file: return "file";
    case Source::backup: return "backup";
    case Source::none: break;
  }
  return "defaults";
}

SaveFile::FileState SaveFile::inspect(const std::string& path) {
  FileState st;
  std::string text;
  if (!exists(path)) return st;
  st.exists = true;
  if (!readWholeFile(path, text)) {
    st.error = "cannot be read";
    return st;
  }
  pugi::xml_document doc;
  // The root element is not required here, unlike in save, so any well-formed document counts as a
  // good copy when loading.
  st.parses = parseSavedDocument(text, doc, &st.error, false);
  return st;
}

SaveFile::Plan SaveFile::plan() const {
  Plan p;
  p.file = inspect(path_);
  p.backup = inspect(backupPath());
  if (p.file.parses)
    p.source = Source::file;
  else if (p.backup.parses)
    p.source = Source::backup;
  return p;
}

std::string SaveFile::keepAside(const std::string& path) const {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".bad-" + stamp;
  std::string target = base;
  // Two files set aside within the same second would share a stamp, and rename would overwrite the
  // first. The later ones get "-2", "-3" and so on.
  for (int n = 2; exists(target); ++n) target = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) != 0) {
    progress_engine::log("[SavedData] could not keep %s aside as %s: %s", path.c_str(), target.c_str(),
                         std::strerror(errno));
    return {};
  }
  return target;
}

SaveFile::LoadResult SaveFile::load(pugi::xml_document& doc) {
  LoadResult res;
  doc.reset();
  Plan p = plan();
  // After this rename nothing stands at path_ until the next save. That save then finds no current
  // file to rotate, so the good backup stays untouched.
  if (p.file.exists && !p.file.parses) {
    std::string kept = keepAside(path_);
    progress_engine::log("[SavedData] %s does not parse (%s); kept as %s", path_.c_str(), p.file.error.c_str(),
                         kept.empty() ? "(in place)" : kept.c_str());
    if (!kept.empty()) res.keptAside.push_back(kept);
  }
  if (p.source == Source::backup && p.file.exists == false)
    progress_engine::log("[SavedData] %s is missing; loading the backup", path_.c_str());
  if (p.source != Source::backup && p.backup.exists && !p.backup.parses) {
    // A bad backup would otherwise stay until the next rotation; keep it out of the way too.
    std::string kept = keepAside(backupPath());
    progress_engine::log("[SavedData] backup %s does not parse (%s); kept as %s", backupPath().c_str(),
                         p.backup.error.c_str(), kept.empty() ? "(in place)" : kept.c_str());
    if (!kept.empty()) res.keptAside.push_back(kept);
  }

  const std::string from = p.source == Source::file ? path_ : backupPath();
  if (p.source != Source::none) {
    std::string text, error;
    // plan keeps just the verdicts, not the parsed documents, so the chosen copy is read and
    // parsed again and may have changed in between.
    if (readWholeFile(from, text) && parseSavedDocument(text, doc, &error, false)) {
      res.source = p.source;
      if (p.source == Source::backup) progress_engine::log("[SavedData] loaded the backup %s", from.c_str());
    } else {
      progress_engine::log("[SavedData] %s changed while loading; starting with defaults", from.c_str());
      doc.reset();
    }
  } else if (p.file.exists || p.backup.exists) {
    progress_engine::log("[SavedData] no good copy of %s (backup %s); starting with defaults", path_.c_str(),
                         p.backup.exists ? "does not parse" : "missing");
  }
  return res;
}

SaveFile::Source SaveFile::peek(pugi::xml_document& doc) const {
  doc.reset();
  Plan p = plan();
  std::string text;
  if (p.source == Source::none || !readWholeFile(p.source == Source::file ? path_ : backupPath(), text) ||
      !parseSavedDocument(text, doc, nullptr, false))
    return Source::none;
  return p.source;
}

bool SaveFile::save(const std::string& text) {
  if (path_.empty()) return false;
  {
    // Parsing the text before touching the disk means a refused document leaves the file, the
    // backup and the temporary file as they were.
    pugi::xml_document check;
    std::string error;
    if (!parseSavedDocument(text, check, &error, true)) {
      progress_engine::log("[SavedData] refusing to write %s: the document does not read back (%s)", path_.c_str(),
                           error.c_str());
      return false;
    }
  }
  const std::string tmp = tempPath();
  {
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path_), ec);
  }
  if (!writeSynced(tmp, text)) {
    progress_engine::log("[SavedData] could not write %s: %s", tmp.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  step(Step::tempWritten);

  // The current file becomes the backup only when it is a good document.
  FileState current = inspect(path_);
  if (current.parses) {
    // link fails when its target name exists, so a ".new" left by an interrupted save is removed
    // first. Staging under that name keeps the old backup in place until its replacement is
    // complete.
    const std::string bak = backupPath(), bakNew = bak + ".new";
    ::unlink(bakNew.c_str());
    // The link is a second name for the old file's data. The final rename changes what path_
    // refers to, while the backup name still holds the old text.
    bool staged = ::link(path_.c_str(), bakNew.c_str()) == 0;
    if (!staged) {
      std::string old;
      staged = readWholeFile(path_, old) && writeSynced(bakNew, old);
    }
    if (staged)
      ::rename(bakNew.c_str(), bak.c_str());
    else
      ::unlink(bakNew.c_str());
  } else if (current.exists) {
    std::string kept = keepAside(path_);
    progress_engine::log("[SavedData] %s does not parse (%s); kept as %s before saving", path_.c_str(),
                         current.error.c_str(), kept.c_str());
  }
  step(Step::backupRotated);

  // This is the switch from old to new text. Both names are in the same folder, so rename replaces
  // the file in one step and readers never see a partial one.
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    progress_engine::log("[SavedData] could not replace %s: %s", path_.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  step(Step::renamed);
  syncFolder(folderOf(path_));
  step(Step::folderSynced);
  return true;
}
