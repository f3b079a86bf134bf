/*
 * Works through a queue of resources, where each finished texture request starts the next one.
 * start() begins the chain and the per-frame updates; the texture callback advances the loaded
 * count, and update() reads it to move the bar and detect the end. Resources should be queued
 * before start(), because the chain stops once it finds nothing left to request.
 */
#include "framework/LayerLoader.h"

#include <algorithm>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "framework/ImageManager.h"

IntrusivePtr<LayerLoader> LayerLoader::create(const std::vector<std::string>& pictures, std::function<void()> onFinish) {
  auto l = make_intrusive<LayerLoader>();
  if (!l->init(pictures, std::move(onFinish))) return nullptr;
  return l;
}

bool LayerLoader::init(const std::vector<std::string>& pictures, std::function<void()> onFinish) {
  if (!LayerExt::init()) return false;
  onFinish_ = std::move(onFinish);
  // An empty atlas name marks a plain picture, for which no frames are registered.
  for (const std::string& p : pictures) resources_.push_back({p, "", ""});
  // The default bar: a background and a horizontal bar over it; the layout may restyle it.
  Size win = engine::Director::getInstance()->getWinSize();
  if (auto back = ImageManager::sprite("images/maings/progbar1.pvr.ccz")) {
    back->setName("progress_back");
    back->setPosition(Point(win.width / 2, win.height / 2));
    addChild(back, 0);
  }
  if (auto front = ImageManager::sprite("images/maings/progbar2.pvr.ccz")) {
    bar_ = engine::ProgressTimer::create(front);
    bar_->setName("progress");
    bar_->setType(engine::ProgressTimer::Type::BAR);
    bar_->setMidpoint(strToPoint("frame:0x-0.1"));
    bar_->setBarChangeRate(Point(1, 0));
    bar_->setPercentage(0);
    bar_->setPosition(Point(win.width / 2, win.height / 2));
    addChild(bar_, 1);
  }
  NodeExt::load("ini/loadprogress.xml");
  // Without the default bar picture, a progress timer named "progress" from the layout takes its
  // place.
  if (!bar_) bar_ = IntrusivePtr<engine::ProgressTimer>(dynamic_cast<engine::ProgressTimer*>(getChildByName("progress")));
  return true;
}

void LayerLoader::addPlists(const std::vector<std::pair<std::string, std::string>>& atlases) {
  for (auto& [atlas, alias] : atlases) resources_.push_back({ImageManager::pictureForAtlas(atlas), atlas, alias});
}

void LayerLoader::start() {
  loaded_ = 0;
  requested_ = 0;
  elapsed_ = 0;
  scheduleUpdate();
  loadNext();
}

void LayerLoader::loadNext() {
  if (requested_ >= resources_.size()) return;
  // A copy, because the queue may grow and move its elements while the request is pending.
  const Resource r = resources_[requested_++];
  IntrusivePtr<LayerLoader> self(this);  // the answer may come after the owner let go
  engine::Director::getInstance()->getTextureCache()->addImageAsync(r.picture, [self, r](engine::Texture2D*) {
    // Counted whatever texture arrives, even null, so a failed picture does not stall the queue.
    ++self->loaded_;
    if (!r.atlas.empty()) ImageManager::shared().load_plist(r.atlas, r.alias);
    self->loadNext();
  });
}

float LayerLoader::getLoadingPercent() const {
  if (resources_.empty()) return 100.f;
  // Counts the resource in progress as done: with 4 resources the value starts at 25, reaches 100
  // while the last one loads and is 125 after it, which is why update() caps it.
  return static_cast<float>(loaded_ + 1) / static_cast<float>(resources_.size()) * 100.f;
}

void LayerLoader::update(float dt) {
  elapsed_ += dt;
  if (bar_) bar_->setPercentage(std::min(100.f, getLoadingPercent()));
  // An empty queue passes the count test on the first update, and the default minimum of -1 adds
  // no wait.
  if (finished_ || loaded_ < resources_.size() || elapsed_ < minDuration_) return;
  finished_ = true;
  unscheduleUpdate();
  engine::Texture2D::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
  if (onFinish_) {
    // The local copy keeps the callable alive even if the callback replaces onFinish_ or drops the
    // last handle to this layer. Nothing after the call touches a member.
    auto cb = onFinish_;
    cb();
  }
}
