// The loading scene prepares what the board will show: the pictures of the units of the
// waves, of the towers the level offers (every tower level and its bullet), of the heroes it
// brings and of the game's own interface and hit effects, so that nothing is read from disk
// once the level runs.
#include <fstream>
#include <functional>
#include <set>

#include "MapFixture.h"

#include "engine/TextureCache.h"
#include "progress/LevelParams.h"
#include "units/mlTowersInfo.h"

namespace {

// Works out the expected pictures independently, straight from the unit files, and compares them
// with the lists of the loading scene. Creating the scene is enough to fill those lists; running
// it is needed just to test the loading itself.
struct LoadLevelSceneTest : MapScreenTest {
  void SetUp() override {
    MapScreenTest::SetUp();
    mlTowersInfo::shared().load();
  }
  // Every picture a unit file names, following its bullet into the bullet's file.
  static void picturesOfUnit(const std::string& file, std::set<std::string>& out) {
    pugi::xml_document doc;
    xmlLoader::loadDocument(doc, file);
    // A std::function and not a plain lambda, because the walk calls itself by name for the child
    // nodes.
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
      for (pugi::xml_attribute a : n.attributes()) {
        const std::string name = a.name();
        if (name == "image") out.insert(a.as_string());
        if (name == "bullet" && file != a.as_string()) picturesOfUnit(a.as_string(), out);
      }
      for (pugi::xml_node c : n.children()) walk(c);
    };
    walk(doc.document_element());
  }
  // Both iterators must belong to one container, so preparedPictures has to return a reference to
  // its list and not a fresh copy.
  static std::set<std::string> prepared(const LoadLevelScene& scene) {
    return {scene.preparedPictures().begin(), scene.preparedPictures().end()};
  }
};

}  // namespace

TEST_F(LoadLevelSceneTest, EveryLevelPreparesThePicturesOfItsUnitsTowersAndHeroes) {
  const std::vector<unsigned> heroes = UserData::shared().hero_getSelected();
  // With no hero selected the hero part of the comparison would pass without checking anything.
  ASSERT_FALSE(heroes.empty());
  const int levels = static_cast<int>(LevelParams::shared().getLevelCount());
  ASSERT_GE(levels, 8);
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  ASSERT_EQ(towers.size(), 4u);
  for (int index = 0; index < levels; ++index)
    for (int mode : {1, 2, 3}) {
      SCOPED_TRACE("level " + toStr(index) + " mode " + toStr(mode));
      auto loading = LoadLevelScene::create(index, mode);
      ASSERT_TRUE(loading);
      ASSERT_FALSE(loading->units().empty());
      EXPECT_EQ(loading->towers().size(), towers.size()) << "the campaign excludes no tower";
      std::set<std::string> expected;
      for (const std::string& unit : loading->units()) picturesOfUnit("ini/units/" + unit + ".xml", expected);
      // A tower has one unit file for each of its three levels, so the gun adds gun1.xml, gun2.xml
      // and gun3.xml, each with its bullet.
      for (const std::string& tower : towers)
        for (int level = 1; level <= 3; ++level) picturesOfUnit("ini/units/" + tower + toStr(level) + ".xml", expected);
      // Selected heroes are numbered from 0 and their files from 1, so hero 0 is read from
      // hero1.xml.
      for (unsigned hero : heroes) picturesOfUnit("ini/units/hero/hero" + toStr(hero + 1) + ".xml", expected);
      // Guards the loops below: if the unit files gave no pictures, they would have nothing to
      // compare and would pass.
      ASSERT_GE(expected.size(), 12u);
      const std::set<std::string> have = prepared(*loading);
      // The scene may prepare more than this set, since the interface pictures are its own
      // addition; the next loop checks that the extra ones exist as well.
      for (const std::string& picture : expected) EXPECT_TRUE(have.count(picture)) << picture << " is not prepared";
      for (const std::string& picture : have)
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(picture)) << picture << " does not exist";
      // The shells' hit effect is a sheet of the game's own.
      EXPECT_EQ(loading->preparedSheets(), std::vector<std::string>{"images/effects/splash.plist"});
    }
}

TEST_F(LoadLevelSceneTest, ExcludedTowersAndHeroesAreNotPreparedAndTheRestIsLoaded) {
  const auto root = saveDir / "levels";
  std::filesystem::create_directories(root / "ini/maps");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it is read. Normal mode leaves out the flak and the heroes, hard mode the tesla, and
  // the two modes have different waves.
  std::ofstream(root / "ini/maps/map9.xml") << R"(<level>
    <normal exclude="flak,hero"/>
    <hard exclude="tesla"/>
    <waves><wave><creep name="runner"/></wave></waves>
    <waves_hard><wave><creep name="drone"/></wave></waves_hard>
  </level>)";
  engine::FileUtils::getInstance()->addSearchPath(root.string(), true);

  // The second argument is the mode. Hard drops the tesla from the four towers and keeps the flak,
  // so the exclusions of normal mode do not carry over.
  auto hard = LoadLevelScene::create(9, 2);
  ASSERT_TRUE(hard);
  EXPECT_EQ(hard->towers(), (std::set<std::string>{"cannon", "flak", "gun"}));
  EXPECT_TRUE(prepared(*hard).count("images/units/hero1.png")) << "hard mode brings the heroes";
  EXPECT_TRUE(prepared(*hard).count("images/units/shadow.png")) << "the drone's shadow";

  auto normal = LoadLevelScene::create(9, 1);
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->units(), std::set<std::string>{"runner"});
  EXPECT_EQ(normal->towers(), (std::set<std::string>{"cannon", "gun", "tesla"}));
  const std::set<std::string> have = prepared(*normal);
  // One picture from each source: a unit of the waves, a tower's last level, a bullet, another
  // tower and the interface.
  for (const char* picture : {"images/units/runner.png", "images/towers/gun3.png", "images/units/shell.png",
                              "images/towers/tesla1.png", "images/gamescene/score_plate.png"})
    EXPECT_TRUE(have.count(picture)) << picture;
  // The flak's shell has to go with the flak, and the drone appears in the hard waves alone.
  for (const char* picture : {"images/towers/flak1.png", "images/units/flakshell.png", "images/units/hero1.png",
                              "images/units/drone.png"})
    EXPECT_FALSE(have.count(picture)) << picture;

  // The loader takes every prepared picture and the effect sheet before the level starts.
  LayerLoader* loader = normal->loader();
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->getResourcesCount(), normal->preparedPictures().size() + normal->preparedSheets().size());
  IntrusivePtr<engine::Scene> game(engine::Scene::create());
  // Set before the scene runs, since the loading ends by asking for the game scene. The lambda
  // refers to a local variable, so it must not stay installed after the test; the fixture's
  // teardown removes it.
  LoadLevelScene::setGameSceneBuilder([&](int, int) { return game; });
  director->runWithScene(normal.ptr());
  ASSERT_TRUE(framesUntil([&] { return loader->isFinished(); }));
  auto* files = engine::FileUtils::getInstance();
  auto* cache = director->getTextureCache();
  for (const std::string& picture : normal->preparedPictures())
    EXPECT_TRUE(cache->getTextureForKey(files->fullPathForFilename(picture))) << picture << " not loaded";
  EXPECT_TRUE(ImageManager::shared().spriteFrame("splash::splash1_0001.png")) << "hit effect frames";
}
