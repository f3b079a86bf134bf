#pragma once
// Draw commands. Visiting the tree appends triangles (textured, coloured, blended), clip
// pushes/pops and render-target blocks to the renderer; finishing a batch orders it
// (render-target blocks first, then the screen, global z-order applied) and merges
// consecutive triangles of one texture, blend function and effect into one command.
#include <cstdint>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D;
class RenderTexture;

struct Vertex {
  float x = 0, y = 0;  // design units (or target pixels inside a render target), origin bottom-left
  float u = 0, v = 0;  // normalised texture coordinates, v = 0 at the top row
  Color4B color;
};

enum class DrawEffect : uint8_t { NONE = 0, BLUR = 1 };

struct DrawCommand {
  enum class Type : uint8_t { TRIANGLES, PUSH_CLIP, POP_CLIP, BEGIN_TARGET, END_TARGET };
  Type type = Type::TRIANGLES;
  DrawEffect effect = DrawEffect::NONE;
  float effectParam = 0;
  Texture2D* texture = nullptr;  // nullptr: solid colour
  BlendFunc blend;
  uint32_t firstIndex = 0, indexCount = 0;
  Rect clip;                       // PUSH_CLIP: world rectangle (already intersected with the outer one)
  RenderTexture* target = nullptr; // BEGIN_TARGET
  bool clear = false;
  Color4B clearColor{0, 0, 0, 0};
};

class DrawList {
 public:
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawCommand> commands;
  std::vector<RefPtr<Ref>> keepAlive;  // textures and targets used by the commands
  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    keepAlive.clear();
  }
};

class Renderer {
 public:
  Renderer();
  ~Renderer();

  // A quad: v[0] bottom-left, v[1] bottom-right, v[2] top-left, v[3] top-right.
  void addQuad(Texture2D* texture, const BlendFunc& blend, const Vertex v[4], float globalZ = 0,
               DrawEffect effect = DrawEffect::NONE, float effectParam = 0);
  void addTriangles(Texture2D* texture, const BlendFunc& blend, const Vertex* v, size_t nv,
                    const uint32_t* idx, size_t ni, float globalZ = 0);
  void pushClip(const Rect& worldRect, float globalZ = 0);
  void popClip(float globalZ = 0);
  void beginTarget(RenderTexture* target, bool clear, const Color4B& clearColor);
  void endTarget();
  bool isInTarget() const { return active_.size() > 1; }

  // Orders and batches what was recorded since the last call into `out` (cleared first).
  void finish(DrawList& out);
  // finish() and hand the batch to the back end (if any); used at the end of every frame
  // and whenever a caller needs the results now (render-texture read-back).
  void flush();
  void discard();

  // Statistics of the last finished batch.
  size_t getLastCommandCount() const { return lastCommands_; }
  size_t getLastTriangleCount() const { return lastTriangles_; }
  size_t getLastDrawCallCount() const { return lastDrawCalls_; }

 private:
  struct Item {
    DrawCommand::Type type;
    DrawEffect effect;
    float effectParam;
    Texture2D* texture;
    BlendFunc blend;
    uint32_t firstIndex, indexCount;  // into indices_
    float gz;
    Rect clip;
  };
  struct Segment {
    RenderTexture* target = nullptr;
    bool clear = false;
    Color4B clearColor;
    std::vector<Item> items;
    bool hasGlobalZ = false;
    std::vector<Rect> clipStack;
  };
  Segment& current() { return segments_[active_.back()]; }
  void emit(const Segment& s, DrawList& out);

  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Segment> segments_;
  std::vector<size_t> active_;   // stack of segment indices; [0] is the screen
  std::vector<size_t> finished_; // target segments in the order they ended
  std::vector<RefPtr<Ref>> keepAlive_;
  DrawList scratch_;
  size_t lastCommands_ = 0, lastTriangles_ = 0, lastDrawCalls_ = 0;
};

}  // namespace engine
