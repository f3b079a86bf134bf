// libFuzzer target: see fuzz/entries/Entries.h.
#include "fuzz/entries/Entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzentry::tutorial(data, size); }
