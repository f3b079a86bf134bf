#pragma once
// The configuration document and the sound table as start-up reads them ("ini/config.xml",
// "ini/sounds.xml", here the same bytes): every key becomes a loader macro, every macro is
// expanded, and a layout that uses macros is built with them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "app/Config.h"
#include "app/GameApp.h"
#include "fuzz/entries/Headless.h"

namespace fuzzentry {

namespace detail {
inline const char* configFolder() {
  static char folder[256] = {0};
  if (!folder[0]) {
    std::snprintf(folder, sizeof folder, "%s/kelvaro-fuzz-config-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(folder)) fail("config", "cannot create a temporary folder");
    mkdir((std::string(folder) + "/ini").c_str(), 0700);
    std::atexit([] {
      const std::string base = configFolder();
      unlink((base + "/ini/config.xml").c_str());
      unlink((base + "/ini/sounds.xml").c_str());
      rmdir((base + "/ini").c_str());
      rmdir(base.c_str());
    });
  }
  return folder;
}

constexpr const char* kMacroLayout = R"(<root type="nodeext" name="##name##" pos="##pos##" visible="##visible##">
  <children><node type="label" name="t" text="##title##" fontsize="##fontsize##"/></children>
  <actions><action name="a" value="##action##"/></actions>
  <events><list name="##list##"><playsound sound="##sound_dir##click##sound_ext##"/></list></events>
</root>)";
}  // namespace detail

inline int config(const uint8_t* data, size_t size) {
  const std::string folder = std::string(detail::configFolder()) + "/";
  for (const char* file : {"ini/config.xml", "ini/sounds.xml"}) {
    FILE* f = std::fopen((folder + file).c_str(), "wb");
    if (!f) fail("config", "cannot write the document");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Headless engine(folder);
  Config::shared().reload();
  GameApp::applyConfigurations();
  GameApp::loadXmlValues();
  (void)Config::shared().isometricValue();

  size_t expanded = 0;
  for (auto& [key, value] : Config::shared().getParamCollection()) {
    (void)xmlLoader::macros::parse("##" + key + "##");
    if (++expanded == 64) break;
  }
  pugi::xml_document layout;
  layout.load_string(detail::kMacroLayout);
  if (IntrusivePtr<engine::Node> node = xmlLoader::load_node(layout.first_child())) {
    engine.scene()->addChild(node.ptr());
    runAllEvents(node.ptr());
    engine.frames(2, 0.5f);
    node->removeFromParent();
  }
  // Leave no fuzzed configuration behind for whatever runs next in this process.
  unlink((folder + "ini/config.xml").c_str());
  Config::shared().reload();
  return 0;
}

}  // namespace fuzzentry
