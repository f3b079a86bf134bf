#pragma once
// An off-screen picture that nodes can be drawn into. begin()/end() bracket the drawing;
// what is drawn between them goes to the texture when the renderer's batch is submitted
// (at the end of the frame, or at once with Renderer::flush()). Its sprite shows the result.
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
 public:
  static RenderTexture* create(int w, int h);
  bool initWithSize(int w, int h);
  ~RenderTexture() override;

  void begin();
  void beginWithClear(float r, float g, float b, float a);
  void end();
  // Clears the texture at once (begin with clear + end).
  void clear(float r, float g, float b, float a);

  Sprite* getSprite() const { return sprite_; }
  Texture2D* getTexture() const { return texture_; }
  // RGBA8888, rows top to bottom; flushes pending drawing first. False without a back end
  // that can read pixels back.
  bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h);
  bool saveToFile(const std::string& fullPath);

  void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

 private:
  Texture2D* texture_ = nullptr;
  Sprite* sprite_ = nullptr;
};

}  // namespace engine
