/*
 * Packs and unpacks two texture formats: ccz, a zlib-compressed wrapper whose body may be XORed
 * with a key stream, and pvr, a fixed header followed by pixels. A caller can feed the payload
 * from decodeCcz to decodePvr, and the encoders write the layouts the decoders read. The four key
 * words are shared state filled part by part; decodeCcz falls back on them when it is given no
 * key, while encodeCcz uses only the key passed in.
 */
#include "engine/PvrCcz.h"

#include <zlib.h>

#include <cstring>

#include "engine/Texture2D.h"

namespace engine {

namespace {
uint32_t g_key[4] = {0, 0, 0, 0};
// Kept apart from the words because any 32-bit value is a legal key part, so a word cannot show
// whether it was set.
bool g_keySet[4] = {false, false, false, false};

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void putBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}
void putLe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 0; s < 32; s += 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// Gives word i of the key stream from the key and the index alone. Mixing in i makes blocks that
// share a key word differ. The arithmetic wraps at 32 bits, and changing any constant makes
// existing encrypted files undecodable.
uint32_t keyWord(const uint32_t* k, uint32_t i) {
  uint32_t x = k[i % 4] ^ (i * 0x9E3779B9u);
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x ^ k[(i + 1) % 4];
}

// XOR undoes itself, so the same call encrypts and decrypts. Bytes are taken from the low end of
// each word on any host; with n = 6 the second word covers only bytes 4 and 5.
void applyKeyStream(uint8_t* p, size_t n, const uint32_t* k) {
  for (size_t j = 0; j < n; j += 4) {
    uint32_t s = keyWord(k, static_cast<uint32_t>(j / 4));
    for (size_t b = 0; b < 4 && j + b < n; ++b) p[j + b] ^= static_cast<uint8_t>(s >> (8 * b));
  }
}

constexpr uint32_t kPvrVersion = 0x03525650;
constexpr size_t kPvrHeader = 52;
constexpr size_t kCczHeader = 16;
constexpr uint32_t kMaxPayload = 512u << 20;  // refuse absurd sizes from damaged headers
}  // namespace

void setTextureKeyPart(int index, uint32_t part) {
  // An index out of range is ignored without any report.
  if (index < 0 || index > 3) return;
  g_key[index] = part;
  g_keySet[index] = true;
}

void clearTextureKey() {
  for (int i = 0; i < 4; ++i) {
    g_key[i] = 0;
    g_keySet[i] = false;
  }
}

// A partly set key counts as no key, so decodeCcz reports it as missing instead of using it.
bool hasTextureKey() { return g_keySet[0] && g_keySet[1] && g_keySet[2] && g_keySet[3]; }

