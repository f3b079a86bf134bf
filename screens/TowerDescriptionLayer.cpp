/*
 * Shows a card with a tower's present statistics, the gain from its next level and the price, and
 * offers the upgrade. init() works out these values, publishes them as macros and only then loads
 * the layout that uses them. The purchase itself is the caller's function, kept in upgrade_, whose
 * result decides whether the card closes. Drawing passes through the blur helper, with
 * visitContent() as the plain drawing step.
 */
#include "screens/TowerDescriptionLayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/FileUtils.h"
#include "framework/Language.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"
#include "units/mlTowersInfo.h"

IntrusivePtr<TowerDescriptionLayer> TowerDescriptionLayer::create(const std::string& name, Upgrade upgrade,
                                                                  const std::string& file) {
  auto layer = make_intrusive<TowerDescriptionLayer>();
  if (!layer->init(name, std::move(upgrade), file)) return {};
  return layer;
}

bool TowerDescriptionLayer::init(const std::string& name, Upgrade upgrade, const std::string& file) {
  if (!strTo<bool>(Config::get("lab_usepopup"))) return false;
  if (!LayerExt::init() || !engine::FileUtils::getInstance()->isFileExist(file)) return false;
  name_ = name;
  upgrade_ = std::move(upgrade);
  setDisapparanceOnBackButton();

  auto& towers = mlTowersInfo::shared();
  const int level = UserData::shared().tower_upgradeLevel(name);
  const int top = towers.getLabMaxLevel(name);
  const int next = level < top ? level + 1 : level;  // the last level shows itself again
  // Clamped before the cast, since a negative level would turn into a huge unsigned index.
  const auto at = [](int l) { return static_cast<unsigned>(std::max(l, 0)); };
  std::vector<std::pair<std::string, std::string>> macros = {
      {"tower_name", name},
      {"tower_name_localised", Language::shared().string(name + "_name")},
      {"tower_level", toStr(level)},
      {"tower_levelnext", toStr(next)},
      {"tower_price", toStr(towers.getCostLab(name, at(next)))},
      {"upgrade_availabled", toStr(level < top)},
  };
  struct Stat {
    const char* key;
    int (mlTowersInfo::*get)(const std::string&, unsigned) const;
  };
  for (const Stat& stat : {Stat{"dmg", &mlTowersInfo::get_dmg}, Stat{"rng", &mlTowersInfo::get_rng},
                           Stat{"rte", &mlTowersInfo::get_spd}}) {
    const int now = (towers.*stat.get)(name, at(level));
    // Gain of the next level: 12 now and 15 next gives "+3" and a visible mark. With no gain or a
    // loss the text is empty and the mark hidden.
    const int diff = (towers.*stat.get)(name, at(next)) - now;
    const std::string key = stat.key;
    macros.emplace_back("tower_" + key, toStr(now));
    macros.emplace_back("tower_" + key + "_inc", diff >= 1 ? "+" + toStr(diff) : std::string());
    macros.emplace_back("tower_" + key + "_vis", toStr(diff > 0));
  }
  for (const auto& [key, value] : macros) xmlLoader::macros::set(key, value);
  NodeExt::load(file);
  for (const auto& [key, value] : macros) xmlLoader::macros::erase(key);
  return true;
}

MenuCallback TowerDescriptionLayer::get_callback_by_description(const std::string& d) {
  if (d == "upgrade") return [this](engine::Ref* s) { cb_upgrade(s); };
  return LayerExt::get_callback_by_description(d);
}

// The card stays open when the purchase is refused or no function was given. The extra reference
// keeps the layer alive until the call ends.
void TowerDescriptionLayer::cb_upgrade(engine::Ref*) {
  IntrusivePtr<TowerDescriptionLayer> keep(this);
  if (upgrade_ && upgrade_()) disappearance();
}

void TowerDescriptionLayer::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
  visitWithBlur(renderer, parent, flags);
}

// Calls the base class directly; going through this class's visit() would enter the blur path
// again.
void TowerDescriptionLayer::visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform,
                                         uint32_t flags) {
  LayerExt::visit(renderer, transform, flags);
}
