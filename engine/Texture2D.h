#pragma once
// A picture ready for drawing. Pixels are converted to the texture's format when it is
// created and handed to the back end the first time a frame draws the texture (so textures
// made before the back end exists still work). Without a back end the pixels stay here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Image;

class Texture2D : public Ref {
 public:
  Texture2D();
  ~Texture2D() override;

  // `rgba` is RGBA8888, straight (not premultiplied) alpha, rows top to bottom.
  bool initWithRGBA(const uint8_t* rgba, int w, int h, PixelFormat fmt = PixelFormat::AUTO);
  // Pixels already in `fmt` (16-bit formats as native-endian uint16 values).
  bool initWithRawData(const void* data, size_t len, PixelFormat fmt, int w, int h);
  bool initWithImage(const Image& image, PixelFormat fmt = PixelFormat::AUTO);
  bool initAsRenderTarget(int w, int h);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
  Size getContentSizeInPixels() const { return getContentSize(); }
  PixelFormat getPixelFormat() const { return format_; }
  bool hasPremultipliedAlpha() const { return false; }
  bool isRenderTarget() const { return renderTarget_; }
  void setAntiAliasTexParameters() { smooth_ = true; }
  void setAliasTexParameters() { smooth_ = false; }
  bool isSmooth() const { return smooth_; }
  const std::string& getPath() const { return path_; }
  void setPath(const std::string& p) { path_ = p; }

  // The back end's handle, created on first use (0 without a back end).
  TextureHandle getHandle();
  // Pixels kept on this side (headless, or before the first upload), in the texture's format.
  const std::vector<uint8_t>& getData() const { return data_; }
  // RGBA8888 copy of the pixels kept here (empty when they are only in the back end).
  std::vector<uint8_t> getRGBA() const;
  size_t getMemoryBytes() const { return static_cast<size_t>(width_) * height_ * bytesPerPixel(format_); }

  // The format AUTO resolves to for pictures with alpha (RGBA8888 by default; RGBA4444 saves memory).
  static void setDefaultAlphaPixelFormat(PixelFormat f);
  static PixelFormat getDefaultAlphaPixelFormat();

  // Called when the back end goes away so that handles are not used after it.
  static void forgetAllHandles();

 private:
  int width_ = 0, height_ = 0;
  PixelFormat format_ = PixelFormat::RGBA8888;
  bool renderTarget_ = false;
  bool smooth_ = true;
  TextureHandle handle_ = 0;
  Backend* handleOwner_ = nullptr;
  std::vector<uint8_t> data_;
  std::string path_;
};

// Pixel conversions between RGBA8888 and the 16-bit formats (r in the high bits).
std::vector<uint8_t> convertRGBA(const uint8_t* rgba, int w, int h, PixelFormat to);
std::vector<uint8_t> toRGBA(const uint8_t* data, int w, int h, PixelFormat from);

}  // namespace engine