namespace pvr {

bool isCcz(const uint8_t* d, size_t n) {
  // The fourth byte tells the kinds apart: '!' for a plain body, 'p' for an encrypted one. The
  // size test comes first so short input is not read past its end.
  return n >= 4 && d[0] == 'C' && d[1] == 'C' && d[2] == 'Z' && (d[3] == '!' || d[3] == 'p');
}

bool isPvr(const uint8_t* d, size_t n) { return n >= 4 && le32(d) == kPvrVersion; }

bool decodeCcz(const uint8_t* d, size_t n, std::vector<uint8_t>& out, std::string& err, const uint32_t* key) {
  out.clear();
  if (n < kCczHeader || !isCcz(d, n)) {
    err = "not a ccz container";
    return false;
  }
  const bool encrypted = d[3] == 'p';
  const unsigned compression = (unsigned(d[4]) << 8) | d[5];
  const unsigned version = (unsigned(d[6]) << 8) | d[7];
  // The ccz header is big-endian, unlike the little-endian pvr header. This checksum is compared
  // only for encrypted files.
  const uint32_t check = be32(d + 8);
  // The size after decompression. The limit below divides it instead of multiplying the body size,
  // which avoids overflow: a 100-byte body allows a quotient up to 164, so at most 170279 bytes.
  const uint32_t length = be32(d + 12);
  if (compression != 0) {
    err = "unsupported ccz compression";
    return false;
  }
  if (version > 2) {
    err = "unsupported ccz version";
    return false;
  }
  // Deflate expands at most 1032:1; a length the body cannot hold comes from a damaged
  // header and would only allocate (and clear) memory for nothing.
  if (length == 0 || length > kMaxPayload || length / 1032 > n - kCczHeader + 64) {
    err = "bad ccz length";
    return false;
  }
  // A copy, because decryption works in place and the input is const.
  std::vector<uint8_t> body(d + kCczHeader, d + n);
  if (encrypted) {
    const uint32_t* k = key;
    if (!k) {
      if (!hasTextureKey()) {
        err = "encrypted texture but no texture key was set";
        return false;
      }
      k = g_key;
    }
    applyKeyStream(body.data(), body.size(), k);
    // The checksum covers the decrypted but still compressed bytes, so a wrong key is normally
    // caught here, before zlib sees the data.
    uLong a = adler32(0L, Z_NULL, 0);
    a = adler32(a, body.data(), static_cast<uInt>(body.size()));
    if (static_cast<uint32_t>(a) != check) {
      err = "wrong texture key or damaged file";
      return false;
    }
  }
  out.resize(length);
  // Goes in as the capacity and comes back as the size written. A stream that is too long fails in
  // uncompress, and a short one fails the comparison with length.
  uLongf outLen = length;
  int rc = uncompress(out.data(), &outLen, body.data(), static_cast<uLong>(body.size()));
  if (rc != Z_OK || outLen != length) {
    out.clear();
    err = "damaged ccz data";
    return false;
  }
  return true;
}

std::vector<uint8_t> encodeCcz(const std::vector<uint8_t>& payload, const uint32_t* key) {
  // compress2 needs room for the worst case; it then sets bound to the real size, to which the
  // body is cut.
  uLongf bound = compressBound(static_cast<uLong>(payload.size()));
  std::vector<uint8_t> body(bound);
  compress2(body.data(), &bound, payload.data(), static_cast<uLong>(payload.size()), 9);
  body.resize(bound);
  std::vector<uint8_t> out;
  out.reserve(kCczHeader + body.size());
  out.insert(out.end(), {'C', 'C', 'Z', static_cast<uint8_t>(key ? 'p' : '!'), 0, 0, 0, 2});
  uint32_t check = 0;
  if (key) {
    // The checksum must be taken before the key stream is applied, since decodeCcz checks it after
    // removing the stream.
    uLong a = adler32(0L, Z_NULL, 0);
    check = static_cast<uint32_t>(adler32(a, body.data(), static_cast<uInt>(body.size())));
    applyKeyStream(body.data(), body.size(), key);
  }
  putBe32(out, check);
  putBe32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool decodePvr(const uint8_t* d, size_t n, int& w, int& h, PixelFormat& fmt, std::vector<uint8_t>& pixels,
               std::string& err) {
  if (n < kPvrHeader || !isPvr(d, n)) {
    err = "not a pvr texture";
    return false;
  }
  // Eight bytes: four channel names, then their four bit depths. They are compared with memcmp
  // because the RGB565 code contains zero bytes.
  const uint8_t* pf = d + 8;
  const uint32_t height = le32(d + 24), width = le32(d + 28), meta = le32(d + 48);
  // Both 0 and 1 pass for each of these, meaning a single image.
  if (le32(d + 32) > 1 || le32(d + 36) > 1 || le32(d + 40) > 1) {
    err = "unsupported pvr layout (depth, surfaces or faces)";
    return false;
  }
  if (std::memcmp(pf, "rgba\x08\x08\x08\x08", 8) == 0)
    fmt = PixelFormat::RGBA8888;
  else if (std::memcmp(pf, "rgba\x04\x04\x04\x04", 8) == 0)
    fmt = PixelFormat::RGBA4444;
  else if (std::memcmp(pf, "rgb\x00\x05\x06\x05\x00", 8) == 0)
    fmt = PixelFormat::RGB565;
  else {
    err = "unsupported pvr pixel format";
    return false;
  }
  // The side limit also bounds the size computed below: 16384 x 16384 at four bytes per pixel is 1
  // GiB.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    err = "bad pvr size";
    return false;
  }
  const size_t bpp = static_cast<size_t>(bytesPerPixel(fmt));
  const size_t need = static_cast<size_t>(width) * height * bpp;
  // Header, metadata and pixels must all fit: a 2 x 2 RGBA4444 image without metadata needs 52 + 8
  // = 60 bytes. Further bytes after the pixels are ignored.
  if (meta > n || kPvrHeader + meta + need > n) {
    err = "truncated pvr data";
    return false;
  }
  const uint8_t* p = d + kPvrHeader + meta;
  pixels.resize(need);
  if (bpp == 2) {
    // stored little-endian; textures keep native uint16 values
    auto* o = reinterpret_cast<uint16_t*>(pixels.data());
    for (size_t i = 0; i < need / 2; ++i) o[i] = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  } else {
    std::memcpy(pixels.data(), p, need);
  }
  // The size is written only on success, but fmt may already have changed when a later check
  // returns false.
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

std::vector<uint8_t> encodePvr(const uint8_t* rgba, int w, int h, PixelFormat fmt) {
  // Any format other than the two 16-bit ones is written as RGBA8888.
  if (fmt != PixelFormat::RGBA4444 && fmt != PixelFormat::RGB565) fmt = PixelFormat::RGBA8888;
  std::vector<uint8_t> out;
  putLe32(out, kPvrVersion);
  putLe32(out, 0);
  if (fmt == PixelFormat::RGBA8888)
    out.insert(out.end(), {'r', 'g', 'b', 'a', 8, 8, 8, 8});
  else if (fmt == PixelFormat::RGBA4444)
    out.insert(out.end(), {'r', 'g', 'b', 'a', 4, 4, 4, 4});
  else
    out.insert(out.end(), {'r', 'g', 'b', 0, 5, 6, 5, 0});
  putLe32(out, 0);
  putLe32(out, 0);
  // Height comes before width, matching the offsets 24 and 28 that decodePvr reads.
  putLe32(out, static_cast<uint32_t>(h));
  putLe32(out, static_cast<uint32_t>(w));
  putLe32(out, 1);
  putLe32(out, 1);
  putLe32(out, 1);
  putLe32(out, 1);
  // No metadata, so the pixels start right after the 52 header bytes.
  putLe32(out, 0);
  std::vector<uint8_t> px = convertRGBA(rgba, w, h, fmt);
  if (fmt == PixelFormat::RGBA8888) {
    out.insert(out.end(), px.begin(), px.end());
  } else {
    // The 16-bit values are split by hand, low byte first, so the file is the same on any host and
    // decodePvr can rebuild them.
    const auto* v = reinterpret_cast<const uint16_t*>(px.data());
    for (size_t i = 0; i < px.size() / 2; ++i) {
      out.push_back(static_cast<uint8_t>(v[i] & 0xFF));
      out.push_back(static_cast<uint8_t>(v[i] >> 8));
    }
  }
  return out;
}

}  // namespace pvr
}  // namespace engine
