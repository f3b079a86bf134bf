#pragma once
// The native side of the platform bridge: it keeps the Java VM handed over at start-up, the
// transport every platform call goes through, and converts strings between the game's UTF-8
// and the platform's modified UTF-8 (NUL as two bytes, characters beyond the basic plane as
// surrogate pairs).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "services/PlatformTransport.h"

namespace ulm {

class JniUtils {
 public:
  static void setVm(void* vm);
  static void* getVm();

  // Installs the transport (nullptr: back to the logging one of the desktop).
  static void setTransport(std::shared_ptr<PlatformTransport> transport);
  static std::shared_ptr<PlatformTransport> transport();

  // Calls a static method of a platform class with the arguments as a JSON array; returns
  // the platform's answer ("" when it has none).
  static std::string callStatic(const std::string& className, const std::string& method,
                                const nlohmann::ordered_json& args = nlohmann::ordered_json::array());
  // The same, reading the answer as a flag: true only for "true".
  static bool callStaticBool(const std::string& className, const std::string& method,
                             const nlohmann::ordered_json& args = nlohmann::ordered_json::array());

  // Compact JSON text; invalid UTF-8 inside strings is replaced, never thrown.
  static std::string dump(const nlohmann::ordered_json& value);

  // A string passed by the platform with a report, as UTF-8.
  static std::string toStdString(void* env, void* handle);

  static std::string toModifiedUtf8(const std::string& utf8);
  static std::string fromModifiedUtf8(const std::string& bytes);
};

}  // namespace ulm
