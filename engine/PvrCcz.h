#pragma once
// The compressed texture files ".pvr.ccz": a small zlib container holding an uncompressed
// PVR (version 3) texture, optionally encrypted.
//
// Container (integers big-endian):
//   offset 0   4 bytes  magic "CCZ!" (plain) or "CCZp" (encrypted)
//   offset 4   2 bytes  compression: 0 = zlib
//   offset 6   2 bytes  version: 2
//   offset 8   4 bytes  plain: 0; encrypted: Adler-32 of the decrypted body
//   offset 12  4 bytes  length of the uncompressed payload
//   offset 16  ...      body: a zlib stream (RFC 1950) of the payload
//
// Encryption ("CCZp"): the key is four 32-bit parts k[0..3], handed over at start-up with
// setTextureKeyPart(index, part); there is no key in the program. Key stream word i
// (i = 0, 1, 2, ...; all arithmetic modulo 2^32):
//   x = k[i mod 4] XOR (i * 0x9E3779B9)
//   x = x XOR (x >> 16);  x = x * 0x7FEB352D
//   x = x XOR (x >> 15);  x = x * 0x846CA68B
//   x = x XOR (x >> 16)
//   s[i] = x XOR k[(i + 1) mod 4]
// Body byte j is XORed with byte (j mod 4) of s[j / 4], least significant byte first.
// The Adler-32 in the header tells a wrong key from a damaged file before inflating.
//
// PVR payload (integers little-endian): a 52-byte header
//   0 version 0x03525650 | 4 flags 0 | 8 pixel format, 8 bytes: four channel names then
//   four bit counts ("rgba" 8,8,8,8 / "rgba" 4,4,4,4 / "rgb\0" 5,6,5,0) | 16 colour space 0 |
//   20 channel type 0 | 24 height | 28 width | 32 depth 1 | 36 surfaces 1 | 40 faces 1 |
//   44 mipmaps 1 | 48 metadata size M
// then M bytes of metadata (skipped), then the pixels, top row first: 8888 as bytes r,g,b,a;
// 4444 and 565 as 16-bit little-endian words with red in the highest bits.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace engine {

void setTextureKeyPart(int index, uint32_t part);
void clearTextureKey();
bool hasTextureKey();

namespace pvr {

bool isCcz(const uint8_t* data, size_t len);
bool isPvr(const uint8_t* data, size_t len);

// Unpacks a container; `key` overrides the start-up key (nullptr: use it).
bool decodeCcz(const uint8_t* data, size_t len, std::vector<uint8_t>& payload, std::string& error,
               const uint32_t* key = nullptr);
std::vector<uint8_t> encodeCcz(const std::vector<uint8_t>& payload, const uint32_t* key /* nullptr: plain */);

// PVR texture <-> pixels. `pixels` of decodePvr are in `format` (see above).
bool decodePvr(const uint8_t* data, size_t len, int& w, int& h, PixelFormat& format, std::vector<uint8_t>& pixels,
               std::string& error);
std::vector<uint8_t> encodePvr(const uint8_t* rgba, int w, int h, PixelFormat format);

}  // namespace pvr
}  // namespace engine
