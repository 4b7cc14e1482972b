// The game's colours, in one place so screens agree.
#pragma once

#include "engine/Math.h"

namespace ws::palette {

constexpr Color kSkyTop = Color::Rgb(0x0c3350);
constexpr Color kInk = Color::Rgb(0x0b2536);          // dark text on light tiles
constexpr Color kFoam = Color::Rgb(0xeafcff);         // light text on the sky
constexpr Color kAqua = Color::Rgb(0x7fe3ef);         // water, highlights
constexpr Color kSand = Color::Rgb(0xffd36b);         // coins, rewards
constexpr Color kShadow = Color{0, 0, 0, 0.35f};
constexpr Color kCard = Color::Rgb(0x12374d);         // cards and panels

}  // namespace ws::palette
