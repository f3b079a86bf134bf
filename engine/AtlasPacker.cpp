#include "engine/AtlasPacker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <cmath>
#include <set>

namespace engine {

namespace {
struct Piece {
  size_t index;
  int x0, y0, w, h;  // trimmed box inside the source picture
  int ax = 0, ay = 0;
};

int nextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Shelf packing of the pieces (sorted tallest first) into a width; returns the height used.
int shelfPack(std::vector<Piece>& pieces, int width, int pad) {
  int x = pad, y = pad, shelf = 0;
  for (auto& p : pieces) {
    if (x + p.w + pad > width) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    if (p.w + 2 * pad > width) return -1;
    p.ax = x;
    p.ay = y;
    x += p.w + pad;
    shelf = std::max(shelf, p.h);
  }
  return y + shelf + pad;
}

std::string xmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

std::string fmt(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}
}  // namespace

bool packAtlas(const std::vector<AtlasInput>& inputs, const AtlasOptions& opt, AtlasResult& out) {
  out = AtlasResult();
  if (inputs.empty()) {
    out.error = "no pictures to pack";
    return false;
  }
  std::set<std::string> names;
  std::vector<Piece> pieces;
  long area = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const AtlasInput& in = inputs[i];
    if (in.width <= 0 || in.height <= 0 || in.rgba.size() < static_cast<size_t>(in.width) * in.height * 4) {
      out.error = "bad picture " + in.name;
      return false;
    }
    if (!names.insert(in.name).second) {
      out.error = "two pictures named " + in.name;
      return false;
    }
    Piece p{i, 0, 0, in.width, in.height};
    if (opt.trim) {
      int minX = in.width, minY = in.height, maxX = -1, maxY = -1;
      for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
          if (in.rgba[(static_cast<size_t>(y) * in.width + x) * 4 + 3] != 0) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
          }
      if (maxX < 0) {  // fully transparent: keep one pixel
        minX = minY = 0;
        maxX = maxY = 0;
      }
      p = Piece{i, minX, minY, maxX - minX + 1, maxY - minY + 1};
    }
    area += static_cast<long>(p.w + opt.padding) * (p.h + opt.padding);
    pieces.push_back(p);
  }
  std::vector<Piece> order = pieces;
  std::stable_sort(order.begin(), order.end(), [](const Piece& a, const Piece& b) { return a.h > b.h; });
  int widest = 0;
  for (auto& p : order) widest = std::max(widest, p.w + 2 * opt.padding);
  int width = std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))));
  if (opt.powerOfTwo) width = nextPow2(width);
  int height = -1;
  for (; width <= opt.maxSize; width = opt.powerOfTwo ? width * 2 : width + std::max(16, width / 8)) {
    height = shelfPack(order, width, opt.padding);
    if (height > 0 && opt.powerOfTwo) height = nextPow2(height);
    if (height > 0 && height <= opt.maxSize) break;
    height = -1;
  }
  if (height < 0) {
    out.error = "the pictures do not fit in " + std::to_string(opt.maxSize) + " x " + std::to_string(opt.maxSize);
    return false;
  }
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  out.frames.resize(inputs.size());
  for (const Piece& p : order) {
    const AtlasInput& in = inputs[p.index];
    for (int y = 0; y < p.h; ++y)
      std::memcpy(&out.rgba[(static_cast<size_t>(p.ay + y) * width + p.ax) * 4],
                  &in.rgba[(static_cast<size_t>(p.y0 + y) * in.width + p.x0) * 4], static_cast<size_t>(p.w) * 4);
    AtlasFrame& f = out.frames[p.index];
    f.name = in.name;
    f.rect = Rect(static_cast<float>(p.ax), static_cast<float>(p.ay), static_cast<float>(p.w), static_cast<float>(p.h));
    f.sourceSize = Size(static_cast<float>(in.width), static_cast<float>(in.height));
    f.sourceColorRect = Rect(static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.w), static_cast<float>(p.h));
    f.offset = Point((p.x0 + p.w / 2.0f) - in.width / 2.0f, in.height / 2.0f - (p.y0 + p.h / 2.0f));
  }
  return true;
}

std::string atlasPlist(const AtlasResult& a, const std::string& textureFileName) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  for (const AtlasFrame& f : a.frames) {
    s += "    <key>" + xmlEscape(f.name) + "</key>\n    <dict>\n";
    s += "      <key>frame</key><string>{{" + fmt(f.rect.origin.x) + "," + fmt(f.rect.origin.y) + "},{" +
         fmt(f.rect.size.width) + "," + fmt(f.rect.size.height) + "}}</string>\n";
    s += "      <key>offset</key><string>{" + fmt(f.offset.x) + "," + fmt(f.offset.y) + "}</string>\n";
    s += "      <key>rotated</key><false/>\n";
    s += "      <key>sourceColorRect</key><string>{{" + fmt(f.sourceColorRect.origin.x) + "," +
         fmt(f.sourceColorRect.origin.y) + "},{" + fmt(f.sourceColorRect.size.width) + "," +
         fmt(f.sourceColorRect.size.height) + "}}</string>\n";
    s += "      <key>sourceSize</key><string>{" + fmt(f.sourceSize.width) + "," + fmt(f.sourceSize.height) + "}</string>\n";
    s += "    </dict>\n";
  }
  s += "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n";
  s += "    <key>size</key><string>{" + std::to_string(a.width) + "," + std::to_string(a.height) + "}</string>\n";
  s += "    <key>textureFileName</key><string>" + xmlEscape(textureFileName) + "</string>\n";
  s += "  </dict>\n</dict>\n</plist>\n";
  return s;
}

}  // namespace engine
