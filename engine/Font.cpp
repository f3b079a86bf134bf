/*
 * Supplies labels with glyph metrics and images from two kinds of font. Text is decoded to code
 * points first; a TrueType font then measures and renders them on demand through FreeType, while a
 * bitmap font reads its whole table from a text file once and hands out rectangles in page
 * textures. Both get() functions cache through weak pointers, so a font lives as long as someone
 * holds it and is loaded again after that. g_fontMutex guards creating and destroying faces, but
 * not measuring or rendering, so one TrueTypeFont must be used by one thread at a time.
 */
#include "engine/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

// The high bits of the lead byte give the sequence length, and each following byte adds six bits.
// For C3 A9, C3 gives 3 with one extra byte, and (3 << 6) | 0x29 is E9, "é".
std::u32string utf8ToUtf32(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
    else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
    else { out.push_back(0xFFFD); ++i; continue; }
    // The lead byte asks for more bytes than are left, so a single U+FFFD stands for the rest of
    // the string.
    if (extra > 0 && i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d >> 6) != 2) { ok = false; break; }
      cp = (cp << 6) | (d & 0x3F);
    }
    // Skips just the lead byte, so the byte that broke the sequence is decoded on its own: C3 41
    // gives U+FFFD and then "A".
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

namespace {
std::mutex g_fontMutex;
FT_Library library() {
  // Runs once, on first use. A failed start leaves null, which is kept and makes later font loads
  // return nullptr.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) log("fonts: FreeType cannot start");
    return l;
  }();
  return lib;
}
}  // namespace

std::string resolveSystemFont(const std::string& familyIn) {
  static std::mutex m;
  static std::map<std::string, std::string> cache;
  std::lock_guard<std::mutex> lock(m);
  std::string family = familyIn.empty() ? "sans-serif" : familyIn;
  // strip a file extension that layouts sometimes give with system fonts
  auto it = cache.find(family);
  // Empty results are cached too, so a family that could not be resolved is not looked up or
  // logged again.
  if (it != cache.end()) return it->second;
  std::string result;
  if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pat) {
      // Fontconfig needs both substitutions before matching: the first applies the configured
      // aliases and rules, the second fills in values the pattern leaves open.
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult res;
      FcPattern* match = FcFontMatch(nullptr, pat, &res);
      if (match) {
        FcChar8* file = nullptr;
        // The file string belongs to the match pattern, so it is copied into result before the
        // pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
          result = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pat);
    }
  }
  if (result.empty()) {
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
      if (FileUtils::getInstance()->fullPathForFilename(p) != "") {
        result = p;
        break;
      }
  }
  if (result.empty()) log("fonts: no system font for \"%s\"", family.c_str());
  cache[family] = result;
  return result;
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::get(const std::string& path, int size) {
  static std::map<std::pair<std::string, int>, std::weak_ptr<TrueTypeFont>> cache;
  std::lock_guard<std::mutex> lock(g_fontMutex);
  // Clamped before the key is built, so sizes 0 and 1 share one font.
  if (size < 1) size = 1;
  if (size > 512) size = 512;
  auto key = std::make_pair(path, size);
  if (auto sp = cache[key].lock()) return sp;
  FT_Library lib = library();
  if (!lib || path.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return nullptr;
  // A width of 0 tells FreeType to use the same value as the height.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::shared_ptr<TrueTypeFont> f(new TrueTypeFont());
  f->face_ = face;
  f->path_ = path;
  // FreeType gives scaled metrics in 1/64 pixel: a height of 1152 is 18 pixels.
  f->lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
  f->ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
  cache[key] = f;
  return f;
}

// Tries the named family, then the generic sans face, then fixed file locations. An unresolved
// name is an empty path, for which get() returns nullptr, so it falls through to the next step.
std::shared_ptr<TrueTypeFont> TrueTypeFont::getSystem(const std::string& family, int size) {
  if (auto f = get(resolveSystemFont(family), size)) return f;
  if (auto f = get(resolveSystemFont("sans-serif"), size)) return f;
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                        "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
    if (auto f = get(p, size)) return f;
  return nullptr;
}

TrueTypeFont::~TrueTypeFont() {
  // The mutex is not recursive, so the last reference to a font must not be dropped while
  // g_fontMutex is held.
  std::lock_guard<std::mutex> lock(g_fontMutex);
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

float TrueTypeFont::advance(char32_t c) {
  auto it = advances_.find(c);
  if (it != advances_.end()) return it->second;
  auto face = static_cast<FT_Face>(face_);
  float a = 0;
  if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) a = static_cast<float>(face->glyph->advance.x) / 64.0f;
  // A character that fails to load is stored with width 0 and not tried again.
  advances_[c] = a;
  return a;
}

float TrueTypeFont::kerning(char32_t a, char32_t b) {
  auto face = static_cast<FT_Face>(face_);
  if (!FT_HAS_KERNING(face)) return 0;
  FT_Vector k;
  // Kerning is looked up by glyph index, not by code point, hence the two conversions.
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT, &k) != 0) return 0;
  return static_cast<float>(k.x) / 64.0f;
}

