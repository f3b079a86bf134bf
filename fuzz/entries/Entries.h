#pragma once
// Every fuzz entry by name; the name is also the target (fuzz/fuzz_<name>.cpp), the seed
// corpus (fuzz/corpus/<name>/) and the regression folder (fuzz/regressions/<name>/).
#include "fuzz/entries/MacrosEntry.h"
#include "fuzz/entries/ParamsEntry.h"
#include "fuzz/entries/SavedDataEntry.h"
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
};

}  // namespace fuzzentry
