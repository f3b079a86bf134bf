#pragma once
// A language pack (a property-list dictionary) read the way the game reads it: from a file
// named by "lang/lang.xml", then every text looked up, alone and through '#' references.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "framework/Language.h"
#include "fuzz/entries/Headless.h"

namespace fuzzentry {

namespace detail {
// lang/lang.xml and lang/fz.plist in a private folder on a memory file system.
inline const char* languageFolder() {
  static char folder[256] = {0};
  if (!folder[0]) {
    std::snprintf(folder, sizeof folder, "%s/kelvaro-fuzz-lang-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(folder)) fail("language", "cannot create a temporary folder");
    const std::string lang = std::string(folder) + "/lang";
    mkdir(lang.c_str(), 0700);
    FILE* f = std::fopen((lang + "/lang.xml").c_str(), "wb");
    if (!f) fail("language", "cannot write lang.xml");
    std::fputs("<lang><languages default=\"en\" forced=\"fz\">"
               "<language fz=\"lang/fz.plist\" onlysystemfont=\"yes\" systemfont=\"Sans\"/>"
               "</languages></lang>",
               f);
    std::fclose(f);
    std::atexit([] {
      const std::string base = languageFolder();
      unlink((base + "/lang/fz.plist").c_str());
      unlink((base + "/lang/lang.xml").c_str());
      rmdir((base + "/lang").c_str());
      rmdir(base.c_str());
    });
  }
  return folder;
}
}  // namespace detail

inline int language(const uint8_t* data, size_t size) {
  const std::string folder = std::string(detail::languageFolder()) + "/";
  {
    FILE* f = std::fopen((folder + "lang/fz.plist").c_str(), "wb");
    if (!f) fail("language", "cannot write the pack");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Headless engine(folder);
  Language lang;
  lang.load();
  FUZZ_CHECK(lang.getCurrentLanguage() == "fz", "language", "the forced language was not chosen");
  (void)lang.useOnlySystemFont();
  const auto packs = lang.packs();
  const auto& texts = packs.at("fz")->texts;
  size_t looked = 0;
  for (auto& [key, value] : texts) {
    FUZZ_CHECK(lang.string(key) == value, "language", "a key does not give its own text");
    (void)lang.string("#" + key + "# 5");
    (void)lang.string("#" + key + "##" + key + "#");
    if (++looked == 64) break;
  }
  return 0;
}

}  // namespace fuzzentry
