// The engine: owner of the scene tree, the clock, the frame loop and the services under it.
// It knows nothing about pipes.
//
// Frame order (Engine::Step):
//   1. platform events -> input state      2. drain the main-thread work queue
//   3. pointer dispatch (UI, then world)    4. Start for components that have not started
//   5. Update                               6. resume routines
//   7. advance tweens                       8. trigger step (overlap begin/end reports)
//   9. render (when a renderer is attached and a frame is wanted)
//  10. end-of-frame routines and callbacks (screenshots)
//  11. deferred destroys, then a pending scene load; memory of destroyed objects is freed
//
// Scenes are built by registered builder functions and loaded by name. Loading destroys the
// current scene's objects (their OnDisable/OnDestroy run), fires the scene-unloaded notification,
// then builds the new scene, whose components are created and awoken after that notification.
// Objects marked DontDestroyOnLoad live in the persistent scene and survive every load.
//
// One engine is current at a time (Engine::Current()); tests make a fresh one per case.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Services.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/WorkQueue.h"

namespace ws {

struct Scene {
  std::string name;
  bool persistent = false;
  std::vector<std::unique_ptr<SceneObject>> roots;
};

struct TimeState {
  float deltaTime = 0;          // scaled, seconds
  float unscaledDeltaTime = 0;  // real frame time, seconds
  double time = 0;              // scaled time since start
  double unscaledTime = 0;      // real time since start
  float timeScale = 1;
  long long frameCount = 0;     // number of the frame running now (the first frame is 1)
  int targetFrameRate = 60;
};

// Progress of an asynchronous scene load; the switch happens once progress reaches 0.9 and
// allowSceneActivation is true.
struct SceneLoadOperation {
  std::string scene;
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
};

struct SpriteData;

class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual void Render() = 0;
  // The last frame drawn, as a sprite of its pixels (100 pixels per unit) that the renderer
  // can draw again; nullptr when nothing can be read back. Call it from an end-of-frame
  // callback to get the frame of this step with everything drawn.
  virtual std::shared_ptr<const SpriteData> CaptureFrame() { return nullptr; }
  // The frame of this step without the screen canvases (the world and what is drawn behind
  // it), read back like CaptureFrame; the frame that is presented keeps everything. Call it
  // from an end-of-frame callback.
  virtual std::shared_ptr<const SpriteData> CaptureWorld() { return nullptr; }
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  static Engine& Current();
  static bool HasCurrent();

  // ---- frames ----
  // Runs one whole frame with the given real frame time (scaled by timeScale for game time).
  void Step(float unscaledDt);
  // The first frame after the window loop slept through an idle stretch. The clocks take the
  // whole real gap (time, deltaTime and the timed waits keep wall time), but moving tweens advance
  // by one frame of the target rate at most: a tween that starts on this frame (a press, a
  // routine that woke) is first drawn near its start instead of skipped ahead by the idle time
  // (after a 1.5 s pause a 0.4 s press animation would end before it was ever seen). Tweens that
  // were at rest (in a delay or an interval, which let the loop sleep) take the whole gap, so
  // they end their wait on time.
  void StepAfterWait(float unscaledDt);
  const TimeState& Time() const { return time_; }
  void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  void SetTargetFrameRate(int fps) { time_.targetFrameRate = fps > 0 ? fps : 60; }
  int Phase() const { return phase_; }  // the frame step running now (0 outside a frame)

  // ---- idle support for the window loop ----
  // True while anything moves: tweens (not those only waiting out a delay or an interval: they
  // count in SecondsUntilNextWake), routines that wait for frames or conditions, components
  // that asked for frames, queued input or work, pending destroys or loads, or a redraw asked.
  bool WantsFrames() const;
  // Seconds of real time until the next timed routine wakes or a resting tween moves (nullopt:
  // none pending).
  std::optional<double> SecondsUntilNextWake() const;
  // A frame, drawn in full even if it looks the same as the last (the window was exposed or
  // resized, a picture is wanted). MarkDirty asks for a frame that draws only if it changed.
  void RequestRedraw() { redraw_ = repaint_ = true; }
  bool ConsumeRedraw();
  bool TakeRepaint() { return std::exchange(repaint_, false); }

