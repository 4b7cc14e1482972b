// The turn history behind undo, and the stored aid settings.
#include "core/PlayAids.h"

#include <algorithm>

#include "core/ThePie.h"
#include "engine/Services.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {
struct AidHooks {
  std::function<void()> onChanged;
};
}  // namespace

TurnHistory& TurnHistory::Current() { return Services::Current().Slot<TurnHistory>(); }

void TurnHistory::Record(ThePie& tile, TurnDirection direction) {
  DropGone();
  if (turns_.size() >= kMaxTurns) turns_.erase(turns_.begin());
  turns_.push_back({Ref<ThePie>(&tile), direction});
  Changed();
}

void TurnHistory::DropGone() {
  turns_.erase(std::remove_if(turns_.begin(), turns_.end(),
                              [](const Turn& t) { return !t.tile || t.tile->IsLeaving(); }),
               turns_.end());
}

bool TurnHistory::CanUndo() {
  DropGone();
  return !turns_.empty();
}

bool TurnHistory::Undo() {
  DropGone();
  if (turns_.empty()) return false;
  Turn last = turns_.back();
  // A turn still on its way is finished first: taking it back half way would leave the tile
  // askew, and a second press during a turn does nothing either.
  if (last.tile->isRotate) return false;
  if (!last.tile->StartTurn(Opposite(last.direction))) return false;
  turns_.pop_back();
  Changed();
  return true;
}

void TurnHistory::Clear() {
  if (turns_.empty()) return;
  turns_.clear();
  Changed();
}

bool PlayAidSettings::Glow() { return PreferenceStore::Current().GetInt(kGlowKey, 1) != 0; }
bool PlayAidSettings::ColourBlind() { return PreferenceStore::Current().GetInt(kColourBlindKey, 0) != 0; }

void PlayAidSettings::SetGlow(bool on) {
  PreferenceStore::Current().SetInt(kGlowKey, on ? 1 : 0);
  if (auto changed = OnChanged()) changed();
}

void PlayAidSettings::SetColourBlind(bool on) {
  PreferenceStore::Current().SetInt(kColourBlindKey, on ? 1 : 0);
  if (auto changed = OnChanged()) changed();
}

std::function<void()>& PlayAidSettings::OnChanged() { return Services::Current().Slot<AidHooks>().onChanged; }

}  // namespace ws
