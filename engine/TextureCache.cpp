/*
 * Maps full paths to textures and owns one reference to each entry. A plain load decodes on the
 * calling thread, while an asynchronous one queues a Job for a single worker that decodes and then
 * posts a function to the scheduler, where the texture is created and the waiting callbacks run.
 * mutex_ covers the queue, the waiting lists and the counters, but not textures_, so lookups,
 * additions and removals belong on the main thread.
 */
#include "engine/TextureCache.h"

#include <algorithm>
#include <memory>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace engine {

namespace detail {
std::vector<void (*)()>& resetHooks();
TextureCache* createTextureCache() {
  // Pending loads are unbound before the textures go: a picture already decoded then fails the
  // generation check and cannot refill the emptied cache.
  resetHooks().push_back([] {
    auto* tc = Director::getInstance()->getTextureCache();
    tc->unbindAllImageAsync();
    tc->removeAllTextures();
  });
  return new TextureCache();
}
}  // namespace detail

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  {
    // stop_ changes under the lock so that the worker cannot miss it between testing its condition
    // and going to sleep. The join then waits for a decode in progress to finish.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
  removeAllTextures();
}

std::string TextureCache::keyFor(const std::string& path) const {
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  return full;
}

// The result is borrowed from the cache, so retain it if it must outlive a removal. Different
// spellings that resolve to the same full path share one texture.
Texture2D* TextureCache::addImage(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string full = keyFor(path);
  if (full.empty()) {
    log("texture: file not found: %s", path.c_str());
    return nullptr;
  }
  auto it = textures_.find(full);
  if (it != textures_.end()) return it->second;
  Image img;
  if (!img.initWithFile(full)) {
    log("texture: %s", img.getError().c_str());
    return nullptr;
  }
  return addImage(img, full);
}

// A key already present wins and the picture passed in is ignored.
Texture2D* TextureCache::addImage(const Image& img, const std::string& key) {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  auto* t = new Texture2D();
  // AUTO remains for pictures with alpha, and for opaque ones while the default is RGBA8888. With
  // a default of RGBA4444, an opaque picture becomes RGB565, which spends no bits on alpha.
  PixelFormat fmt = PixelFormat::AUTO;
  // a file stored in 16 bits stays in 16 bits
  if (img.getStoredPixelFormat() == PixelFormat::RGBA4444 || img.getStoredPixelFormat() == PixelFormat::RGB565)
    fmt = img.getStoredPixelFormat();
  else if (!img.hasAlpha() && Texture2D::getDefaultAlphaPixelFormat() != PixelFormat::RGBA8888)
    fmt = PixelFormat::RGB565;
  if (!t->initWithImage(img, fmt)) {
    t->release();
    return nullptr;
  }
  t->setPath(key);
  textures_[key] = t;  // the cache keeps the creation reference
  return t;
}

// The callback is posted even for a cached or missing file, so callers see the same order of
// events in all cases.
void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> cb) {
  std::string full = keyFor(path);
  Scheduler* sched = Director::getInstance()->getScheduler();
  if (full.empty()) {
    log("texture: file not found: %s", path.c_str());
    if (cb) sched->performFunctionInMainThread([cb] { cb(nullptr); });
    return;
  }
  if (auto it = textures_.find(full); it != textures_.end()) {
    // The captured reference keeps the texture alive if it is removed from the cache before the
    // callback runs.
    RefPtr<Texture2D> t(it->second);
    if (cb) sched->performFunctionInMainThread([cb, t] { cb(t.get()); });
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto& w = waiting_[full];
  w.push_back(std::move(cb));
  // Three requests for one file before it is ready make one job and three callbacks. An empty
  // callback is stored too, since the list size shows whether a job exists.
  if (w.size() > 1) return;  // already queued
  jobs_.push_back({path, full, generation_});
  ++inFlight_;
  if (!thread_.joinable()) thread_ = std::thread(&TextureCache::worker, this);
  cv_.notify_one();
}

void TextureCache::worker() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // Stopping takes precedence over jobs still in the queue.
      if (stop_) return;
      job = jobs_.front();
      jobs_.pop_front();
    }
    auto img = std::make_shared<Image>();
    // Decoding happens without the lock, so the main thread can go on queueing.
    bool ok = img->initWithFile(job.full);
    Director::getInstance()->getScheduler()->performFunctionInMainThread([this, job, img, ok] {
      std::vector<std::function<void(Texture2D*)>> cbs;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inFlight_ > 0) --inFlight_;
        if (job.generation != generation_) return;  // unbound meanwhile
        auto it = waiting_.find(job.full);
        if (it != waiting_.end()) {
          cbs = std::move(it->second);
          waiting_.erase(it);
        }
      }
      // The lock has been released here, so a callback may itself call addImageAsync without
      // deadlocking.
      Texture2D* t = nullptr;
      if (ok)
        t = addImage(*img, job.full);
      else
        log("texture: %s", img->getError().c_str());
      // Keeps the texture alive if one callback removes it before the next one runs.
      RefPtr<Texture2D> hold(t);
      for (auto& cb : cbs)
        if (cb) cb(t);
    });
  }
}

// Drops the callbacks but not the job: the picture is still decoded and put in the cache.
void TextureCache::unbindImageAsync(const std::string& path) {
  std::string full = keyFor(path);
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_.erase(full);
}

void TextureCache::unbindAllImageAsync() {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_.clear();
  jobs_.clear();
  // Jobs already taken by the worker carry the old number, so their results are thrown away
  // instead of cached.
  ++generation_;
}

size_t TextureCache::getPendingAsyncCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
  // The key is tried as given first, because textures added from an Image may be stored under a
  // name that is no file.
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  std::string full = keyFor(key);
  if (full.empty()) return nullptr;
  it = textures_.find(full);
  return it == textures_.end() ? nullptr : it->second;
}

std::string TextureCache::getTextureFilePath(Texture2D* t) const {
  for (auto& [k, v] : textures_)
    if (v == t) return k;
  return "";
}

void TextureCache::removeTexture(Texture2D* t) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it)
    if (it->second == t) {
      it->second->release();
      textures_.erase(it);
      return;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
  auto it = textures_.find(key);
  if (it == textures_.end()) it = textures_.find(keyFor(key));
  if (it == textures_.end()) return;
  it->second->release();
  textures_.erase(it);
}

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of 1 is the cache's own reference, so nobody else holds the texture.
    if (it->second->getReferenceCount() == 1) {
      it->second->release();
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeAllTextures() {
  for (auto& [k, t] : textures_) t->release();
  textures_.clear();
}

size_t TextureCache::getMemoryBytes() const {
  size_t n = 0;
  for (auto& [k, t] : textures_) n += t->getMemoryBytes();
  return n;
}

std::string TextureCache::getCachedTextureInfo() const {
  std::string s;
  for (auto& [k, t] : textures_)
    s += k + " " + std::to_string(t->getPixelsWide()) + "x" + std::to_string(t->getPixelsHigh()) + " refs " +
         std::to_string(t->getReferenceCount()) + "\n";
  return s;
}

}  // namespace engine
