/*
 * Loads its layout from XML once the base layer is ready and answers the button names found there,
 * so the layout decides the look and this code the effect; other names go to LayerExt.
 */
#include "gamescene/DialogRestartGame.h"

#include "engine/Director.h"

IntrusivePtr<DialogRestartGame> DialogRestartGame::create() {
  auto dialog = make_intrusive<DialogRestartGame>();
  if (!dialog->init()) return {};
  return dialog;
}

bool DialogRestartGame::init() {
  if (!LayerExt::init()) return false;
  setDisapparanceOnBackButton();
  NodeExt::load("ini/maings/dialogclosegame.xml");
  return true;
}

MenuCallback DialogRestartGame::get_callback_by_description(const std::string& name) {
  if (name == "yes") return [](engine::Ref*) { engine::Director::getInstance()->end(); };
  if (name == "no") return [this](engine::Ref*) { disappearance(); };
  return LayerExt::get_callback_by_description(name);
}