bool TrueTypeFont::render(char32_t c, GlyphBitmap& out) {
  auto face = static_cast<FT_Face>(face_);
  if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) return false;
  // This bitmap is the face's own slot, which the next load overwrites, even one made by
  // advance(); the pixels are therefore copied out.
  const FT_Bitmap& bm = face->glyph->bitmap;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = face->glyph->bitmap_left;
  out.top = face->glyph->bitmap_top;
  out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    // Rows are pitch bytes apart, which can be more than the width and can be negative, so the
    // offset is computed as signed.
    const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < out.width; ++x) {
      // Mono bitmaps pack eight pixels in a byte, leftmost in the highest bit: x = 10 reads bit 5
      // of byte 1. The bit is widened to 0 or 255 to match the gray format.
      uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
      out.coverage[static_cast<size_t>(y) * out.width + x] = v;
    }
  }
  return true;
}

// ---- bitmap fonts -----------------------------------------------------------

namespace {
// key=value pairs of one line of a text .fnt file (values may be quoted)
std::map<std::string, std::string> fields(const std::string& line) {
  std::map<std::string, std::string> f;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    // The key is what follows the last space before "=", which drops the leading tag: "char id=65
    // x=2" gives id and x. Quoted values may hold spaces, and one without a closing quote runs to
    // the end of the line.
    size_t eq = line.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = line.substr(i, eq - i);
    auto sp = key.rfind(' ');
    if (sp != std::string::npos) key = key.substr(sp + 1);
    size_t v = eq + 1;
    std::string val;
    if (v < line.size() && line[v] == '"') {
      size_t end = line.find('"', v + 1);
      if (end == std::string::npos) end = line.size();
      val = line.substr(v + 1, end - v - 1);
      i = end + 1;
    } else {
      size_t end = line.find(' ', v);
      if (end == std::string::npos) end = line.size();
      val = line.substr(v, end - v);
      i = end;
    }
    f[key] = val;
  }
  return f;
}
// A missing key reads as 0, the same as a value that is not a number.
float num(const std::map<std::string, std::string>& f, const char* k) {
  auto it = f.find(k);
  return it == f.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}
}  // namespace

