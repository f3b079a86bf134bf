#pragma once
// Textures by file: loads each picture once and keeps it until it is removed. Asynchronous
// loads decode on a worker thread and call back on the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Texture2D.h"

namespace engine {

class Image;

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();

  // nullptr (and a log line) when the file is missing or cannot be decoded.
  Texture2D* addImage(const std::string& path);
  Texture2D* addImage(const Image& image, const std::string& key);
  // The callback runs on the main thread during a later frame, with nullptr on failure.
  void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback);
  void unbindImageAsync(const std::string& path);
  void unbindAllImageAsync();
  size_t getPendingAsyncCount() const;

  Texture2D* getTextureForKey(const std::string& key) const;
  std::string getTextureFilePath(Texture2D* texture) const;
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& key);
  // Drops textures nothing else holds.
  void removeUnusedTextures();
  void removeAllTextures();
  size_t getTextureCount() const { return textures_.size(); }
  size_t getMemoryBytes() const;
  std::string getCachedTextureInfo() const;

 private:
  struct Job {
    std::string path, full;
    uint64_t generation;
  };
  void worker();
  std::string keyFor(const std::string& path) const;

  std::unordered_map<std::string, Texture2D*> textures_;  // retained, by full path
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  std::unordered_map<std::string, std::vector<std::function<void(Texture2D*)>>> waiting_;
  std::thread thread_;
  bool stop_ = false;
  uint64_t generation_ = 0;
  size_t inFlight_ = 0;
};

}  // namespace engine
