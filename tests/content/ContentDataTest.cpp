// Checks of the shipped content that a wrong edit breaks silently in the game: a text id
// missing from a language pack shows the raw id, an undefined macro leaves "##name##" in a
// value, a sound whose file was not built plays nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(KELVARO_SOURCE_DIR) / "content";
const fs::path kData = fs::path(KELVARO_BINARY_DIR) / "data";

std::vector<fs::path> filesUnder(const fs::path& dir, const std::set<std::string>& exts) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && exts.count(e.path().extension().string())) out.push_back(e.path());
  return out;
}

std::vector<fs::path> layouts() {
  std::vector<fs::path> out;
  for (const auto& p : filesUnder(kContent / "kelvaropro", {".xml"}))
    if (p.filename() != "config.xml" && p.filename() != "sounds.xml") out.push_back(p);
  return out;
}

std::map<std::string, std::string> readPack(const fs::path& file) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(file.c_str())) << file;
  std::map<std::string, std::string> pack;
  for (auto k = doc.child("plist").child("dict").child("key"); k; k = k.next_sibling("key"))
    pack[k.text().get()] = k.next_sibling().text().get();
  return pack;
}

// Keys of a flat key/value document: config.xml (with platforms/android) or sounds.xml.
void collectKeys(const pugi::xml_node& parent, std::set<std::string>& out) {
  for (auto c : parent.children()) {
    if (c.type() != pugi::node_element) continue;
    out.insert(c.name());
    if (std::string(c.name()) == "platforms")
      for (auto plat : c.children()) collectKeys(plat, out);
  }
}

}  // namespace

TEST(ContentData, EveryXmlFileParses) {
  for (const auto& p : filesUnder(kContent, {".xml", ".plist", ".svg"})) {
    pugi::xml_document doc;
    auto r = doc.load_file(p.c_str());
    EXPECT_TRUE(r) << p << ": " << r.description() << " at " << r.offset;
  }
}

TEST(ContentData, LanguagePacksHoldEveryTextTheLayoutsShow) {
  pugi::xml_document langs;
  ASSERT_TRUE(langs.load_file((kContent / "lang/lang.xml").c_str()));
  std::map<std::string, std::map<std::string, std::string>> packs;
  for (auto l : langs.first_child().child("languages").children()) {
    auto a = l.first_attribute();
    ASSERT_TRUE(a);
    packs[a.name()] = readPack(kContent / a.value());
  }
  ASSERT_TRUE(packs.count("en"));
  ASSERT_GE(packs.size(), 2u);
  for (const auto& [id, pack] : packs) {
    for (const auto& [key, text] : packs["en"]) {
      EXPECT_TRUE(pack.count(key)) << "language " << id << " lacks " << key;
      EXPECT_FALSE(pack.count(key) && pack.at(key).empty()) << "language " << id << " has an empty " << key;
    }
    EXPECT_EQ(pack.size(), packs["en"].size()) << "language " << id << " has ids English lacks";
  }
  for (const auto& file : layouts()) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str())) << file;
    for (auto x : doc.select_nodes("//*[@text]")) {
      std::string id = x.node().attribute("text").value();
      if (id.find("##") != std::string::npos) continue;  // filled in by the screen
      EXPECT_TRUE(packs["en"].count(id)) << file.filename() << ": text id " << id << " is in no pack";
    }
  }
  EXPECT_TRUE(packs["en"].count("window_title"));  // the window title is read by id at start-up
}

