// End-to-end: the real kelvaro binary under SDL's offscreen driver reaches the item shop, the
// survival list and the laboratory's tower card from the campaign map by taps; the saved-data
// file shows what each bought or started.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the game from the title to the map (licence accepted, Play) and then the given taps
// (design points, y from the bottom). Returns the saved-data file; the log goes to *log.
std::string play(const std::string& name, int frames, const std::string& taps, std::string* log) {
  const fs::path bin = fs::path(KELVARO_BINARY_DIR) / "kelvaro";
  const fs::path dir = fs::temp_directory_path() / ("kelvaro_e2e_meta_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 150 '" +
                          bin.string() + "' --data '" + (fs::path(KELVARO_BINARY_DIR) / "data").string() +
                          "' --save-dir '" + (dir / "save").string() + "' --window 1136x640 --screenshot '" +
                          (dir / "shot.png").string() + "' --frames " + std::to_string(frames) +
                          " --tap 443,203@200 --tap 567,180@350 " + taps + " > '" + (dir / "log.txt").string() +
                          "' 2>&1";
  const int status = std::system(cmd.c_str());
  *log = slurp(dir / "log.txt");
  std::string saved = status == 0 && fs::exists(dir / "shot.png") ? slurp(dir / "save" / "xmlfile_pugi.xml") : "";
  fs::remove_all(dir);
  return saved;
}
}  // namespace

TEST(MetaScreensE2E, ItemShopPurchaseThenASurvivalLevel) {
  // Map: the item shop button, the mine's buy button, close; the survival button, the first
  // column's play button. 300 gold and 10 fuel at the start; the mine costs 30.
  std::string log;
  const std::string saved =
      play("shop", 1000, "--tap 170,60@540 --tap 868,415@600 --tap 1072,530@660 --tap 280,60@720 --tap 308,159@800", &log);
  ASSERT_FALSE(saved.empty()) << log;
  // One bought mine, beside the first-level grant of the bonus box when the level granted it.
  int grant = 0;
  if (saved.find("<bonusitemdefaultgetted value=\"no\"") != std::string::npos) {
    pugi::xml_document items;
    ASSERT_TRUE(items.load_file((fs::path(KELVARO_BINARY_DIR) / "data/kelvaropro/ini/bonusitems.xml").c_str()));
    grant = items.document_element().child("items").child("bonus_mine").attribute("initcount").as_int();
  }
  EXPECT_NE(saved.find("<bonusitem1 value=\"" + std::to_string(1 + grant) + "\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("<scores_1 value=\"270\""), std::string::npos) << "the mine was not paid for";
  EXPECT_NE(saved.find("<scores_3 value=\"9\""), std::string::npos) << "the survival level did not start";
  EXPECT_EQ(log.find("LoadLevelScene: no game scene"), std::string::npos) << log;
}

TEST(MetaScreensE2E, LaboratoryCardBuysTheNextLevel) {
  // Map: the laboratory button, the first tower's item (opens its card), the card's upgrade.
  std::string log;
  const std::string saved = play("lab", 760, "--tap 966,60@540 --tap 420,380@600 --tap 678,210@680", &log);
  ASSERT_FALSE(saved.empty()) << log;
  EXPECT_NE(saved.find("<tower_upgrade_levelgun value=\"2\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("<scores_1 value=\"240\""), std::string::npos) << "level 2 costs 60 gold";
}