  // ---- scenes ----
  using SceneBuilder = std::function<void(Engine&)>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return builders_.count(name) > 0; }
  // Switches at the end of the current frame (immediately when called outside a frame).
  void LoadScene(const std::string& name);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
  const std::string& ActiveSceneName() const { return active_->name; }
  Scene& ActiveScene() { return *active_; }
  Scene& PersistentScene() { return persistent_; }
  // Called after a scene's objects are gone and before the next scene is built.
  using SceneListener = std::function<void(const std::string&)>;
  static int AddSceneUnloadedListener(SceneListener listener);  // process-wide
  static void RemoveSceneUnloadedListener(int id);

  // ---- objects ----
  // A new root object in the active scene (or under `parent`); it is live at once.
  SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
  // A root that is not in any scene yet; build it, then Attach it.
  std::unique_ptr<SceneObject> CreateDetached(const std::string& name);
  SceneObject* Attach(std::unique_ptr<SceneObject> obj, SceneObject* parent = nullptr, bool keepWorld = false);
  void DontDestroyOnLoad(SceneObject* obj);
  // Destroy at the end of the frame (step 11) / at once. Destroying a parent destroys its
  // subtree. Either way the object's Refs read dead from the moment it is destroyed.
  void Destroy(SceneObject* obj);
  void Destroy(Component* c);
  void DestroyNow(SceneObject* obj);
  void DestroyNow(Component* c);

  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    VisitAll([&](SceneObject& o) {
      if (found || (!includeInactive && !o.ActiveInHierarchy())) return;
      for (auto& c : o.Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) { found = t; return; }
    });
    return found;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitAll([&](SceneObject& o) {
      if (!includeInactive && !o.ActiveInHierarchy()) return;
      for (auto& c : o.Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) out.push_back(t);
    });
    return out;
  }
  SceneObject* FindObject(const std::string& name) const;  // active objects, depth first
  // Visits every object of the active and the persistent scene, parents before children.
  void VisitAll(const std::function<void(SceneObject&)>& f) const;

  // ---- templates ----
  using TemplateBuilder = std::function<void(SceneObject& root)>;
  void RegisterTemplate(const std::string& name, TemplateBuilder builder,
                        std::optional<std::type_index> rootType = std::nullopt);
  bool HasTemplate(const std::string& name) const { return templates_.count(name) > 0; }
  // Builds the template's tree detached, then attaches it under `parent` (or as a scene root).
  SceneObject* Instantiate(const std::string& templateName, SceneObject* parent = nullptr);
  // The name of the first registered template whose root carries component type T.
  template <typename T>
  std::optional<std::string> FindTemplateFor() const { return FindTemplateFor(std::type_index(typeid(T))); }
  std::optional<std::string> FindTemplateFor(std::type_index type) const;
  // The component type a template's root carries, if it said.
  std::optional<std::type_index> TemplateRootType(const std::string& name) const;

  // ---- services ----
  // The game's services (store, folders, hooks): the set installed when this engine was made.
  Services& GetServices() const { return *services_; }
  WorkQueue& Work() { return work_; }
  Input& GetInput() { return input_; }
  Physics& GetPhysics() { return physics_; }
  TweenManager& GetTweens() { return tweens_; }
  Random& Rng() { return random_; }
  // The logical screen (canvas) size in pixels; the window host keeps it current.
  Vec2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 s) { screenSize_ = s; redraw_ = true; }
  void SetRenderer(FrameRenderer* r) { renderer_ = r; }
  FrameRenderer* Renderer() const { return renderer_; }
  // Runs once at step 10 of the current (or next) frame; screenshots use it.
  void AtEndOfFrame(std::function<void()> f) { endOfFrame_.push_back(std::move(f)); }
  // Whether step 9 draws: the host decides (headless hosts draw only for screenshots).
  void SetRenderEveryFrame(bool on) { renderEveryFrame_ = on; }
  void RenderNow();
  size_t ObjectCount() const;

  // ---- determinism ----
  // One number for the state of the run, to catch two runs of the same input drifting apart:
  // the frame count and time scale, the random source, and every live object of both scenes in
  // tree order with its name, tag, layer, active flag, transform, rect, child count and, per
  // component, its type, enabled flag and HashState. Ids, addresses and wall time stay out, so
  // two runs in one process hash alike. Costs a walk of the tree (1.7 ms for 10,000
  // objects with 9,000 trigger volumes): for tests and the end of a replay, not every frame.
  uint64_t StateHash();

  // ---- asking the host ----
  // The game asks to end the run: the window host closes after the frame in which it was asked
  // (the same path as closing the window); a headless host's caller reads QuitRequested.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Asked when the player closes the window: true when the game takes the close over (it asks
  // first, e.g. about unsaved work) and the window stays; the game then calls RequestQuit.
  void SetCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
  bool HoldClose() const { return closeGuard_ && closeGuard_(); }
  // What F11 does, for the game's own fullscreen switch. The window host installs it while it
  // lives; without a window the hooks are empty and the game only keeps its setting.
  struct DisplayHooks {
    std::function<bool()> isFullscreen;
    std::function<void(bool)> setFullscreen;
  };
  void SetDisplayHooks(DisplayHooks hooks) { display_ = std::move(hooks); }
  const DisplayHooks& Display() const { return display_; }

  // ---- used by components and objects ----
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutinesOf(const Component* owner);
  void StopRoutinesOfObject(const SceneObject* obj);  // subtree
  void ActivateTree(SceneObject* obj);    // awake/enable after an object became active
  void DeactivateTree(SceneObject* obj);  // disable after an object became inactive
  void ActivateComponent(Component* c);  // awake/enable one component on an active object
  bool ActivationSuspended() const { return suspendActivation_ > 0; }
  long long FrameNumber() const { return time_.frameCount; }
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void QueueStart(Component* c);
  void MarkDirty() { redraw_ = true; }
  size_t RoutineCount() const;

 private:
  struct RoutineRecord {
    Component* owner;
    AliveHandle ownerAlive;
    const SceneObject* ownerObject;
    Routine::Handle handle;
    std::shared_ptr<RoutineState> state;
  };
  void RunFrame(float unscaledDt, float tweenUnscaledDt);
  void DispatchPointer(const std::vector<Input::Transition>& transitions);
  void RunStarts();
  void RunUpdates();
  void ResumeRoutines(bool endOfFramePass);
  void Resume(RoutineRecord& r);
  void SweepRoutines();
  void RunDeferredDestroys();
  void DoSceneLoad(const std::string& name);
  void DestroyTree(SceneObject* obj);
  void Bury(std::unique_ptr<SceneObject> obj);
  void FreeGraveyard();
  bool RoutineReady(const RoutineRecord& r, bool endOfFramePass) const;
  void CompactEnabled();
  void WalkActive(SceneObject* obj, const std::function<bool(SceneObject&)>& f);
  friend struct WaitAwaiter;

  Services* services_ = &Services::Current();
  TimeState time_;
  int phase_ = 0;
  bool redraw_ = true;
  bool repaint_ = true;
  bool renderEveryFrame_ = true;
  Scene persistent_;
  std::unique_ptr<Scene> active_;
  std::map<std::string, SceneBuilder> builders_;
  struct TemplateEntry {
    TemplateBuilder build;
    std::optional<std::type_index> rootType;
    int order;
  };
  std::map<std::string, TemplateEntry> templates_;
  std::optional<std::string> pendingScene_;
  std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
  std::vector<Component*> enabled_;  // enabled-and-active components; null where removed
  std::vector<Component*> startQueue_;
  std::vector<Ref<SceneObject>> deferredObjects_;
  std::vector<Ref<Component>> deferredComponents_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  std::vector<std::function<void()>> endOfFrame_;
  TweenManager tweens_;
  WorkQueue work_;
  Input input_;
  Physics physics_;
  Random random_;
  FrameRenderer* renderer_ = nullptr;
  Vec2 screenSize_{540, 960};
  int suspendActivation_ = 0;
  bool quitRequested_ = false;
  std::function<bool()> closeGuard_;
  DisplayHooks display_;
  bool inEndOfFramePass_ = false;
  Engine* previous_ = nullptr;
  // The UI element a press landed on, for release/click routing.
  Ref<SceneObject> pressedUi_;
  Ref<SceneObject> dragUi_;
  bool dragging_ = false;
  Vec2 pressStart_{}, lastPointer_{};
  static constexpr float kDragThreshold = 12;  // logical pixels before a press becomes a drag
  std::vector<std::unique_ptr<Scene>> retiredScenes_;
  friend class SceneObject;
};

// Shorthands for the current engine's clock and services.
inline const TimeState& Time() { return Engine::Current().Time(); }

}  // namespace ws
