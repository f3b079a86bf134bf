#pragma once
// Runs the real kelvaro binary (offscreen video, dummy audio) with injected taps and reads
// the screenshot it leaves, for the end-to-end tests of the level.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvaro_run {

namespace fs = std::filesystem;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // Pixel at design coordinates (y up).
  const unsigned char* at(int x, int y) const { return &rgba[(size_t(h - 1 - y) * w + x) * 4]; }
};

inline Picture readPng(const std::string& path) {
  Picture p;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return p;
  img.format = PNG_FORMAT_RGBA;
  p.w = int(img.width);
  p.h = int(img.height);
  p.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) p = Picture();
  return p;
}

inline bool near(const unsigned char* px, unsigned rgb, int tolerance) {
  const int c[3] = {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
  for (int i = 0; i < 3; ++i)
    if (std::abs(px[i] - c[i]) > tolerance) return false;
  return true;
}

// Pixels of about that colour inside the box [x0, x1) x [y0, y1) (design coordinates).
inline int countNear(const Picture& p, int x0, int y0, int x1, int y1, unsigned rgb, int tolerance) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += near(p.at(x, y), rgb, tolerance);
  return n;
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline fs::path binary() { return fs::path(KELVARO_BINARY_DIR) / "kelvaro"; }

// Runs the game with the taps (design points, "--tap X,Y@FRAME ...") and returns the screenshot.
inline Picture play(const fs::path& dir, const std::string& taps, int frames, int timeoutSeconds = 200) {
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout " +
                          std::to_string(timeoutSeconds) + " '" +
                          binary().string() + "' --data '" + (fs::path(KELVARO_BINARY_DIR) / "data").string() +
                          "' --save-dir '" + (dir / "save").string() + "' --window 1136x640 --screenshot '" +
                          (dir / "shot.png").string() + "' --frames " + std::to_string(frames) + " " + taps + " > '" +
                          (dir / "log.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "log.txt");
  return readPng((dir / "shot.png").string());
}

}  // namespace kelvaro_run
