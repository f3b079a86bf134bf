#pragma once
// Every fuzz entry by name; the name is also the target (fuzz/fuzz_<name>.cpp), the seed
// corpus (fuzz/corpus/<name>/) and the regression folder (fuzz/regressions/<name>/).
#include "fuzz/entries/ActionEntry.h"
#include "fuzz/entries/AtlasEntry.h"
#include "fuzz/entries/ConfigEntry.h"
#include "fuzz/entries/EventEntry.h"
#include "fuzz/entries/ImageEntry.h"
#include "fuzz/entries/LanguageEntry.h"
#include "fuzz/entries/LayoutEntry.h"
#include "fuzz/entries/LevelEntry.h"
#include "fuzz/entries/MacrosEntry.h"
#include "fuzz/entries/ParamsEntry.h"
#include "fuzz/entries/ProgressDataEntry.h"
#include "fuzz/entries/SavedDataEntry.h"
#include "fuzz/entries/TutorialEntry.h"
#include "fuzz/entries/ValuesEntry.h"

namespace fuzzentry {

struct Named {
  const char* name;
  Entry entry;
};

inline constexpr Named kEntries[] = {
    {"values", values},
    {"params", params},
    {"macros", macros},
    {"saveddata", saveddata},
    {"action", action},
    {"layout", layout},
    {"event", event},
    {"language", language},
    {"image", image},
    {"atlas", atlas},
    {"progressdata", progressdata},
    {"config", config},
    {"level", level},
    {"tutorial", tutorial},
};

}  // namespace fuzzentry
