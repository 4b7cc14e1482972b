// The shop managers' shared body, the pipe skin's resolved sprites, and the two dressing
// components (see the header).
#include "economy/ShopManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

// Keeps the owned keys and the one worn key of pipe skins and backgrounds in the preference store,
// and puts the worn look on scene objects. One template body serves both kinds; its type arguments
// supply the store keys, the catalogue and the event. A manager's Awake restores ownership first,
// then resolves the worn key to a catalogue record. Every later change runs through SelectItem,
// which stores the key, refreshes the cached record and only then fires the event. The clothes
// components answer that event by reading the manager's cached state, so the cache must be current
// before it fires.
constexpr int kMaxBackupKeys = 100;  // "_unreadable" .. "_unreadable_100": more is a runaway

// The owned list as stored: ["0","3"], no whitespace. A key that is not valid UTF-8 (only a
// caller's bug can make one) is stored with U+FFFD in its place rather than throwing.
std::string EncodeKeys(const std::vector<std::string>& keys) {
  // The -1 keeps the dump on one line, and the false leaves non-ASCII characters as UTF-8 instead
  // of escaping them.
  return nlohmann::json(keys).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The stored text as a list of keys; false when it is not a JSON array of strings. Empty text
// is an empty list.
bool DecodeKeys(const std::string& text, std::vector<std::string>* out) {
  out->clear();
  if (text.empty()) return true;
  // With exceptions turned off, bad text comes back as a discarded value, which the next line
  // tests along with the array check.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return false;
  for (const auto& element : doc) {
    // Keys read before the bad element stay in `out`: ["0", 3] returns false with "0" already
    // pushed. A caller that gets false must not treat the list as complete.
    if (!element.is_string()) return false;
    out->push_back(element.get<std::string>());
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Managers

template <typename D, typename H, typename E>
void ShopManagerBase<D, H, E>::Awake() {
  SingletonDontDestroyMono<D>::Awake();
  // A duplicate must stop here, before it loads the list or grants and saves anything.
  if (this->IsDuplicate()) return;
  LoadOwnedList();
  // Reached on a first run and after unreadable data. Each free item is added and saved without
  // being selected, so the worn key stays as stored, or the default if none is.
  if (ItemsBoughtData.empty()) {
    for (const auto& [key, record] : Catalogue().ShopItemGroup)
      if (record.type == ShopItemType::Free) UnlockItem(key, false);
  }
  PreferenceStore& store = PreferenceStore::Current();
  // HasKey separates a selection stored as empty text from one never stored; the latter reads as
  // kDefaultKey and needs no repair.
  if (!ItemsBoughtData.empty() && store.HasKey(D::CurrentUseItemKey) && GetCurrentUseItem().empty()) {
    Log::Info(std::string("shop: the stored ") + D::kKindText + " selection is empty; wearing the first owned, \"" +
              ItemsBoughtData.front() + "\"");
    // SelectItem already resolves the record and refreshes the sprites, hence the return. The
    // normal path below does the same work but fires no event.
    SelectItem(ItemsBoughtData.front());
    return;
  }
  currentItemModel_ = GetShopItemModelByKey(GetCurrentUseItem());
  OnCurrentChanged();
}

template <typename D, typename H, typename E>
void ShopManagerBase<D, H, E>::LoadOwnedList() {
  const std::string raw = PreferenceStore::Current().GetString(D::ItemsBoughtKey);
  if (DecodeKeys(raw, &ItemsBoughtData)) return;
  BackUpUnreadable(raw);
  // Drops any keys decoded before the bad element, so that Awake sees an empty list and grants the
  // free items.
  ItemsBoughtData.clear();
}

template <typename D, typename H, typename E>
void ShopManagerBase<D, H, E>::BackUpUnreadable(const std::string& raw) {
  PreferenceStore& store = PreferenceStore::Current();
  std::string backup = D::BackupKey;
  // Looks for a slot that is unused or already holds this same text, so meeting the same bad text
  // again takes no new slot. If the plain key and "_2" hold other texts, the copy goes to "_3"; if
  // every slot is taken, the last one is reused.
  for (int n = 2; n <= kMaxBackupKeys && store.HasKey(backup) && store.GetString(backup) != raw; ++n)
    backup = std::string(D::BackupKey) + "_" + std::to_string(n);
  // A failed write is kept by the store and saved with its next good one, so the unlocks below
  // (which overwrite the list) cannot reach the file before this copy does.
  if (store.GetString(backup) != raw || !store.HasKey(backup)) store.SetString(backup, raw);
  Log::Error(std::string("shop: the stored ") + D::kKindText + " ownership (\"" + D::ItemsBoughtKey +
             "\") is not a JSON list of keys; its text is kept under \"" + backup +
             "\" and the free items are granted again");
}

template <typename D, typename H, typename E>
const H& ShopManagerBase<D, H, E>::Catalogue() const {
  // A holder assigned to this manager takes precedence over the shared catalogue.
  if (shopItemManager) return *shopItemManager;
  // The choice is made at compile time because the two branches return different types, and only
  // the one matching H may be compiled.
  if constexpr (std::is_same_v<H, ShopItemsManager>) return *LoadedShopCatalogues().pipes;
  else return *LoadedShopCatalogues().backgrounds;
}

template <typename D, typename H, typename E>
const typename H::Group& ShopManagerBase<D, H, E>::GetItemGroup() const {
  return Catalogue().ShopItemGroup;
}

template <typename D, typename H, typename E>
const typename H::Record* ShopManagerBase<D, H, E>::GetShopItemModelByKey(const std::string& key) const {
  // The pointer refers to the catalogue's own record and is null for an unknown key, so callers
  // have to test it.
  return Catalogue().GetItem(key);
}

template <typename D, typename H, typename E>
bool ShopManagerBase<D, H, E>::IsItemBought(const std::string& key) const {
  return std::find(ItemsBoughtData.begin(), ItemsBoughtData.end(), key) != ItemsBoughtData.end();
}

template <typename D, typename H, typename E>
bool ShopManagerBase<D, H, E>::IsItemChoosed(const std::string& key) const {
  return GetCurrentUseItem() == key;
}

template <typename D, typename H, typename E>
std::string ShopManagerBase<D, H, E>::GetCurrentUseItem() const {
  return PreferenceStore::Current().GetString(D::CurrentUseItemKey, kDefaultKey);
}

template <typename D, typename H, typename E>
void ShopManagerBase<D, H, E>::SetCurrentUseItem(const std::string& key) {
  PreferenceStore::Current().SetString(D::CurrentUseItemKey, key);
}

template <typename D, typename H, typename E>
void ShopManagerBase<D, H, E>::SelectItem(const std::string& key) {
  // The order matters: listeners read the record, the sprites and the stored key during
  // TriggerEvent, and would dress in the old look if the event came first. A key missing from the
  // catalogue is still stored, with a null record.
  SetCurrentUseItem(key);
  currentItemModel_ = GetShopItemModelByKey(key);
  OnCurrentChanged();
  EventManager::Instance().TriggerEvent(E(key));
}

template <typename D, typename H, typename E>
void ShopManagerBase<D, H, E>::UnlockItem(const std::string& key, bool IsSelectItem) {
  // IsSelectItem only matters for a key not owned yet. A key already owned is neither added nor
  // saved again, and goes straight to selection.
  if (!IsItemBought(key)) {
    Log::Info("Unlock item: " + key);
    ItemsBoughtData.push_back(key);
    SaveBoughtItems(ItemsBoughtData);
    if (!IsSelectItem) return;
  }
  SelectItem(key);
}

template <typename D, typename H, typename E>
std::vector<std::string> ShopManagerBase<D, H, E>::GetItemsNotBought() const {
  std::vector<std::string> keys;
  for (const auto& [key, record] : GetItemGroup())
    if (!IsItemBought(key)) keys.push_back(key);
  return keys;
}

template <typename D, typename H, typename E>
std::string ShopManagerBase<D, H, E>::GetRandomItemDidNotBought() const {
  std::vector<std::string> keys = GetItemsNotBought();
  if (keys.empty()) return {};
  // The result is used directly as an index, so the upper bound has to be exclusive: three unowned
  // keys give Range(0, 3) and indices 0 to 2.
  return keys[static_cast<size_t>(Engine::Current().Rng().Range(0, static_cast<int>(keys.size())))];
}

template <typename D, typename H, typename E>
std::string ShopManagerBase<D, H, E>::GetRandomItem() const {
  const Group& group = GetItemGroup();
  // An empty group returns an empty key, since there would be no valid iterator to dereference.
  if (group.empty()) return {};
  auto it = group.begin() + Engine::Current().Rng().Range(0, static_cast<int>(group.size()));
  return it->first;
}

template <typename D, typename H, typename E>
std::vector<std::string> ShopManagerBase<D, H, E>::GetItemsBoughtData() const {
  std::vector<std::string> keys;
  // Decodes the stored text afresh rather than copying ItemsBoughtData.
  DecodeKeys(PreferenceStore::Current().GetString(D::ItemsBoughtKey), &keys);
  return keys;
}

template <typename D, typename H, typename E>
bool ShopManagerBase<D, H, E>::SaveBoughtItems(const std::vector<std::string>& list) const {
  // Writes the store only; ItemsBoughtData is left to the caller, which is why UnlockItem pushes
  // the key first.
  return PreferenceStore::Current().SetString(D::ItemsBoughtKey, EncodeKeys(list));
}

// The template bodies live in this source file, so each manager type needs its explicit
// instantiation here to link.
template class ShopManagerBase<ShopManagerPipe, ShopItemsManager, OnItemSelected>;
template class ShopManagerBase<ShopManagerBackground, ShopBackGroundItems, OnBackGroundSelected>;

void ShopManagerPipe::OnCurrentChanged() {
  // Cleared before the null check, so an unknown skin leaves both lists empty instead of holding
  // the previous skin's sprites.
  emptySprites_.clear();
  fullSprites_.clear();
  const ShopItemModel* skin = CurrentItemModel();
  if (!skin) return;
  // One sprite is pushed per path, in order, so a sprite index means the same here as in the
  // catalogue record.
  for (const std::string& path : skin->pipeEmptys) emptySprites_.push_back(Sprites::FromFile(path, kPipeSpritePixelsPerUnit));
  for (const std::string& path : skin->pipeFulls) fullSprites_.push_back(Sprites::FromFile(path, kPipeSpritePixelsPerUnit));
}

// ---------------------------------------------------------------------------------------------
// Dressing

namespace {

// Sprite `index` of `list`, or throws naming what is missing.
const Sprite& SpriteAt(const std::vector<Sprite>& list, int32_t index, const char* which, const std::string& key) {
  // For a list of 10, index 9 is the last accepted; 10 and -1 both throw.
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    throw std::out_of_range("skin \"" + key + "\" has " + std::to_string(list.size()) + " " + which +
                            " sprites; this tile wears index " + std::to_string(index));
  return list[static_cast<size_t>(index)];
}

}  // namespace

void PipeClothes::Awake() {
  EventManager::Instance().AddListener<OnItemSelected>({this, &PipeClothes::OnItemSelectedHandler});
  // The event reports only later changes, so a newly created tile has to dress itself once from
  // the manager's current state.
  Dress();
}

void PipeClothes::OnDestroy() {
  EventManager::Instance().RemoveListener<OnItemSelected>({this, &PipeClothes::OnItemSelectedHandler});
}

void PipeClothes::OnItemSelectedHandler(const OnItemSelected&) { Dress(); }

bool PipeClothes::Dress() {
  try {
    // A scene without the shop (a level preview, the board tools, a bare test board) keeps the
    // template's look, which is skin "0"'s.
    ShopManagerPipe* manager = ShopManagerPipe::Instance();
    if (!manager) return false;
    // Without this test an unknown skin would surface as an index error on an empty list, hiding
    // the real cause.
    if (!manager->CurrentItemModel())
      throw std::runtime_error("the worn skin \"" + manager->GetCurrentUseItem() + "\" is not in the catalogue");
    const std::string key = manager->GetCurrentUseItem();
    // Either renderer may be absent, and its index is then not checked.
    if (emptyClothes) emptyClothes->sprite = SpriteAt(manager->CurrentEmptySprites(), index, "empty", key);
    if (fullClothes) fullClothes->sprite = SpriteAt(manager->CurrentFullSprites(), index, "full", key);
    return true;
  } catch (const std::exception& e) {
    // The exception ends here, so one badly set up tile cannot unwind through the event into
    // SelectItem.
    Log::Error("On Change Pipe Clothes");
    Log::Error(std::string("pipe clothes on ") + Object().Name() + ": " + e.what() + "; keeping the old look");
    return false;
  }
}

void BackGroundClothes::Awake() {
  EventManager::Instance().AddListener<OnBackGroundSelected>({this, &BackGroundClothes::OnBackGroundSelectedHandler});
  // A renderer already assigned is kept; the object's own component is looked up only to fill a
  // gap.
  if (!spriteRender) spriteRender = Ref<SpriteRenderer>(Object().GetComponent<SpriteRenderer>());
  if (!imageRender) imageRender = Ref<Image>(Object().GetComponent<Image>());
  Dress();
}

void BackGroundClothes::OnDestroy() {
  EventManager::Instance().RemoveListener<OnBackGroundSelected>({this, &BackGroundClothes::OnBackGroundSelectedHandler});
}

void BackGroundClothes::OnBackGroundSelectedHandler(const OnBackGroundSelected&) { Dress(); }

bool BackGroundClothes::Dress() {
  try {
    ShopManagerBackground* manager = ShopManagerBackground::Instance();
    if (!manager) return false;  // no shop in this scene: the authored picture stays
    const ShopBackGroundModel* model = manager->CurrentItemModel();
    if (!model)
      throw std::runtime_error("the chosen background \"" + manager->GetCurrentUseItem() + "\" is not in the catalogue");
    // Loaded once, before either renderer is touched, so if loading throws both keep their old
    // picture.
    Sprite picture = Sprites::FromFile(model->background);
    if (spriteRender) spriteRender->sprite = picture;
    if (imageRender) imageRender->sprite = picture;
    return true;
  } catch (const std::exception& e) {
    Log::Error("On Change Background Clothes");
    Log::Error(std::string("background clothes on ") + Object().Name() + ": " + e.what() + "; keeping the old look");
    return false;
  }
}

}  // namespace ws
