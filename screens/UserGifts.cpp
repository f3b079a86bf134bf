/*
 * Shows the next gift of a fixed sequence and pays it when the button is pressed. Loading the
 * layout fills awards_, the saved "gift_counter" picks the entry, and getGift() pays it and
 * advances the counter for the next opening.
 */
#include "screens/UserGifts.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/FileUtils.h"
#include "framework/Factory.h"
#include "framework/Text.h"
#include "progress/UserData.h"

IntrusivePtr<UserGifts> UserGifts::create() {
  auto layer = make_intrusive<UserGifts>();
  if (!layer->init()) return {};
  return layer;
}

bool UserGifts::init() {
  if (!strTo<bool>(Config::get("useUsersGift"))) return false;
  if (!LayerExt::init() || !engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  NodeExt::load(kLayout);
  const int k = UserData::shared().get<int>("gift_counter", 0);
  // The counter is not wrapped here: with five awards, a counter of 5 means the sequence is used
  // up and no window is made.
  if (k < 0 || static_cast<size_t>(k) >= awards_.size()) return false;
  auto* bonus = dynamic_cast<AwardBonus*>(awards_[static_cast<size_t>(k)].ptr());
  if (!bonus) return false;
  if (engine::Node* picture = getChildByPath("gifts/" + toStr(bonus->getBonusIndex()))) picture->setVisible(true);
  if (bonus->getCount() > 1)
    if (auto* count = dynamic_cast<Text*>(getChildByPath("gifts/count"))) {
      count->setString("x" + toStr(bonus->getCount()));
      count->setVisible(true);
    }
  setDisapparanceOnBackButton();
  return true;
}

bool UserGifts::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name != "awards") return LayerExt::loadXmlEntity(name, element);
  awards_.clear();
  for (auto a : element.children()) {
    if (a.type() != pugi::node_element) continue;
    auto award = Factory::shared().build<Award>(a.attribute("type").as_string());
    // Unknown types are skipped, so the counter indexes the awards that were built, not the XML
    // elements.
    if (!award) continue;
    award->load(a);
    awards_.push_back(award);
  }
  return true;
}

MenuCallback UserGifts::get_callback_by_description(const std::string& d) {
  if (d == "get_gift") return [this](engine::Ref*) { getGift(); };
  return nullptr;
}

void UserGifts::getGift() {
  // One award per opening, however often the button is pressed.
  if (taken_ || awards_.empty()) return;
  // Set before the award is paid, so a repeated press finds it already taken.
  taken_ = true;
  auto& ud = UserData::shared();
  const int k = ud.get<int>("gift_counter", 0);
  const size_t n = awards_.size();
  // Keeps the index within 0 to n-1 even for a negative counter: with five awards, -1 gives 4.
  const size_t index = static_cast<size_t>(((k % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n));
  awards_[index]->get();
  ud.write<int>("gift_counter", k + 1);
  ud.save();
  IntrusivePtr<UserGifts> keep(this);
  disappearance();
}
