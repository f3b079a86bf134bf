// A child process saves progress in a loop and is killed with SIGKILL at random moments.
// After every kill the file must parse and hold the last acknowledged save or the one after
// it, never anything older; every key of the document must come from that same save.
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

// Child: open the store the way start-up does, then save ever higher states, telling the
// parent after each save returned. Never returns.
[[noreturn]] void saveForever(const std::string& dir, int out) {
  // The store logs every save; the parent's output stays readable without it.
  std::freopen("/dev/null", "w", stderr);
  UD::open(dir);
  int n = stateOf(UD::Doc);
  if (n < 0) _exit(3);
  char ready = 'R';
  if (::write(out, &ready, 1) != 1) _exit(4);
  for (int i = 0; i < 1000000; ++i) {
    writeState(++n);
    Singlton<UserData>::shared().save();
    if (::write(out, &n, sizeof n) != sizeof n) _exit(5);
  }
  _exit(0);
}

}  // namespace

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
  const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 10;
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long> delay(0, std::max<long>(50, 4 * saveUs));

  int state = 0;  // the state the last load found
  int before = 0, after = 0, fromBackup = 0, acked = 0, noAck = 0;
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
    char ready = 0;
    bool started = readAll(fds[0], &ready, 1);
    ::usleep(static_cast<useconds_t>(delay(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "child exited early, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

    int lastAck = state, n = 0, acksThisRound = 0;
    while (readAll(fds[0], &n, sizeof n)) {
      lastAck = n;
      ++acksThisRound;
    }
    ::close(fds[0]);
    acked += acksThisRound;
    if (acksThisRound == 0) ++noAck;

    SaveFile f(path);
    pugi::xml_document doc;
    auto r = f.load(doc);
    EXPECT_TRUE(r.keptAside.empty());
    if (r.source == SaveFile::Source::backup) ++fromBackup;
    int loaded = stateOf(doc);
    ASSERT_TRUE(loaded == lastAck || loaded == lastAck + 1)
        << "loaded state " << loaded << ", last acknowledged " << lastAck;
    (loaded == lastAck ? before : after)++;
    state = loaded;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("crash test: %d kills in %lld ms (one save ~%lld us, kill delay 0..%ld us, seed %u); saves acknowledged %d; "
              "loaded the last acknowledged state %d times, the save in flight %d times; rounds without an "
              "acknowledged save %d; loaded from the backup %d times; final state %d\n",
              kKills, static_cast<long long>(ms), static_cast<long long>(saveUs), delay.max(), seed, acked, before,
              after, noAck, fromBackup, state);
  RecordProperty("kills", kKills);
  RecordProperty("milliseconds", static_cast<int>(ms));
  RecordProperty("before", before);
  RecordProperty("after", after);
}