// Keyed by full path, so two names for one file share a font. No lock is taken here, so calls must
// not overlap between threads.
std::shared_ptr<BitmapFont> BitmapFont::get(const std::string& file) {
  static std::map<std::string, std::weak_ptr<BitmapFont>> cache;
  std::string full = FileUtils::getInstance()->fullPathForFilename(file);
  if (full.empty()) {
    log("fonts: bitmap font not found: %s", file.c_str());
    return nullptr;
  }
  if (auto sp = cache[full].lock()) return sp;
  std::istringstream in(FileUtils::getInstance()->getStringFromFile(full));
  std::shared_ptr<BitmapFont> f(new BitmapFont());
  // Page images are named relative to the folder of the .fnt file; the + 1 keeps the slash.
  std::string folder = full.substr(0, full.rfind('/') + 1);
  std::string line;
  bool sawCommon = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto kv = fields(line);
    // The space in each tag matters: it keeps the "chars" and "kernings" count lines from being
    // read as "char" or "kerning" entries.
    if (line.rfind("info ", 0) == 0) {
      f->size_ = std::abs(num(kv, "size"));
    } else if (line.rfind("common ", 0) == 0) {
      f->lineHeight_ = num(kv, "lineHeight");
      f->base_ = num(kv, "base");
      sawCommon = true;
    } else if (line.rfind("page ", 0) == 0) {
      int id = static_cast<int>(num(kv, "id"));
      // Bounds the resize below, so a bad id cannot make the page list huge.
      if (id < 0 || id > 63) continue;
      Texture2D* t = Director::getInstance()->getTextureCache()->addImage(folder + kv["file"]);
      if (!t) {
        log("fonts: page %s of %s is missing", kv["file"].c_str(), file.c_str());
        // One missing page fails the whole font; the destructor releases the pages retained so
        // far.
        return nullptr;
      }
      if (static_cast<size_t>(id) >= f->pages_.size()) f->pages_.resize(static_cast<size_t>(id) + 1, nullptr);
      // Retained before the old page is released, because a repeated id may name the same texture.
      t->retain();
      if (f->pages_[static_cast<size_t>(id)]) f->pages_[static_cast<size_t>(id)]->release();
      f->pages_[static_cast<size_t>(id)] = t;
    } else if (line.rfind("char ", 0) == 0) {
      Glyph g;
      g.rect = Rect(num(kv, "x"), num(kv, "y"), num(kv, "width"), num(kv, "height"));
      g.xoffset = num(kv, "xoffset");
      g.yoffset = num(kv, "yoffset");
      g.xadvance = num(kv, "xadvance");
      g.page = static_cast<int>(num(kv, "page"));
      // Going through a float keeps the id exact: whole numbers are exact up to 16777216, and
      // Unicode ends at 1114111. A repeated id replaces the earlier glyph.
      f->glyphs_[static_cast<char32_t>(num(kv, "id"))] = g;
    } else if (line.rfind("kerning ", 0) == 0) {
      f->kerning_[{static_cast<char32_t>(num(kv, "first")), static_cast<char32_t>(num(kv, "second"))}] = num(kv, "amount");
    }
  }
  // A rejected font is not stored in the cache, so the next call reads the file again.
  if (!sawCommon || f->pages_.empty() || f->glyphs_.empty()) {
    log("fonts: %s is not a bitmap font", file.c_str());
    return nullptr;
  }
  if (f->size_ <= 0) f->size_ = f->lineHeight_;
  cache[full] = f;
  return f;
}

BitmapFont::~BitmapFont() {
  for (auto* p : pages_)
    if (p) p->release();
}

// The pointer leads into the font's own table, which is filled in get() and not changed later; it
// is valid while the font lives.
const BitmapFont::Glyph* BitmapFont::glyph(char32_t c) const {
  auto it = glyphs_.find(c);
  return it == glyphs_.end() ? nullptr : &it->second;
}

float BitmapFont::kerning(char32_t a, char32_t b) const {
  auto it = kerning_.find({a, b});
  return it == kerning_.end() ? 0.0f : it->second;
}

// Gives nullptr for a page outside the list and for a gap in the ids, so callers must check. The
// font keeps the reference.
Texture2D* BitmapFont::page(int i) const {
  return i >= 0 && static_cast<size_t>(i) < pages_.size() ? pages_[static_cast<size_t>(i)] : nullptr;
}

}  // namespace engine
