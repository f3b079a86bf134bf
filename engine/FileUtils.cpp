/*
 * Turns file names into full paths and does the reading and writing on them. Reads go through
 * fullPathForFilename(), which tries the search paths in order, then the root, and remembers what
 * it finds; writes, renames and removals take a path as given and then empty that cache. The mutex
 * covers the cache alone, so the root, search paths and writable folder must be set while no other
 * thread is using them.
 */
#include "engine/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

// The instance is not deleted, so it can still be used from the destructors of other static
// objects at exit.
FileUtils* FileUtils::getInstance() {
  static FileUtils* f = new FileUtils();
  return f;
}

FileUtils::FileUtils() {
  std::error_code ec;
  root_ = withSlash(fs::current_path(ec).string());
}

// Gives "res/" for both "res" and "res/". An empty string stays empty, because turning it into "/"
// would point at the file system root.
std::string FileUtils::withSlash(const std::string& p) {
  if (p.empty() || p.back() == '/') return p;
  return p + "/";
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
  std::string p = path;
  if (!isAbsolutePath(p)) {
    std::error_code ec;
    p = (fs::current_path(ec) / p).string();
  }
  // Search paths were joined to the root when they were set and do not follow this change, so set
  // the root first.
  root_ = withSlash(p);
  purgeCachedEntries();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_.clear();
  // With the root "/game/", the entry "hd" is stored as "/game/hd/", so a look-up just appends the
  // name.
  for (auto& p : paths) searchPaths_.push_back(isAbsolutePath(p) ? withSlash(p) : withSlash(root_ + p));
  purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  std::string p = isAbsolutePath(path) ? withSlash(path) : withSlash(root_ + path);
  if (front)
    searchPaths_.insert(searchPaths_.begin(), p);
  else
    searchPaths_.push_back(p);
  purgeCachedEntries();
}

void FileUtils::purgeCachedEntries() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  cache_.clear();
}

static bool isRegularFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return "";
  if (isAbsolutePath(name)) return isRegularFile(name) ? name : "";
  {
    // The lock ends with this block, so the disk checks below do not hold up other threads. It
    // must also be free before the second lock further down, as std::mutex cannot be locked twice
    // by one thread. A hit is returned without checking the disk again, so changes made outside
    // this class need purgeCachedEntries().
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
  }
  std::string found;
  for (auto& sp : searchPaths_) {
    std::string p = sp + name;
    if (isRegularFile(p)) {
      found = p;
      break;
    }
  }
  if (found.empty() && isRegularFile(root_ + name)) found = root_ + name;
  // Misses are not remembered, so a file that appears later is found by the next call.
  if (!found.empty()) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    cache_[name] = found;
  }
  return found;
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& name) const {
  auto isDir = [](const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  if (isAbsolutePath(name)) return isDir(name);
  for (auto& sp : searchPaths_)
    if (isDir(sp + name)) return true;
  return isDir(root_ + name);
}

// Gives an empty vector both for a missing file and for an empty one; isFileExist() tells them
// apart.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
  std::string p = fullPathForFilename(name);
  if (p.empty()) return {};
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
  auto d = getDataFromFile(name);
  return std::string(d.begin(), d.end());
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
  if (fullPath.empty()) return false;
  std::string tmp = fullPath + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  // An empty vector may have a null data(), so fwrite is skipped and an empty file is written.
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Each call stands before "&& ok" so that it still runs after an earlier failure; the other way
  // round, a failed write would skip fclose and leak the handle. The flush must come before fsync,
  // which sees just what has left the stdio buffer.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  // The temporary file is in the target's own folder, so the rename stays on one file system and
  // replaces the old file in one step. On failure the old file is left as it was.
  if (!ok || std::rename(tmp.c_str(), fullPath.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  // The new file may come earlier in the search order than one already cached under the same name.
  std::lock_guard<std::mutex> lock(cacheMutex_);
  cache_.clear();
  return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
  return writeDataToFile(std::vector<uint8_t>(text.begin(), text.end()), fullPath);
}

bool FileUtils::removeFile(const std::string& p) const {
  std::error_code ec;
  bool ok = fs::remove(p, ec);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  cache_.clear();
  return ok;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
  bool ok = std::rename(from.c_str(), to.c_str()) == 0;
  std::lock_guard<std::mutex> lock(cacheMutex_);
  cache_.clear();
  return ok;
}

bool FileUtils::createDirectory(const std::string& p) const {
  std::error_code ec;
  fs::create_directories(p, ec);
  // create_directories() reports false for a folder that already exists, so the result is taken
  // from what is there now.
  return fs::is_directory(p, ec);
}

std::vector<std::string> FileUtils::listFiles(const std::string& dir) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  // Directory iteration has no set order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

long FileUtils::getFileSize(const std::string& name) const {
  std::string p = fullPathForFilename(name);
  struct stat st;
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

std::string FileUtils::getWritablePath() const {
  if (writable_.empty()) {
    std::string base;
    // A relative XDG_DATA_HOME is ignored and HOME is tried next.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
      base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
      base = std::string(h) + "/.local/share";
    else
      base = "/tmp";
    const_cast<FileUtils*>(this)->writable_ = withSlash(base) + "kelvaro/";
  }
  // Runs on each call, so a folder deleted in the meantime is made again.
  createDirectory(writable_);
  return writable_;
}

void FileUtils::setWritablePath(const std::string& dir) {
  if (dir.empty()) {
    // Going back to empty makes the next getWritablePath() work out the default again.
    writable_.clear();
    return;
  }
  std::string p = dir;
  if (!isAbsolutePath(p)) {
    std::error_code ec;
    p = (fs::current_path(ec) / p).string();
  }
  writable_ = withSlash(p);
  createDirectory(writable_);
}

}  // namespace engine
