// Ownership and selection of the shop's cosmetics: which pipe skins and backgrounds the player
// owns, which one of each is worn, and the components that dress tiles and backdrops in it.
//
//   ShopManagerPipe* pipes = ShopManagerPipe::Instance();
//   if (pipes && !pipes->IsItemBought("3")) pipes->UnlockItem("3", true);   // owns and wears it
//   const ShopItemModel* skin = pipes->CurrentItemModel();
//
// Two persistent singletons with one shared body: ShopManagerPipe and ShopManagerBackground
// differ only in their catalogue, their stored keys and the event a selection raises. They live
// on the first scene (content/ShopContent.cpp) and survive every scene load; a copy made later
// (the play scene carries one too, so a run started on it alone is dressed as well) removes
// itself.
//
// Stored values (preference store):
//   "pipe_bought_keys" / "background_bought_keys"   owned keys as a JSON array of strings, no
//       whitespace, in unlock order, e.g. ["0","3"]; empty or absent: nothing owned
//   "current_select_pipe_key" / "current_select_background_key"   the worn key; absent reads
//       "0", and nothing writes it until something is selected
// The owned list is read once at start and kept in memory; every unlock writes it whole.
// The selection is read from the store at every call.
//
// Start-up (Awake):
//   1. read the owned list;
//   2. when it is empty (first run, or stored as "" or "[]"): unlock every Free record in
//      catalogue order, without selecting; each logs "Unlock item: <key>" and writes the list;
//   3. at every start, not only the first: a stored selection of "" with a non-empty owned list
//      selects the first owned key (a start that wrote "" must not leave the board undressed);
//   4. the current record is the catalogue's record of the selection, or null.
// An owned list that cannot be read (not JSON, or not a list of strings) is never taken for an
// empty one and written back over: its text is first copied to "<key>_unreadable" (or
// "_unreadable_2", ... when that already holds another text), the fault is logged, and the
// free items are granted on top, as on a first run.
//
// Dressing (PipeClothes, BackGroundClothes) happens when the component wakes -- so a tile's
// first frame already wears the skin -- and again on every selection event. In a scene without
// the shop managers (level previews, the board tools) the authored look stays, unlogged. A
// failure (no current record, a sprite index past the end of the skin's list) logs
// "On Change Pipe Clothes" / "On Change Background Clothes" and the error and leaves every
// renderer not yet set as it was: the old look stays.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/ShopCatalogue.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Sprite.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

namespace ws {

class Image;
class SpriteRenderer;

// The shared body of both managers. Derived names its stored keys (ItemsBoughtKey,
// CurrentUseItemKey, BackupKey), Holder is its catalogue holder and Event its selection event.
template <typename Derived, typename Holder, typename Event>
class ShopManagerBase : public SingletonDontDestroyMono<Derived> {
 public:
  using Record = typename Holder::Record;
  using Group = typename Holder::Group;
  static constexpr const char* kDefaultKey = "0";

  // Keys of owned items in unlock order; the in-memory copy of the stored list.
  std::vector<std::string> ItemsBoughtData;
  // The catalogue; set before the component wakes (content does). Unset: the catalogue read
  // from the asset folder at start (LoadedShopCatalogues).
  std::shared_ptr<const Holder> shopItemManager;

  void Awake() override;

