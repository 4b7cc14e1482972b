// The shop's persistent objects: the pipe-skin and background managers with their catalogues.
#pragma once

namespace ws {

class Engine;
class SceneObject;

// The "ShopManagers" object (ShopManagerPipe and ShopManagerBackground, each given the catalogue
// read from the asset folder) as a root of the active scene; it becomes persistent when it
// wakes. A later copy, while the first lives, removes itself before it reads anything.
SceneObject* CreateShopManagers(Engine& e);

}  // namespace ws
