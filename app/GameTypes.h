#pragma once
// The engine's value types under the names the game uses.
#include "engine/Types.h"

using Point = engine::Point;
using Size = engine::Size;
using Rect = engine::Rect;
using ColorRGB = engine::Color3B;
using ColorRGBA = engine::Color4B;
using BlendMode = engine::BlendFunc;
