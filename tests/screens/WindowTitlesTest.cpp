// Every window title of the shipped layouts fits on its ribbon, in each language pack: the
// ribbon's red band is 284 of its 380 units; a longer title runs over the ribbon's tails.
#include "ScreensFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/ImageManager.h"
#include "framework/LayerExt.h"
#include "framework/Text.h"

namespace {

// Titles sit in a node named "caption" beside a sprite named "ribbon".
void collectTitles(engine::Node* node, std::vector<std::pair<engine::Node*, engine::Node*>>& out) {
  engine::Node* ribbon = nullptr;
  engine::Node* caption = nullptr;
  for (engine::Node* child : node->getChildren()) {
    if (child->getName() == "ribbon") ribbon = child;
    if (child->getName() == "caption" && dynamic_cast<Text*>(child)) caption = child;
    collectTitles(child, out);
  }
  if (ribbon && caption) out.emplace_back(ribbon, caption);
}

}  // namespace

TEST_F(ScreensTest, WindowTitlesFitTheirRibbonsInEveryLanguage) {
  ImageManager::shared().load_plist("images/ui.plist", "ui");
  ImageManager::shared().load_plist("images/logo.plist", "");
  const std::filesystem::path ini = std::filesystem::path(KELVARO_BINARY_DIR) / "data/kelvaropro/ini";
  std::vector<std::string> layouts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ini)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\"ribbon\"") != std::string::npos && text.find("\"caption\"") != std::string::npos)
      layouts.push_back("ini/" + std::filesystem::relative(entry.path(), ini).generic_string());
  }
  ASSERT_GT(layouts.size(), 10u);
  int checked = 0;
  for (const char* lang : {"en", "de"}) {
    Language::shared().set(lang);
    GameApp::configurePath();
    // The tower card's title is the tower's name: the longest one of the campaign.
    std::string longest;
    for (const char* tower : {"gun", "cannon", "flak", "tesla"}) {
      const std::string name = Language::shared().string(std::string(tower) + "_name");
      if (name.size() > longest.size()) longest = name;
    }
    xmlLoader::macros::set("tower_name_localised", longest);
    for (const auto& file : layouts) {
      auto window = LayerExt::create();
      ASSERT_TRUE(window);
      window->NodeExt::load(file);
      std::vector<std::pair<engine::Node*, engine::Node*>> titles;
      collectTitles(window.ptr(), titles);
      for (auto [ribbon, caption] : titles) {
        const float band = ribbon->getContentSize().width * 284.f / 380.f * ribbon->getScaleX();
        const float width = caption->getContentSize().width * caption->getScaleX();
        EXPECT_LE(width, band) << lang << " " << file << ": \"" << dynamic_cast<Text*>(caption)->getString() << "\"";
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 20);
  Language::shared().set("en");
}
