#pragma once
// Packs pictures into one atlas texture and writes the property-list atlas that
// SpriteFrameCache reads (the older key spelling: frame, offset, rotated, sourceColorRect,
// sourceSize). Used by the content tool; kept here so reader and writer stay together.
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

struct AtlasInput {
  std::string name;            // frame name
  std::vector<uint8_t> rgba;   // straight alpha, rows top to bottom
  int width = 0, height = 0;
};

struct AtlasOptions {
  int padding = 2;
  bool trim = false;
  bool powerOfTwo = false;
  int maxSize = 2048;
};

struct AtlasFrame {
  std::string name;
  Rect rect;           // in the atlas (pixels)
  Point offset;        // trimmed centre minus untrimmed centre, y up
  Size sourceSize;     // untrimmed
  Rect sourceColorRect;
};

struct AtlasResult {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::vector<AtlasFrame> frames;  // in input order
  std::string error;
};

bool packAtlas(const std::vector<AtlasInput>& inputs, const AtlasOptions& options, AtlasResult& out);
std::string atlasPlist(const AtlasResult& atlas, const std::string& textureFileName);

}  // namespace engine
