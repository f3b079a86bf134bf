// Reading data documents through the engine's file search paths.
#include "engine/FileUtils.h"
#include "framework/xmlLoader.h"

namespace engine {

bool xmlLoader::loadDocument(pugi::xml_document& doc, const std::string& path) {
  doc.reset();
  if (path.empty()) return false;
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  if (full.empty()) return false;
  pugi::xml_parse_result r = doc.load_file(full.c_str());
  if (!r) {
    doc.reset();
    return false;
  }
  return true;
}

}  // namespace engine
