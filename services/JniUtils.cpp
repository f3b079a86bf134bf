/*
 * Carries calls to the platform through one replaceable transport and converts text between UTF-8
 * and modified UTF-8. callStaticBool() builds on callStatic(), which turns the arguments into JSON
 * text with dump() and hands them to the current transport. Both converters read with decodeOne()
 * and write with appendUtf8(), so malformed bytes become U+FFFD instead of stopping the
 * conversion. The transport is guarded by a mutex and the VM pointer is atomic, as both are shared
 * by all threads.
 */
#include "services/JniUtils.h"

#include <atomic>
#include <mutex>

namespace ulm {

namespace {

std::atomic<void*> g_vm{nullptr};
std::mutex g_transportMutex;
std::shared_ptr<PlatformTransport> g_transport;

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one character at p (n bytes left) and sets len to the bytes it took. Malformed
// input gives U+FFFD for one byte. With modified set, C0 80 is accepted as U+0000 and UTF-8
// encoded surrogates are returned as they are (for pairing by the caller).
char32_t decodeOne(const unsigned char* p, std::size_t n, std::size_t& len, bool modified) {
  // Set before any check, so each malformed path consumes one byte and the callers' loops always
  // move forward.
  len = 1;
  const unsigned char c = p[0];
  if (c < 0x80) return c;
  if (c >= 0xC0 && c < 0xE0 && n >= 2 && isContinuation(p[1])) {
    // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    char32_t cp = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    if (cp < 0x80 && !(modified && cp == 0)) return kReplacement;  // overlong
    len = 2;
    return cp;
  }
  if (c >= 0xE0 && c < 0xF0 && n >= 3 && isContinuation(p[1]) && isContinuation(p[2])) {
    char32_t cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    if (cp < 0x800) return kReplacement;
    // ED A0 80 decodes to 0xD800: refused in plain UTF-8, but in modified UTF-8 it is half of a
    // pair.
    if (cp >= 0xD800 && cp <= 0xDFFF && !modified) return kReplacement;
    len = 3;
    return cp;
  }
  if (c >= 0xF0 && c < 0xF5 && n >= 4 && isContinuation(p[1]) && isContinuation(p[2]) && isContinuation(p[3])) {
    char32_t cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    // The lead byte test alone is not enough: F4 90 80 80 would give 0x110000, just past the last
    // code point.
    if (cp < 0x10000 || cp > 0x10FFFF) return kReplacement;
    len = 4;
    return cp;
  }
  return kReplacement;
}

// Does not check for surrogates: toModifiedUtf8() relies on each half being written as an ordinary
// three-byte sequence.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void JniUtils::setVm(void* vm) { g_vm = vm; }
void* JniUtils::getVm() { return g_vm; }

void JniUtils::setTransport(std::shared_ptr<PlatformTransport> transport) {
  std::lock_guard<std::mutex> lock(g_transportMutex);
  g_transport = std::move(transport);
}

// Returns a shared pointer, so a transport replaced during a call stays alive until that call
// ends. The logging transport is made on first use, and again after nullptr was installed.
std::shared_ptr<PlatformTransport> JniUtils::transport() {
  std::lock_guard<std::mutex> lock(g_transportMutex);
  if (!g_transport) g_transport = std::make_shared<LoggingTransport>();
  return g_transport;
}

std::string JniUtils::dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JniUtils::callStatic(const std::string& className, const std::string& method,
                                 const nlohmann::ordered_json& args) {
  // The lock taken in transport() is already released when call() runs, so a slow call does not
  // block other threads from getting the transport.
  return transport()->call(className, method, dump(args));
}

bool JniUtils::callStaticBool(const std::string& className, const std::string& method,
                              const nlohmann::ordered_json& args) {
  return callStatic(className, method, args) == "true";
}

std::string JniUtils::toStdString(void* env, void* handle) {
  return fromModifiedUtf8(transport()->readString(env, handle));
}

std::string JniUtils::toModifiedUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t i = 0, n = utf8.size();
  while (i < n) {
    std::size_t len;
    char32_t cp = decodeOne(p + i, n - i, len, false);
    i += len;
    if (cp == 0) {
      out += "\xC0\x80";
    } else if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600; its upper bits give D83D and its lower ten bits DE00, written as
      // six bytes in all.
      cp -= 0x10000;
      appendUtf8(out, 0xD800 + (cp >> 10));
      appendUtf8(out, 0xDC00 + (cp & 0x3FF));
    } else {
      appendUtf8(out, cp);
    }
  }
  return out;
}

std::string JniUtils::fromModifiedUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0, n = bytes.size();
  while (i < n) {
    std::size_t len;
    char32_t cp = decodeOne(p + i, n - i, len, true);
    i += len;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::size_t len2 = 0;
      // At the end of the input 0 stands for the missing half; it fails the range test below, so
      // the lone high half is replaced.
      char32_t low = i < n ? decodeOne(p + i, n - i, len2, true) : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += len2;
        // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      } else {
        // i has not moved past the second character, so the next round decodes it on its own and
        // it is not lost.
        cp = kReplacement;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = kReplacement;  // a low half without its high half
    }
    appendUtf8(out, cp);
  }
  return out;
}

}  // namespace ulm
