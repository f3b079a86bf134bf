/*
 * Holds one int balance per kind. Setting, subtracting and restoring run through change(), which
 * clamps the sum, notifies the kind's subscribers and then writes the saved entry if asked.
 */
#include "progress/ScoreCounter.h"

#include <algorithm>
#include <climits>

#include "progress/Saturate.h"
#include "progress/UserData.h"

int ScoreCounter::getMoney(int kind) const {
  auto it = balances_.find(kind);
  return it == balances_.end() ? 0 : it->second;
}

void ScoreCounter::setMoney(int kind, int value, bool save) {
  // With 40 stored, setting 60 becomes a change of +20. Setting the present value again is a
  // change of 0 and still notifies.
  change(kind, saturated(static_cast<long long>(value) - getMoney(kind)), save);
}

void ScoreCounter::change(int kind, int delta, bool save) {
  int& stored = balances_[kind];
  stored = saturated(static_cast<long long>(stored) + delta);
  auto it = observers_.find(kind);
  if (it != observers_.end()) {
    const int balance = balances_[kind];
    it->second.notify(balance);
  }
  // The balance as it stands now: a subscriber may have changed it again (the fuel timer does).
  if (save) Singlton<UserData>::shared().write<int>("scores_" + toStr<int>(kind), balances_[kind]);
}

void ScoreCounter::subMoney(int kind, int amount, bool save, const std::string& reason) {
  (void)reason;
  change(kind, -amount, save);
}

void ScoreCounter::onCreate() {
  auto& ud = Singlton<UserData>::shared();
  for (int kind = 0; kind <= currency::kTickets; ++kind) {
    int value = ud.get<int>("scores_" + toStr<int>(kind), 0);
    // A kind left out here reads as 0 through getMoney().
    if (value >= 1) change(kind, value, false);
  }
}
