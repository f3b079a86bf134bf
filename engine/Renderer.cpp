/*
 * Records drawing as items grouped in segments and turns them into one flat command list. Segment
 * 0 is the screen, each beginTarget() opens another, and the top of active_ tells which one
 * receives new items. Vertices and indices of all segments share two arrays; an item holds only
 * its index range. finish() closes open targets, emits their segments in the order they ended and
 * the screen last, then resets the recorder. flush() passes that list to the back end.
 */
#include "engine/Renderer.h"

#include <algorithm>

#include "engine/Backend.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"

namespace engine {

Renderer::Renderer() { discard(); }
Renderer::~Renderer() = default;

void Renderer::discard() {
  vertices_.clear();
  indices_.clear();
  segments_.clear();
  // The screen segment and its entry in active_ must exist before any drawing, because current()
  // reads active_.back() unchecked.
  segments_.emplace_back();
  active_.assign(1, 0);
  finished_.clear();
  keepAlive_.clear();
}

void Renderer::addQuad(Texture2D* texture, const BlendFunc& blend, const Vertex v[4], float gz,
                       DrawEffect effect, float effectParam) {
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), v, v + 4);
  const uint32_t first = static_cast<uint32_t>(indices_.size());
  // Two triangles sharing the edge from bottom-right to top-left: with base 4 the indices are 4,
  // 5, 6 and 6, 5, 7.
  const uint32_t q[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
  indices_.insert(indices_.end(), q, q + 6);
  Segment& s = current();
  if (!s.items.empty()) {
    Item& last = s.items.back();
    // extend the previous item when it continues directly (the common case)
    if (last.type == DrawCommand::Type::TRIANGLES && last.texture == texture && last.blend == blend &&
        last.gz == gz && last.effect == effect && last.effectParam == effectParam &&
        last.firstIndex + last.indexCount == first) {
      last.indexCount += 6;
      return;
    }
  }
  // A quad merged above needs neither this reference nor the flag below: the item it joined has
  // the same texture and gz and already set both.
  if (texture) keepAlive_.emplace_back(texture);
  s.items.push_back({DrawCommand::Type::TRIANGLES, effect, effectParam, texture, blend, first, 6, gz, {}});
  if (gz != 0) s.hasGlobalZ = true;
}

void Renderer::addTriangles(Texture2D* texture, const BlendFunc& blend, const Vertex* v, size_t nv,
                            const uint32_t* idx, size_t ni, float gz) {
  // Leaving early also keeps nv - 1 below from wrapping around at zero.
  if (nv == 0 || ni == 0) return;
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), v, v + nv);
  const uint32_t first = static_cast<uint32_t>(indices_.size());
  // Indices count from this call's first vertex, and those past the end are clamped to the last
  // one: with base 10 and nv 3, index 7 becomes 12.
  for (size_t i = 0; i < ni; ++i) indices_.push_back(base + std::min<uint32_t>(idx[i], static_cast<uint32_t>(nv - 1)));
  Segment& s = current();
  if (!s.items.empty()) {
    Item& last = s.items.back();
    if (last.type == DrawCommand::Type::TRIANGLES && last.texture == texture && last.blend == blend &&
        last.gz == gz && last.effect == DrawEffect::NONE && last.firstIndex + last.indexCount == first) {
      last.indexCount += static_cast<uint32_t>(ni);
      return;
    }
  }
  if (texture) keepAlive_.emplace_back(texture);
  s.items.push_back({DrawCommand::Type::TRIANGLES, DrawEffect::NONE, 0, texture, blend, first,
                     static_cast<uint32_t>(ni), gz, {}});
  if (gz != 0) s.hasGlobalZ = true;
}

void Renderer::pushClip(const Rect& r, float gz) {
  Segment& s = current();
  Rect clip = r;
  if (!s.clipStack.empty()) {
    // The top entry is already cut by the ones under it, so intersecting with it alone covers all
    // outer clips.
    const Rect& o = s.clipStack.back();
    float x0 = std::max(o.getMinX(), r.getMinX()), y0 = std::max(o.getMinY(), r.getMinY());
    float x1 = std::min(o.getMaxX(), r.getMaxX()), y1 = std::min(o.getMaxY(), r.getMaxY());
    // Rectangles that don't overlap give size zero, not a negative one: x0 = 50 and x1 = 30 make
    // width 0.
    clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
  }
  s.clipStack.push_back(clip);
  s.items.push_back({DrawCommand::Type::PUSH_CLIP, DrawEffect::NONE, 0, nullptr, {}, 0, 0, gz, clip});
}

