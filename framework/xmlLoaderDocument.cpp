// Reading data documents through the engine's file search paths.
#include "engine/FileUtils.h"
#include "framework/xmlLoader.h"

namespace engine {

bool xmlLoader::loadDocument(pugi::xml_document& doc, const std::string& path) {
  doc.reset();
  if (path.empty()) return false;
  std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(path);
  if (data.empty()) return false;
  pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size());
  if (!r) {
    doc.reset();
    return false;
  }
  return true;
}

}  // namespace engine
