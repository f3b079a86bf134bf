/*
 * Breaks text into lines, measures them and draws them, either as one prepared picture or glyph by
 * glyph. Changes to text, font or box run layout() at once through markDirty(), so the content
 * size is current when the setter returns; colour and effect changes only mark the picture stale.
 * On drawing, system and TrueType text is rasterized if stale and sent as a single quad, while
 * bitmap fonts send a quad per visible glyph straight from the font's pages. Both paths place text
 * with the same lines_, lineX() and firstBaseline().
 */
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Font.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace engine {

Label* Label::create() {
  auto* l = new Label();
  return finishCreate(l, l->init());
}

// The label starts with a system font so that it can be measured before another is chosen. If none
// is found font_ stays null, and the measuring methods then return zero.
bool Label::init() {
  setAnchorPoint(Point(0.5f, 0.5f));
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  font_ = TrueTypeFont::getSystem(systemFont_, static_cast<int>(systemFontSize_));
  markDirty();
  return true;
}

// Gives back the label's one reference to the picture; the fonts are shared pointers and need
// nothing here.
Label::~Label() {
  if (texture_) texture_->release();
}

// The fields are written directly to avoid a layout for each. The size must be set before
// setSystemFontName(), which loads the font at that size. A size of zero or less becomes 12.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size, const Size& dim,
                                   TextHAlignment h, TextVAlignment v) {
  auto* l = create();
  l->hAlign_ = h;
  l->vAlign_ = v;
  l->dimensions_ = dim;
  l->systemFontSize_ = size > 0 ? size : 12;
  l->setSystemFontName(font);
  l->setString(text);
  return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& file, float size, const Size& dim,
                            TextHAlignment h, TextVAlignment v) {
  auto* l = create();
  l->hAlign_ = h;
  l->vAlign_ = v;
  l->dimensions_ = dim;
  // A font that cannot be loaded yields nullptr rather than a label in the system font, so callers
  // must test the result.
  if (!l->setTTFConfig(TTFConfig(file, size))) return nullptr;
  l->setString(text);
  return l;
}

// A maxLineWidth of zero turns wrapping off. A negative one is stored as it is and has the same
// effect, since layout() wraps only for widths above zero.
Label* Label::createWithTTF(const TTFConfig& cfg, const std::string& text, TextHAlignment h, int maxLineWidth) {
  auto* l = create();
  l->hAlign_ = h;
  l->maxLineWidth_ = static_cast<float>(maxLineWidth);
  if (!l->setTTFConfig(cfg)) return nullptr;
  l->setString(text);
  return l;
}

// As with TrueType files, a font that fails to load gives nullptr. The offset goes to
// setBMFontFilePath(), which leaves the size at the font's own.
Label* Label::createWithBMFont(const std::string& fnt, const std::string& text, TextHAlignment h, int maxLineWidth,
                               const Point& offset) {
  auto* l = create();
  l->hAlign_ = h;
  l->maxLineWidth_ = static_cast<float>(maxLineWidth);
  if (!l->setBMFontFilePath(fnt, offset)) return nullptr;
  l->setString(text);
  return l;
}

// Layout is immediate but the picture waits for the next use, so a run of setters costs one layout
// each and a single rasterization.
void Label::markDirty() {
  textureDirty_ = true;
  layout();
}

void Label::setString(const std::string& t) {
  // Setting the same text again, for example once per frame, costs only this comparison and keeps
  // the picture.
  if (t == text_) return;
  text_ = t;
  markDirty();
}

// Does not switch the kind: on a TrueType or bitmap label the name is merely stored. When the
// lookup fails the previous font stays in use.
void Label::setSystemFontName(const std::string& font) {
  systemFont_ = font;
  if (kind_ != Kind::SYSTEM) return;
  auto f = TrueTypeFont::getSystem(font, static_cast<int>(std::lround(systemFontSize_)));
  if (f) font_ = f;
  markDirty();
}

void Label::setSystemFontSize(float size) {
  // Zero and negative sizes are ignored, leaving the old size and layout in place.
  if (size <= 0) return;
  systemFontSize_ = size;
  if (kind_ == Kind::SYSTEM) {
    // Fonts are loaded at whole sizes: 12.4 loads 12 and 12.5 loads 13, while getSystemFontSize()
    // still returns the value given.
    auto f = TrueTypeFont::getSystem(systemFont_, static_cast<int>(std::lround(size)));
    if (f) font_ = f;
  }
  markDirty();
}