void Renderer::popClip(float gz) {
  Segment& s = current();
  if (s.clipStack.empty()) return;
  s.clipStack.pop_back();
  // The command carries the clip to go back to, or a default Rect when no outer clip is left.
  Rect outer = s.clipStack.empty() ? Rect() : s.clipStack.back();
  s.items.push_back({DrawCommand::Type::POP_CLIP, DrawEffect::NONE, 0, nullptr, {}, 0, 0, gz, outer});
}

void Renderer::beginTarget(RenderTexture* target, bool clear, const Color4B& clearColor) {
  Segment s;
  s.target = target;
  s.clear = clear;
  s.clearColor = clearColor;
  if (target) keepAlive_.emplace_back(target);
  segments_.push_back(std::move(s));
  // From here current() returns the new segment, which has its own items and clip stack, so an
  // outer target's clips are not intersected with its own.
  active_.push_back(segments_.size() - 1);
}

void Renderer::endTarget() {
  // The screen entry is never popped, so an unmatched call does nothing.
  if (active_.size() <= 1) return;
  // A nested target ends before its outer one and is therefore emitted first, so the outer one can
  // draw its result.
  finished_.push_back(active_.back());
  active_.pop_back();
}

void Renderer::emit(const Segment& s, DrawList& out) {
  std::vector<const Item*> order;
  order.reserve(s.items.size());
  for (auto& it : s.items) order.push_back(&it);
  // Skipped while no triangle item has a nonzero gz. The stable sort keeps recording order among
  // items of equal gz.
  if (s.hasGlobalZ)
    std::stable_sort(order.begin(), order.end(), [](const Item* a, const Item* b) { return a->gz < b->gz; });
  for (const Item* it : order) {
    if (it->type != DrawCommand::Type::TRIANGLES) {
      DrawCommand c;
      c.type = it->type;
      c.clip = it->clip;
      out.commands.push_back(c);
      continue;
    }
    const uint32_t first = static_cast<uint32_t>(out.indices.size());
    // Copying in draw order puts ranges that were apart in indices_ next to each other, so the
    // merge below only has to raise a count.
    out.indices.insert(out.indices.end(), indices_.begin() + it->firstIndex,
                       indices_.begin() + it->firstIndex + it->indexCount);
    if (!out.commands.empty()) {
      DrawCommand& last = out.commands.back();
      // gz is not compared, since the order is already settled. A clip or target command in
      // between stops the merge.
      if (last.type == DrawCommand::Type::TRIANGLES && last.texture == it->texture && last.blend == it->blend &&
          last.effect == it->effect && last.effectParam == it->effectParam) {
        last.indexCount += it->indexCount;
        continue;
      }
    }
    DrawCommand c;
    c.type = DrawCommand::Type::TRIANGLES;
    c.texture = it->texture;
    c.blend = it->blend;
    c.effect = it->effect;
    c.effectParam = it->effectParam;
    c.firstIndex = first;
    c.indexCount = it->indexCount;
    out.commands.push_back(c);
  }
}

void Renderer::finish(DrawList& out) {
  out.clear();
  // unfinished targets end here
  while (active_.size() > 1) endTarget();
  // Vertices move as a whole and keep their order, so the recorded indices stay valid.
  out.vertices.swap(vertices_);
  std::vector<uint32_t> src;
  // indices_ is read by emit(); keep it until done
  for (size_t si : finished_) {
    const Segment& s = segments_[si];
    DrawCommand b;
    b.type = DrawCommand::Type::BEGIN_TARGET;
    b.target = s.target;
    b.clear = s.clear;
    b.clearColor = s.clearColor;
    out.commands.push_back(b);
    emit(s, out);
    DrawCommand e;
    e.type = DrawCommand::Type::END_TARGET;
    e.target = s.target;
    out.commands.push_back(e);
  }
  // The screen comes last so that it can show textures drawn by the target blocks above.
  emit(segments_[0], out);
  // The list now owns the references that keep the commands' raw texture and target pointers
  // valid.
  out.keepAlive.swap(keepAlive_);
  lastCommands_ = out.commands.size();
  lastTriangles_ = out.indices.size() / 3;
  lastDrawCalls_ = 0;
  for (auto& c : out.commands)
    if (c.type == DrawCommand::Type::TRIANGLES) ++lastDrawCalls_;
  std::vector<Vertex> keepVerts;
  keepVerts.swap(vertices_);  // vertices_ now empty (moved into out above)
  discard();
}

void Renderer::flush() {
  // This runs even without a back end, so recorded drawing is dropped and does not pile up.
  finish(scratch_);
  if (Backend* b = getBackend()) b->submit(scratch_);
  // keep the vectors' capacity for the next frame
  scratch_.commands.clear();
  scratch_.indices.clear();
  // Must follow submit(): it may destroy textures and targets that the commands point to.
  scratch_.keepAlive.clear();
  vertices_.swap(scratch_.vertices);
  vertices_.clear();
}

}  // namespace engine
