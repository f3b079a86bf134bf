/*
 * Turns a texture, a rectangle of one or a sprite frame into a coloured quad and hands it to the
 * renderer. The init and setter paths for frames and rectangles meet in setFrameGeometry, which
 * derives the content size and the place of the trimmed picture inside it; getQuad later reads
 * that state to build corners and texture coordinates, and draw moves the corners by the node's
 * transform. The texture and the program are held by reference count, so their setters pair a
 * retain with a release. The program part at the end maps shader files to built-in effects without
 * compiling them.
 */
#include "engine/Sprite.h"

#include <cstdlib>
#include <sstream>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite* Sprite::create() {
  auto* s = new Sprite();
  return finishCreate(s, s->init());
}
Sprite* Sprite::create(const std::string& file) {
  auto* s = new Sprite();
  return finishCreate(s, s->initWithFile(file));
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  // The texture is checked before a sprite is allocated, so a failed load returns nullptr with
  // nothing to clean up.
  if (!t) return nullptr;
  return createWithTexture(t, rect, false);
}
Sprite* Sprite::createWithTexture(Texture2D* t) {
  auto* s = new Sprite();
  return finishCreate(s, s->initWithTexture(t));
}
Sprite* Sprite::createWithTexture(Texture2D* t, const Rect& rect, bool rotated) {
  auto* s = new Sprite();
  return finishCreate(s, s->initWithTexture(t, rect, rotated));
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* f) {
  auto* s = new Sprite();
  return finishCreate(s, s->initWithSpriteFrame(f));
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!f) {
    log("sprite: no sprite frame named %s", name.c_str());
    return nullptr;
  }
  return createWithSpriteFrame(f);
}

Sprite::~Sprite() {
  if (texture_) texture_->release();
  if (program_) program_->release();
}

bool Sprite::init() {
  anchor_ = Point(0.5f, 0.5f);
  setAnchorPoint(anchor_);
  return true;
}

bool Sprite::initWithFile(const std::string& file) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  return t && initWithTexture(t);
}

bool Sprite::initWithTexture(Texture2D* t) {
  if (!t) return false;
  return initWithTexture(t, Rect(Point(), t->getContentSize()), false);
}

// init() runs first and is virtual, as is the one-argument setTexture, so a subclass override of
// either takes part in this path. The rectangle comes last because setTexture leaves the geometry
// alone.
bool Sprite::initWithTexture(Texture2D* t, const Rect& rect, bool rotated) {
  init();
  setTexture(t);
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* f) {
  if (!f) return false;
  init();
  setSpriteFrame(f);
  return true;
}

void Sprite::setTexture(Texture2D* t) {
  if (t == texture_) return;
  // The new texture is retained before the old one is released, so a texture kept alive only
  // through the old one is not lost in between.
  if (t) t->retain();
  if (texture_) texture_->release();
  texture_ = t;
}

