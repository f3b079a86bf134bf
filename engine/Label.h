/*
 * A scene node that keeps a text, its font and its style, together with the lines and the picture
 * derived from them. Setters that affect measurement refresh the lines and the content size
 * immediately, while the picture is only marked stale and made when it is drawn or asked for.
 * Derived members are therefore written by the private layout and rasterizing steps, not by
 * setters directly.
 */
#pragma once
// Text. Three kinds of font: a system font by name (resolved through fontconfig), a
// TrueType file, or an AngelCode bitmap font (".fnt"). Lines wrap at the maximum line width
// (or the dimensions' width) on word boundaries. TrueType text can carry a shadow, an
// outline and a glow. The content size comes from the font's real metrics, with or without
// a window.
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Texture2D;
class TrueTypeFont;
class BitmapFont;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };
// Names what disableEffect() should remove; both NORMAL and ALL remove everything.
enum class LabelEffect { NORMAL, OUTLINE, SHADOW, GLOW, ALL };

struct TTFConfig {
  std::string fontFilePath;
  float fontSize = 12;
  TTFConfig() = default;
  // Not explicit, so a plain path string converts to a configuration of size 12.
  TTFConfig(const std::string& path, float size = 12) : fontFilePath(path), fontSize(size) {}
};

class Label : public Node {
 public:
  // Selects which font member is in use: bmFont_ for BMFONT, font_ for the other two.
  enum class Kind { SYSTEM, TTF, BMFONT };

  static Label* create();
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                     const Size& dimensions = Size(),
                                     TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP);
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                              const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::LEFT,
                              TextVAlignment v = TextVAlignment::TOP);
  static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                              TextHAlignment h = TextHAlignment::LEFT, int maxLineWidth = 0);
  static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                 TextHAlignment h = TextHAlignment::LEFT, int maxLineWidth = 0,
                                 const Point& imageOffset = Point());
  bool init() override;
  ~Label() override;

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // Changed only by a successful setTTFConfig() or setBMFontFilePath().
  Kind getKind() const { return kind_; }

  void setSystemFontName(const std::string& font);
  const std::string& getSystemFontName() const { return systemFont_; }
  void setSystemFontSize(float size);
  float getSystemFontSize() const { return systemFontSize_; }
  bool setTTFConfig(const TTFConfig& config);
  const TTFConfig& getTTFConfig() const { return ttf_; }
  bool setBMFontFilePath(const std::string& fnt, const Point& imageOffset = Point(), float fontSize = 0);
  const std::string& getBMFontFilePath() const { return bmFile_; }
  void setBMFontSize(float size);
  float getRenderingFontSize() const;

  void setMaxLineWidth(float w);
  float getMaxLineWidth() const { return maxLineWidth_; }
  // Keeps the fixed height, and through setDimensions() also changes where lines wrap.
  void setWidth(float w) { setDimensions(w, dimensions_.height); }
  void setDimensions(float w, float h);
  const Size& getDimensions() const { return dimensions_; }
  void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
  void setAlignment(TextHAlignment h, TextVAlignment v);
  void setHorizontalAlignment(TextHAlignment h);
  void setVerticalAlignment(TextVAlignment v);
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }
  void setLineHeight(float h);
  float getLineHeight() const;
  void setAdditionalKerning(float k);
  int getStringNumLines() const;
  int getStringLength() const;

  void setTextColor(const Color4B& c);
  const Color4B& getTextColor() const { return textColor_; }
  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2), int blurRadius = 0);
  void enableOutline(const Color4B& color, int width = 1);
  void enableGlow(const Color4B& color);
  void disableEffect();
  void disableEffect(LabelEffect effect);
  bool isShadowEnabled() const { return shadow_; }
  bool isOutlineEnabled() const { return outline_ > 0; }
  bool isGlowEnabled() const { return glow_; }
  // Needs no rebuild, as the value is only passed along with the quads when drawing.
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;
  // The picture of TrueType text (built on demand; nullptr for bitmap fonts and empty text).
  Texture2D* getTextTexture();

 private:
  // One laid-out line. x runs parallel to text, one entry per character, and the drawing code
  // indexes both together.
  struct Line {
    std::u32string text;
    std::vector<float> x;  // pen position of each glyph
    // Pen position after the last glyph, including its advance; used for alignment and for the
    // content size.
    float width = 0;
  };
  void markDirty();
  void layout();
  float advanceOf(char32_t c) const;
  float kerningOf(char32_t a, char32_t b) const;
  void rasterize();
  void drawBitmapFont(Renderer& renderer, const AffineTransform& t);
  float lineX(const Line& l) const;
  float firstBaseline() const;

  Kind kind_ = Kind::SYSTEM;
  std::string text_;
  std::string systemFont_ = "sans-serif";
  float systemFontSize_ = 12;
  TTFConfig ttf_;
  std::string bmFile_;
  // Added to each glyph's rectangle when looking it up on its page.
  Point bmOffset_;
  // 0 stands for the font's own size.
  float bmSize_ = 0;
  // May be null when no system font was found, so it is tested before use. It stays loaded, though
  // unused for drawing, after a switch to a bitmap font.
  std::shared_ptr<TrueTypeFont> font_;
  std::shared_ptr<BitmapFont> bmFont_;
  float maxLineWidth_ = 0;
  // A zero on either axis means that axis follows the text.
  Size dimensions_;
  TextHAlignment hAlign_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  // 0 means the font's own line height.
  float lineHeightOverride_ = 0;
  // Added between neighbouring glyphs on top of the font's kerning, not after the last one.
  float extraKerning_ = 0;
  Color4B textColor_{255, 255, 255, 255};
  bool shadow_ = false;
  Color4B shadowColor_{0, 0, 0, 255};
  Size shadowOffset_{2, -2};
  // Kept within 0 to 16 by enableShadow(); outline_ has the same range.
  int shadowBlur_ = 0;
  int outline_ = 0;
  Color4B outlineColor_{0, 0, 0, 255};
  bool glow_ = false;
  Color4B glowColor_{255, 255, 255, 255};
  BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;

  // Rebuilt as a whole by layout(), so it always matches text_ and the wrap width it last saw.
  std::vector<Line> lines_;
  // Measured size of the text, which can differ from the content size when fixed dimensions are
  // set; vertical alignment uses the difference.
  Size textSize_;
  // Starts true so that the first request builds the picture.
  bool textureDirty_ = true;
  Texture2D* texture_ = nullptr;  // retained
  // Empty border around the text in the picture, in pixels, set by rasterize() together with
  // texture_.
  float marginLeft_ = 0, marginBottom_ = 0;
};

}  // namespace engine
