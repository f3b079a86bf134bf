#pragma once
// The configuration document "ini/config.xml": every child of the root element is a key,
// the "platforms/<platform>" section overrides the general values. Every key is also
// published as a loader macro at start-up.
#include <string>

#include "app/Singlton.h"
#include "framework/ParamCollection.h"

namespace engine {

class Config : public Singlton<Config> {
 public:
  Config() = default;
  void onCreate() override;

  // A copy of the value stored under key, or "" when absent.
  static std::string get(const std::string& key);
  // Stores value only when key is absent (a value from the document always wins).
  static void setDefaultValue(const std::string& key, const std::string& value);
  static void set(const std::string& key, const std::string& value);

  ParamCollection& getParamCollection() { return params_; }
  const ParamCollection& getParamCollection() const { return params_; }
  const std::string& platform() const { return platform_; }

  // Clears the collection and reads the document again (start-up, tools, tests).
  void reload();
  // The configuration's "isometricValue" as a float, kept current on every change.
  float isometricValue() const { return iso_; }

 private:
  void read(const std::string& path);
  void changed(const std::string& key);

  ParamCollection params_;
  std::string platform_ = "other";
  float iso_ = 0;
};

}  // namespace engine

using engine::Config;
