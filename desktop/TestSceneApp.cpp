#include "desktop/TestSceneApp.h"

#include <vector>

#include "engine/Engine.h"

namespace desktop {

using namespace engine;

namespace {

// Frames of the test sheet: name, size, colour.
struct Swatch {
  const char* name;
  int w, h;
  Color4B color;
};
const Swatch kSwatches[] = {
    {"red.png", 100, 100, {255, 0, 0, 255}},     {"green.png", 200, 80, {0, 200, 0, 255}},
    {"blue.png", 300, 40, {0, 0, 255, 255}},     {"magenta.png", 120, 120, {255, 0, 255, 255}},
    {"cyan.png", 300, 300, {0, 255, 255, 255}},  {"yellow.png", 100, 100, {255, 255, 0, 255}},
};

// The sheet comes from the data folder ("testscene/sheet.plist", made by kelvaro-tool pack);
// without it the same frames are built in memory.
void loadSheet() {
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  if (FileUtils::getInstance()->isFileExist("testscene/sheet.plist") &&
      cache->addSpriteFramesWithFile("testscene/sheet.plist"))
    return;
  int width = 0, height = 0;
  for (auto& s : kSwatches) {
    width += s.w + 2;
    height = std::max(height, s.h);
  }
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4, 0);
  Image img;
  int x = 0;
  std::vector<Rect> rects;
  for (auto& s : kSwatches) {
    for (int yy = 0; yy < s.h; ++yy)
      for (int xx = 0; xx < s.w; ++xx) {
        uint8_t* p = &px[(static_cast<size_t>(yy) * width + x + xx) * 4];
        p[0] = s.color.r;
        p[1] = s.color.g;
        p[2] = s.color.b;
        p[3] = s.color.a;
      }
    rects.emplace_back(static_cast<float>(x), 0.0f, static_cast<float>(s.w), static_cast<float>(s.h));
    x += s.w + 2;
  }
  img.initWithRGBA(px.data(), width, height);
  Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(img, "testscene:sheet");
  for (size_t i = 0; i < rects.size(); ++i)
    cache->addSpriteFrame(SpriteFrame::createWithTexture(tex, rects[i]), kSwatches[i].name);
}

}  // namespace

// Fixed places the end-to-end test looks at (design units, origin bottom-left):
//   red sprite centred at (200, 600); title label at (683, 700); menu item (green, 200x80)
//   at (683, 400), a tap turns the marker at (1100, 600) from grey to yellow; blue bar at
//   (683, 200), half full from the left; magenta radial timer at (1100, 200), a quarter
//   (the top-right); cyan sprite clipped to 100x100 at (150..250, 150..250).
bool TestSceneApp::applicationDidFinishLaunching() {
  Director* d = Director::getInstance();
  GLView* view = GLView::createWithRect("Kelvaro test scene", Rect(0, 0, 1366, 768));
  if (!view) return false;
  d->setOpenGLView(view);
  view->setDesignResolutionSize(1366, 768, ResolutionPolicy::SHOW_ALL);
  d->setDisplayStats(false);
  loadSheet();

  auto* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(20, 30, 60, 255)));

  if (Sprite* red = Sprite::createWithSpriteFrameName("red.png")) {
    red->setPosition(200, 600);
    scene->addChild(red);
  }
  Label* title = Label::createWithSystemFont("Kelvaro", "DejaVu Sans", 48);
  title->setPosition(683, 700);
  title->enableOutline(Color4B(0, 0, 0, 255), 2);
  scene->addChild(title);

  auto* marker = LayerColor::create(Color4B(90, 90, 90, 255), 100, 100);
  marker->setPosition(1050, 550);
  scene->addChild(marker);
  auto* item = MenuItemSprite::create(Sprite::createWithSpriteFrameName("green.png"),
                                      Sprite::createWithSpriteFrameName("yellow.png"), nullptr,
                                      [marker](Ref*) { marker->setColor(Color3B(255, 255, 0)); });
  auto* menu = Menu::create(item);
  menu->setPosition(0, 0);
  item->setPosition(683, 400);
  scene->addChild(menu);

  auto* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName("blue.png"));
  bar->setType(ProgressTimer::Type::BAR);
  bar->setMidpoint(Point(0, 0.5f));
  bar->setBarChangeRate(Point(1, 0));
  bar->setPosition(683, 200);
  bar->runAction(ProgressFromTo::create(0.25f, 0, 50));
  scene->addChild(bar);

  auto* radial = ProgressTimer::create(Sprite::createWithSpriteFrameName("magenta.png"));
  radial->setType(ProgressTimer::Type::RADIAL);
  radial->setPercentage(25);
  radial->setPosition(1100, 200);
  scene->addChild(radial);

  auto* clip = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
  clip->setPosition(150, 150);
  if (Sprite* cyan = Sprite::createWithSpriteFrameName("cyan.png")) {
    cyan->setPosition(50, 50);
    clip->addChild(cyan);
  }
  scene->addChild(clip);

  // Escape / Backspace ends the test scene
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [](EventKeyboard::KeyCode k, Event*) {
    if (k == EventKeyboard::KeyCode::KEY_BACK) Director::getInstance()->end();
  };
  d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
  d->runWithScene(scene);
  return true;
}

}  // namespace desktop
