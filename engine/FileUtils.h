#pragma once
// Files: a resource root, an ordered list of search paths, full-path resolution, reading
// and writing, and the writable folder where saved data lives.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils* getInstance();

  void setDefaultResourceRootPath(const std::string& path);
  const std::string& getDefaultResourceRootPath() const { return root_; }
  // Relative entries are taken from the resource root. Every look-up tries the entries in
  // order, then the root itself.
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  // "" when the file is nowhere on the search paths. Absolute names are taken as they are.
  std::string fullPathForFilename(const std::string& filename) const;
  bool isFileExist(const std::string& filename) const;
  bool isDirectoryExist(const std::string& dirname) const;
  bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

  std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
  std::string getStringFromFile(const std::string& filename) const;
  // Writes through a temporary file and a rename, so a crash never leaves half a file.
  bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
  bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
  bool removeFile(const std::string& fullPath) const;
  bool renameFile(const std::string& from, const std::string& to) const;
  bool createDirectory(const std::string& path) const;
  // Names of the entries of a folder (files and folders), sorted.
  std::vector<std::string> listFiles(const std::string& dirPath) const;
  long getFileSize(const std::string& filename) const;

  // The folder for saved data, ending with "/". Default: $XDG_DATA_HOME/kelvaro/ (or
  // ~/.local/share/kelvaro/), created on first use.
  std::string getWritablePath() const;
  void setWritablePath(const std::string& dir);

  void purgeCachedEntries();

 private:
  FileUtils();
  static std::string withSlash(const std::string& p);
  std::string root_;
  std::vector<std::string> searchPaths_;
  std::string writable_;
  mutable std::mutex cacheMutex_;
  mutable std::unordered_map<std::string, std::string> cache_;
};

}  // namespace engine
