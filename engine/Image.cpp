/*
 * Turns file bytes or raw pixels into a picture with four bytes per pixel, and writes such pixels
 * out as PNG. Loading runs from initWithFile() through initWithData(), which picks a decoder from
 * the leading bytes; the decoder then fills the pixels, the size, the alpha flag and the stored
 * format. A load that fails goes through fail(), so the old picture does not survive it. Encoding
 * is separate: the static PNG functions work on the caller's buffer and touch no member.
 */
#include "engine/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/PvrCcz.h"
#include "engine/Texture2D.h"

namespace engine {

// Returns false so that a caller can write "return fail(...)". Size and pixels are emptied
// together, which keeps the buffer in step with the dimensions.
bool Image::fail(const std::string& why) {
  error_ = why;
  width_ = height_ = 0;
  pixels_.clear();
  return false;
}

// Each length is tested before the bytes are compared, so short input falls through to UNKNOWN
// instead of being read past its end.
Image::Format Image::detect(const uint8_t* d, size_t n) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return Format::PNG;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Format::JPEG;
  if (pvr::isCcz(d, n)) return Format::PVR_CCZ;
  if (pvr::isPvr(d, n)) return Format::PVR;
  return Format::UNKNOWN;
}

bool Image::initWithFile(const std::string& path) {
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  if (full.empty()) return fail("file not found: " + path);
  auto data = FileUtils::getInstance()->getDataFromFile(full);
  if (data.empty()) return fail("cannot read " + path);
  if (!initWithData(data.data(), data.size())) {
    // Puts the path in front of the decoder's reason; the size and pixels were already cleared by
    // the fail() call below.
    error_ = path + ": " + error_;
    return false;
  }
  return true;
}

bool Image::initWithData(const uint8_t* d, size_t n) {
  error_.clear();
  if (!d || n == 0) return fail("empty data");
  // Set before decoding because decodePVR() reads format_ to tell a bare file from an unpacked
  // container.
  format_ = detect(d, n);
  switch (format_) {
    case Format::PNG: return decodePNG(d, n);
    case Format::JPEG: return decodeJPEG(d, n);
    case Format::PVR: return decodePVR(d, n);
    case Format::PVR_CCZ: {
      std::vector<uint8_t> payload;
      std::string err;
      if (!pvr::decodeCcz(d, n, payload, err)) return fail(err);
      if (!decodePVR(payload.data(), payload.size())) return false;
      format_ = Format::PVR_CCZ;
      return true;
    }
    default: return fail("unknown picture format");
  }
}

// The pixels are copied, so the caller keeps its buffer. It must hold w * h * 4 bytes.
bool Image::initWithRGBA(const uint8_t* rgba, int w, int h) {
  if (!rgba || w <= 0 || h <= 0) return fail("empty picture");
  width_ = w;
  height_ = h;
  pixels_.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
  hasAlpha_ = true;
  stored_ = PixelFormat::RGBA8888;
  return true;
}

bool Image::decodePNG(const uint8_t* d, size_t n) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, d, n)) return fail(std::string("bad png: ") + img.message);
  // Has to be read before the format is overwritten with RGBA below, which would make every
  // picture look as if it had alpha. Palette pictures count as having alpha.
  hasAlpha_ = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (img.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  img.format = PNG_FORMAT_RGBA;
  if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
    png_image_free(&img);
    return fail("bad png size");
  }
  // Each row holds at least a filter byte and one bit per pixel, and deflate expands at most
  // 1032:1: a file too short for its size is damaged, and decoding it would only allocate.
  const uint64_t minRaw = static_cast<uint64_t>(img.height) * (1 + img.width / 8);
  // For 1024 x 1024 minRaw is 1024 * 129 = 132096, and 132096 / 1032 = 128, so fewer than 128
  // bytes are refused.
  if (minRaw / 1032 > n) {
    png_image_free(&img);
    return fail("png data too short for its size");
  }
  pixels_.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pixels_.data(), 0, nullptr)) {
    std::string m = img.message;
    png_image_free(&img);
    return fail("bad png: " + m);
  }
  width_ = static_cast<int>(img.width);
  height_ = static_cast<int>(img.height);
  stored_ = PixelFormat::RGBA8888;
  return true;
}

