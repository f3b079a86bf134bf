// kelvaro-tool simulate: play a level headless at a fixed step with a scripted or automatic
// player and print the outcome as JSON.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/ValueConvert.h"
#include "board/LevelSimulator.h"
#include "engine/FileUtils.h"
#include "progress/UserData.h"
#include "tools/HeadlessGame.h"
#include "tools/Tool.h"
#include "units/mlTowersInfo.h"

namespace {

// The defaults quoted here are written out by hand. 1800 seconds and seed 1 repeat literals in
// run, while the step default comes from SimulationOptions, so a change in either place has to be
// made in this text too.
const char* const kUsage =
    "usage: kelvaro-tool simulate --level N [options]\n"
    "Plays level N (counted from 0, file ini/maps/mapN.xml) without a window and prints the\n"
    "outcome as JSON: finished, victory, stars, waves, kills, lives, gears, score, frames and\n"
    "each hero's kills, deaths and experience gained.\n"
    "  --data DIR          data folder (default: the current folder)\n"
    "  --mode M            normal (default), hard or survival\n"
    "  --plan ORDERS       scripted player: TIME:PLACE:TOWER orders separated by ';' - at TIME\n"
    "                      seconds build TOWER on tower place PLACE (file order, from 0), or\n"
    "                      upgrade the tower there when TOWER is left out (TIME:PLACE)\n"
    "  --auto TOWER        automatic player: build TOWER on every free place as gears allow,\n"
    "                      then upgrade towers in build order\n"
    "  --no-upgrade        the automatic player only builds\n"
    "  --early             press each wave icon at once (early-start reward)\n"
    "  --lab-level N       laboratory level of every tower for this run (caps upgrades)\n"
    "  --heroes LIST       heroes to take along, 0-based and comma-separated (default: the saved\n"
    "                      squad); they appear where the configuration and the level allow\n"
    "  --step S            seconds per frame (default 0.0333)\n"
    "  --max-seconds S     stop after S seconds of play (default 1800)\n"
    "  --seed N            random seed (default 1)\n"
    "  --save-dir DIR      saved-data folder (default: a fresh temporary folder)\n"
    "  --actions           list the player's actions in the output\n";

// The result alone does not show a bad word, because an unknown one also returns normal. The
// caller must look at ok, which is set on every path. Empty text means normal, since that is what
// Options::get returns for an option that was not given.
GameMode modeOf(const std::string& text, bool& ok) {
  ok = true;
  if (text.empty() || text == "normal") return GameMode::normal;
  if (text == "hard") return GameMode::hard;
  if (text == "survival") return GameMode::survival;
  ok = false;
  return GameMode::normal;
}

// Returns 2 for a bad command line, 1 when the folders or data cannot be set up, and 0 once the
// simulation has run, whether the level was won or lost.
int run(const tool::Args& args) {
  // The three names listed take no value. An option outside this list swallows the next argument,
  // so without "early" here "--early --level 3" would read "--level" as the value of --early.
  auto o = tool::Options::parse(args, {"no-upgrade", "early", "actions"});
  if (!o.error.empty() || !o.positional.empty() || !o.has("level")) {
    std::fprintf(stderr, "simulate: %s\n", o.error.empty() ? "expected --level N" : o.error.c_str());
    return 2;
  }
  SimulationOptions s;
  s.level = strToInt(o.get("level"));
  bool modeOk = true;
  s.mode = modeOf(o.get("mode"), modeOk);
  if (!modeOk || s.level < 0) {
    std::fprintf(stderr, "simulate: bad --level or --mode\n");
    return 2;
  }
  if (o.has("step")) s.step = strToFloat(o.get("step"));
  // Must stay ahead of the frame limit below, which divides by the step.
  if (s.step <= 0 || s.step > 1) {
    std::fprintf(stderr, "simulate: --step must lie in (0, 1]\n");
    return 2;
  }
  float maxSeconds = o.has("max-seconds") ? strToFloat(o.get("max-seconds")) : 1800.f;
  // Play time becomes a frame count, rounded down: 60 seconds at a step of 0.5 give 120 frames.
  // The lower bound of 1 keeps a zero or negative --max-seconds from producing a cast of a
  // negative number.
  s.maxFrames = static_cast<unsigned>(std::max(1.f, maxSeconds / s.step));
  std::string error;
  if (o.has("plan") && !parseSimulationPlan(o.get("plan"), s.plan, error)) {
    std::fprintf(stderr, "simulate: %s\n", error.c_str());
    return 2;
  }
  if (o.has("auto")) {
    s.plan.automatic = true;
    s.plan.autoTower = o.get("auto");
  }
  // Set whether or not --auto was given. --plan and --auto fill the same s.plan, and nothing here
  // makes them exclude each other.
  s.plan.autoUpgrade = !o.has("no-upgrade");
  s.plan.earlyStart = o.has("early");
  if (o.has("heroes")) {
    std::vector<std::string> parts;
    split(parts, o.get("heroes"), ',');
    for (auto& p : parts) {
      // Empty pieces are skipped, so "0,,2" names heroes 0 and 2, and a list of nothing but commas
      // leaves s.heroes as empty as leaving the option out.
      if (p.empty()) continue;
      int n = strToInt(p);
      // Comparing the number's printed form with the input accepts only plain indices: "2x" and
      // "03" are refused because no int prints that way.
      if (n < 0 || n > 99 || toStr<int>(n) != p) {
        std::fprintf(stderr, "simulate: bad hero index '%s' in --heroes\n", p.c_str());
        return 2;
      }
      s.heroes.push_back(static_cast<unsigned>(n));
    }
  }
  // Bullets and air strikes draw their scatter from std::rand, so the seed is set before anything
  // is loaded or played. Without --seed the sequence is still a fixed one.
  std::srand(o.has("seed") ? static_cast<unsigned>(strToInt(o.get("seed"))) : 1u);

  // Progress goes to a throw-away folder unless asked otherwise: a balancing run must not
  // touch a player's saves.
  std::string saveDir = o.get("save-dir");
  std::filesystem::path temp;
  if (saveDir.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kelvaro-simulate-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, hence the writable buffer. Afterwards tmpl
    // holds the name of the folder that was made.
    if (!mkdtemp(tmpl.data())) {
      std::fprintf(stderr, "simulate: cannot make a temporary folder\n");
      return 1;
    }
    // Set only for a folder made here. The cleanup at the end tests it, so a folder named with
    // --save-dir is not deleted.
    temp = tmpl;
    saveDir = tmpl;
  }
  UD::open(saveDir);

  tool::HeadlessOptions h;
  h.dataDir = o.get("data");
  if (!tool::startHeadless(h)) return 1;
  std::string file = "ini/maps/map" + std::to_string(s.level) + ".xml";
  if (engine::FileUtils::getInstance()->fullPathForFilename(file).empty()) {
    std::fprintf(stderr, "simulate: '%s' is not in the data folder\n", file.c_str());
    return 1;
  }
  if (o.has("lab-level")) {
    int lab = strToInt(o.get("lab-level"));
    std::list<std::string> names;
    mlTowersInfo::shared().fetch(names);
    // Goes through UserData, so it has to follow UD::open and come before simulateLevel.
    for (auto& n : names) UserData::shared().tower_upgradeLevel(n, lab);
  }

  SimulationResult r = simulateLevel(s);
  nlohmann::json j;
  j["level"] = s.level;
  j["mode"] = gameModeName(s.mode);
  j["finished"] = r.finished;
  j["victory"] = r.victory;
  j["stars"] = r.stars;
  j["waves_finished"] = r.wavesFinished;
  j["waves_total"] = r.wavesTotal;
  j["kills"] = r.kills;
  j["lives"] = r.lives;
  j["gears"] = r.gears;
  j["score"] = r.score;
  j["gears_invested"] = r.gearsInvested;
  j["towers_built"] = r.towersBuilt;
  j["towers_upgraded"] = r.towersUpgraded;
  j["frames"] = r.frames;
  j["seconds"] = r.seconds;
  if (o.has("actions")) j["actions"] = r.log;
  // Created as an array up front so that a run without heroes prints [] and readers can rely on
  // the key.
  j["heroes"] = nlohmann::json::array();
  for (auto& h : r.heroes)
    j["heroes"].push_back({{"name", h.name}, {"kills", h.kills}, {"deaths", h.deaths}, {"exp_gained", h.expGained}, {"damage_taken", h.damageTaken}});
  std::printf("%s\n", j.dump(2).c_str());
  if (!temp.empty()) {
    // With an error_code remove_all reports failure without throwing, so a folder that cannot be
    // deleted does not spoil a result already printed.
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
  }
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("simulate", "play a level headless with a scripted or automatic player", kUsage, run);
