// The shop managers' object: both managers on one persistent object, with their catalogues.
#include "content/ShopContent.h"

#include <memory>

#include "economy/ShopCatalogue.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"

namespace ws {

SceneObject* CreateShopManagers(Engine& e) {
  std::unique_ptr<SceneObject> root = e.CreateDetached("ShopManagers");
  const ShopCatalogues& catalogues = LoadedShopCatalogues();
  root->AddComponent<ShopManagerPipe>()->shopItemManager = catalogues.pipes;
  root->AddComponent<ShopManagerBackground>()->shopItemManager = catalogues.backgrounds;
  return e.Attach(std::move(root));
}

}  // namespace ws
