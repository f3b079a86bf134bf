// kelvaro-tool pack: builds sprite sheets (a property-list atlas and its texture) from PNG
// pictures, or converts one picture to the compressed texture format.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AtlasPacker.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/PvrCcz.h"
#include "tools/Tool.h"

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: kelvaro-tool pack --out OUTBASE [--format pvr.ccz|png] [--padding N] [--trim] [--pot]\n"
    "                         [--max-size N] [--prefix TEXT] [--pixel-format rgba8888|rgba4444|rgb565]\n"
    "                         [--key K0,K1,K2,K3] INPUT...\n"
    "       kelvaro-tool pack --single IN.png --out OUT.pvr.ccz|OUT.png [--key K0,K1,K2,K3] [--pixel-format F]\n"
    "Packs PNG pictures (files, or every .png directly inside a folder) into OUTBASE.plist and\n"
    "OUTBASE.pvr.ccz (or OUTBASE.png). Frame names are the prefix followed by the file name.\n"
    "--key gives the four 32-bit parts of the texture key (decimal or 0x hex) and encrypts.\n"
    "Prints a JSON summary on stdout.\n";

// Returns the usage exit code so that callers can print and leave in one return statement.
int usage(const std::string& msg) {
  std::fprintf(stderr, "pack: %s\n%s", msg.c_str(), kUsage);
  return 2;
}

// Reads exactly four comma-separated numbers. Base 0 makes strtoull take "0x10" as 16, and also
// "010" as octal 8. On false, key may already hold the earlier parts, so the caller must not use
// it.
bool parseKey(const std::string& text, uint32_t key[4]) {
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    size_t comma = text.find(',', start);
    // Parts 0 to 2 need a comma after them and part 3 must have none: "1,2,3" fails at i = 2 and
    // "1,2,3,4,5" at i = 3.
    if ((i < 3) != (comma != std::string::npos)) return false;
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (part.empty()) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(part.c_str(), &end, 0);
    // *end catches trailing characters as in "12x". A number too big for strtoull comes back as
    // its maximum and fails the range test. strtoull also accepts a minus sign and wraps the
    // value, which could land inside the range, hence the separate sign test.
    if (!end || *end || v > 0xFFFFFFFFull || part[0] == '-') return false;
    key[i] = static_cast<uint32_t>(v);
    start = comma + 1;
  }
  return true;
}

// Empty text, as when the option is absent, selects RGBA8888. An unknown name leaves f unchanged.
bool parseFormat(const std::string& s, engine::PixelFormat& f) {
  if (s.empty() || s == "rgba8888") f = engine::PixelFormat::RGBA8888;
  else if (s == "rgba4444") f = engine::PixelFormat::RGBA4444;
  else if (s == "rgb565") f = engine::PixelFormat::RGB565;
  else return false;
  return true;
}

