// Project constants: layers, layer masks, tags, drawing layers and game configuration.
// Objects carry their tag as text, so code names a tag through GameTags and compares
// GameTagText(tag) with the object's tag; the pipe-head contact test compares the layer
// number (PipeHead, 8). Banner anchor codes live with the adverts (ads/AdTypes.h).
#pragma once

#include <string_view>

#include "engine/ui/Graphics.h"

namespace ws {

struct GameLayers {
  enum Value : int { Default = 0, TransparentFX = 1, Ignore_Raycast = 2, Water = 4, UI = 5, PipeHead = 8 };
};

// One bit per layer.
struct GameLayerMasks {
  enum Value : int {
    Default = 1 << GameLayers::Default,
    TransparentFX = 1 << GameLayers::TransparentFX,
    Ignore_Raycast = 1 << GameLayers::Ignore_Raycast,
    Water = 1 << GameLayers::Water,
    UI = 1 << GameLayers::UI,
    PipeHead = 1 << GameLayers::PipeHead,
  };
};

enum class GameTags {
  Untagged = 0,
  Respawn = 1,
  Finish = 2,
  EditorOnly = 3,
  MainCamera = 4,
  Player = 5,
  GameController = 6,
  finish_path = 7,
  valve = 8,
  other_pies = 9,
  collumn_pie = 10,
  pipe_curve_double = 11,
  pipe_static = 12,
  pipe_straight_cross = 13,
  boongke = 14,
};

// The tag's text as objects carry it ("pipe_static"); "Untagged" for values outside the table.
std::string_view GameTagText(GameTags tag);

// The engine's drawing layers under the project's names.
struct GameSortingLayers {
  static constexpr SortingLayer BackGround = SortingLayer::BackGround;
  static constexpr SortingLayer Default = SortingLayer::Default;
  static constexpr SortingLayer Top = SortingLayer::Top;
};

struct GameConfigs {
  static constexpr int level_items_per_page = 24;
  // Whether the home screen has been shown once in this run (false when the run's services
  // are new).
  static bool SplashShowed();
  static void SetSplashShowed(bool shown);
};

}  // namespace ws