// The font is loaded before any member changes, so on failure the label keeps its old font, kind
// and configuration. The loaded size is rounded and at least 1, but ttf_ keeps the requested one.
bool Label::setTTFConfig(const TTFConfig& cfg) {
  std::string full = FileUtils::getInstance()->fullPathForFilename(cfg.fontFilePath);
  auto f = full.empty() ? nullptr : TrueTypeFont::get(full, static_cast<int>(std::lround(std::max(1.0f, cfg.fontSize))));
  if (!f) {
    log("label: cannot use the font %s", cfg.fontFilePath.c_str());
    return false;
  }
  ttf_ = cfg;
  font_ = f;
  kind_ = Kind::TTF;
  bmFont_.reset();
  markDirty();
  return true;
}

// Changes nothing unless the font loads. A size of 0 means the font's own size; a larger one
// scales metrics and glyphs by size / font size.
bool Label::setBMFontFilePath(const std::string& fnt, const Point& offset, float size) {
  auto f = BitmapFont::get(fnt);
  if (!f) return false;
  bmFont_ = f;
  bmFile_ = fnt;
  bmOffset_ = offset;
  bmSize_ = size;
  kind_ = Kind::BMFONT;
  markDirty();
  return true;
}

void Label::setBMFontSize(float size) {
  bmSize_ = size;
  markDirty();
}

float Label::getRenderingFontSize() const {
  switch (kind_) {
    case Kind::BMFONT: return bmSize_ > 0 ? bmSize_ : (bmFont_ ? bmFont_->size() : 0);
    case Kind::TTF: return ttf_.fontSize;
    default: return systemFontSize_;
  }
}

// Has no effect on wrapping while the dimensions have a width, because layout() prefers that one.
void Label::setMaxLineWidth(float w) {
  maxLineWidth_ = std::max(0.0f, w);
  markDirty();
}

void Label::setDimensions(float w, float h) {
  dimensions_ = Size(std::max(0.0f, w), std::max(0.0f, h));
  markDirty();
}

// Line positions are baked into the text picture, so a new alignment needs a rebuild even though
// the line breaks stay the same.
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
  hAlign_ = h;
  vAlign_ = v;
  markDirty();
}
void Label::setHorizontalAlignment(TextHAlignment h) {
  hAlign_ = h;
  markDirty();
}
void Label::setVerticalAlignment(TextVAlignment v) {
  vAlign_ = v;
  markDirty();
}
// Zero, or a negative value clamped to it, returns to the font's own line height.
void Label::setLineHeight(float h) {
  lineHeightOverride_ = std::max(0.0f, h);
  markDirty();
}
void Label::setAdditionalKerning(float k) {
  extraKerning_ = k;
  markDirty();
}

// An explicit height wins and is not scaled. Otherwise a bitmap font's height follows its scale: a
// font of size 32 shown at 48 has a scale of 1.5, so a height of 36 becomes 54.
float Label::getLineHeight() const {
  if (lineHeightOverride_ > 0) return lineHeightOverride_;
  if (kind_ == Kind::BMFONT && bmFont_) {
    float s = bmSize_ > 0 ? bmSize_ / bmFont_->size() : 1;
    return bmFont_->lineHeight() * s;
  }
  return font_ ? font_->lineHeight() : 0;
}

// An empty text still counts as one line, because layout() stores an empty line for it.
int Label::getStringNumLines() const { return static_cast<int>(lines_.size()); }
// Counts code points, line breaks included, not bytes.
int Label::getStringLength() const { return static_cast<int>(utf8ToUtf32(text_).size()); }

// Colour does not alter the metrics, so no layout is needed. Bitmap labels read the colour at draw
// time instead of from a picture.
void Label::setTextColor(const Color4B& c) {
  textColor_ = c;
  textureDirty_ = true;
}

// The offset is in the label's space with y upwards, so (2, -2) falls to the lower right. The blur
// limit bounds both the margin and the blurring work in rasterize().
void Label::enableShadow(const Color4B& c, const Size& offset, int blur) {
  shadow_ = true;
  shadowColor_ = c;
  shadowOffset_ = offset;
  shadowBlur_ = std::clamp(blur, 0, 16);
  textureDirty_ = true;
}