TEST(ContentData, EveryMacroInLayoutsIsDefined) {
  std::set<std::string> defined = {
      // set by the start-up before layouts load
      "sound_dir", "sound_ext", "music_dir", "music_ext", "PLATFORM_MOBILE", "USE_HEROROOM", "NOUSE_HEROROOM",
      // set by the settings window while it loads its layout
      "sound_enabled", "sound_disabled",
      // set by the campaign map and its windows while they load their layouts
      "adsvideo_availabled", "flag_delay_appearance", "fuel_for_level", "flag_image", "flag_position", "from_x",
      "to_x", "levelindex", "unlock_after_level", "unlock_image", "unlock_text", "preview_caption", "use_fuel",
      "unuse_fuel", "cost_normalmode", "cost_hardmode", "gold_normalmode", "gold_hardmode", "gear_normalmode",
      "gear_hardmode", "waves_normalmode", "waves_hardmode", "lives_normalmode", "lives_hardmode",
      "tickets_normalmode", "tickets_hardmode", "exclude_normalmode", "exclude_hardmode",
      "survival_locked", "survival_open", "survival_record", "survival_record_visible",
      // set by the daily gift windows
      "win_type", "win_count", "giftAngle", "giftNum",
      // set by the game scene's menus and windows
      "tower_name_1", "tower_name_2", "tower_name_3", "tower_name_4", "scores", "position", "wave_number",
      "cost_currency", "costgold", "costfuel", "awardgold", "awardtickets",
      "waves_count", "zombies_count", "score_count", "star1_visible", "star2_visible", "star3_visible",
      // set by an air strike while it loads its unit file
      "airplane_bomb_posx1", "airplane_bomb_posy1", "airplane_bomb_posx2", "airplane_bomb_posy2",
      "airplane_bomb_posx3", "airplane_bomb_posy3",
      // set by the hero screens for each hero's button, card and test drive, and the launch window's squad panel
      "heroname", "heronumber", "with_heroes",
      // set by the laboratory for each tower item and its tower card
      "towername", "towerlevel", "tower_name", "tower_name_localised", "tower_level", "tower_levelnext",
      "tower_dmg", "tower_rng", "tower_rte", "tower_dmg_inc", "tower_rng_inc", "tower_rte_inc", "tower_dmg_vis",
      "tower_rng_vis", "tower_rte_vis", "tower_price", "upgrade_availabled",
      // set by the item shop's flight and the survival list's columns
      "centerx", "centery", "right", "lives_count", "level_count", "level_count_plus_one", "level_price",
      "level_type", "level_locked", "level_score",
      // set by the second launch window
      "with_heroes", "starhard_visible",
      // set by the shop while it loads its layout
      "gift_gold_actived", "gift_fuel_actived", "gift_gear_actived", "gift_ticket_actived", "internet_enabled",
      // set by the new-enemy icon while it loads its layout
      "unitinfo_name",
      // set by the shop from ini/bonusitems.xml (NAME_cost)
      "bonus_mine_cost", "bonus_glue_cost",
      // set by the prize wheel while it loads its sectors, prize and spin
      "score", "count", "path_to_award_icon", "angle", "angleTime", "loopTime",
      // set by the slot machine for each reel's run
      "duration", "dy",
      // set by the air strike while it loads its unit file (where its three bombs fall)
      "airplane_bomb_posx1", "airplane_bomb_posy1", "airplane_bomb_posx2", "airplane_bomb_posy2",
      "airplane_bomb_posx3", "airplane_bomb_posy3"};
  for (int i = 1; i <= 12; ++i)
    for (const char* part : {"_active", "_type", "_count"}) {
      defined.insert("box" + std::to_string(i) + part);
      defined.insert("gift" + std::to_string(i) + part);
    }
  for (const char* f : {"kelvaropro/ini/config.xml", "kelvaropro/ini/sounds.xml"}) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kContent / f).c_str())) << f;
    collectKeys(doc.first_child(), defined);
  }
  const std::regex macro("##([^#]+)##");
  auto files = layouts();
  files.push_back(kContent / "kelvaropro/ini/sounds.xml");
  for (const auto& file : files) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    for (auto x : doc.select_nodes("//@*")) {
      std::string v = x.attribute().value();
      for (std::sregex_iterator it(v.begin(), v.end(), macro), end; it != end; ++it)
        EXPECT_TRUE(defined.count((*it)[1])) << file.filename() << ": ##" << (*it)[1] << "## is never defined";
    }
    for (auto x : doc.select_nodes("//text()")) {
      std::string v = x.node().value();
      for (std::sregex_iterator it(v.begin(), v.end(), macro), end; it != end; ++it)
        EXPECT_TRUE(defined.count((*it)[1])) << file.filename() << ": ##" << (*it)[1] << "## is never defined";
    }
  }
}

TEST(ContentData, ConfigurationGivesEveryKeyTheGameReads) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((kContent / "kelvaropro/ini/config.xml").c_str()));
  std::set<std::string> keys;
  collectKeys(doc.first_child(), keys);
  for (const char* k :
       {"useFuel", "useFreeFuel", "useFreeGold", "freeGoldAsVideo", "useStarsForUnlock",
        "useBoughtLevelScoresOnEveryLevel", "useBoughtLevelScoresOnlyRestartLevel", "useAds", "useLeaderboards",
        "useiCloud", "useEula", "useUsersGift", "useRateSpeedButton", "speedRate", "useDailyReward", "hideMainLogo",
        "desertBuild", "hideMoreButton", "useRateMe", "useStatistic", "levelMapSize", "resourceGameSceneFolder",
        "resourceHeroRoomFolder", "designresolution", "launchversion", "shopversion", "lab_usepopup",
        "SmartSceneOpacityBackLayer", "towerparameter_maxvalue", "blockHeroesBeforeFirstWave", "showAdInPause",
        "multipleActiveSkills", "useFreeCoinsButton", "useDialogs", "heroesCountSelectMin", "heroesAvailabled",
        "heroesCount", "heroesCountSelectMax", "useHeroRoom", "useHero", "minLevelHero", "isometricValue",
        "labversion", "linkToFacebookSharing", "adUnitBanner", "adUnitInterstitial", "adUnitRewarded",
        "admobAppId", "analyticsTrackingId", "reachabilityHost", "linkToStore"})
    EXPECT_TRUE(keys.count(k)) << "ini/config.xml lacks " << k;
  EXPECT_TRUE(doc.first_child().child("platforms").child("android")) << "no platforms/android section";
}

