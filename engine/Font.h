#pragma once
// Fonts for labels: TrueType faces through FreeType (system fonts resolved by name through
// fontconfig) and AngelCode bitmap fonts (".fnt", text form).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Texture2D;

// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string utf8ToUtf32(const std::string& s);

// The file of a system font by family name ("" or unknown names fall back to a sans face).
std::string resolveSystemFont(const std::string& family);

struct GlyphBitmap {
  int width = 0, height = 0, left = 0, top = 0;  // top: pixels above the baseline
  std::vector<uint8_t> coverage;
};

class TrueTypeFont {
 public:
  // nullptr when the file cannot be opened as a font. Shared per (file, size).
  static std::shared_ptr<TrueTypeFont> get(const std::string& fullPath, int pixelSize);
  // A system font by family name; falls back to the stock sans face when the match cannot be opened.
  static std::shared_ptr<TrueTypeFont> getSystem(const std::string& family, int pixelSize);
  ~TrueTypeFont();
  float advance(char32_t c);
  float kerning(char32_t a, char32_t b);
  float lineHeight() const { return lineHeight_; }
  float ascender() const { return ascender_; }
  bool render(char32_t c, GlyphBitmap& out);
  const std::string& path() const { return path_; }

 private:
  TrueTypeFont() = default;
  void* face_ = nullptr;  // FT_Face
  std::string path_;
  float lineHeight_ = 0, ascender_ = 0;
  std::unordered_map<char32_t, float> advances_;
};

class BitmapFont {
 public:
  struct Glyph {
    Rect rect;  // in the page texture, pixels
    float xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
  };
  // Shared per file; nullptr when the file is missing or malformed.
  static std::shared_ptr<BitmapFont> get(const std::string& file);
  const Glyph* glyph(char32_t c) const;
  float kerning(char32_t a, char32_t b) const;
  float lineHeight() const { return lineHeight_; }
  float base() const { return base_; }
  float size() const { return size_; }
  Texture2D* page(int i) const;
  ~BitmapFont();

 private:
  float lineHeight_ = 0, base_ = 0, size_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::map<std::pair<char32_t, char32_t>, float> kerning_;
  std::vector<Texture2D*> pages_;  // retained
};

}  // namespace engine
