// Pointer dispatch: presses, drags and releases go to the topmost canvas element first,
// then to world colliders.
#include "engine/Engine.h"

#include "engine/EngineInternal.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws {

using engine_detail::Guarded;

void Engine::DispatchPointer(const std::vector<Input::Transition>& transitions) {
  for (const auto& t : transitions) {
    input_.Dispatching(t);
    switch (t.kind) {
      case Input::Transition::Kind::Down: {
        pressedUi_.Reset();
        dragUi_.Reset();
        dragging_ = false;
        pressStart_ = lastPointer_ = t.position;
        SceneObject* hit = RaycastUi(*this, t.position);
        // A secondary press (the right button) is for the board: a screen element over the
        // point still takes it, so it never reaches a tile under a popup, but presses nothing.
        if (hit && input_.SecondaryPress()) break;
        if (hit) {
          if (auto* h = hit->GetComponentInParent<PointerHandler>(); h && h->IsActiveAndEnabled()) {
            pressedUi_ = Ref<SceneObject>(&h->Object());
            for (SceneObject* o = &h->Object(); o; o = o->Parent())
              if (auto* d = o->GetComponent<PointerHandler>(); d && d->HandlesDrag() && d->IsActiveAndEnabled()) {
                dragUi_ = Ref<SceneObject>(o);
                break;
              }
            h->OnPointerPress(t.position);
          }
          break;  // the canvas took the press
        }
        Camera* cam = Camera::Main();
        if (!cam) break;
        if (Collider* col = physics_.PickCollider(cam->ScreenToWorld(t.position))) {
          std::vector<Ref<Component>> comps;
          for (auto& c : col->Object().Components()) comps.emplace_back(c.get());
          for (auto& c : comps)
            if (c && c->IsActiveAndEnabled()) Guarded("OnPointerDown", c.Get(), [&] { c->OnPointerDown(); });
        }
        break;
      }
      case Input::Transition::Kind::Move: {
        Vec2 delta = t.position - lastPointer_;
        lastPointer_ = t.position;
        if (!pressedUi_) break;
        // A drag that travels far enough passes from the pressed element (a button) to the
        // nearest element that handles drags (a swipeable page); the press is cancelled.
        if (!dragging_ && dragUi_ && !(dragUi_ == pressedUi_) && (t.position - pressStart_).Length() > kDragThreshold) {
          if (auto* h = pressedUi_->GetComponent<PointerHandler>()) h->OnPointerRelease(t.position, false);
          pressedUi_ = dragUi_;
          if (auto* d = pressedUi_ ? pressedUi_->GetComponent<PointerHandler>() : nullptr) d->OnPointerPress(pressStart_);
          delta = t.position - pressStart_;
        }
        if ((t.position - pressStart_).Length() > kDragThreshold) dragging_ = true;
        if (!pressedUi_) break;
        if (auto* h = pressedUi_->GetComponent<PointerHandler>()) h->OnPointerDrag(t.position, delta);
        break;
      }
      case Input::Transition::Kind::Up: {
        lastPointer_ = t.position;
        if (!pressedUi_) break;
        Ref<SceneObject> pressed = pressedUi_;
        pressedUi_.Reset();
        auto* h = pressed->GetComponent<PointerHandler>();
        if (!h) break;
        SceneObject* hit = RaycastUi(*this, t.position);
        bool inside = false;
        for (SceneObject* o = hit; o; o = o->Parent())
          if (o == pressed.Get()) inside = true;
        if (dragging_ && h->HandlesDrag()) inside = false;  // a swipe is not a click
        Ref<Component> href(h);
        h->OnPointerRelease(t.position, inside);
        if (inside && href && h->IsActiveAndEnabled()) h->OnPointerClick();
        break;
      }
    }
  }
}

}  // namespace ws