  const Group& GetItemGroup() const;
  // The record of `key`, or nullptr when the catalogue has none.
  const Record* GetShopItemModelByKey(const std::string& key) const;
  bool IsItemBought(const std::string& key) const;
  // Whether the stored selection is `key` (read from the store at each call).
  bool IsItemChoosed(const std::string& key) const;
  // The stored selection; "0" when none is stored.
  std::string GetCurrentUseItem() const;
  // Stores the selection only (no event, the current record stays).
  void SetCurrentUseItem(const std::string& key);
  // Stores the selection, makes its record current (null when not in the catalogue) and
  // raises the selection event with `key`.
  void SelectItem(const std::string& key);
  // A key not yet owned is added (logged "Unlock item: <key>") and the whole list stored; then
  // it is selected when IsSelectItem. An owned key is always selected, whatever IsSelectItem.
  void UnlockItem(const std::string& key, bool IsSelectItem);
  // Catalogue keys, in catalogue order, that are not owned.
  std::vector<std::string> GetItemsNotBought() const;
  // A uniformly drawn key of GetItemsNotBought; "" when everything is owned.
  std::string GetRandomItemDidNotBought() const;
  // A uniformly drawn key of the whole catalogue; "" when the catalogue is empty.
  std::string GetRandomItem() const;
  // The record of the selection, or nullptr.
  const Record* CurrentItemModel() const { return currentItemModel_; }
  // The stored owned list; empty when absent, empty or unreadable.
  std::vector<std::string> GetItemsBoughtData() const;
  // Stores `list` as the owned list (JSON array, no whitespace). False when the store could
  // not save it now (it keeps it and saves it with its next good write).
  bool SaveBoughtItems(const std::vector<std::string>& list) const;

 protected:
  // Hook for a derived manager to follow the current record (the pipe skin's sprites).
  virtual void OnCurrentChanged() {}

 private:
  const Holder& Catalogue() const;
  void LoadOwnedList();
  void BackUpUnreadable(const std::string& raw);

  const Record* currentItemModel_ = nullptr;
};

// Pipe skins.
class ShopManagerPipe : public ShopManagerBase<ShopManagerPipe, ShopItemsManager, OnItemSelected> {
 public:
  static constexpr const char* ItemsBoughtKey = "pipe_bought_keys";
  static constexpr const char* CurrentUseItemKey = "current_select_pipe_key";
  static constexpr const char* BackupKey = "pipe_bought_keys_unreadable";
  static constexpr const char* kKindText = "pipe skin";

  // The current skin's sprites, resolved once per selection so a re-dress of the board is a
  // pointer copy per tile (empty when there is no current record).
  const std::vector<Sprite>& CurrentEmptySprites() const { return emptySprites_; }
  const std::vector<Sprite>& CurrentFullSprites() const { return fullSprites_; }

 protected:
  void OnCurrentChanged() override;

 private:
  std::vector<Sprite> emptySprites_, fullSprites_;
};

// Backgrounds.
class ShopManagerBackground : public ShopManagerBase<ShopManagerBackground, ShopBackGroundItems, OnBackGroundSelected> {
 public:
  static constexpr const char* ItemsBoughtKey = "background_bought_keys";
  static constexpr const char* CurrentUseItemKey = "current_select_background_key";
  static constexpr const char* BackupKey = "background_bought_keys_unreadable";
  static constexpr const char* kKindText = "background";
};

// Tile sprites are read at 128 pixels a unit, as the tile templates read them.
constexpr float kPipeSpritePixelsPerUnit = 128;

// Wears sprite `index` of the current pipe skin: the empty look on `emptyClothes` (the tile's
// body) and the full look on `fullClothes` (a channel's water, or the goal's fill). Either may
// be absent.
class PipeClothes : public Component {
 public:
  int32_t index = 0;
  Ref<SpriteRenderer> emptyClothes;
  Ref<SpriteRenderer> fullClothes;

  void Awake() override;
  void OnDestroy() override;
  // Dresses the tile now; false (old look kept; logged unless no manager runs) when it cannot.
  bool Dress();

 private:
  void OnItemSelectedHandler(const OnItemSelected& e);
};

// Wears the current background on the sprite renderer and the image of its own object (found
// when it wakes; either may be absent).
class BackGroundClothes : public Component {
 public:
  Ref<SpriteRenderer> spriteRender;
  Ref<Image> imageRender;

  void Awake() override;
  void OnDestroy() override;
  bool Dress();

 private:
  void OnBackGroundSelectedHandler(const OnBackGroundSelected& e);
};

}  // namespace ws