// A width of 0 is the same as no outline; there is no separate flag.
void Label::enableOutline(const Color4B& c, int width) {
  outline_ = std::clamp(width, 0, 16);
  outlineColor_ = c;
  textureDirty_ = true;
}

void Label::enableGlow(const Color4B& c) {
  glow_ = true;
  glowColor_ = c;
  textureDirty_ = true;
}

void Label::disableEffect() {
  shadow_ = glow_ = false;
  outline_ = 0;
  textureDirty_ = true;
}

// NORMAL is handled like ALL and clears the three effects.
void Label::disableEffect(LabelEffect e) {
  switch (e) {
    case LabelEffect::SHADOW: shadow_ = false; break;
    case LabelEffect::OUTLINE: outline_ = 0; break;
    case LabelEffect::GLOW: glow_ = false; break;
    case LabelEffect::ALL:
    case LabelEffect::NORMAL: disableEffect(); break;
  }
  textureDirty_ = true;
}

// A character missing from a bitmap font has no width, and drawBitmapFont() skips it too.
float Label::advanceOf(char32_t c) const {
  if (kind_ == Kind::BMFONT) {
    if (!bmFont_) return 0;
    float s = bmSize_ > 0 ? bmSize_ / bmFont_->size() : 1;
    const auto* g = bmFont_->glyph(c);
    return g ? g->xadvance * s : 0;
  }
  return font_ ? font_->advance(c) : 0;
}

// Returns the adjustment between two neighbours, scaled like the advances, so that both can be
// summed on one pen.
float Label::kerningOf(char32_t a, char32_t b) const {
  if (kind_ == Kind::BMFONT) {
    if (!bmFont_) return 0;
    float s = bmSize_ > 0 ? bmSize_ / bmFont_->size() : 1;
    return bmFont_->kerning(a, b) * s;
  }
  return font_ ? font_->kerning(a, b) : 0;
}

// Rebuilds lines_ from text_, then sets the content size. The text is split at newlines first, and
// each paragraph is wrapped on its own when a width applies. This needs only font metrics, never
// the picture.
void Label::layout() {
  lines_.clear();
  const std::u32string all = utf8ToUtf32(text_);
  const float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
  // Records where each glyph starts; kerning counts only between neighbours. With advances 10 and
  // 8, kerning -1 and extra kerning 2, x is {0, 11} and the width is 19.
  auto measure = [this](Line& l) {
    l.x.clear();
    float pen = 0;
    for (size_t i = 0; i < l.text.size(); ++i) {
      if (i > 0) pen += kerningOf(l.text[i - 1], l.text[i]) + extraKerning_;
      l.x.push_back(pen);
      pen += advanceOf(l.text[i]);
    }
    l.width = pen;
  };
  size_t start = 0;
  // The test is <= so that a text ending in a newline gets its final empty line: "a\n" gives two
  // lines.
  while (start <= all.size()) {
    size_t nl = all.find(U'\n', start);
    std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
    if (wrap <= 0) {
      Line l{para, {}, 0};
      measure(l);
      lines_.push_back(l);
    } else {
      // greedy word wrap; a word longer than the width is cut where it overflows
      size_t i = 0;
      // Runs at least once, so an empty paragraph still adds a line and blank lines keep their
      // height.
      while (true) {
        Line l;
        size_t lastSpace = std::u32string::npos;
        float pen = 0;
        size_t j = i;
        for (; j < para.size(); ++j) {
          float add = advanceOf(para[j]) + (j > i ? kerningOf(para[j - 1], para[j]) + extraKerning_ : 0);
          if (para[j] == U' ') lastSpace = j;
          // The test j > i puts at least one glyph on each line; without it a glyph wider than the
          // wrap width would loop forever. Spaces may run past the edge, since they are trimmed
          // below.
          if (pen + add > wrap && j > i && para[j] != U' ') break;
          pen += add;
        }
        size_t end = j, next = j;
        if (j < para.size()) {
          // With advances of 10 and a width of 35, "ab cd" overflows at c (j = 3). The last space
          // is at 2, so the line ends there and the next starts at 3. A space at i itself does not
          // count, as it would give an empty line.
          if (lastSpace != std::u32string::npos && lastSpace > i) {
            end = lastSpace;
            next = lastSpace + 1;
          }
        }
        l.text = para.substr(i, end - i);
        while (!l.text.empty() && l.text.back() == U' ') l.text.pop_back();
        measure(l);
        lines_.push_back(l);
        // Spaces at the break are skipped, so a wrapped line does not start with one and trailing
        // spaces do not create another line.
        i = next;
        while (i < para.size() && para[i] == U' ') ++i;
        if (i >= para.size()) break;
      }
    }
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  float w = 0;
  for (auto& l : lines_) w = std::max(w, l.width);
  // lines_ holds one empty line for an empty text, so without this test the label would be one
  // line high.
  const bool empty = text_.empty();
  textSize_ = empty ? Size() : Size(std::ceil(w), std::ceil(getLineHeight() * static_cast<float>(lines_.size())));
  // Each axis is decided separately: a fixed width with zero height lets the height grow with the
  // lines.
  setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : textSize_.width,
                      dimensions_.height > 0 ? dimensions_.height : textSize_.height));
}

