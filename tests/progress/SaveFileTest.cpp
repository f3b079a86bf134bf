/*
 * Exercises saving and loading of the progress document with real files in a temporary folder. A
 * save checks its text, writes it to a temporary file, keeps the previous document as the backup
 * and then renames the new one into place. A load takes the main file if it parses, else the
 * backup, else nothing, and moves unreadable files aside under new names. The last test forks a
 * child that dies at a chosen step of a save, and the parent then loads what is left.
 */
#include <gtest/gtest.h>

#include <set>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "progress/SaveFile.h"
#include "tests/progress/TestDir.h"

namespace {

std::string docWith(const std::string& value) {
  return "<?xml version=\"1.0\"?>\n<root>\n\t<level_passed value=\"" + value + "\" />\n</root>\n";
}

// pugixml returns empty handles for missing nodes, so a document without the key gives "" and
// doesn't crash.
std::string levelOf(const pugi::xml_document& doc) {
  return doc.child("root").child("level_passed").attribute("value").value();
}

}  // namespace

TEST(SaveFile, SaveKeepsThePreviousFileAsBackup) {
  TestDir dir;
  SaveFile f(dir.file("xmlfile_pugi.xml"));
  ASSERT_TRUE(f.save(docWith("1")));
  EXPECT_FALSE(std::filesystem::exists(f.backupPath()));  // nothing to back up yet
  ASSERT_TRUE(f.save(docWith("2")));
  EXPECT_EQ(TestDir::read(f.path()), docWith("2"));
  EXPECT_EQ(TestDir::read(f.backupPath()), docWith("1"));
  ASSERT_TRUE(f.save(docWith("3")));
  EXPECT_EQ(TestDir::read(f.backupPath()), docWith("2"));  // one generation only
  EXPECT_FALSE(std::filesystem::exists(f.tempPath()));

  pugi::xml_document doc;
  auto r = f.load(doc);
  EXPECT_EQ(r.source, SaveFile::Source::file);
  EXPECT_EQ(levelOf(doc), "3");
  EXPECT_TRUE(r.keptAside.empty());
}

TEST(SaveFile, RefusesTextThatDoesNotReadBack) {
  TestDir dir;
  SaveFile f(dir.file("xmlfile_pugi.xml"));
  ASSERT_TRUE(f.save(docWith("7")));
  // The cases are no text, a tag left open, no root element, a root of another name, and a key
  // that starts with a digit.
  for (const char* bad : {"", "<root><a value=\"1\"></root>", "<?xml version=\"1.0\"?>\n", "<other/>",
                          "<root><9lives value=\"1\"/></root>"}) {
    EXPECT_FALSE(f.save(bad)) << bad;
    EXPECT_EQ(TestDir::read(f.path()), docWith("7")) << bad;
  }
  // A refused text must not get as far as rotating the backup either.
  EXPECT_FALSE(std::filesystem::exists(f.backupPath()));
}

// Each kind of bad file, with and without a good backup: start-up loads the backup or
// defaults, the bad file is kept byte for byte under a new name, and the next save neither
// touches the kept file nor turns the bad one into the backup.
TEST(SaveFile, BadFilesAreKeptAndRecoveredFrom) {
  struct Case {
    const char* name;
    // A std::string with an explicit length, since the garbage holds zero bytes that would end a C
    // string early.
    std::string text;
  };
  const std::string good = docWith("5");
  const std::vector<Case> cases = {
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0garbage\xff\xfe", 19)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"invalid key", "<?xml version=\"1.0\"?>\n<root>\n\t<3stars value=\"1\" />\n</root>\n"},
      {"declaration only", "<?xml version=\"1.0\"?>\n"},
  };
  for (bool withBackup : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withBackup ? " with backup" : " without backup"));
      TestDir dir;
      SaveFile f(dir.file("xmlfile_pugi.xml"));
      TestDir::write(f.path(), c.text);
      if (withBackup) TestDir::write(f.backupPath(), docWith("4"));

      // plan() reports the choice load() will make and leaves the files alone: the load below
      // still finds the bad file to move.
      auto plan = f.plan();
      EXPECT_TRUE(plan.file.exists);
      EXPECT_FALSE(plan.file.parses);
      EXPECT_EQ(plan.source, withBackup ? SaveFile::Source::backup : SaveFile::Source::none);

      pugi::xml_document doc;
      auto r = f.load(doc);
      EXPECT_EQ(r.source, plan.source);
      EXPECT_EQ(levelOf(doc), withBackup ? "4" : "");
      if (!withBackup) {
        EXPECT_FALSE(doc.first_child());
      }
      ASSERT_EQ(r.keptAside.size(), 1u);
      EXPECT_EQ(TestDir::read(r.keptAside[0]), c.text);
      EXPECT_EQ(r.keptAside[0].rfind(f.path() + ".bad-", 0), 0u);
      EXPECT_FALSE(std::filesystem::exists(f.path()));

      ASSERT_TRUE(f.save(docWith("6")));
      EXPECT_EQ(TestDir::read(r.keptAside[0]), c.text);
      if (withBackup) {
        // The bad file was moved away, so this save finds no previous file to rotate and the older
        // good backup stays.
        EXPECT_EQ(TestDir::read(f.backupPath()), docWith("4"));
      } else {
        EXPECT_FALSE(std::filesystem::exists(f.backupPath()));
      }
      EXPECT_EQ(dir.list("xmlfile_pugi.xml.bad-").size(), 1u);
    }
  }
}

