// Camera helpers of the play scene and a few small scene effects.
//
// This engine draws the world through one camera (Camera::Main(), the first enabled one) and
// draws every screen canvas over it in sorting order, in screen space. Two ideas of a
// multi-camera set-up are mapped onto that:
//   - camera depth (which camera draws over which) has nothing to order with one camera, so
//     MainCameraManager keeps the depth as a plain number that code may read;
//   - a canvas "rendered through a camera" is a screen canvas: MainCameraComponent makes its
//     canvas an overlay on the top layer, CanvasCameraFinder gives its canvas a camera object
//     of its own whose depth follows the canvas order, but whose Camera component (if the
//     template has one) is switched off so it never takes over from the main camera.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/Singleton.h"

namespace ws {

// Zooms the main camera by the screen's shape: narrow phones see 6 units above and below the
// centre, everything else 5. Applied when it starts and again whenever the screen changes shape
// (a desktop window can be resized). With `minVisibleWidth` set, screens narrower still (beyond
// about 9:20) zoom out further so that width stays in view -- the board is never cut at the sides.
class CameraScale : public Component {
 public:
  static constexpr float kNarrowAspect = 0.535f;  // width / height below which the view widens
  static float HalfHeightFor(float aspect) { return aspect < kNarrowAspect ? 6.0f : 5.0f; }
  float minVisibleWidth = 0;  // world units; 0: the two zoom steps alone

  void Start() override { Apply(); }
  void Update() override {
    if (Engine::Current().ScreenSize() != applied_) Apply();
  }
  void Apply();

 private:
  Vec2 applied_{};
};

// Keeps the scene's main camera and its depth across scene loads.
class MainCameraManager : public SingletonDontDestroyMono<MainCameraManager> {
 public:
  Ref<Camera> MainCamera;
  int defaultDepth = 0;

  void Awake() override;
  void Start() override;
  // The main camera's depth becomes defaultDepth + depth.
  // Kept from the design; nothing calls it yet.
  void SetCamDepth(int depth) { camDepth_ = defaultDepth + depth; }
  int CamDepth() const { return camDepth_; }

 private:
  int camDepth_ = 0;
};

// Puts its canvas on top of everything, drawn over the main camera's picture.
class MainCameraComponent : public Component {
 public:
  Ref<Camera> camera;  // the camera the canvas is seen through (the main one)
  void Start() override;
};

// Gives its canvas a camera object made from `cameraTemplate`, at the world origin, with a depth
// raised by the canvas order; the camera goes when the finder goes.
class CanvasCameraFinder : public Component {
 public:
  std::string cameraTemplate;
  Ref<SceneObject> cam;
  int camDepth = 0;

  void Start() override;
  void OnDestroy() override;
};

// Spins its object about the screen axis at `speed` degrees a second.
class AutoRotate : public Component {
 public:
  float speed = 0;
  bool isIgnoreTimeScale = true;
  float angle = 0;  // current angle (the engine turns about the screen axis only)

  void Start() override;
  void Update() override;
};

// Removes its object once its effect has finished: every 0.5 s it asks whether the effect object
// or any object under it is still live and active.
class AutoDestructParticle : public Component {
 public:
  Ref<SceneObject> particle;

  void OnEnable() override;
  virtual void Hide();
  // Whether the effect still plays (the effect object, or one under it, is active).
  bool IsAlive() const;

 private:
  Routine WatchParticle();
};

}  // namespace ws
