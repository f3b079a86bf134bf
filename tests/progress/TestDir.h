/*
 * Gives each test its own folder for the length of its scope, plus small helpers to write, read
 * and list the files in it.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TestDir {
  std::string path;
  TestDir() {
    // mkdtemp() replaces the X characters in this buffer in place, so it needs a writable string.
    // If it fails, path stays empty and the destructor removes nothing.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kelvaro-progress-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TestDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }

  static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Names in the folder that start with prefix.
  std::vector<std::string> list(const std::string& prefix = "") const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path)) {
      std::string n = e.path().filename().string();
      if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    return out;
  }
};
