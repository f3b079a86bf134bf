#pragma once
// Decoded pictures (RGBA8888, straight alpha, rows top to bottom) from PNG, JPEG and the
// compressed texture container ".pvr.ccz" (see PvrCcz.h), and PNG encoding.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace engine {

class Image {
 public:
  enum class Format { UNKNOWN, PNG, JPEG, PVR_CCZ, PVR };

  bool initWithFile(const std::string& fullPath);
  // Detects the format from the first bytes.
  bool initWithData(const uint8_t* data, size_t len);
  bool initWithRGBA(const uint8_t* rgba, int w, int h);

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  const uint8_t* getData() const { return pixels_.data(); }
  const std::vector<uint8_t>& getPixels() const { return pixels_; }
  bool hasAlpha() const { return hasAlpha_; }
  Format getFileFormat() const { return format_; }
  // The pixel format stored in the file (PVR files keep 16-bit formats).
  PixelFormat getStoredPixelFormat() const { return stored_; }
  const std::string& getError() const { return error_; }

  bool saveToPNG(const std::string& path) const;

  static Format detect(const uint8_t* data, size_t len);
  static bool encodePNG(const uint8_t* rgba, int w, int h, std::vector<uint8_t>& out);
  static bool writePNG(const std::string& path, const uint8_t* rgba, int w, int h);

 private:
  bool decodePNG(const uint8_t* data, size_t len);
  bool decodeJPEG(const uint8_t* data, size_t len);
  bool decodePVR(const uint8_t* data, size_t len);
  bool fail(const std::string& why);

  int width_ = 0, height_ = 0;
  bool hasAlpha_ = true;
  Format format_ = Format::UNKNOWN;
  PixelFormat stored_ = PixelFormat::RGBA8888;
  std::vector<uint8_t> pixels_;
  std::string error_;
};

}  // namespace engine
