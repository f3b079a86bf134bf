/*
 * Runs the title: it reads the layout, preloads the files the layout lists, and opens the map or a
 * window when a button is pressed. During the load the main menu is disabled;
 * onResourcesDidLoaded() enables it and plays the events that bring in the buttons. The flags
 * resourcesLoaded_ and runMapWhenLoaded_ join the two paths to the map, a press after loading and
 * a press that has to wait for it. The map is pushed over the title, so leaving the map returns
 * here, whereas closing the title ends the application.
 */
#include "screens/MainGS.h"

#include <fstream>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "framework/AudioEngine.h"
#include "framework/ImageManager.h"
#include "framework/LayerLoader.h"
#include "framework/SmartScene.h"
#include "framework/Constants.h"
#include "framework/MenuItemTextBG.h"
#include "progress/UserData.h"
#include "screens/AboutLayer.h"
#include "screens/EulaLayer.h"
#include "screens/MapLayer.h"
#include "screens/SettingsLayer.h"
#include "services/AdsPlugin.h"
#include "services/ServiceLocator.h"
#include "units/mlTowersInfo.h"

namespace {
// Held in memory and not saved, so the test mode is off again after a restart.
bool g_testMode = false;

// The developer test scene: the UI kit on one screen; the back key returns to the title.
class DevTestLayer : public LayerExt {
 public:
  void disappearance() override { engine::Director::getInstance()->popScene(); }
};

// The machine's identifier on desktop systems; Android reports its own through the bridge.
std::string deviceIdentifier() {
  std::ifstream in("/etc/machine-id");
  std::string id;
  std::getline(in, id);
  return id;
}
}  // namespace

bool isTestDevice() {
  const std::string id = deviceIdentifier();
  // A system without an identifier is turned down before the list is read, so an empty entry in
  // "testDevices" cannot match it.
  if (id.empty()) return false;
  std::vector<std::string> ids;
  split(ids, Config::get("testDevices"), ',');
  for (const auto& d : ids)
    if (d == id) return true;
  return false;
}
bool isTestModeActive() { return g_testMode; }
void setTestModeActive(bool active) { g_testMode = active; }

IntrusivePtr<MainGS> MainGS::create() {
  auto layer = make_intrusive<MainGS>();
  if (!layer->init()) return {};
  return layer;
}

IntrusivePtr<engine::Scene> MainGS::scene() {
  auto layer = create();
  if (!layer) return {};
  auto scene = SmartScene::create(layer.ptr());
  if (!scene) return {};
  scene->setName("TitleScene");
  SmartScene* s = scene.ptr();  // the action runs on the scene, so it never outlives it
  // The short delay lets the scene start before a window is pushed over it. An empty result from
  // create() means there is nothing to push.
  scene->runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.1f), engine::CallFunc::create([s] {
    auto eula = EulaLayer::create();
    if (eula) s->pushLayer(eula.ptr(), true);
  })));
  return scene;
}

bool MainGS::init() {
  if (!LayerExt::init()) return false;
  Singlton<mlTowersInfo>::shared();
  // The logo's sheet is loaded before the layout, whose nodes may show its frames.
  ImageManager::shared().load_plist(kLogoAtlas, "");
  // Reading the layout also fills textures_ and atlases_ through loadXmlEntity(), so
  // loadResources() has to come after it; the same goes for the lookup of "mainmenu".
  NodeExt::load(kLayoutFolder, kLayoutFile);
  mainmenu_ = getChildByPath("mainmenu");
  setMenuEnabled(false);
  runEvent("oncreate");
  runEvent(strTo<bool>(Config::get("hideMainLogo")) ? "showTitle" : "showLogo");
  loadResources([this] { onResourcesDidLoaded(); });
  if (auto promo = getChildByPath("menupromo")) promo->setVisible(true);
  setDisapparanceOnBackButton();
  if (isTestDevice()) createDevMenu();
  ServiceLocator::getAnalytics()->trackScreen("MainGS");
  return true;
}

bool MainGS::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name != "resources") return LayerExt::loadXmlEntity(name, element);
  // The paths are just collected here; loadResources() loads them once the whole layout has been
  // read.
  for (auto t : element.child("textures").children())
    if (std::string path = t.attribute("path").value(); !path.empty()) textures_.push_back(path);
  for (auto a : element.child("atlases").children())
    if (std::string path = a.attribute("path").value(); !path.empty())
      atlases_.emplace_back(path, a.attribute("name").value());
  return true;
}

void MainGS::setMenuEnabled(bool on) {
  if (auto menu = dynamic_cast<engine::Menu*>(mainmenu_.ptr())) menu->setEnabled(on);
}

void MainGS::loadResources(std::function<void()> callback) {
  if (textures_.empty() && atlases_.empty()) {
    // With nothing to load the callback still goes through an action instead of being called
    // directly, so it runs after init() has finished, as it would with a loader.
    runAction(engine::CallFunc::create(std::move(callback)));
    return;
  }
  auto loader = LayerLoader::create(textures_, [this, callback] {
    callback();
    // The loader is done with; it leaves at the next action step, outside its own update.
    if (loader_) {
      loader_->runAction(engine::RemoveSelf::create());
      loader_.reset();
    }
  });
  if (!loader) {
    runAction(engine::CallFunc::create(std::move(callback)));
    return;
  }
  loader->addPlists(atlases_);
  // loader_ is set before start() because the finishing callback uses it to remove the loader.
  loader_ = loader;
  addChild(loader.ptr(), 1000);
  loader->start();
}