TEST(SaveFile, MissingFileFallsBackToBackupAndBadBackupIsKeptAside) {
  TestDir dir;
  SaveFile f(dir.file("xmlfile_pugi.xml"));
  pugi::xml_document doc;
  EXPECT_EQ(f.load(doc).source, SaveFile::Source::none);  // first start: nothing at all

  TestDir::write(f.backupPath(), docWith("2"));
  EXPECT_EQ(f.load(doc).source, SaveFile::Source::backup);
  EXPECT_EQ(levelOf(doc), "2");

  TestDir::write(f.path(), docWith("3"));
  TestDir::write(f.backupPath(), "<root");
  // The backup is examined even when the main file is good, so a broken one is moved aside here as
  // well.
  auto r = f.load(doc);
  EXPECT_EQ(r.source, SaveFile::Source::file);
  EXPECT_EQ(levelOf(doc), "3");
  ASSERT_EQ(r.keptAside.size(), 1u);
  EXPECT_EQ(TestDir::read(r.keptAside[0]), "<root");
  EXPECT_FALSE(std::filesystem::exists(f.backupPath()));
}

TEST(SaveFile, KeptFilesNeverOverwriteEachOther) {
  TestDir dir;
  SaveFile f(dir.file("xmlfile_pugi.xml"));
  pugi::xml_document doc;
  for (int i = 0; i < 3; ++i) {
    // Each load moves the file away, so the same path is free for the next bad one and three kept
    // names must differ.
    TestDir::write(f.path(), "bad" + std::to_string(i));
    f.load(doc);
  }
  auto kept = dir.list("xmlfile_pugi.xml.bad-");
  ASSERT_EQ(kept.size(), 3u);
  std::set<std::string> texts;
  for (auto& k : kept) texts.insert(TestDir::read(dir.file(k)));
  EXPECT_EQ(texts, (std::set<std::string>{"bad0", "bad1", "bad2"}));
}

TEST(SaveFile, XmlNames) {
  // Digits, hyphens and dots may follow but not lead; colons and non-ASCII letters are accepted.
  // Adjacent literals without a comma join into one name.
  for (const char* ok : {"level_passed", "level_3complite_", "tower_upgrade_levelarcher",
                         "hero_points"
                         "hero1"
                         "0",
                         "a-b.c", "_x", "ns:key", "\xc3\xa9t\xc3\xa9"})
    EXPECT_TRUE(isXmlName(ok)) << ok;
  for (const char* bad : {"", "3stars", "-x", ".x", "a b", "a/b", "a=b", "a\"", "<a", "a>", "a&b", "tab\t"})
    EXPECT_FALSE(isXmlName(bad)) << bad;
}

// A kill after each step of a save: the file holds the old or the new document, never less.
TEST(SaveFile, KillAfterEachStepLeavesOldOrNew) {
  struct Case {
    SaveFile::Step step;
    const char* expected;
  };
  // The rename is the turning point: a kill before it leaves "1", a kill after it "2".
  for (auto c : {Case{SaveFile::Step::tempWritten, "1"}, Case{SaveFile::Step::backupRotated, "1"},
                 Case{SaveFile::Step::renamed, "2"}, Case{SaveFile::Step::folderSynced, "2"}}) {
    TestDir dir;
    SaveFile f(dir.file("xmlfile_pugi.xml"));
    ASSERT_TRUE(f.save(docWith("1")));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Set in the child alone, so the parent's own save at the end runs through.
      SaveFile::setStepHook([&](SaveFile::Step s) {
        if (s == c.step) raise(SIGKILL);
      });
      f.save(docWith("2"));
      // Reached only if the step never came; the WIFSIGNALED check then fails. _exit() skips the
      // destructors, so the child doesn't clean up the folder the parent still needs.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    pugi::xml_document doc;
    auto r = f.load(doc);
    EXPECT_EQ(r.source, SaveFile::Source::file);
    EXPECT_EQ(levelOf(doc), c.expected) << static_cast<int>(c.step);
    EXPECT_TRUE(r.keptAside.empty());
    ASSERT_TRUE(f.save(docWith("3")));  // a stale temporary file does not get in the way
    EXPECT_EQ(TestDir::read(f.path()), docWith("3"));
  }
}
