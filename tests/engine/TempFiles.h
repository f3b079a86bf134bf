/*
 * Gives a test its own folder on disk for as long as the object lives, and writes text, bytes or
 * generated PNGs into it. Everything ends in the text overload of write, which makes the parent
 * folders and returns the full path to hand to the code under test.
 */
#pragma once
// A temporary folder for files a test writes, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Image.h"

struct TempFiles {
  std::filesystem::path dir;
  TempFiles() {
    // The process id keeps parallel runs apart. The test name comes from the running test, so the
    // object must be created while one runs, for example as a fixture member.
    dir = std::filesystem::temp_directory_path() /
          ("kelvaro_t_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TempFiles() { std::filesystem::remove_all(dir); }
  std::string path(const std::string& rel) const { return (dir / rel).string(); }
  std::string write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
    return path(rel);
  }
  std::string write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    return write(rel, std::string(bytes.begin(), bytes.end()));
  }
  // A w x h PNG whose pixel (x, y) is fn(x, y) as RGBA.
  template <class F>
  std::string png(const std::string& rel, int w, int h, F fn) const {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        engine::Color4B c = fn(x, y);
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
      }
    std::vector<uint8_t> bytes;
    engine::Image::encodePNG(px.data(), w, h, bytes);
    return write(rel, bytes);
  }
};
