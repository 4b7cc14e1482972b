/*
 * Sizes the view to the screen, sets up canvases and their cameras, and runs two small effects: a
 * steady spin and a timed self-removal. The components do not call one another; each works from
 * its own object and the engine's state. Where a camera is needed and none is at hand,
 * Camera::Main() supplies it.
 */
#include "core/CameraFitting.h"

#include <algorithm>
#include <functional>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {

void CameraScale::Apply() {
  Vec2 s = Engine::Current().ScreenSize();
  // Stored ahead of the early returns, so Update calls again only after the size changes, even
  // when no camera was found.
  applied_ = s;
  if (s.y <= 0) return;
  Camera* cam = Object().GetComponent<Camera>();
  if (!cam) cam = Camera::Main();
  if (!cam) return;
  float aspect = s.x / s.y;
  float half = HalfHeightFor(aspect);
  // Half the visible width is half * aspect, hence the division. For a minimum width of 5.4 at
  // aspect 0.4, 5.4 / 2 / 0.4 = 6.75 replaces the narrow step's 6.
  if (minVisibleWidth > 0 && aspect > 0) half = std::max(half, minVisibleWidth / 2 / aspect);
  cam->orthographicSize = half;
}

void MainCameraManager::Awake() {
  SingletonDontDestroyMono::Awake();
  if (IsDuplicate()) return;
}

void MainCameraManager::Start() {
  if (!MainCamera) MainCamera = Ref<Camera>(Camera::Main());
  camDepth_ = defaultDepth;
}

void MainCameraComponent::Start() {
  camera = Ref<Camera>(Camera::Main());
  if (auto* canvas = Object().GetComponent<Canvas>()) {
    canvas->worldSpace = false;
    canvas->behindWorld = false;
    canvas->sortingLayer = SortingLayer::Top;
  }
}

void CanvasCameraFinder::Start() {
  if (cameraTemplate.empty()) return;
  Engine& e = Engine::Current();
  if (!e.HasTemplate(cameraTemplate)) {
    Log::Error("CanvasCameraFinder: no camera template \"" + cameraTemplate + "\"");
    return;
  }
  SceneObject* made = e.Instantiate(cameraTemplate);
  if (!made) return;
  made->SetPosition({0, 0, 0});
  for (auto& c : made->Components())
    if (auto* camera = dynamic_cast<Camera*>(c.get())) camera->SetEnabled(false);
  const Canvas* canvas = Object().GetComponent<Canvas>();
  camDepth = canvas ? canvas->EffectiveOrder() : 0;
  cam = Ref<SceneObject>(made);
}

void CanvasCameraFinder::OnDestroy() {
  if (cam) Engine::Current().Destroy(cam.Get());
  cam.Reset();
}

void AutoRotate::Start() { angle = Object().LocalRotation(); }

void AutoRotate::Update() {
  const TimeState& t = Engine::Current().Time();
  angle += speed * (isIgnoreTimeScale ? t.unscaledDeltaTime : t.deltaTime);
  Object().SetLocalRotation(angle);
}

void AutoDestructParticle::OnEnable() { StartRoutine(WatchParticle()); }

bool AutoDestructParticle::IsAlive() const {
  if (!particle) return false;
  bool alive = false;
  std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
    if (alive) return;
    // This object is skipped even when the effect object is its ancestor; counting it would keep
    // it alive by its own presence.
    if (o.ActiveInHierarchy() && &o != &Object()) alive = true;
    for (const auto& child : o.Children()) visit(*child);
  };
  // The effect object may be this object itself: then only its children count.
  if (particle.Get() == &Object()) {
    for (const auto& child : Object().Children()) visit(*child);
  } else {
    visit(*particle);
  }
  return alive;
}

Routine AutoDestructParticle::WatchParticle() {
  if (!particle) co_return;
  // The wait comes before the first check, so even an effect with nothing active lasts half a
  // second.
  do {
    co_await WaitForSeconds(0.5f);
  } while (IsAlive());
  Hide();
}

void AutoDestructParticle::Hide() { Engine::Current().Destroy(&Object()); }

}  // namespace ws
