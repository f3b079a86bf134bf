#pragma once
// The bonus item box of a level: the player opens it, picks one of the owned bonus items
// and drops it on a road. Counts come from the saved data; an empty slot leads to the shop.
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/Menu.h"
#include "framework/FiniteState.h"
#include "framework/IntrusivePtr.h"
#include "framework/NodeExt.h"

class mlMenuItem;

// The first-run grant of bonus items ("ini/bonusitems.xml" "initcount", else "default"),
// once per installation.
void checkDefaultBonusesItems();

class BoxMenu : public engine::Menu, public NodeExt {
 public:
  enum State { kClose = 0, kOpen = 1, kWait = 2 };

  static IntrusivePtr<BoxMenu> create(const std::string& file);
  BoxMenu() = default;
  bool init(const std::string& file);
  using engine::Menu::init;

  void init_machine();
  void initBonusItems();
  void displayCountItems();
  void startTimerDesc(int slot);
  void stopTimerDesc(int slot);
  void callback_close();
  void callback_open();
  void callback_wait();
  void close_deactivate();
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  bool createItem(const Point& screenPoint);
  void close();
  bool isItemSelected() const;
  void update(float dt) override;
  void onEnter() override;
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  using NodeExt::setProperty;
  MenuCallback get_callback_by_description(const std::string& name) override;

  // Sends an event to the box's machine and applies it at once.
  void send(int event);
  int getState() const;
  unsigned getSelectedItem() const { return selected_; }
  const std::vector<std::string>& getItemNames() const { return names_; }
  mlMenuItem* getItem(unsigned slot) const;
  bool isAlwaysOpen() const { return alwaysOpen_; }
  bool getUseDialog() const { return useDialog_; }
  int getDescriptionSlot() const { return descSlot_; }
  void pressItem(unsigned slot);

 private:
  FiniteState::Machine machine_;
  unsigned selected_ = 0;
  int descSlot_ = 0;
  float descTimer_ = 0;
  bool waiting_ = false;
  std::vector<std::string> names_;
  bool alwaysOpen_ = false;
  bool useDialog_ = false;
  std::vector<mlMenuItem*> items_;  // children, by slot - 1
};
