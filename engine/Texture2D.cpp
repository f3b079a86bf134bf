/*
 * Keeps pixels in memory in a chosen format and turns them into a backend texture on the first
 * request for a handle. The init methods only store size, format and data; getHandle does the
 * upload and remembers which backend the handle belongs to, so a change of backend leads to a new
 * upload. All live textures are listed in one set, through which forgetAllHandles can invalidate
 * every handle at once. Two free functions convert between RGBA and the packed formats.
 */
#include "engine/Texture2D.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "engine/Image.h"

namespace engine {

namespace {
// Stands in for AUTO when a texture is initialised; the setter maps AUTO to RGBA8888, so this
// never holds AUTO itself.
PixelFormat g_defaultFormat = PixelFormat::RGBA8888;
// A static inside a function exists from its first use, so textures built during static
// initialisation can already register.
std::unordered_set<Texture2D*>& liveTextures() {
  static std::unordered_set<Texture2D*> s;
  return s;
}
}  // namespace

int bytesPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB565: return 2;
    case PixelFormat::RGB888: return 3;
    case PixelFormat::A8: return 1;
    default: return 4;
  }
}

std::vector<uint8_t> convertRGBA(const uint8_t* rgba, int w, int h, PixelFormat to) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint8_t> out;
  switch (to) {
    case PixelFormat::RGBA4444: {
      out.resize(n * 2);
      auto* o = reinterpret_cast<uint16_t*>(out.data());
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + i * 4;
        // Keeps the top four bits of each channel, red highest: (255,128,0,255) becomes 0xF80F.
        o[i] = static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4));
      }
      break;
    }
    case PixelFormat::RGB565: {
      out.resize(n * 2);
      auto* o = reinterpret_cast<uint16_t*>(out.data());
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + i * 4;
        // Keeps 5, 6 and 5 bits and drops alpha: (255,128,0) becomes 0xFC00.
        o[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
      }
      break;
    }
    case PixelFormat::RGB888:
      out.resize(n * 3);
      for (size_t i = 0; i < n; ++i) std::memcpy(&out[i * 3], rgba + i * 4, 3);
      break;
    case PixelFormat::A8:
      out.resize(n);
      for (size_t i = 0; i < n; ++i) out[i] = rgba[i * 4 + 3];
      break;
    default: out.assign(rgba, rgba + n * 4); break;
  }
  return out;
}

std::vector<uint8_t> toRGBA(const uint8_t* data, int w, int h, PixelFormat from) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint8_t> out(n * 4);
  // Scales a value of the given bits to 0..255 with rounding, so the largest value reaches exactly
  // 255. With 4 bits, 8 gives (2040+7)/15 = 136, so a channel of 128 stored as RGBA4444 comes back
  // as 136.
  auto expand = [](unsigned v, int bits) { return static_cast<uint8_t>((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1)); };
  for (size_t i = 0; i < n; ++i) {
    uint8_t* o = &out[i * 4];
    switch (from) {
      case PixelFormat::RGBA4444: {
        uint16_t v;
        // Copied bytewise because data need not be aligned for 16-bit reads.
        std::memcpy(&v, data + i * 2, 2);
        o[0] = expand(v >> 12, 4); o[1] = expand((v >> 8) & 15, 4); o[2] = expand((v >> 4) & 15, 4); o[3] = expand(v & 15, 4);
        break;
      }
      case PixelFormat::RGB565: {
        uint16_t v;
        std::memcpy(&v, data + i * 2, 2);
        o[0] = expand(v >> 11, 5); o[1] = expand((v >> 5) & 63, 6); o[2] = expand(v & 31, 5); o[3] = 255;
        break;
      }
      case PixelFormat::RGB888: o[0] = data[i * 3]; o[1] = data[i * 3 + 1]; o[2] = data[i * 3 + 2]; o[3] = 255; break;
      // Only alpha was stored, so the colour comes back as white.
      case PixelFormat::A8: o[0] = o[1] = o[2] = 255; o[3] = data[i]; break;
      default: std::memcpy(o, data + i * 4, 4); break;
    }
  }
  return out;
}

Texture2D::Texture2D() { liveTextures().insert(this); }

Texture2D::~Texture2D() {
  liveTextures().erase(this);
  // The handle is destroyed only through the backend that made it, and only while that one is
  // current; another backend could hold a different texture under the same number.
  if (handle_ && handleOwner_ && handleOwner_ == getBackend()) handleOwner_->destroyTexture(handle_);
}

// Drops the handles without destroying them, so the next getHandle call asks the current backend
// for a new texture.
void Texture2D::forgetAllHandles() {
  for (Texture2D* t : liveTextures()) {
    t->handle_ = 0;
    t->handleOwner_ = nullptr;
  }
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat f) {
  g_defaultFormat = f == PixelFormat::AUTO ? PixelFormat::RGBA8888 : f;
}
PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultFormat; }

bool Texture2D::initWithRGBA(const uint8_t* rgba, int w, int h, PixelFormat fmt) {
  if (!rgba || w <= 0 || h <= 0) return false;
  if (fmt == PixelFormat::AUTO) fmt = g_defaultFormat;
  data_ = convertRGBA(rgba, w, h, fmt);
  width_ = w;
  height_ = h;
  format_ = fmt;
  return true;
}

bool Texture2D::initWithRawData(const void* data, size_t len, PixelFormat fmt, int w, int h) {
  // Raw bytes are stored unconverted, so the format must be named; AUTO is refused.
  if (!data || w <= 0 || h <= 0 || fmt == PixelFormat::AUTO) return false;
  size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bytesPerPixel(fmt));
  // Too little data is refused, and bytes past the needed size are ignored. A 4x4 RGB565 texture
  // needs 32.
  if (len < need) return false;
  auto* p = static_cast<const uint8_t*>(data);
  data_.assign(p, p + need);
  width_ = w;
  height_ = h;
  format_ = fmt;
  return true;
}

bool Texture2D::initWithImage(const Image& image, PixelFormat fmt) {
  if (image.getWidth() <= 0) return false;
  if (fmt == PixelFormat::AUTO && !image.hasAlpha() && g_defaultFormat == PixelFormat::RGBA8888) fmt = PixelFormat::RGBA8888;
  return initWithRGBA(image.getData(), image.getWidth(), image.getHeight(), fmt);
}

bool Texture2D::initAsRenderTarget(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  width_ = w;
  height_ = h;
  format_ = PixelFormat::RGBA8888;
  renderTarget_ = true;
  // A render target has no pixels in memory, so getRGBA returns nothing for it.
  data_.clear();
  return true;
}

TextureHandle Texture2D::getHandle() {
  Backend* b = getBackend();
  if (!b) return 0;
  // A handle of 0 means none, so a failed creation is tried again on the next call.
  if (handle_ && handleOwner_ == b) return handle_;
  handleOwner_ = b;
  if (renderTarget_)
    handle_ = b->createRenderTarget(width_, height_);
  else
    handle_ = b->createTexture(width_, height_, format_, data_.data());
  // Once uploaded, the memory copy is dropped, and shrink_to_fit asks for its storage back, which
  // clear alone would keep. A headless backend keeps the copy, so getRGBA still works there. After
  // a failed upload the data stays for the next try.
  if (handle_ && !renderTarget_ && !b->isHeadless()) {
    data_.clear();
    data_.shrink_to_fit();
  }
  return handle_;
}

// Returns an empty vector once the pixels have been dropped after an upload, so callers must check
// for that.
std::vector<uint8_t> Texture2D::getRGBA() const {
  if (data_.empty()) return {};
  return toRGBA(data_.data(), width_, height_, format_);
}

}  // namespace engine
