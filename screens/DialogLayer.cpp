/*
 * Shows a yes/no window and hands the player's choice to the callback given at creation. Buttons
 * reach cb_answer through the layout's "yes" and "no" descriptions, and answered_ lets only the
 * first press through. showForShop wraps this with a callback that opens the shop.
 */
#include "screens/DialogLayer.h"

#include "engine/Director.h"
#include "framework/SmartScene.h"
#include "screens/ShopLayer2.h"

IntrusivePtr<DialogLayer> DialogLayer::create(const std::string& file, Answer answer) {
  auto layer = make_intrusive<DialogLayer>();
  if (!layer->init(file, std::move(answer))) return {};
  return layer;
}

IntrusivePtr<DialogLayer> DialogLayer::createAndRun(const std::string& file, Answer answer) {
  auto dialog = create(file, std::move(answer));
  if (!dialog) return {};
  if (auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene()))
    scene->pushLayer(dialog.ptr(), true);
  return dialog;
}

IntrusivePtr<DialogLayer> DialogLayer::showForShop(const std::string& file, int index, int tab) {
  return createAndRun(file, [index, tab](bool yes) {
    if (!yes) return;
    // The shop is created only after a yes; the running scene is looked up again at that moment,
    // since it may differ from the one the dialog was pushed on.
    auto shop = ShopLayer2::create(index, tab);
    if (!shop) return;
    if (auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene()))
      scene->pushLayer(shop.ptr(), true);
  });
}

bool DialogLayer::init(const std::string& file, Answer answer) {
  if (!LayerExt::init()) return false;
  answer_ = std::move(answer);
  setDisapparanceOnBackButton();
  NodeExt::load(file);
  return true;
}

MenuCallback DialogLayer::get_callback_by_description(const std::string& d) {
  if (d == "yes") return [this](engine::Ref*) { cb_answer(true); };
  if (d == "no") return [this](engine::Ref*) { cb_answer(false); };
  return LayerExt::get_callback_by_description(d);
}

void DialogLayer::cb_answer(bool yes) {
  // One answer per dialog, however quickly the buttons are pressed.
  if (answered_) return;
  answered_ = true;
  // Removal may drop the last other reference, so keep holds the dialog alive until answer_ has
  // run.
  IntrusivePtr<DialogLayer> keep(this);
  if (yes)
    removeFromParent();
  else
    disappearance();
  if (answer_) answer_(yes);
}
