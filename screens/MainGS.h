#pragma once
// The title scene: the logo, the main menu and the windows opened from it. It preloads the
// pictures the following screens need (the layout's "resources") while the logo comes in, and
// enables the menu once they are loaded.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "framework/LayerBlur.h"
#include "framework/LayerExt.h"

class MainGS : public LayerExt, public LayerBlur {
 public:
  static constexpr const char* kLogoAtlas = "images/logo.plist";
  static constexpr const char* kLayoutFolder = "ini/maings";
  static constexpr const char* kLayoutFile = "mainlayer.xml";
  static constexpr const char* kSettingsLayout = "ini/maings/settings.xml";

  // The title layer wrapped in a SmartScene named "TitleScene"; 0.1 s after the scene starts
  // the licence window is pushed over it when it has to be shown.
  static IntrusivePtr<engine::Scene> scene();
  static IntrusivePtr<MainGS> create();

  MainGS() = default;
  bool init() override;
  void onEnter() override;
  // Closing the title ends the application.
  void disappearance() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;

  void loadResources(std::function<void()> callback);
  void onResourcesDidLoaded();
  void onResourcesDidLoaded_runMap();
  void pushGame(engine::Ref* sender);
  void createDevMenu();
  bool isLoadedResources() const { return resourcesLoaded_; }

  const std::vector<std::string>& textures() const { return textures_; }
  const std::vector<std::pair<std::string, std::string>>& atlases() const { return atlases_; }
  engine::Node* mainMenu() const { return mainmenu_.ptr(); }

  // Under a window the title shows a blurred still of itself (layout property "useblur").
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
  bool isBlurActive() override { return getIsUseBlur() && !isRunning(); }
  void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

 private:
  void setMenuEnabled(bool on);

  IntrusivePtr<engine::Node> mainmenu_;
  IntrusivePtr<engine::Node> loader_;
  bool resourcesLoaded_ = false;
  bool runMapWhenLoaded_ = false;
  std::vector<std::string> textures_;
  std::vector<std::pair<std::string, std::string>> atlases_;  // (plist, alias)
};

// Developer switches: a device listed in the configuration key "testDevices" gets the
// developer menu on the title, whose "++" button toggles the test mode other screens read.
bool isTestDevice();
bool isTestModeActive();
void setTestModeActive(bool active);
