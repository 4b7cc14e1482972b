// The shop's two authored catalogues -- pipe skins and backgrounds -- as records in catalogue
// order, the holders the managers and screens ask for a record, the strict reader of the data
// files under assets/shop/, the writer and the designer commands that edit those files.
//
//   assets/shop/pipe_skins.json    {"pipeEmptys": [...], "items": [{"key": "0", "name": "Brass",
//                                   "type": "Free", "cost": 0, "isDefault": true,
//                                   "pipeEmptys": [10 paths], "pipeFulls": [10 paths]}, ...]}
//   assets/shop/backgrounds.json   {"backgrounds": [...], "backgroundIcons": [...],
//                                   "items": [{"key": "0", ..., "background": path, "icon": path}]}
//
// Reading is strict because the files are authored by hand: every problem is reported (not only
// the first), each naming the file, the entry's key and the field, and a catalogue with any
// problem is not used at all. What the reader refuses:
//   - text that is not JSON, nested deeper than kMaxCatalogueDepth, or giving a field twice
//     in one object;
//   - a field it does not know, at the top or in an entry (a typo must not pass silently);
//   - an entry without a non-empty string `key`, a key used twice, an empty `name`, a `type`
//     other than Free / RewardAds / Coin / LuckySpin, a `cost` that is not an integer in
//     0..2^31-1, an `isDefault` that is not a bool;
//   - a sprite path that is absolute, contains "..", or names no file under the asset folder;
//   - a pipe skin whose `pipeEmptys` or `pipeFulls` does not hold exactly kPipeSpriteCount
//     sprites: every tile and the skin's icon and shop face take one sprite by index, so a
//     shorter list would leave some tiles in another skin's look. (The designer command that
//     makes records writes empty `pipeFulls`; the reader refuses them until they are filled.)
// The top-level lists (`pipeEmptys`, `backgrounds`, `backgroundIcons`) are inputs of the
// designer commands only; they may be empty or absent, and their paths are checked too.
//
// Written files are nlohmann's dump(2) plus a final newline, fields in the order above.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SerializableMap.h"

namespace ws {

// How an item is obtained. The numbers are the stored enumeration's.
enum class ShopItemType : int32_t {
  Free = 0,       // granted on the first run; always selectable
  RewardAds = 1,  // unlocked by one rewarded advert in the shop
  Coin = 2,       // bought for `cost` coins
  LuckySpin = 3,  // only from the wheel, gifts or a notification reward; never sold
};

// "Free", "RewardAds", "Coin", "LuckySpin".
const char* ShopItemTypeName(ShopItemType type);

// Sprite indices of a pipe skin; both lists of a skin hold kPipeSpriteCount, indexed alike.
namespace pipe_sprite {
constexpr int kStraight = 0;
constexpr int kIcon = 1;  // the skin's icon (wheel, gifts, "New pipe!"); no tile wears it
constexpr int kCurve = 2;
constexpr int kShopFace = 3;  // the skin's face on its shop entry; no tile wears it
constexpr int kCrossLeftRight = 4;
constexpr int kCrossTopBottom = 5;
constexpr int kDoubleCurveA = 6;
constexpr int kDoubleCurveB = 7;
constexpr int kValve = 8;
constexpr int kGoal = 9;
}  // namespace pipe_sprite
constexpr int kPipeSpriteCount = 10;

// One pipe skin. Sprites are paths under the asset folder.
struct ShopItemModel {
  std::string name;  // shown on the shop entry
  ShopItemType type = ShopItemType::Free;
  int32_t cost = 0;
  bool isDefault = false;  // authored flag; no logic consults it
  std::vector<std::string> pipeFulls;   // the look full of water, one per sprite index
  std::vector<std::string> pipeEmptys;  // the empty look, same indexing
};

// One background.
struct ShopBackGroundModel {
  std::string name;
  ShopItemType type = ShopItemType::Free;
  int32_t cost = 0;
  bool isDefault = false;
  std::string background;  // the full picture behind the board
  std::string icon;        // thumbnail for the shop, the wheel, gifts and announcements
};

// Key -> record, iterated in catalogue order.
using ShopItemModelGroup = SerializableMap<std::string, ShopItemModel>;
using ShopBackGroundModelGroup = SerializableMap<std::string, ShopBackGroundModel>;

// The pipe-skin catalogue.
class ShopItemsManager {
 public:
  using Record = ShopItemModel;
  using Group = ShopItemModelGroup;