// Centring is floored to a whole unit: a line of 33 in a box of 100 starts at 33, not 33.5. A line
// wider than the box gets a negative start when centred or right-aligned.
float Label::lineX(const Line& l) const {
  const float W = contentSize_.width;
  switch (hAlign_) {
    case TextHAlignment::CENTER: return std::floor((W - l.width) / 2);
    case TextHAlignment::RIGHT: return W - l.width;
    default: return 0;
  }
}

// Height of the first baseline above the bottom of the content box. With a box of 100, top
// alignment and an ascender of 15 it is 85; a line height of 30 over a natural 20 lowers it by 5
// to 80.
float Label::firstBaseline() const {
  const float H = contentSize_.height;
  float off = 0;
  if (vAlign_ == TextVAlignment::CENTER) off = std::floor((H - textSize_.height) / 2);
  if (vAlign_ == TextVAlignment::BOTTOM) off = H - textSize_.height;
  float asc;
  if (kind_ == Kind::BMFONT && bmFont_) {
    float s = bmSize_ > 0 ? bmSize_ / bmFont_->size() : 1;
    asc = bmFont_->base() * s;
  } else {
    asc = font_ ? font_->ascender() : 0;
    // lines taller than the font's natural height keep the text centred in them
    if (lineHeightOverride_ > 0 && font_) asc += (lineHeightOverride_ - font_->lineHeight()) / 2;
  }
  return H - off - asc;
}

