#pragma once
// The loading layer: loads pictures and atlases one at a time through the engine's
// asynchronous texture loading, shows the progress every frame and calls back once when
// everything is loaded (and the shortest display time has passed).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ProgressTimer.h"
#include "framework/LayerExt.h"

class LayerLoader : public LayerExt {
 public:
  static IntrusivePtr<LayerLoader> create(const std::vector<std::string>& pictures, std::function<void()> onFinish);
  LayerLoader() = default;
  bool init(const std::vector<std::string>& pictures, std::function<void()> onFinish);

  // (atlas, alias) pairs; the picture of each atlas is loaded, then its frames registered.
  void addPlists(const std::vector<std::pair<std::string, std::string>>& atlases);
  void start();
  float getLoadingPercent() const;
  bool isFinished() const { return finished_; }
  std::size_t getResourcesCount() const { return resources_.size(); }
  std::size_t getLoadedCount() const { return loaded_; }
  // The layer stays at least this long (seconds) even when loading is quicker.
  void setMinDuration(float seconds) { minDuration_ = seconds; }
  engine::ProgressTimer* getProgressBar() const { return bar_.ptr(); }
  void update(float dt) override;

 private:
  struct Resource {
    std::string picture, atlas, alias;
  };
  void loadNext();

  std::vector<Resource> resources_;
  std::size_t loaded_ = 0;
  std::size_t requested_ = 0;
  float elapsed_ = 0;
  float minDuration_ = -1;
  std::function<void()> onFinish_;
  bool finished_ = false;
  IntrusivePtr<engine::ProgressTimer> bar_;
};
