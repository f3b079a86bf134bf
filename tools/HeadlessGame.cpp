/*
 * Sets up the process-wide objects a tool command works with and parses its macro options.
 * startHeadless goes from the texture key through data folder, language, search paths,
 * configuration and factory names to the view, and loads the requested atlases last. Its result is
 * the state left in those shared objects, so a command calls it first and then reads them.
 * applyMacroOptions writes to the loader's macro table, and the layout command runs it after
 * start-up.
 */
#include "tools/HeadlessGame.h"

#include <cstdio>
#include <vector>

#include "app/Config.h"
#include "app/GameApp.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/xmlLoader.h"

namespace tool {

namespace {
// The tool's stand-in for the game application: it only carries the language code.
struct ToolApp : engine::Application {
  bool applicationDidFinishLaunching() override { return true; }
};
}  // namespace

bool startHeadless(const HeadlessOptions& o) {
  static ToolApp app;
  // The packed pictures are keyed like the game's (start-up step 2).
  uint32_t key[4];
  // The array is filled only when the setting yields a key; otherwise it stays unread and no key
  // part is set.
  if (textureKeyFromSetting(textureKeySetting(), key))
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, key[i]);
  auto* files = engine::FileUtils::getInstance();
  std::string dir = o.dataDir.empty() ? std::string(".") : o.dataDir;
  if (!files->isDirectoryExist(dir)) {
    std::fprintf(stderr, "data folder '%s' does not exist\n", dir.c_str());
    return false;
  }
  // An empty option has become "." by now, so back() has a character to read. "data" becomes
  // "data/", while "data/" stays as it is.
  files->setDefaultResourceRootPath(dir.back() == '/' ? dir : dir + "/");
  files->setSearchPaths({});
  if (!o.language.empty()) app.setCurrentLanguageCode(o.language);
  Language::shared().load();
  if (!o.language.empty()) Language::shared().set(o.language);
  GameApp::configurePath();
  Config::shared().reload();
  GameApp::applyConfigurations();
  GameApp::loadXmlValues();
  registration();

  auto* director = engine::Director::getInstance();
  // Both sides must be positive for a requested design to count: 800x0 falls back to this frame
  // and to setDesignResolution() below.
  Size frame = o.design.width > 0 && o.design.height > 0 ? o.design : Size(1366, 768);
  auto* view = engine::GLView::createWithRect("kelvaro-tool", Rect(0, 0, frame.width, frame.height), 1.0f);
  director->setOpenGLView(view);
  if (o.design.width > 0 && o.design.height > 0)
    view->setDesignResolutionSize(o.design.width, o.design.height, engine::ResolutionPolicy::SHOW_ALL);
  else
    setDesignResolution();
  for (const std::string& a : o.atlases) {
    // Without '=', eq is npos and substr(0, npos) takes the whole text, leaving the alias empty.
    // An atlas without frames only causes a message; start-up still succeeds.
    auto eq = a.find('=');
    std::string atlas = a.substr(0, eq);
    std::string alias = eq == std::string::npos ? std::string() : a.substr(eq + 1);
    ImageManager::shared().load_plist(atlas, alias);
    if (!ImageManager::shared().isAtlasLoaded(atlas)) std::fprintf(stderr, "atlas '%s' gives no frames\n", atlas.c_str());
  }
  return true;
}

bool applyMacroOptions(const std::vector<std::string>& defs, const char* command) {
  for (const std::string& def : defs) {
    auto eq = def.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "%s: --macro needs NAME=VALUE, got '%s'\n", command, def.c_str());
      return false;
    }
    // Only the first '=' splits, so "A=b=c" sets A to "b=c" and "A=" sets an empty value.
    // Definitions ahead of a malformed one stay set.
    xmlLoader::macros::set(def.substr(0, eq), def.substr(eq + 1));
  }
  return true;
}

}  // namespace tool
