#pragma once
// The standard button: three images (by frame or file name) with labels, a sound on press,
// touch feedback by scaling unless its layout gives "selected"/"unselected" event lists,
// the event "activated" on press, and an optional delay before its callback.
#include <functional>
#include <string>

#include "app/ObServer.h"
#include "engine/Menu.h"
#include "framework/NodeExt.h"
#include "framework/Text.h"

class mlMenuItem : public engine::MenuItemImage, public NodeExt {
 public:
  static IntrusivePtr<mlMenuItem> create();
  static IntrusivePtr<mlMenuItem> create(const std::string& normal, const MenuCallback& callback);
  static IntrusivePtr<mlMenuItem> create(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, const std::string& text,
                                         const std::string& font, const MenuCallback& callback);
  mlMenuItem() = default;
  bool init() override;
  bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                           const std::string& text, const std::string& font, const MenuCallback& callback);

  void setImageNormal(const std::string& name);
  void setImageSelected(const std::string& name);
  void setImageDisabled(const std::string& name);
  const std::string& getImageNormal() const { return imageN_; }
  const std::string& getImageSelected() const { return imageS_; }
  const std::string& getImageDisabled() const { return imageD_; }

  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  // A ".fnt" file, a ".ttf" file or a system font name.
  void setFont(const std::string& font);
  void setFontTTF(const std::string& name);
  void setSystemFont(const std::string& name);
  void setFontSize(float size);
  const std::string& getFont() const { return font_; }
  Text* getLabelNormal() const { return labelN_.ptr(); }
  Text* getLabelSelected() const { return labelS_.ptr(); }
  Text* getLabelDisabled() const { return labelD_.ptr(); }

  void setSound(const std::string& sound) { sound_ = sound; }
  const std::string& getSound() const { return sound_; }
  void setDelayOnActivate(float seconds) { delayOnActivate_ = seconds; }
  float getDelayOnActivate() const { return delayOnActivate_; }
  void setScaleEffect(bool on) { scaleEffect_ = on; }
  bool getScaleEffect() const { return scaleEffect_; }
  // The game's callback; the engine's own callback of the item is on_click.
  void setCallback(const MenuCallback& callback) { callback_game_ = callback; }
  const MenuCallback& getCallback() const { return callback_game_; }
  // The description a layout named the callback by (for tools and diagnostics).
  void setCallbackDescription(const std::string& d) { callbackDescription_ = d; }
  const std::string& getCallbackDescription() const { return callbackDescription_; }

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;
  virtual void on_click(engine::Ref* sender);
  // The item's rectangle in its parent's space.
  Rect rect() const { return engine::MenuItem::rect(); }

  ObServer<mlMenuItem, std::function<void(mlMenuItem*)>> observerSelected;
  ObServer<mlMenuItem, std::function<void(mlMenuItem*)>> observerUnselected;

  static constexpr int kScaleActionTag = 291;

 protected:
  void scaleImages(float to);
  void placeImage(engine::Node* image);
  void rebuildLabels();

  std::string imageN_, imageS_, imageD_;
  IntrusivePtr<Text> labelN_, labelS_, labelD_;
  std::string text_;
  std::string font_;
  std::string fontTTF_;
  std::string systemFont_;
  float fontSize_ = 0;
  std::string sound_ = "##sound_button##";
  float delayOnActivate_ = 0;
  bool scaleEffect_ = true;
  MenuCallback callback_game_;
  std::string callbackDescription_;
};