bool endsWith(const std::string& s, const std::string& e) {
  // The length test must come first: the sizes are unsigned, so the subtraction would wrap for an
  // s shorter than e.
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// A PNG is written straight from the RGBA pixels; fmt and key matter only in the other branch,
// which encodes PVR first and wraps that in CCZ. A null key is what runPack passes when --key is
// absent.
bool writeTexture(const std::string& path, const uint8_t* rgba, int w, int h, bool png, engine::PixelFormat fmt,
                  const uint32_t* key) {
  if (png) return engine::Image::writePNG(path, rgba, w, h);
  auto bytes = engine::pvr::encodeCcz(engine::pvr::encodePvr(rgba, w, h, fmt), key);
  return engine::FileUtils::getInstance()->writeDataToFile(bytes, path);
}

// Prints the decoder's message itself, so callers only return 1. out grows only on success.
bool load(const std::string& path, const std::string& name, std::vector<engine::AtlasInput>& out) {
  engine::Image img;
  if (!img.initWithFile(path)) {
    std::fprintf(stderr, "pack: %s\n", img.getError().c_str());
    return false;
  }
  out.push_back({name, img.getPixels(), img.getWidth(), img.getHeight()});
  return true;
}

// Works in two modes: --single converts one picture, otherwise the inputs are gathered, packed and
// written as texture and plist. Options are checked before any picture is read, so a usage error
// leaves no output behind.
int runPack(const tool::Args& args) {
  static const tool::Command self{"pack", "", kUsage, runPack};
  if (tool::wantsHelp(self, args)) return 0;
  // "trim" and "pot" must be listed as flags; otherwise "--trim a.png" would take a.png as the
  // option's value and lose an input.
  auto o = tool::Options::parse(args, {"trim", "pot"});
  if (!o.error.empty()) return usage(o.error);
  for (auto& [name, v] : o.named)
    if (name != "out" && name != "format" && name != "padding" && name != "trim" && name != "pot" &&
        name != "max-size" && name != "prefix" && name != "key" && name != "single" && name != "pixel-format")
      return usage("unknown option --" + name);
  std::string out = o.get("out");
  if (out.empty()) return usage("--out is required");
  uint32_t key[4];
  // Stays null without --key. It points into the local array above, which lives through both
  // writeTexture calls.
  const uint32_t* keyPtr = nullptr;
  if (o.has("key")) {
    if (!parseKey(o.get("key"), key)) return usage("--key needs four 32-bit numbers: K0,K1,K2,K3");
    keyPtr = key;
  }
  engine::PixelFormat pf = engine::PixelFormat::RGBA8888;
  if (!parseFormat(o.get("pixel-format"), pf)) return usage("unknown --pixel-format");

  if (o.has("single")) {
    if (!o.positional.empty()) return usage("--single takes no other inputs");
    // Here --out is the complete file name and its ending picks the format; in packing mode it is
    // a base to which the extensions are added.
    bool png = endsWith(out, ".png");
    if (!png && !endsWith(out, ".pvr.ccz")) return usage("--out must end with .pvr.ccz or .png");
    engine::Image img;
    if (!img.initWithFile(o.get("single"))) {
      std::fprintf(stderr, "pack: %s\n", img.getError().c_str());
      return 1;
    }
    if (!writeTexture(out, img.getData(), img.getWidth(), img.getHeight(), png, pf, keyPtr)) {
      std::fprintf(stderr, "pack: cannot write %s\n", out.c_str());
      return 1;
    }
    nlohmann::json j{{"texture", out}, {"width", img.getWidth()}, {"height", img.getHeight()}, {"encrypted", keyPtr != nullptr}};
    std::printf("%s\n", j.dump().c_str());
    return 0;
  }

  std::string format = o.get("format", "pvr.ccz");
  if (format != "pvr.ccz" && format != "png") return usage("--format is pvr.ccz or png");
  engine::AtlasOptions opt;
  // An absent option keeps the default in v. Empty text, trailing characters and values outside
  // lo..hi fail without touching v: for padding "64" passes, "65" and "4px" do not.
  auto number = [&](const char* name, int& v, int lo, int hi) {
    if (!o.has(name)) return true;
    char* end = nullptr;
    std::string s = o.get(name);
    long x = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || x < lo || x > hi) return false;
    v = static_cast<int>(x);
    return true;
  };
  if (!number("padding", opt.padding, 0, 64)) return usage("--padding needs 0..64");
  if (!number("max-size", opt.maxSize, 16, 16384)) return usage("--max-size needs 16..16384");
  opt.trim = o.has("trim");
  opt.powerOfTwo = o.has("pot");
  const std::string prefix = o.get("prefix");
  if (o.positional.empty()) return usage("no inputs");

  std::vector<engine::AtlasInput> inputs;
  for (const std::string& in : o.positional) {
    std::error_code ec;
    // The error_code forms do not throw, so a path that cannot be examined ends in the "no such
    // input" message.
    if (fs::is_directory(in, ec)) {
      std::vector<fs::path> files;
      // Subfolders are not entered, and the extension is compared exactly, so "A.PNG" in a folder
      // is skipped. A file named directly as an input is not filtered by extension.
      for (auto& e : fs::directory_iterator(in, ec))
        if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
      // Directory iteration has no specified order; sorting gives the packer the same input order
      // on every run. Frame names drop the folder, so "icons/a.png" with prefix "ui_" becomes
      // "ui_a.png", and equal file names from two folders give equal frame names.
      std::sort(files.begin(), files.end());
      for (auto& f : files)
        if (!load(f.string(), prefix + f.filename().string(), inputs)) return 1;
    } else if (fs::is_regular_file(in, ec)) {
      if (!load(in, prefix + fs::path(in).filename().string(), inputs)) return 1;
    } else {
      std::fprintf(stderr, "pack: no such input: %s\n", in.c_str());
      return 1;
    }
  }
  engine::AtlasResult atlas;
  if (!engine::packAtlas(inputs, opt, atlas)) {
    std::fprintf(stderr, "pack: %s\n", atlas.error.c_str());
    return 1;
  }
  const bool png = format == "png";
  const std::string texPath = out + (png ? ".png" : ".pvr.ccz");
  const std::string plistPath = out + ".plist";
  // The texture goes first: if it fails, no plist is written, while a plist failure leaves the new
  // texture on disk.
  if (!writeTexture(texPath, atlas.rgba.data(), atlas.width, atlas.height, png, pf, keyPtr)) {
    std::fprintf(stderr, "pack: cannot write %s\n", texPath.c_str());
    return 1;
  }
  // The plist receives the bare file name of the texture: for "out/ui" that is "ui.pvr.ccz",
  // without the folder.
  if (!engine::FileUtils::getInstance()->writeStringToFile(atlasPlist(atlas, fs::path(texPath).filename().string()),
                                                           plistPath)) {
    std::fprintf(stderr, "pack: cannot write %s\n", plistPath.c_str());
    return 1;
  }
  nlohmann::json j{{"plist", plistPath}, {"texture", texPath}, {"width", atlas.width},
                   {"height", atlas.height}, {"frames", atlas.frames.size()}, {"encrypted", keyPtr != nullptr}};
  std::printf("%s\n", j.dump().c_str());
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("pack", "build a sprite sheet (plist + texture) or convert one picture", kUsage, runPack);
