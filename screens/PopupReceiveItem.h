// The announcement of a cosmetic the player has just received: the item's picture large on a
// card under a heading ("New item!" from the shop, "New pipe!" / "New background!" from the
// wheel and the gifts), a congratulation chime, and the native advert along the bottom.
//
//   PopupReceiveItem::Show(face, PopupReceiveItem::kNewItem);
//
// It may open over another dialog (the shop): it is drawn above whatever is open. Showing it
// again while it is up only changes its picture and heading.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupReceiveItem : public Dialog<PopupReceiveItem> {
 public:
  static constexpr const char* kNewItem = "New item!";
  static constexpr const char* kNewPipe = "New pipe!";
  static constexpr const char* kNewBackground = "New background!";

  Ref<Button> buttonClaim;
  Ref<Image> imageItem;
  Ref<Label> label;

  // Opens the dialog with `icon` and `message`, plays Sfx_Congrat and asks for the native
  // advert "default" at (0.5, 0.98), scale 0.9.
  static void Show(const Sprite& icon, const std::string& message);
  static void Hide() { Close(); }
  void Start() override;  // buttonClaim -> Hide()
  void OnBackPressed() override { Hide(); }
};

}  // namespace ws