  ShopItemModelGroup ShopItemGroup;
  std::vector<std::string> pipeEmptys;  // the designer command's shared empty look

  // The record of `key`, or nullptr when the catalogue has none.
  const ShopItemModel* GetItem(const std::string& key) const { return ShopItemGroup.Find(key); }

  // Designer command: replaces the catalogue by 7 records "0".."6", each RewardAds at cost 0
  // with the shared pipeEmptys and an empty pipeFulls for the designer to fill.
  void QuickGenerateShopItemGroup();
};

// The background catalogue.
class ShopBackGroundItems {
 public:
  using Record = ShopBackGroundModel;
  using Group = ShopBackGroundModelGroup;

  ShopBackGroundModelGroup ShopItemGroup;
  std::vector<std::string> backgrounds;      // designer command inputs, paired by index
  std::vector<std::string> backgroundIcons;

  const ShopBackGroundModel* GetItem(const std::string& key) const { return ShopItemGroup.Find(key); }

  // Designer command: keeps the records and appends one per entry of `backgrounds`, keys
  // counting on from the number of records (passing over a key already taken, which would
  // overwrite its record), Coin at 15000, with the i-th background and icon (an icon list
  // shorter than `backgrounds` leaves the later icons empty).
  void QuickGenerateShopItemGroup();
  // Designer commands: sort `backgrounds` / `backgroundIcons` by sprite name (the file name,
  // then the whole path), so the two lists pair up by index before generating.
  void SortBG();
  void SortBGIcons();
};

// What a read gave: the holder when there were no errors, and every error found.
template <typename Holder>
struct CatalogueRead {
  std::shared_ptr<Holder> holder;  // null when errors is not empty
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

constexpr int kMaxCatalogueDepth = 16;  // the format nests four deep
constexpr const char* kPipeCatalogueFile = "shop/pipe_skins.json";        // under the asset folder
constexpr const char* kBackgroundCatalogueFile = "shop/backgrounds.json";

// How strict a pipe-skin read is: the game's, or a designer command's (which reads a file the
// record generator wrote, whose skins' lists are still being filled: any length passes).
enum class SkinLists { Complete, Draft };

// Reads `text`, naming it `fileLabel` in errors; sprite paths must name files under `assetDir`.
CatalogueRead<ShopItemsManager> ParsePipeCatalogue(const std::string& text, const std::string& fileLabel,
                                                   const std::string& assetDir,
                                                   SkinLists lists = SkinLists::Complete);
CatalogueRead<ShopBackGroundItems> ParseBackgroundCatalogue(const std::string& text, const std::string& fileLabel,
                                                            const std::string& assetDir);
// The same for a file; a missing or unreadable file is one error.
CatalogueRead<ShopItemsManager> ReadPipeCatalogue(const std::string& path, const std::string& assetDir,
                                                  SkinLists lists = SkinLists::Complete);
CatalogueRead<ShopBackGroundItems> ReadBackgroundCatalogue(const std::string& path, const std::string& assetDir);

// The file text of a catalogue (dump(2) and a final newline).
std::string PipeCatalogueText(const ShopItemsManager& catalogue);
std::string BackgroundCatalogueText(const ShopBackGroundItems& catalogue);

// Writes `text` to a temporary file beside `path`, then renames it over `path`, so a failed
// write (full disk, read-only folder) leaves the old file as it was. Empty on success, else why.
std::string WriteCatalogueFile(const std::string& path, const std::string& text);

// Both catalogues of the current services' asset folder, read once per services (the game's
// run, or one test) on first use. When a file has errors they are logged, and its holder is an
// empty catalogue; `errors` keeps them for start-up, which refuses to start the game.
struct ShopCatalogues {
  std::shared_ptr<const ShopItemsManager> pipes;
  std::shared_ptr<const ShopBackGroundItems> backgrounds;
  std::vector<std::string> errors;
};
const ShopCatalogues& LoadedShopCatalogues();

}  // namespace ws
