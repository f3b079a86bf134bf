#pragma once
// A textured quad: a whole texture, a rectangle of it, or a sprite frame (trimmed and
// rotated frames are shown as their untrimmed picture). Colour and opacity tint it.
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class GLProgram;
class SpriteFrame;
class Texture2D;

class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& name);
  bool init() override;
  bool initWithFile(const std::string& file);
  bool initWithTexture(Texture2D* texture);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  bool initWithSpriteFrame(SpriteFrame* frame);
  ~Sprite() override;

  virtual void setTexture(Texture2D* texture);
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_; }
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rotated_; }
  void setSpriteFrame(SpriteFrame* frame);
  void setSpriteFrame(const std::string& name);
  // A frame describing what the sprite shows now (autoreleased).
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;
  Point getOffsetPosition() const { return offsetPosition_; }

  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }
  void setGLProgram(GLProgram* program);
  GLProgram* getGLProgram() const { return program_; }

  // The four corners in the sprite's own space (bl, br, tl, tr) with texture coordinates
  // and the displayed colour; used by drawing and by progress timers.
  void getQuad(Vertex out[4]) const;
  void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

 protected:
  void setFrameGeometry(const Rect& rect, bool rotated, const Point& offset, const Size& original);

  Texture2D* texture_ = nullptr;  // retained
  GLProgram* program_ = nullptr;  // retained
  Rect rect_;
  bool rotated_ = false;
  Point frameOffset_;
  Point offsetPosition_;
  bool flipX_ = false, flipY_ = false;
  BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

// How a sprite is drawn beyond a plain textured quad. The renderer has no shader compiler:
// a program file names one of the engine's effects in a line "effect: NAME [parameter]"
// (known: "blur" with the radius in pixels, default 2); a file without that line whose
// name mentions "blur" or "bloor" is a blur, any other file a plain program.
class GLProgram : public Ref {
 public:
  static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
  static GLProgram* createWithEffect(DrawEffect effect, float param);
  DrawEffect getEffect() const { return effect_; }
  float getEffectParam() const { return param_; }

 private:
  DrawEffect effect_ = DrawEffect::NONE;
  float param_ = 0;
};

}  // namespace engine