namespace {
// mgr must stay the first member: libjpeg only hands back a pointer to it, and jpegErrorExit()
// casts that to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
// libjpeg requires that error_exit does not return, so the text is saved and control jumps back
// into decodeJPEG().
void jpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}
// Drops warnings and trace messages; errors take the other path.
void jpegSilence(j_common_ptr, int) {}
}  // namespace

bool Image::decodeJPEG(const uint8_t* d, size_t n) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegSilence;
  err.message[0] = 0;
  // Must be armed before the first libjpeg call that can fail. Errors raised later land here,
  // where the decoder's memory is released before reporting.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return fail(std::string("bad jpeg: ") + err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(d), static_cast<unsigned long>(n));
  jpeg_read_header(&cinfo, TRUE);
  // Every 8x8 block of a component takes at least one bit: a file too short for the size in
  // its header is damaged, and decoding it would take long and allocate much.
  if (static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height / 512 > n + 64) {
    jpeg_destroy_decompress(&cinfo);
    return fail("jpeg data too short for its size");
  }
  // jpeg_read_header() sets a default here, so the choice must come after it and before
  // jpeg_start_decompress().
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const unsigned w = cinfo.output_width, h = cinfo.output_height;
  if (w == 0 || h == 0 || w > 16384 || h > 16384 || cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return fail("bad jpeg size");
  }
  // Rows are read into the final buffer (a member, safe across the error jump) and widened
  // to RGBA in place, right to left.
  pixels_.resize(static_cast<size_t>(w) * h * 4);
  while (cinfo.output_scanline < h) {
    // Taken before the read, because jpeg_read_scanlines() advances output_scanline.
    uint8_t* rowStart = &pixels_[static_cast<size_t>(cinfo.output_scanline) * w * 4];
    JSAMPROW row = rowStart;
    jpeg_read_scanlines(&cinfo, &row, 1);
    // Pixel 1 moves from bytes 3-5 to bytes 4-7. Going left to right, the alpha of pixel 0 would
    // overwrite byte 3, the red of pixel 1; within a pixel blue moves before red for the same
    // reason.
    for (size_t x = w; x-- > 0;) {
      rowStart[x * 4 + 3] = 255;
      rowStart[x * 4 + 2] = rowStart[x * 3 + 2];
      rowStart[x * 4 + 1] = rowStart[x * 3 + 1];
      rowStart[x * 4] = rowStart[x * 3];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  hasAlpha_ = false;
  stored_ = PixelFormat::RGB888;
  return true;
}

bool Image::decodePVR(const uint8_t* d, size_t n) {
  int w = 0, h = 0;
  PixelFormat fmt;
  std::vector<uint8_t> px;
  std::string err;
  if (!pvr::decodePvr(d, n, w, h, fmt, px, err)) return fail(err);
  pixels_ = toRGBA(px.data(), w, h, fmt);
  width_ = w;
  height_ = h;
  stored_ = fmt;
  // Every stored format except RGB565 is reported as having alpha.
  hasAlpha_ = fmt != PixelFormat::RGB565;
  if (format_ != Format::PVR_CCZ) format_ = Format::PVR;
  return true;
}

// Runs the encoder twice: with no buffer it only reports the size needed, then it writes into a
// buffer of that size. The last resize trims to the bytes written.
bool Image::encodePNG(const uint8_t* rgba, int w, int h, std::vector<uint8_t>& out) {
  if (!rgba || w <= 0 || h <= 0) return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr)) return false;
  out.resize(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba, 0, nullptr)) return false;
  out.resize(size);
  return true;
}

bool Image::writePNG(const std::string& path, const uint8_t* rgba, int w, int h) {
  std::vector<uint8_t> bytes;
  if (!encodePNG(rgba, w, h, bytes)) return false;
  return FileUtils::getInstance()->writeDataToFile(bytes, path);
}

// An empty picture has zero width, which encodePNG() refuses, so no file is written.
bool Image::saveToPNG(const std::string& path) const { return writePNG(path, pixels_.data(), width_, height_); }

}  // namespace engine
