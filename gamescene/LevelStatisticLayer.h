#pragma once
// The end-of-level window: victory, defeat or the survival ending, with the rewards and the
// level's numbers; restart the level or go back to the map.
#include "board/BoardTypes.h"
#include "framework/LayerExt.h"

class LevelStatisticLayer : public LayerExt {
 public:
  enum class Result { defeat = 0, victory = 1, neutral = 2 };
  static IntrusivePtr<LevelStatisticLayer> create(Result result, int gold, int tickets, int fuel, const FinishLevelParams& params);
  bool init(Result result, int gold, int tickets, int fuel, const FinishLevelParams& params);
  MenuCallback get_callback_by_description(const std::string& name) override;
  void restart();
  void disappearance() override;
  void onEnter() override;
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  Result getResult() const { return result_; }
  bool getUseDialog() const { return useDialog_; }

 private:
  Result result_ = Result::defeat;
  bool useDialog_ = false;
  bool leaving_ = false;
  int fuelCost_ = 0;
};
