#pragma once
// Every countable resource as one integer balance per kind. Subscribers of a kind are called
// with the new balance after each change; a saved change also writes "scores_" + kind into
// the saved-data document (the caller saves the file).
#include <functional>
#include <map>
#include <string>

#include "app/ObServer.h"
#include "app/Singlton.h"

// Currency kinds; the numbers are part of the saved data and of every data file.
namespace currency {
constexpr int kGears = 0;  // in-level money
constexpr int kGold = 1;
constexpr int kLives = 2;  // in-level
constexpr int kFuel = 3;
constexpr int kFuelTimer = 4;  // seconds to the next unit of fuel
constexpr int kStars = 5;
constexpr int kTickets = 6;
}  // namespace currency

class ScoreCounter : public Singlton<ScoreCounter> {
  friend class Singlton<ScoreCounter>;

 public:
  using Observer = ObServer<ScoreCounter, std::function<void(int)>>;

  int getMoney(int kind) const;
  void change(int kind, int delta, bool save);
  void addMoney(int kind, int amount, bool save) { change(kind, amount, save); }
  // reason names the cause ("game:buildtower:" + name, ...); it does not change the balance.
  void subMoney(int kind, int amount, bool save, const std::string& reason = "");
  void setMoney(int kind, int value, bool save);
  Observer& observer(int kind) { return observers_[kind]; }

  // Restores the saved campaign balances (kinds 0..6, values of 1 or more).
  void onCreate() override;

 protected:
  ScoreCounter() = default;

 private:
  std::map<int, int> balances_;
  std::map<int, Observer> observers_;
};
