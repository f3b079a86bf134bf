// A child process saves progress in a loop and is killed with SIGKILL at random moments.
// After every kill the file must parse and hold the last save that returned, or the save in
// flight once its rename was reached, never anything older; every key of the document must
// come from that same save. The child reports each step of its saves, so each kill is checked
// against the phase it landed in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "progress/SaveFile.h"
#include "progress/UserData.h"
#include "tests/progress/TestDir.h"

namespace {

constexpr int kKeys = 64;
constexpr int kKills = 200;

// The saved state n as the store writes it: a counter and kKeys keys that all hold n.
void writeState(int n) {
  auto& ud = Singlton<UserData>::shared();
  ud.write<int>("counter", n);
  for (int k = 0; k < kKeys; ++k) ud.write<int>("key" + std::to_string(k), n);
}

// The state held by the document, or -1 when its keys disagree (a torn save).
int stateOf(const pugi::xml_document& doc) {
  pugi::xml_node root = doc.child("root");
  if (!root) return 0;
  int n = root.child("counter").attribute("value").as_int(0);
  for (int k = 0; k < kKeys; ++k)
    if (root.child(("key" + std::to_string(k)).c_str()).attribute("value").as_int(0) != n) return -1;
  return n;
}

bool readAll(int fd, void* buf, size_t size) {
  auto* p = static_cast<char*>(buf);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What the child tells the parent: a save returned (with its state), or a step of the save
// in flight was passed.
enum Tag : int { kReady = 0, kSaved = 1, kStep = 2 };
struct Message {
  int tag;
  int value;
};

// Child: open the store the way start-up does, then save ever higher states, reporting each
// step of every save and each save that returned. Never returns.
[[noreturn]] void saveForever(const std::string& dir, int out) {
  // The store logs every save; the parent's output stays readable without it.
  std::freopen("/dev/null", "w", stderr);
  UD::open(dir);
  int n = stateOf(UD::Doc);
  if (n < 0) _exit(3);
  auto tell = [out](int tag, int value) {
    Message m{tag, value};
    if (::write(out, &m, sizeof m) != sizeof m) _exit(4);
  };
  SaveFile::setStepHook([&](SaveFile::Step s) { tell(kStep, static_cast<int>(s)); });
  tell(kReady, n);
  for (int i = 0; i < 1000000; ++i) {
    writeState(++n);
    Singlton<UserData>::shared().save();
    tell(kSaved, n);
  }
  _exit(0);
}

}  // namespace

// Where the kill landed, by the last message the child sent, and what the file must then hold.
TEST(SavedDataCrash, KilledAtRandomMomentsNeverLosesASave) {
  TestDir dir;
  const std::string path = dir.file("xmlfile_pugi.xml");

  // Calibrate: the kills are spread over a few save durations so that most land inside a save.
  auto t0 = std::chrono::steady_clock::now();
  {
    SaveFile probe(dir.file("calibration.xml"));
    std::string text = "<root>";
    for (int k = 0; k < kKeys; ++k) text += "<key" + std::to_string(k) + " value=\"1\"/>";
    text += "</root>";
    for (int i = 0; i < 10; ++i) probe.save(text);
  }
  const auto saveUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 10;
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long> delay(0, std::max<long>(50, 4 * saveUs));

  // Phases: 0 writing the document and its temporary file, 1 temporary file written,
  // 2 backup linked (the rename may have happened), 3 renamed, 4 folder synced.
  const char* const kPhase[] = {"before the temporary file was complete", "after the temporary file",
                                "after the backup link", "after the rename", "after the folder sync"};
  int landed[5] = {0, 0, 0, 0, 0};
  int state = 0;  // the state the last load found
  int before = 0, after = 0, acked = 0;
  auto start = std::chrono::steady_clock::now();
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      saveForever(dir.path, fds[1]);
    }
    ::close(fds[1]);
    Message m{};
    bool started = readAll(fds[0], &m, sizeof m) && m.tag == kReady;
    ::usleep(static_cast<useconds_t>(delay(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "child exited early, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(m.value, state);  // the child started from what the last load found

    int lastAck = state, phase = 0;
    while (readAll(fds[0], &m, sizeof m)) {
      if (m.tag == kSaved) {
        lastAck = m.value;
        ++acked;
        phase = 0;
      } else if (m.tag == kStep) {
        phase = m.value + 1;
      }
    }
    ::close(fds[0]);
    ++landed[phase];

    SaveFile f(path);
    pugi::xml_document doc;
    auto r = f.load(doc);
    EXPECT_TRUE(r.keptAside.empty());
    const int loaded = stateOf(doc);
    if (loaded > 0) {
      EXPECT_EQ(r.source, SaveFile::Source::file);  // never a fall-back to the backup
    }
    if (phase <= 1) {
      ASSERT_EQ(loaded, lastAck) << kPhase[phase];
    } else if (phase == 2) {
      ASSERT_TRUE(loaded == lastAck || loaded == lastAck + 1) << kPhase[phase] << ": " << loaded << " vs " << lastAck;
    } else {
      ASSERT_EQ(loaded, lastAck + 1) << kPhase[phase];
    }
    (loaded == lastAck ? before : after)++;
    state = loaded;
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "crash test: %d kills in %lld ms (one save ~%lld us, kill delay 0..%ld us, seed %u); saves returned %d; "
      "the file held the last returned save %d times and the save in flight %d times; final state %d\n",
      kKills, static_cast<long long>(ms), static_cast<long long>(saveUs), delay.max(), seed, acked, before, after,
      state);
  for (int p = 0; p < 5; ++p) std::printf("  killed %s: %d\n", kPhase[p], landed[p]);
  RecordProperty("kills", kKills);
  RecordProperty("milliseconds", static_cast<int>(ms));
  RecordProperty("before", before);
  RecordProperty("after", after);
}
