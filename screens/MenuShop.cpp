// The shop dialog, its tab pages and its entries.
#include "screens/MenuShop.h"

#include <algorithm>

#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"

namespace ws {
namespace {
using PieStates = GenericDelegate<ThePieState::PIESTATE>;
}  // namespace

// ---- ShopTabPage ----

void ShopTabPage::Start() {
  Ref<ShopTabPage> self(this);
  if (buttonPrevious) buttonPrevious->AddListener([self] { if (self) self->ShowPage(self->Page() - 1); });
  if (buttonNext) buttonNext->AddListener([self] { if (self) self->ShowPage(self->Page() + 1); });
}

void ShopTabPage::OnShow() { SetTabLit(true); }
void ShopTabPage::OnHide() { SetTabLit(false); }

void ShopTabPage::SetTabLit(bool on) {
  if (tabFace) tabFace->color = on ? tabOn : tabOff;
  if (tabText) tabText->color = on ? textOn : textOff;
}

int ShopTabPage::PageCount() const {
  int entries = content ? static_cast<int>(content->ChildCount()) : 0;
  return std::max(1, (entries + kPerPage - 1) / kPerPage);
}

void ShopTabPage::ShowPage(int page) {
  page_ = std::clamp(page, 0, PageCount() - 1);
  if (content) {
    const int count = static_cast<int>(content->ChildCount());
    const float rowWidth = kColumns * cellSize.x + (kColumns - 1) * spacing.x;
    for (int i = 0; i < count; ++i) {
      SceneObject* entry = content->Child(static_cast<size_t>(i));
      const int slot = i - page_ * kPerPage;
      const bool onPage = slot >= 0 && slot < kPerPage;
      entry->SetActive(onPage);
      if (!onPage) continue;
      const int column = slot % kColumns, row = slot / kColumns;
      // From the grid's top left, so a page that is not full keeps its rows at the top.
      const float x = -rowWidth / 2 + cellSize.x / 2 + static_cast<float>(column) * (cellSize.x + spacing.x);
      const float y = -cellSize.y / 2 - static_cast<float>(row) * (cellSize.y + spacing.y);
      entry->SetRectAnchored({0.5f, 1}, cellSize, {x, y});
    }
  }
  const int pages = PageCount();
  if (pageBar) pageBar->SetActive(pages > 1);
  if (labelPage) labelPage->SetText(std::to_string(page_ + 1) + "/" + std::to_string(pages));
  if (buttonPrevious) buttonPrevious->SetInteractable(page_ > 0);
  if (buttonNext) buttonNext->SetInteractable(page_ + 1 < pages);
}

// ---- MenuShop ----

void MenuShop::Show() {
  const bool alreadyOpen = Instance() && Instance()->open_;
  Open();
  MenuShop* shop = Instance();
  if (!shop) return;  // no template: the menu manager has said so
  if (!alreadyOpen) shop->RememberFreeTiles();
  shop->open_ = true;
  PieStates::TriggerEvent(ThePieState::PIESTATE::BLOCKING);
}

void MenuShop::Hide() {
  MenuShop* shop = Instance();
  if (!shop) return;
  Close();
  shop->FreeRememberedTiles();
}

void MenuShop::OnDisable() { FreeRememberedTiles(); }

void MenuShop::RememberFreeTiles() {
  tilesFreeBefore_.clear();
  for (ThePie* tile : Engine::Current().FindObjectsOfType<ThePie>())
    if (tile->isOperation) tilesFreeBefore_.emplace_back(tile);
}

// Not the NORMAL broadcast: it would free every tile, also those of a solved board and those
// under the pause popup, which must stay as they were.
void MenuShop::FreeRememberedTiles() {
  if (!open_) return;
  open_ = false;
  std::vector<Ref<ThePie>> tiles = std::move(tilesFreeBefore_);
  tilesFreeBefore_.clear();
  for (const Ref<ThePie>& tile : tiles)
    if (tile) tile->OnOperation(ThePieState::PIESTATE::NORMAL);
}

}  // namespace ws
namespace ws {
void MenuShop::Start() {}
void MenuShop::OnEnable() {}
}  // namespace ws
