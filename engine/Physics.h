// Trigger volumes and pointer colliders in the world plane.
//
// A TriggerVolume is a small circle (radius in world units, scaled by the object's world scale)
// that reports overlap begin and end to the components of its object (Component::OnTriggerBegin
// / OnTriggerEnd). Overlaps are found by bucketing volumes into a grid whose cell is the largest
// volume diameter, so a refresh costs about linear time in the number of volumes, not all-pairs.
// Physics::Refresh() recomputes and reports at once, so code that has just moved something sees
// the overlaps of the new positions; the engine also refreshes at step 8 of every frame.
// Disabling or destroying a volume ends its overlaps at once: its partners hear OnTriggerEnd.
// Reports go out in the order of the volumes' ids (creation order, engine/Ref.h): ends before
// begins, each pair by its older volume, then its newer one; so the same scene reports in the
// same order in every run, whatever addresses the allocator gave.
//
// A Collider is an axis-aligned box in its object's local space that receives pointer presses
// (Component::OnPointerDown on every component of its object).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace ws {

class TriggerVolume : public Component {
 public:
  float radius = 0.1f;
  Vec2 offset{};  // local-space centre

  Vec2 WorldCenter() const;
  float WorldRadius() const;
  // Volumes it overlaps now (alive ones only), oldest first (by InstanceId).
  const std::vector<TriggerVolume*>& Overlaps() const { return partners_; }
  bool IsOverlapping(const TriggerVolume* other) const;

  void OnEnable() override;
  void OnDisable() override;
  void HashState(StateHasher& hash) const override;

 private:
  friend class Physics;
  int slot_ = -1;                         // index in the physics list while registered
  std::vector<TriggerVolume*> partners_;  // sorted by InstanceId
};

class Collider : public Component {
 public:
  Vec2 size{1, 1};
  Vec2 offset{};
  bool ContainsWorldPoint(Vec2 world) const;
  void OnEnable() override;
  void OnDisable() override;
  void HashState(StateHasher& hash) const override;
};

class Physics {
 public:
  // Recomputes every overlap now and reports begins and ends.
  static void Refresh();

  // Used by the engine.
  void Register(TriggerVolume* v);
  void Unregister(TriggerVolume* v);
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Step();
  // The collider to receive a press at a world point: the nearest (smallest z), latest enabled.
  Collider* PickCollider(Vec2 world) const;
  size_t VolumeCount() const { return volumes_.size(); }

 private:
  void ReportBegin(TriggerVolume* a, TriggerVolume* b);
  void ReportEnd(TriggerVolume* a, TriggerVolume* b);
  std::vector<TriggerVolume*> volumes_;
  std::vector<Collider*> colliders_;
  bool stepping_ = false;
  // Scratch buffers reused between refreshes.
  struct Entry { uint64_t cell; uint32_t index; float x, y, r; };
  std::vector<Entry> entries_, sorted_;
  std::vector<std::vector<TriggerVolume*>> newPartners_;
};

}  // namespace ws