void MainGS::onResourcesDidLoaded() {
  setMenuEnabled(true);
  if (mainmenu_) mainmenu_->setLocalZOrder(999);
  // This method runs again each time the map is opened, but the events that bring the buttons in
  // must play once.
  if (!resourcesLoaded_) {
    if (!strTo<bool>(Config::get("hideMoreButton"))) runEvent("resourcesloaded2");
    runEvent("resourcesloaded");
  }
  resourcesLoaded_ = true;
  if (runMapWhenLoaded_) {
    // Cleared before the call, because onResourcesDidLoaded_runMap() calls this method again; with
    // the flag still set the two would call each other without end.
    runMapWhenLoaded_ = false;
    onResourcesDidLoaded_runMap();
  }
}

void MainGS::onResourcesDidLoaded_runMap() {
  AdsPlugin::shared().cacheVideo();
  AdsPlugin::shared().cacheInterstitial();
  // Enables the menu that pushGame() switched off, so it works again when the player returns from
  // the map.
  onResourcesDidLoaded();
  if (auto map = MapLayer::scene()) engine::Director::getInstance()->pushScene(map.ptr());
}

void MainGS::pushGame(engine::Ref*) {
  auto menu = dynamic_cast<engine::Menu*>(mainmenu_.ptr());
  // A disabled menu means that loading is under way or a press has already been taken, so a second
  // tap cannot push the map twice.
  if (!menu || !menu->isEnabled()) return;
  menu->setEnabled(false);
  if (resourcesLoaded_)
    onResourcesDidLoaded_runMap();
  else
    runMapWhenLoaded_ = true;
}

void MainGS::onEnter() {
  LayerExt::onEnter();
  AudioEngine::shared().playMusic(kMusicMainMenu, true);
}

void MainGS::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
  visitWithBlur(renderer, parent, flags);
}

void MainGS::visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) {
  // Draws the layer the ordinary way for visitWithBlur(). Calling visit() here would lead straight
  // back into the blur path.
  LayerExt::visit(renderer, transform, flags);
}

void MainGS::disappearance() { engine::Director::getInstance()->end(); }

MenuCallback MainGS::get_callback_by_description(const std::string& description) {
  if (description == "pushGame") return [this](engine::Ref* sender) { pushGame(sender); };
  if (description == "showvideo")
    return [](engine::Ref*) { ServiceLocator::getAds()->showRewardedVideo([](bool) {}); };
  // The empty callback makes the description a known one, so it is not passed on to LayerExt.
  if (description == "moreApps") return [](engine::Ref*) {};
  if (description == "exit") return [](engine::Ref*) { engine::Director::getInstance()->end(); };
  if (description == "about")
    return [this](engine::Ref*) {
      auto about = AboutLayer::create();
      if (about && getSmartScene()) getSmartScene()->pushLayer(about.ptr(), true);
    };
  if (description == "settings")
    return [this](engine::Ref*) {
      auto settings = SettingsLayer::create(kSettingsLayout);
      if (settings && getSmartScene()) getSmartScene()->pushLayer(settings.ptr(), true);
    };
  const std::string kOpenUrl = "openurl:";
  if (description.compare(0, kOpenUrl.size(), kOpenUrl) == 0) {
    const std::string key = description.substr(kOpenUrl.size());
    // For "openurl:site" the key is "site". The address is read from the configuration when the
    // button is built, not when it is pressed.
    const std::string url = Config::get(key);
    return [key, url](engine::Ref*) {
      ServiceLocator::getAnalytics()->trackEvent("Advertisement", key, url, 0);
      if (auto* app = engine::Application::getInstance()) app->openURL(url);
    };
  }
  return LayerExt::get_callback_by_description(description);
}

void MainGS::createDevMenu() {
  auto menu = engine::Menu::create();
  if (!menu) return;
  menu->setPosition(Point(0, 0));
  const Size win = engine::Director::getInstance()->getWinSize();
  // Places a button near the right edge; the three calls below stack them 50 units apart from the
  // top down.
  auto add = [&](const std::string& text, float y, MenuCallback cb) {
    auto item = MenuItemTextBG::create(text, MenuItemTextBG::ColorF{0.6f, 0.6f, 0.6f, 1.f}, ColorRGB(0, 0, 0), cb);
    if (!item) return;
    item->setPosition(Point(win.width - 90, y));
    menu->addChild(item.ptr());
  };
  add("++", win.height - 40, [](engine::Ref*) { setTestModeActive(!isTestModeActive()); });
  // Wipes the player's progress at once, without asking.
  add("clear UD", win.height - 90, [](engine::Ref*) { UserData::shared().clear(); });
  add("test scene", win.height - 140, [](engine::Ref*) {
    auto layer = make_intrusive<DevTestLayer>();
    if (!layer->init()) return;
    layer->NodeExt::load("ini/maings/testscene.xml");
    layer->setDisapparanceOnBackButton();
    auto scene = SmartScene::create(layer.ptr());
    if (scene) engine::Director::getInstance()->pushScene(scene.ptr());
  });
  menu->setName("devmenu");
  // Order 2000 keeps these buttons above the loader, which is added at 1000.
  addChild(menu, 2000);
}
