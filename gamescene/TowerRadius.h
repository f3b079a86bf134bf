#pragma once
// The shared range ellipse the tower menus show around a place or a tower.
#include "app/GameTypes.h"

void showRadius(const Point& center, float radius);
void hideRadius();
bool radiusTowerIsHidden();