namespace {
using Plane = std::vector<uint8_t>;
// Thickens the coverage by taking the strongest value within a disc around each pixel. The bound r
// * r + r rounds the disc: for r = 2 it is 6, so offset (2, 1) with 5 is inside and (2, 2) with 8
// is outside.
Plane dilate(const Plane& a, int w, int h, int r) {
  if (r <= 0) return a;
  Plane out(a.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t m = 0;
      for (int dy = -r; dy <= r && m < 255; ++dy) {
        int yy = y + dy;
        if (yy < 0 || yy >= h) continue;
        for (int dx = -r; dx <= r; ++dx) {
          int xx = x + dx;
          if (xx < 0 || xx >= w || dx * dx + dy * dy > r * r + r) continue;
          m = std::max(m, a[static_cast<size_t>(yy) * w + xx]);
        }
      }
      out[static_cast<size_t>(y) * w + x] = m;
    }
  return out;
}
// Averages rows and then columns, which costs far less than summing the full square. Edge pixels
// are repeated beyond the border. With r = 1 a lone 255 in a row spreads to 85 on three pixels.
Plane boxBlur(const Plane& a, int w, int h, int r) {
  if (r <= 0) return a;
  Plane tmp(a.size()), out(a.size());
  const int n = 2 * r + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int s = 0;
      for (int k = -r; k <= r; ++k) s += a[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
      tmp[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(s / n);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int s = 0;
      for (int k = -r; k <= r; ++k) s += tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
      out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(s / n);
    }
  return out;
}
// Positive dy moves the plane down, since rows run from the top. What leaves the plane is lost and
// uncovered pixels become 0.
Plane shift(const Plane& a, int w, int h, int dx, int dy) {
  Plane out(a.size(), 0);
  for (int y = 0; y < h; ++y) {
    int sy = y - dy;
    if (sy < 0 || sy >= h) continue;
    for (int x = 0; x < w; ++x) {
      int sx = x - dx;
      if (sx < 0 || sx >= w) continue;
      out[static_cast<size_t>(y) * w + x] = a[static_cast<size_t>(sy) * w + sx];
    }
  }
  return out;
}
// Blends a colour over straight-alpha pixels, hence the division by the resulting alpha. A channel
// of 200 at alpha 0.5 over 0 at alpha 0.5 gives alpha 0.75 and 133. Skipping zero alpha also keeps
// the divisor above zero.
void over(std::vector<uint8_t>& rgba, const Plane& cov, const Color4B& c) {
  for (size_t i = 0; i < cov.size(); ++i) {
    float sa = cov[i] / 255.0f * (c.a / 255.0f);
    if (sa <= 0) continue;
    uint8_t* d = &rgba[i * 4];
    float da = d[3] / 255.0f;
    float oa = sa + da * (1 - sa);
    auto mix = [&](uint8_t sc, uint8_t dc) {
      return static_cast<uint8_t>(std::lround((sc * sa + dc * da * (1 - sa)) / oa));
    };
    d[0] = mix(c.r, d[0]);
    d[1] = mix(c.g, d[1]);
    d[2] = mix(c.b, d[2]);
    d[3] = static_cast<uint8_t>(std::lround(oa * 255));
  }
}
}  // namespace

void Label::rasterize() {
  // Cleared before the early returns, so a label that yields no picture is not tried again on
  // every draw.
  textureDirty_ = false;
  if (texture_) {
    texture_->release();
    texture_ = nullptr;
  }
  if (kind_ == Kind::BMFONT || !font_ || text_.empty() || contentSize_.width <= 0 || contentSize_.height <= 0) return;
  const int sx = static_cast<int>(std::ceil(std::fabs(shadow_ ? shadowOffset_.width : 0)));
  const int sy = static_cast<int>(std::ceil(std::fabs(shadow_ ? shadowOffset_.height : 0)));
  // Leaves room on every side for the effects; the 5 for the glow is its spread of 2 plus its blur
  // of 3. Outline 2 with shadow (2, -2) and blur 3 gives 2 + 2 + 3 + 1 = 8.
  const int m = outline_ + std::max(sx, sy) + (shadow_ ? shadowBlur_ : 0) + (glow_ ? 5 : 0) + 1;
  const int cw = static_cast<int>(std::ceil(contentSize_.width)), ch = static_cast<int>(std::ceil(contentSize_.height));
  const int W = cw + 2 * m, H = ch + 2 * m;
  // A larger picture is not built, and draw() then shows nothing for this label.
  if (W > 8192 || H > 8192) return;
  Plane cov(static_cast<size_t>(W) * H, 0);
  const float top = static_cast<float>(ch + m);  // row 0 is at this height in the label's space
  float base = firstBaseline();
  GlyphBitmap gb;
  for (const Line& l : lines_) {
    const float lx = lineX(l);
    for (size_t i = 0; i < l.text.size(); ++i) {
      if (!font_->render(l.text[i], gb)) continue;
      const int ox = m + static_cast<int>(std::lround(lx + l.x[i])) + gb.left;
      // Turns a height into a row. With ch = 20, m = 3 and a baseline at 5 the baseline is on row
      // 18, and a glyph whose top is 12 starts on row 6.
      const int oy = static_cast<int>(std::lround(top - base)) - gb.top;
      for (int y = 0; y < gb.height; ++y) {
        int yy = oy + y;
        if (yy < 0 || yy >= H) continue;
        for (int x = 0; x < gb.width; ++x) {
          int xx = ox + x;
          if (xx < 0 || xx >= W) continue;
          uint8_t& d = cov[static_cast<size_t>(yy) * W + xx];
          // Taking the maximum keeps overlapping glyphs from overflowing the byte.
          d = std::max(d, gb.coverage[static_cast<size_t>(y) * gb.width + x]);
        }
      }
    }
    base -= getLineHeight();
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4, 0);
  // The shadow is cast from the outlined shape, so it has to be thickened first.
  Plane body = outline_ > 0 ? dilate(cov, W, H, outline_) : cov;
  if (shadow_) {
    // Layers are blended from back to front: shadow, glow, outline, text. The vertical offset
    // changes sign because rows run downwards.
    Plane s = shift(body, W, H, static_cast<int>(std::lround(shadowOffset_.width)),
                    static_cast<int>(std::lround(-shadowOffset_.height)));
    over(rgba, boxBlur(s, W, H, shadowBlur_), shadowColor_);
  }
  if (glow_) over(rgba, boxBlur(dilate(cov, W, H, 2), W, H, 3), glowColor_);
  if (outline_ > 0) over(rgba, body, outlineColor_);
  over(rgba, cov, textColor_);
  texture_ = new Texture2D();
  if (!texture_->initWithRGBA(rgba.data(), W, H, PixelFormat::RGBA8888)) {
    texture_->release();
    texture_ = nullptr;
    return;
  }
  // draw() moves the quad out by these margins so that the text itself lines up with the content
  // box.
  marginLeft_ = static_cast<float>(m);
  marginBottom_ = static_cast<float>(m);
}

// The label keeps its reference to the result, and a later rebuild releases that picture, so a
// caller must not hold the pointer across changes without retaining it.
Texture2D* Label::getTextTexture() {
  if (textureDirty_) rasterize();
  return texture_;
}

void Label::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
  if (text_.empty()) return;
  if (kind_ == Kind::BMFONT) {
    drawBitmapFont(renderer, t);
    return;
  }
  Texture2D* tex = getTextTexture();
  if (!tex) return;
  const float x0 = -marginLeft_, y0 = -marginBottom_;
  const float x1 = x0 + static_cast<float>(tex->getPixelsWide()), y1 = y0 + static_cast<float>(tex->getPixelsHigh());
  Vertex v[4];
  const Point p[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  // Row 0 of the picture is the top of the text, so the upper corners take v = 0.
  const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  // The text colour is already in the picture; only the node's displayed colour and opacity are
  // applied here.
  const Color4B c(displayedColor_, displayedOpacity_);
  for (int i = 0; i < 4; ++i) {
    Point q = t.apply(p[i]);
    v[i].x = q.x;
    v[i].y = q.y;
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
    v[i].color = c;
  }
  renderer.addQuad(tex, blend_, v, globalZ_);
}

void Label::drawBitmapFont(Renderer& renderer, const AffineTransform& t) {
  if (!bmFont_) return;
  const float s = bmSize_ > 0 ? bmSize_ / bmFont_->size() : 1;
  float base = firstBaseline();
  // There is no prepared picture to hold the text colour, so it is multiplied in here: 200 with
  // 128 gives 200 * 128 / 255 = 100.
  const Color4B c(static_cast<uint8_t>(displayedColor_.r * textColor_.r / 255),
                  static_cast<uint8_t>(displayedColor_.g * textColor_.g / 255),
                  static_cast<uint8_t>(displayedColor_.b * textColor_.b / 255),
                  static_cast<uint8_t>(displayedOpacity_ * textColor_.a / 255));
  for (const Line& l : lines_) {
    const float lx = lineX(l);
    // Glyph offsets count downwards from the top of the line, so that height is recovered from the
    // baseline.
    const float lineTop = base + bmFont_->base() * s;
    for (size_t i = 0; i < l.text.size(); ++i) {
      const auto* g = bmFont_->glyph(l.text[i]);
      // Glyphs without area, such as a space, draw nothing, but layout() has already counted their
      // advance.
      if (!g || g->rect.size.width <= 0 || g->rect.size.height <= 0) continue;
      Texture2D* page = bmFont_->page(g->page);
      if (!page) continue;
      const float left = lx + l.x[i] + g->xoffset * s;
      const float topY = lineTop - g->yoffset * s;
      const float right = left + g->rect.size.width * s, bottom = topY - g->rect.size.height * s;
      const float tw = static_cast<float>(page->getPixelsWide()), th = static_cast<float>(page->getPixelsHigh());
      // The image offset shifts the lookup only, not the place on screen. A glyph at x = 10, 20
      // wide, with offset 100 on a page of 256 spans 110/256 to 130/256.
      const float u0 = (g->rect.origin.x + bmOffset_.x) / tw, u1 = (g->rect.origin.x + bmOffset_.x + g->rect.size.width) / tw;
      const float v0 = (g->rect.origin.y + bmOffset_.y) / th, v1 = (g->rect.origin.y + bmOffset_.y + g->rect.size.height) / th;
      Vertex v[4];
      const Point p[4] = {{left, bottom}, {right, bottom}, {left, topY}, {right, topY}};
      const float uv[4][2] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
      for (int k = 0; k < 4; ++k) {
        Point q = t.apply(p[k]);
        v[k].x = q.x;
        v[k].y = q.y;
        v[k].u = uv[k][0];
        v[k].v = uv[k][1];
        v[k].color = c;
      }
      renderer.addQuad(page, blend_, v, globalZ_);
    }
    base -= getLineHeight();
  }
}

}  // namespace engine
