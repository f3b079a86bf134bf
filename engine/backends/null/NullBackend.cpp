/*
 * Takes the place of a window, graphics card and sound device, recording what it is asked to do.
 * With software rendering on, textures also keep RGBA surfaces; submit walks the commands,
 * switching destination and clip, and draw fills the triangles pixel by pixel through blendPixel.
 * Several submits may build up one frame until present ends it and writes a requested screenshot.
 * Surfaces exist only for textures created while software rendering is on.
 */
#include "engine/backends/null/NullBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"

namespace engine {

bool NullAudioDevice::playMusic(const std::string& path, bool loop) {
  music = path;
  musicLoop = loop;
  musicPaused = false;
  return true;
}

// Nothing is played, so an effect never ends by itself: its entry stays in playing until
// stopEffect.
int NullAudioDevice::playEffect(const std::string& path, bool, float, float, float) {
  int h = next++;
  playing[h] = path;
  return h;
}

bool NullBackend::createWindow(const std::string& title, int w, int h, bool fullscreen) {
  title_ = title;
  fullscreen_ = fullscreen;
  // A positive size wins even in fullscreen. Otherwise fullscreen takes 1920 by 1080, and a window
  // keeps its current size.
  if (w > 0 && h > 0)
    frame_ = Size(static_cast<float>(w), static_cast<float>(h));
  else if (fullscreen)
    frame_ = Size(1920, 1080);
  return true;
}

TextureHandle NullBackend::createTexture(int w, int h, PixelFormat fmt, const void* pixels) {
  // Handles count up from 1 and are not reused, which leaves 0 free to mean the window in
  // readPixels.
  TextureHandle t = nextHandle_++;
  live_[t] = Size(static_cast<float>(w), static_cast<float>(h));
  if (software_ && w > 0 && h > 0) {
    Surface& s = surfaces_[t];
    s.w = w;
    s.h = h;
    // Without pixels, as for a render target, the surface starts as transparent black.
    if (pixels)
      s.rgba = toRGBA(static_cast<const uint8_t*>(pixels), w, h, fmt);
    else
      s.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  }
  return t;
}

void NullBackend::updateTexture(TextureHandle t, int w, int h, PixelFormat fmt, const void* pixels) {
  auto it = surfaces_.find(t);
  // A handle made while software rendering was off has no surface, so its update is ignored.
  if (it == surfaces_.end() || !pixels) return;
  it->second.w = w;
  it->second.h = h;
  it->second.rgba = toRGBA(static_cast<const uint8_t*>(pixels), w, h, fmt);
}

TextureHandle NullBackend::createRenderTarget(int w, int h) { return createTexture(w, h, PixelFormat::RGBA8888, nullptr); }

void NullBackend::destroyTexture(TextureHandle t) {
  live_.erase(t);
  surfaces_.erase(t);
}

// The pointer goes into a std::map, whose nodes stay put on insertion. submit depends on this, as
// it holds a destination while draw may create further textures. Destroying the texture ends the
// pointer's validity.
NullBackend::Surface* NullBackend::surface(TextureHandle t) {
  auto it = surfaces_.find(t);
  return it == surfaces_.end() ? nullptr : &it->second;
}

// Target 0 reads the window. On failure the output arguments are left untouched.
bool NullBackend::readPixels(TextureHandle target, int& w, int& h, std::vector<uint8_t>& rgba) {
  if (!software_) return false;
  const Surface* s = target ? surface(target) : &window_;
  if (!s || s->w <= 0) return false;
  w = s->w;
  h = s->h;
  rgba = s->rgba;
  return true;
}

void NullBackend::setSoftwareRendering(bool on) {
  // Handles from before the switch have no surface, and draw skips a command whose texture lacks
  // one.
  if (on && !software_) Texture2D::forgetAllHandles();  // textures come back with their pixels
  software_ = on;
}

// True means the request was accepted. The file is written by the next present, after which
// screenshotDone tells the outcome; software rendering stays on.
bool NullBackend::requestScreenshot(const std::string& path) {
  setSoftwareRendering(true);
  screenshot_ = path;
  screenshotOk_ = false;
  return true;
}

namespace {
// World y grows upwards while rows run downwards, hence the flip: with height 100, no offset and
// scale 1, y = 30 lands on row 70.
struct Mapping {
  float ox = 0, oy = 0, sx = 1, sy = 1, height = 0;  // pixel = (ox + x*sx, height - (oy + y*sy))
  void apply(float x, float y, float& px, float& py) const {
    px = ox + x * sx;
    py = height - (oy + y * sy);
  }
};

// Colours are floats from 0 to 255 and d points to four RGBA bytes. DISABLE and the additive pairs
// have their own paths; other pairs, ALPHA_PREMULTIPLIED included, are mixed as straight alpha.
void blendPixel(uint8_t* d, float r, float g, float b, float a, const BlendFunc& bf) {
  // straight alpha everywhere, as the desktop renderer does
  if (bf == BlendFunc::DISABLE) {
    d[0] = static_cast<uint8_t>(r); d[1] = static_cast<uint8_t>(g); d[2] = static_cast<uint8_t>(b);
    d[3] = static_cast<uint8_t>(a);
    return;
  }
  const float sa = a / 255.0f;
  if (bf == BlendFunc::ADDITIVE || (bf.src == blend::ONE && bf.dst == blend::ONE)) {
    // Sums stop at 255 because the cast to a byte would not clamp them. The destination's alpha is
    // left alone.
    d[0] = static_cast<uint8_t>(std::min(255.0f, d[0] + r * sa));
    d[1] = static_cast<uint8_t>(std::min(255.0f, d[1] + g * sa));
    d[2] = static_cast<uint8_t>(std::min(255.0f, d[2] + b * sa));
    return;
  }
  // Adding 0.5 rounds to the nearest value. With a = 51, sa is 0.2, so 200 over 100 gives 40 + 80
  // = 120, and an opaque destination stays at 51 + 204 = 255.
  d[0] = static_cast<uint8_t>(r * sa + d[0] * (1 - sa) + 0.5f);
  d[1] = static_cast<uint8_t>(g * sa + d[1] * (1 - sa) + 0.5f);
  d[2] = static_cast<uint8_t>(b * sa + d[2] * (1 - sa) + 0.5f);
  d[3] = static_cast<uint8_t>(a + d[3] * (1 - sa) + 0.5f);
}

// A box blur of the picture (radius in pixels), for the blur effect.
std::vector<uint8_t> boxBlur(const std::vector<uint8_t>& src, int w, int h, int r) {
  // Blurring rows into tmp and then columns into out gives a square blur cheaply: radius 3 takes 7
  // + 7 samples per channel instead of 49.
  std::vector<uint8_t> tmp(src.size()), out(src.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int s = 0, n = 0;
        for (int k = -r; k <= r; ++k) {
          // Past the border the edge pixel is repeated, so the divisor stays 2r + 1 and edges do
          // not darken.
          int xx = std::clamp(x + k, 0, w - 1);
          s += src[(static_cast<size_t>(y) * w + xx) * 4 + c];
          ++n;
        }
        tmp[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(s / n);
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int s = 0, n = 0;
        for (int k = -r; k <= r; ++k) {
          int yy = std::clamp(y + k, 0, h - 1);
          s += tmp[(static_cast<size_t>(yy) * w + x) * 4 + c];
          ++n;
        }
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(s / n);
      }
  return out;
}
}  // namespace

// Fills triangles using three edge functions per pixel, which decide coverage and also serve as
// interpolation weights.
void NullBackend::draw(const DrawList& list, const DrawCommand& c, Surface& dst, bool toTarget, const Rect* clip) {
  Mapping m;
  // Render targets map one unit to one pixel; the window also takes the view's offset and scale.
  if (toTarget) {
    m.height = static_cast<float>(dst.h);
  } else {
    m.height = static_cast<float>(dst.h);
    if (GLView* v = Director::getInstance()->getOpenGLView()) {
      Rect vp = v->getViewPortRect();
      m.ox = vp.origin.x;
      m.oy = vp.origin.y;
      m.sx = v->getScaleX();
      m.sy = v->getScaleY();
    }
  }
  int cx0 = 0, cy0 = 0, cx1 = dst.w, cy1 = dst.h;
  if (clip) {
    float x0, y0, x1, y1;
    // Because y is flipped, the clip's maximum y gives the top row. Passing the corners this way
    // keeps x0, y0 as the smaller pair.
    m.apply(clip->getMinX(), clip->getMaxY(), x0, y0);
    m.apply(clip->getMaxX(), clip->getMinY(), x1, y1);
    cx0 = std::max(cx0, static_cast<int>(std::floor(x0)));
    cy0 = std::max(cy0, static_cast<int>(std::floor(y0)));
    cx1 = std::min(cx1, static_cast<int>(std::ceil(x1)));
    cy1 = std::min(cy1, static_cast<int>(std::ceil(y1)));
  }
  const Surface* tex = nullptr;
  Surface blurred;
  if (c.texture) {
    tex = surface(c.texture->getHandle());
    if (!tex) return;
    if (c.effect == DrawEffect::BLUR) {
      // The blur works on a copy, so the stored texture stays sharp. The copy is declared outside
      // this block because tex points to it while the triangles are drawn.
      blurred = *tex;
      blurred.rgba = boxBlur(tex->rgba, tex->w, tex->h, std::max(1, static_cast<int>(c.effectParam)));
      tex = &blurred;
    }
  }
  const uint32_t* idx = list.indices.data() + c.firstIndex;
  // Leftover indices that make no full triangle are ignored: 7 indices draw two.
  for (uint32_t k = 0; k + 2 < c.indexCount; k += 3) {
    const Vertex* v[3] = {&list.vertices[idx[k]], &list.vertices[idx[k + 1]], &list.vertices[idx[k + 2]]};
    float px[3], py[3];
    for (int i = 0; i < 3; ++i) m.apply(v[i]->x, v[i]->y, px[i], py[i]);
    float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    // area is twice the signed area. Skipping slivers avoids dividing by almost zero below.
    if (std::fabs(area) < 1e-6f) continue;
    if (area < 0) {  // one winding for all, so shared edges are decided the same way
      // Vertices and positions are swapped together so that colours and texture coordinates stay
      // with their corners.
      std::swap(v[1], v[2]);
      std::swap(px[1], px[2]);
      std::swap(py[1], py[2]);
      area = -area;
    }
    // an edge exactly through a pixel centre belongs to one of its two triangles only
    auto owns = [&](int a, int b) {
      float dx = px[b] - px[a], dy = py[b] - py[a];
      // Neighbouring triangles walk a shared edge in opposite directions, so exactly one gets
      // true: direction (0,5) owns it and (0,-5) does not. Without this, translucent shapes would
      // show a doubly blended seam.
      return dy > 0 || (dy == 0 && dx < 0);
    };
    const bool own0 = owns(1, 2), own1 = owns(2, 0), own2 = owns(0, 1);
    int x0 = std::max(cx0, static_cast<int>(std::floor(std::min({px[0], px[1], px[2]}))));
    int x1 = std::min(cx1, static_cast<int>(std::ceil(std::max({px[0], px[1], px[2]}))));
    int y0 = std::max(cy0, static_cast<int>(std::floor(std::min({py[0], py[1], py[2]}))));
    int y1 = std::min(cy1, static_cast<int>(std::ceil(std::max({py[0], py[1], py[2]}))));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Coverage is tested at the pixel centre, hence the half.
        const float fx = x + 0.5f, fy = y + 0.5f;
        // e0 belongs to the edge opposite corner 0 and equals area at that corner, so e0 / area is
        // that corner's weight.
        const float e0 = (px[2] - px[1]) * (fy - py[1]) - (py[2] - py[1]) * (fx - px[1]);
        const float e1 = (px[0] - px[2]) * (fy - py[2]) - (py[0] - py[2]) * (fx - px[2]);
        const float e2 = (px[1] - px[0]) * (fy - py[0]) - (py[1] - py[0]) * (fx - px[0]);
        if (e0 < 0 || e1 < 0 || e2 < 0) continue;
        if ((e0 == 0 && !own0) || (e1 == 0 && !own1) || (e2 == 0 && !own2)) continue;
        const float w0 = e0 / area, w1 = e1 / area, w2 = 1 - w0 - w1;
        float r = w0 * v[0]->color.r + w1 * v[1]->color.r + w2 * v[2]->color.r;
        float g = w0 * v[0]->color.g + w1 * v[1]->color.g + w2 * v[2]->color.g;
        float b = w0 * v[0]->color.b + w1 * v[1]->color.b + w2 * v[2]->color.b;
        float a = w0 * v[0]->color.a + w1 * v[1]->color.a + w2 * v[2]->color.a;
        if (tex) {
          float u = w0 * v[0]->u + w1 * v[1]->u + w2 * v[2]->u;
          float vv = w0 * v[0]->v + w1 * v[1]->v + w2 * v[2]->v;
          // Takes the nearest texel without smoothing. The clamp matters at the far edge: u = 1 on
          // a width of 64 gives 64, one past the last column.
          int tx = std::clamp(static_cast<int>(u * tex->w), 0, tex->w - 1);
          int ty = std::clamp(static_cast<int>(vv * tex->h), 0, tex->h - 1);
          const uint8_t* t = &tex->rgba[(static_cast<size_t>(ty) * tex->w + tx) * 4];
          r = r * t[0] / 255;
          g = g * t[1] / 255;
          b = b * t[2] / 255;
          a = a * t[3] / 255;
        }
        blendPixel(&dst.rgba[(static_cast<size_t>(y) * dst.w + x) * 4], r, g, b, a, c.blend);
      }
  }
}

void NullBackend::submit(const DrawList& list) {
  lastCommands_ = list.commands;
  lastVertices_ = list.vertices;
  lastIndices_ = list.indices;
  if (!software_) return;
  const int fw = static_cast<int>(frame_.width), fh = static_cast<int>(frame_.height);
  // The window is cleared by the first submit of a frame, or when the frame size changes, so later
  // submits draw on top.
  if (!frameStarted_ || window_.w != fw || window_.h != fh) {
    window_.w = fw;
    window_.h = fh;
    window_.rgba.assign(static_cast<size_t>(fw) * fh * 4, 0);
    // Sets the alpha bytes, making the cleared window opaque black.
    for (size_t i = 3; i < window_.rgba.size(); i += 4) window_.rgba[i] = 255;
    frameStarted_ = true;
  }
  Surface* dst = &window_;
  bool toTarget = false;
  Rect clip;
  bool clipOn = false;
  for (const DrawCommand& c : list.commands) {
    switch (c.type) {
      case DrawCommand::Type::BEGIN_TARGET: {
        Texture2D* t = c.target ? c.target->getTexture() : nullptr;
        Surface* s = t ? surface(t->getHandle()) : nullptr;
        if (!s) break;
        dst = s;
        toTarget = true;
        clipOn = false;
        if (c.clear)
          for (size_t i = 0; i < s->rgba.size(); i += 4) {
            s->rgba[i] = c.clearColor.r;
            s->rgba[i + 1] = c.clearColor.g;
            s->rgba[i + 2] = c.clearColor.b;
            s->rgba[i + 3] = c.clearColor.a;
          }
        break;
      }
      case DrawCommand::Type::END_TARGET:
        // Goes back to the window, not to an earlier target, so targets do not nest. The clip is
        // dropped too, as its coordinates belonged to the target.
        dst = &window_;
        toTarget = false;
        clipOn = false;
        break;
      case DrawCommand::Type::PUSH_CLIP:
        // The new rectangle replaces the current one; no intersection is computed here.
        clip = c.clip;
        clipOn = true;
        break;
      case DrawCommand::Type::POP_CLIP:
        // The command carries the clip to return to, and an all-zero rectangle means no clipping.
        clip = c.clip;
        clipOn = !(clip.size.width == 0 && clip.size.height == 0 && clip.origin.x == 0 && clip.origin.y == 0);
        break;
      case DrawCommand::Type::TRIANGLES: draw(list, c, *dst, toTarget, clipOn ? &clip : nullptr); break;
    }
  }
}

void NullBackend::present() {
  ++frames_;
  if (!screenshot_.empty()) {
    screenshotOk_ = window_.w > 0 && Image::writePNG(screenshot_, window_.rgba.data(), window_.w, window_.h);
    // Clearing the path makes one request yield one picture.
    screenshot_.clear();
  }
  // The pixels stay readable after this; the next submit is what wipes them.
  frameStarted_ = false;
}

}  // namespace engine