std::set<std::string> framesOf(const fs::path& plist) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(plist.c_str())) << plist;
  std::set<std::string> names;
  for (auto k = doc.child("plist").child("dict").child("key"); k; k = k.next_sibling("key"))
    if (std::string(k.text().get()) == "frames")
      for (auto f = k.next_sibling("dict").child("key"); f; f = f.next_sibling("key")) names.insert(f.text().get());
  return names;
}

TEST(ContentData, EveryPictureTheLayoutsNameIsBuilt) {
  const fs::path game = kData / "kelvaropro";
  // Sheets by the prefix layouts use: the atlas file, or the alias the title loads it under.
  std::map<std::string, std::set<std::string>> sheets;
  sheets["images/logo.plist"] = framesOf(game / "images/logo.plist");
  pugi::xml_document title;
  ASSERT_TRUE(title.load_file((kContent / "kelvaropro/ini/maings/mainlayer.xml").c_str()));
  for (auto a : title.first_child().child("resources").child("atlases").children()) {
    sheets[a.attribute("name").value()] = framesOf(game / a.attribute("path").value());
    EXPECT_TRUE(fs::exists(game / fs::path(a.attribute("path").value()).replace_extension(".pvr.ccz")));
  }
  // Screens that load their own sheets name them in their layout's "resources" (atlas path).
  for (const auto& file : layouts()) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) continue;
    for (auto a : doc.first_child().child("resources").children("atlas")) {
      const std::set<std::string> frames = framesOf(game / a.attribute("path").value());
      sheets[a.attribute("path").value()] = frames;
      // Loaded under an alias: several sheets may share it.
      if (std::string alias = a.attribute("name").value(); !alias.empty()) sheets[alias].insert(frames.begin(), frames.end());
    }
  }
  for (auto t : title.first_child().child("resources").child("textures").children())
    EXPECT_TRUE(fs::exists(game / t.attribute("path").value())) << t.attribute("path").value();
  ASSERT_GT(sheets["images/logo.plist"].size(), 10u);
  // The German title sheet has the same frames (only pictures differ).
  EXPECT_EQ(framesOf(game / "de/images/logo.plist"), sheets["images/logo.plist"]);

  for (const auto& file : layouts()) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    for (const char* attr : {"image", "imageN", "imageS", "imageD"}) {
      for (auto x : doc.select_nodes((std::string("//@") + attr).c_str())) {
        std::string v = x.attribute().value();
        // A frame chosen by the screen: every frame of that family must be built.
        if (auto m = v.find("##flag_image##"); m != std::string::npos) v.replace(m, 14, "flag_0");
        if (v.find("##") != std::string::npos) continue;  // filled in by the screen
        const auto sep = v.find("::");
        if (sep == std::string::npos) {
          EXPECT_TRUE(fs::exists(game / v)) << file.filename() << ": picture " << v << " was not built";
          continue;
        }
        const std::string sheet = v.substr(0, sep), frame = v.substr(sep + 2);
        ASSERT_TRUE(sheets.count(sheet)) << file.filename() << ": no sheet " << sheet;
        EXPECT_TRUE(sheets[sheet].count(frame)) << file.filename() << ": " << sheet << " has no frame " << frame;
      }
    }
  }
}

TEST(ContentData, BuiltDataHoldsEverySoundAndFont) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((kContent / "kelvaropro/ini/sounds.xml").c_str()));
  const std::map<std::string, std::string> dirs = {{"##sound_dir##", "audio/sound/"}, {"##music_dir##", "audio/music/"},
                                                   {"##sound_ext##", ".mp3"}, {"##music_ext##", ".mp3"}};
  int n = 0;
  for (auto s : doc.first_child().children()) {
    std::string path = s.text().get();
    for (const auto& [m, v] : dirs)
      for (size_t at; (at = path.find(m)) != std::string::npos;) path.replace(at, m.size(), v);
    EXPECT_TRUE(fs::exists(kData / "kelvaropro" / path)) << s.name() << " -> " << path << " was not built";
    EXPECT_GT(fs::exists(kData / "kelvaropro" / path) ? fs::file_size(kData / "kelvaropro" / path) : 0, 500u) << path;
    ++n;
  }
  EXPECT_GT(n, 0);
  for (const char* f : {"fonts/main.ttf", "fonts/text.ttf", "fonts/title.ttf", "shaders/bloor.vsh", "shaders/bloor.fsh"})
    EXPECT_TRUE(fs::exists(kData / "kelvaropro" / f)) << f;
}
