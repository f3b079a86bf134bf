// Reading data documents.
#include <fstream>
#include <iterator>

#include "framework/xmlLoader.h"

namespace engine {

bool xmlLoader::loadDocument(pugi::xml_document& doc, const std::string& path) {
  doc.reset();
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) return false;
  pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size());
  if (!r) {
    doc.reset();
    return false;
  }
  return true;
}

}  // namespace engine
