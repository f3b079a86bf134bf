#pragma once
// The list shops' common frame: the layout's "bg" backdrop covers the screen's width, and the
// list hangs 10 units below its top edge, scrolling vertically inside `visibleHeight` (scaled
// with the backdrop) in a grid of the layout parameter "gridsize".
#include <algorithm>
#include <cmath>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "framework/ScrollMenu.h"

inline void placeListUnderBackdrop(ScrollMenu& list, float visibleHeight) {
  const Size win = engine::Director::getInstance()->getWinSize();
  float scale = 1;
  float top = win.height;
  if (engine::Node* bg = list.getChildByName("bg")) {
    const Size s = bg->getContentSize();
    if (s.width > 0) scale = std::max(1.f, win.width / s.width);
    bg->setScale(scale);
    top = bg->getPositionY() + s.height * scale / 2;
  }
  const float visible = visibleHeight * scale;
  const Size grid = strToSize(list.getParamCollection().get("gridsize", "600x-150"));
  list.setGridSize(Size(grid.width, -std::abs(grid.height)));
  list.setAlignedStartPosition(Point((win.width - grid.width) / 2, top - 10));
  list.setScissorRect(Rect(0, top - 10 - visible, win.width, visible));
  list.setScissorEnabled(true);
  list.setScrollEnabled(true);
  list.setAllowScrollByX(false);
}
