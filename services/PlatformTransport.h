#pragma once
// What carries the game's calls to the platform side (the Java classes on the device). Every
// call names a platform class and a static method and passes its arguments as a compact JSON
// array; the answer comes back as text. A desktop build has no platform side: its transport
// writes each call to the engine log and answers nothing, and links open with the engine's
// opener. Tests install a transport that records the calls.
#include <string>

namespace ulm {

class PlatformTransport {
 public:
  virtual ~PlatformTransport() = default;
  // Static method call on a platform class ("com/ulm/internal/MessageBridge"). args is a JSON
  // array text. Returns the method's answer, "" when it has none.
  virtual std::string call(const std::string& className, const std::string& method, const std::string& args) = 0;
  // Opens a link in the platform's viewer; never through a shell.
  virtual bool openURL(const std::string& url) = 0;
  // The bytes of a string the platform passes with a report (the string argument of an entry
  // point), in the platform's modified UTF-8. This default reads a NUL-terminated C string.
  virtual std::string readString(void* env, void* handle);
};

// The desktop transport: calls go to the engine log, answers are empty, links go to the
// engine's opener.
class LoggingTransport : public PlatformTransport {
 public:
  std::string call(const std::string& className, const std::string& method, const std::string& args) override;
  bool openURL(const std::string& url) override;
};

}  // namespace ulm
