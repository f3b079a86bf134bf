#pragma once
// A layer built from a layout: it appears on its first entry into the running scene (event
// list "appearance"), disappears through "disappearance" (or removes itself when it has no
// such list), can close on the back key and can show a waiting overlay over itself.
#include <string>

#include "engine/Layer.h"
#include "framework/NodeExt.h"

class SmartScene;

class LayerExt : public engine::Layer, public NodeExt {
 public:
  static IntrusivePtr<LayerExt> create();
  LayerExt() = default;
  bool init() override;
  void onEnter() override;

  // "close"/"disappearance", "runevent:NAME", "openurl:CONFIGKEY"; anything else empty.
  MenuCallback get_callback_by_description(const std::string& description) override;
  virtual void appearance();
  virtual void disappearance();

  // The scene holding this layer when it is a SmartScene, otherwise null.
  SmartScene* getSmartScene() const;
  // Releasing the back key (Escape) runs disappearance().
  void setDisapparanceOnBackButton();

  void initBlockLayer(const std::string& image);
  // Pushes the overlay on the scene for at most duration seconds.
  void pushBlockLayer(bool showIcon, float duration);
  void popBlockLayer();
  LayerExt* getBlockLayer() const { return blockLayer_.ptr(); }
  engine::Node* getBlockIcon() const { return blockIcon_.ptr(); }

 protected:
  IntrusivePtr<LayerExt> blockLayer_;
  IntrusivePtr<engine::Node> blockIcon_;
  IntrusivePtr<engine::Action> iconRotation_;
  bool firstEnter_ = true;
};