// Unlike the pointer overload, this one also resets the rectangle to the whole new texture. If the
// file can't be loaded, the old texture and rectangle both stay.
void Sprite::setTexture(const std::string& file) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  if (!t) return;
  setTexture(t);
  setTextureRect(Rect(Point(), t->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmed) {
  frameOffset_ = Point();
  setFrameGeometry(rect, rotated, Point(), untrimmed);
}

void Sprite::setFrameGeometry(const Rect& rect, bool rotated, const Point& offset, const Size& original) {
  rect_ = rect;
  rotated_ = rotated;
  frameOffset_ = offset;
  setContentSize(original);
  // Lower left corner of the trimmed picture in the sprite's own space: half the trimmed margin,
  // moved by the offset from the centre. With an original of 100x80, a rectangle of 60x40 and an
  // offset of (5,-10) this gives (5+20, -10+20) = (25,10).
  offsetPosition_ = Point(offset.x + (original.width - rect.size.width) / 2,
                          offset.y + (original.height - rect.size.height) / 2);
}

void Sprite::setSpriteFrame(SpriteFrame* f) {
  if (!f) return;
  // The texture and the geometry must change together, since the frame's rectangle is in pixels of
  // its own texture.
  setTexture(f->getTexture());
  setFrameGeometry(f->getRect(), f->isRotated(), f->getOffset(), f->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
  if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
    setSpriteFrame(f);
  else
    log("sprite: no sprite frame named %s", name.c_str());
}

SpriteFrame* Sprite::getSpriteFrame() const {
  if (!texture_) return nullptr;
  // The content size serves as the original size, as setFrameGeometry stored it there. Each call
  // builds a new frame, so compare with isFrameDisplayed and not by pointer.
  return SpriteFrame::createWithTexture(texture_, rect_, rotated_, frameOffset_, contentSize_);
}

// Compares by value, so a different frame object with the same texture, rectangle and rotation
// also counts as displayed. Offset and original size are not looked at.
bool Sprite::isFrameDisplayed(SpriteFrame* f) const {
  return f && f->getTexture() == texture_ && f->getRect() == rect_ && f->isRotated() == rotated_;
}

void Sprite::setGLProgram(GLProgram* p) {
  // There is no early return for an unchanged program; retaining first keeps its count above zero
  // when the same one is set again.
  if (p) p->retain();
  if (program_) program_->release();
  program_ = p;
}

void Sprite::getQuad(Vertex v[4]) const {
  const float x0 = offsetPosition_.x, y0 = offsetPosition_.y;
  const float x1 = x0 + rect_.size.width, y1 = y0 + rect_.size.height;
  v[0].x = x0; v[0].y = y0;
  v[1].x = x1; v[1].y = y0;
  v[2].x = x0; v[2].y = y1;
  v[3].x = x1; v[3].y = y1;
  // Without a texture the divisor stays 1, so the coordinates come out as plain pixels and nothing
  // divides by zero.
  float tw = 1, th = 1;
  if (texture_) {
    tw = static_cast<float>(texture_->getPixelsWide());
    th = static_cast<float>(texture_->getPixelsHigh());
  }
  // texture coordinates of the corners bl, br, tl, tr
  float u[4], w[4];
  if (!rotated_) {
    const float l = rect_.origin.x / tw, r = (rect_.origin.x + rect_.size.width) / tw;
    const float t = rect_.origin.y / th, b = (rect_.origin.y + rect_.size.height) / th;
    u[0] = l; w[0] = b;
    u[1] = r; w[1] = b;
    u[2] = l; w[2] = t;
    u[3] = r; w[3] = t;
  } else {
    // stored turned 90 degrees clockwise: the picture's top edge is the region's right edge
    const float l = rect_.origin.x / tw, r = (rect_.origin.x + rect_.size.height) / tw;
    const float t = rect_.origin.y / th, b = (rect_.origin.y + rect_.size.width) / th;
    // The region is rect height wide and rect width high. For a 30x50 rectangle at (10,20) in a
    // 100x100 texture, l=0.1, r=0.6, t=0.2 and b=0.5, so the picture's bottom left corner reads
    // (0.1,0.2) and its top right (0.6,0.5).
    u[0] = l; w[0] = t;
    u[1] = l; w[1] = b;
    u[2] = r; w[2] = t;
    u[3] = r; w[3] = b;
  }
  // Flips swap texture coordinates between corners after rotation is resolved, so they mirror the
  // picture as seen, however it is stored. Both flips together amount to a half turn.
  if (flipX_) {
    std::swap(u[0], u[1]); std::swap(w[0], w[1]);
    std::swap(u[2], u[3]); std::swap(w[2], w[3]);
  }
  if (flipY_) {
    std::swap(u[0], u[2]); std::swap(w[0], w[2]);
    std::swap(u[1], u[3]); std::swap(w[1], w[3]);
  }
  const Color4B c(displayedColor_, displayedOpacity_);
  for (int i = 0; i < 4; ++i) {
    v[i].u = u[i];
    v[i].v = w[i];
    v[i].color = c;
  }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
  // An empty rectangle or a missing texture draws nothing, so addQuad is reached only with a
  // texture.
  if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
  Vertex v[4];
  getQuad(v);
  for (auto& q : v) {
    Point p = t.apply(Point(q.x, q.y));
    q.x = p.x;
    q.y = p.y;
  }
  DrawEffect effect = program_ ? program_->getEffect() : DrawEffect::NONE;
  renderer.addQuad(texture_, blend_, v, globalZ_, effect, program_ ? program_->getEffectParam() : 0);
}

// ---- programs ---------------------------------------------------------------

GLProgram* GLProgram::createWithEffect(DrawEffect effect, float param) {
  auto* p = new GLProgram();
  p->effect_ = effect;
  p->param_ = param;
  p->autorelease();
  return p;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vsh, const std::string& fsh) {
  FileUtils* f = FileUtils::getInstance();
  // Both files must exist, though only the fragment file is read.
  if (!f->isFileExist(vsh) || !f->isFileExist(fsh)) {
    log("program: missing %s or %s", vsh.c_str(), fsh.c_str());
    return nullptr;
  }
  std::istringstream in(f->getStringFromFile(fsh));
  std::string line;
  while (std::getline(in, line)) {
    auto pos = line.find("effect:");
    if (pos == std::string::npos) continue;
    // The 7 is the length of "effect:". The marker may stand anywhere in a line, for instance
    // inside a shader comment, and the first line holding it decides the result.
    std::istringstream words(line.substr(pos + 7));
    std::string name;
    float param = 2;
    // With no parameter the 2 set above stays. Text that is not a number makes the stream store 0,
    // which the test below turns back into 2, as it does a negative radius.
    words >> name >> param;
    if (name == "blur") return createWithEffect(DrawEffect::BLUR, param > 0 ? param : 2);
    return createWithEffect(DrawEffect::NONE, 0);
  }
  // The search covers the whole path as given, folders included, and is case-sensitive.
  if (fsh.find("blur") != std::string::npos || fsh.find("bloor") != std::string::npos)
    return createWithEffect(DrawEffect::BLUR, 2);
  return createWithEffect(DrawEffect::NONE, 0);
}

}  // namespace engine
