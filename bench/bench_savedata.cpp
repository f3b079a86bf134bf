// Cost of the saved-data file's safety: the atomic save (temporary file, sync, backup link,
// rename, folder sync) and the checked load, beside plain pugixml writing and reading the same
// document in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "progress/SaveFile.h"

namespace {

// A document the size of a well-played campaign: a few hundred keys.
std::string progressText() {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("root");
  for (int i = 0; i < 400; ++i)
    root.append_child(("key_" + std::to_string(i)).c_str()).append_attribute("value").set_value(i * 7);
  std::ostringstream out;
  doc.save(out, "\t");
  return out.str();
}

struct Folder {
  std::string path;
  Folder() {
    std::string t = (std::filesystem::temp_directory_path() / "kelvaro-bench-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

void BM_PlainPugiSaveFile(benchmark::State& state) {
  Folder f;
  pugi::xml_document doc;
  const std::string text = progressText();
  doc.load_string(text.c_str());
  const std::string file = f.path + "/xmlfile_pugi.xml";
  for (auto _ : state) benchmark::DoNotOptimize(doc.save_file(file.c_str(), "\t"));
}
BENCHMARK(BM_PlainPugiSaveFile);

void BM_AtomicSave(benchmark::State& state) {
  Folder f;
  SaveFile file(f.path + "/xmlfile_pugi.xml");
  const std::string text = progressText();
  for (auto _ : state) benchmark::DoNotOptimize(file.save(text));
}
BENCHMARK(BM_AtomicSave)->Unit(benchmark::kMicrosecond);

void BM_PlainPugiLoadFile(benchmark::State& state) {
  Folder f;
  SaveFile(f.path + "/xmlfile_pugi.xml").save(progressText());
  const std::string file = f.path + "/xmlfile_pugi.xml";
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_file(file.c_str()));
  }
}
BENCHMARK(BM_PlainPugiLoadFile);

void BM_CheckedLoad(benchmark::State& state) {
  Folder f;
  SaveFile file(f.path + "/xmlfile_pugi.xml");
  file.save(progressText());
  file.save(progressText());  // with a backup, as after any second save
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(file.load(doc));
  }
}
BENCHMARK(BM_CheckedLoad);

}  // namespace

BENCHMARK_MAIN();
