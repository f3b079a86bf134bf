#pragma once
// Picture decoders: PNG, JPEG and ".pvr.ccz" (plain and encrypted) through the format
// detection of Image, and the container and the PVR payload each on their own.
#include "engine/Image.h"
#include "engine/PvrCcz.h"
#include "fuzz/entries/FuzzCommon.h"

namespace fuzzentry {

inline int image(const uint8_t* data, size_t size) {
  static bool keyed = [] {
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, kFuzzTextureKey[i]);
    return true;
  }();
  (void)keyed;
  {
    engine::Image img;
    if (img.initWithData(data, size)) {
      FUZZ_CHECK(img.getWidth() > 0 && img.getHeight() > 0, "image", "decoded picture without size");
      FUZZ_CHECK(img.getPixels().size() == static_cast<size_t>(img.getWidth()) * img.getHeight() * 4, "image",
                 "pixel buffer does not match the size");
    }
  }
  std::vector<uint8_t> payload;
  std::string error;
  if (engine::pvr::decodeCcz(data, size, payload, error, kFuzzTextureKey)) {
    int w = 0, h = 0;
    engine::PixelFormat format{};
    std::vector<uint8_t> pixels;
    (void)engine::pvr::decodePvr(payload.data(), payload.size(), w, h, format, pixels, error);
  }
  int w = 0, h = 0;
  engine::PixelFormat format{};
  std::vector<uint8_t> pixels;
  (void)engine::pvr::decodePvr(data, size, w, h, format, pixels, error);
  return 0;
}

}  // namespace fuzzentry
