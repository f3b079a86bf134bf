// The shipped languages resolve through their folders in the order the start-up installs:
// game folder + language, game folder, language, data root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/FileUtils.h"
#include "framework/Language.h"

namespace {
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

TEST(ContentLanguages, EachLanguageReadsItsPackAndItsFolders) {
  auto* files = engine::FileUtils::getInstance();
  files->setDefaultResourceRootPath(KELVARO_BINARY_DIR "/data");
  files->setSearchPaths({});
  Language& lang = Language::shared();
  lang.load();  // reads lang/lang.xml from the data root, before any search path exists
  ASSERT_TRUE(lang.packs().count("en"));
  ASSERT_TRUE(lang.packs().count("de"));

  struct Case {
    const char* id;
    const char* play;
    const char* settings;
    const char* logo;  // where the title sheet (with the tagline) is taken from
  } cases[] = {{"en", "Play", "Settings", "data/kelvaropro/images/logo.plist"},
               {"de", "Spielen", "Einstellungen", "data/kelvaropro/de/images/logo.plist"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    lang.set(c.id);
    ASSERT_EQ(lang.getCurrentLanguage(), c.id);
    GameApp::configurePath();
    const std::string id = c.id;
    const std::string root = KELVARO_BINARY_DIR "/data/";
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{root + "kelvaropro/" + id + "/", root + "kelvaropro/", root + id + "/", root}));
    EXPECT_EQ(lang.string("menu_play"), c.play);
    EXPECT_EQ(lang.string("settings_title"), c.settings);
    EXPECT_TRUE(endsWith(files->fullPathForFilename("images/logo.plist"), c.logo));
    EXPECT_TRUE(endsWith(files->fullPathForFilename("images/logo.pvr.ccz"),
                         std::string(c.logo).replace(std::string(c.logo).size() - 5, 5, "pvr.ccz")));
    // Data of the game folder is found whatever the language.
    EXPECT_TRUE(endsWith(files->fullPathForFilename("ini/maings/mainlayer.xml"), "kelvaropro/ini/maings/mainlayer.xml"));
    EXPECT_TRUE(endsWith(files->fullPathForFilename("lang/lang.xml"), "data/lang/lang.xml"));
  }
  lang.set("en");
}
