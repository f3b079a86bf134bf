/*
 * Checks file lookup through search paths, writing into the save folder, and the audio state that
 * relies on the same lookup. Each test works on real files in a temporary folder of its own.
 * FileUtils and Audio are shared by the whole process, so the tests restore or clear what they
 * change; they use EXPECT throughout, because a failed ASSERT would return before that.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Names the folder after the process id and the running test, so parallel runs do not collide. It
// must be created inside a test, since it asks for the current test's name. Leftovers are wiped
// first, and the destructor removes the folder.
struct TempDir {
  fs::path p;
  TempDir() {
    p = fs::temp_directory_path() / ("kelvaro_fu_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    fs::create_directories(p);
  }
  ~TempDir() { fs::remove_all(p); }
  void put(const std::string& rel, const std::string& text) {
    // An ofstream does not create folders, so the parents are made first. The stream is a
    // temporary, closed at the end of its statement, so the file can be read at once.
    fs::create_directories((p / rel).parent_path());
    std::ofstream(p / rel) << text;
  }
};
}  // namespace

TEST(FileUtils, SearchPathsResolveInOrderThenTheRoot) {
  TempDir t;
  t.put("game/en/a.txt", "lang");
  t.put("game/a.txt", "game");
  t.put("game/b.txt", "game b");
  t.put("c.txt", "root");
  FileUtils* f = FileUtils::getInstance();
  auto oldRoot = f->getDefaultResourceRootPath();
  auto oldPaths = f->getSearchPaths();
  f->setDefaultResourceRootPath(t.p.string());
  // Relative entries are looked up under the root set above. The last folder does not exist and
  // must simply be passed over.
  f->setSearchPaths({"game/en", "game", (t.p / "none").string()});
  EXPECT_EQ(f->getStringFromFile("a.txt"), "lang");
  EXPECT_EQ(f->getStringFromFile("b.txt"), "game b");
  EXPECT_EQ(f->getStringFromFile("c.txt"), "root");
  EXPECT_EQ(f->fullPathForFilename("missing.txt"), "");
  EXPECT_TRUE(f->getDataFromFile("missing.txt").empty());
  EXPECT_EQ(f->fullPathForFilename((t.p / "c.txt").string()), (t.p / "c.txt").string());
  EXPECT_FALSE(f->isFileExist("game"));  // a folder is not a file
  // the order changes the answer, and the cache follows
  f->setSearchPaths({"game", "game/en"});
  // A lookup remembered from the old order would still answer "lang" here.
  EXPECT_EQ(f->getStringFromFile("a.txt"), "game");
  f->setSearchPaths(oldPaths);
  f->setDefaultResourceRootPath(oldRoot);
}

TEST(FileUtils, WritablePathAndAtomicWrites) {
  TempDir t;
  FileUtils* f = FileUtils::getInstance();
  f->setWritablePath((t.p / "save").string());
  std::string w = f->getWritablePath();
  // The trailing slash lets callers append a file name directly, as the lines below do.
  EXPECT_EQ(w.back(), '/');
  EXPECT_TRUE(fs::is_directory(w));
  EXPECT_TRUE(f->writeStringToFile("<x/>", w + "data.xml"));
  EXPECT_EQ(f->getStringFromFile(w + "data.xml"), "<x/>");
  EXPECT_FALSE(fs::exists(w + "data.xml.tmp"));
  // A write does not create missing parent folders; it reports false.
  EXPECT_FALSE(f->writeStringToFile("x", (t.p / "no/such/dir/f.txt").string()));
  f->setWritablePath("");
}

TEST(AudioState, MusicAndEffectsAreObservable) {
  TempDir t;
  // One letter is enough as content: the calls below need the files to exist, not to hold valid
  // sound.
  t.put("audio/hit.ogg", "x");
  t.put("audio/theme.mp3", "x");
  FileUtils* f = FileUtils::getInstance();
  auto oldPaths = f->getSearchPaths();
  f->setSearchPaths({t.p.string()});
  Audio* a = Audio::getInstance();
  a->reset();
  a->playBackgroundMusic("audio/theme.mp3", true);
  EXPECT_TRUE(a->isBackgroundMusicPlaying());
  a->pauseBackgroundMusic();
  EXPECT_FALSE(a->isBackgroundMusicPlaying());
  a->resumeBackgroundMusic();
  EXPECT_EQ(a->getBackgroundMusic(), "audio/theme.mp3");
  unsigned id = a->playEffect("audio/hit.ogg", false, 1, 0, 0.5f);
  unsigned id2 = a->playEffect("audio/hit.ogg");
  // Zero is the failure value, so a real id is never 0, and playing the same file twice gives two
  // separate ids.
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, id2);
  auto old = setLogSink([](const std::string&) {});
  EXPECT_EQ(a->playEffect("audio/missing.ogg"), 0u);
  setLogSink(old);
  a->pauseAllEffects();
  EXPECT_TRUE(a->isEffectPaused(id));
  a->resumeAllEffects();
  EXPECT_TRUE(a->isEffectPlaying(id));
  a->stopEffect(id);
  EXPECT_FALSE(a->isEffectPlaying(id));
  EXPECT_TRUE(a->isEffectPlaying(id2));
  a->setEffectsVolume(2);
  // Volumes above 1 are clamped to 1.
  EXPECT_FLOAT_EQ(a->getEffectsVolume(), 1);
  a->reset();
  f->setSearchPaths(oldPaths);
}
