// Object templates: registered builders by name, instantiated under a parent.
#include "engine/Engine.h"

#include <exception>

#include "engine/Log.h"

namespace ws {

// Keeps builders by name and turns them into objects: Instantiate builds a detached tree and
// attaches it when complete, while FindTemplateFor maps a root type back to a name. Registering a
// name again replaces its builder but keeps its order.
void Engine::RegisterTemplate(const std::string& name, TemplateBuilder builder, std::optional<std::type_index> rootType) {
  int order = static_cast<int>(templates_.size());
  auto existing = templates_.find(name);
  if (existing != templates_.end()) order = existing->second.order;
  templates_[name] = TemplateEntry{std::move(builder), rootType, order};
}

SceneObject* Engine::Instantiate(const std::string& templateName, SceneObject* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    Log::Error("template '" + templateName + "' is not registered; nothing was created");
    return nullptr;
  }
  // Built outside the scene, so if the builder throws, the unique_ptr frees the partial tree and
  // no scene has seen it.
  auto root = CreateDetached(templateName);
  try {
    it->second.build(*root);
  } catch (const std::exception& e) {
    Log::Error("building template '" + templateName + "' failed: " + e.what() + "; nothing was created");
    return nullptr;
  }
  return Attach(std::move(root), parent);
}

std::optional<std::type_index> Engine::TemplateRootType(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? std::nullopt : it->second.rootType;
}

std::optional<std::string> Engine::FindTemplateFor(std::type_index type) const {
  std::optional<std::string> best;
  // A bound above the registration numbers. If orders 0 and 3 share a type, 0 wins however the
  // container is sorted.
  int bestOrder = 1 << 30;
  for (auto& [name, t] : templates_)
    if (t.rootType && *t.rootType == type && t.order < bestOrder) {
      best = name;
      bestOrder = t.order;
    }
  return best;
}

}  // namespace ws
