// Trigger overlaps by grid bucketing, and pointer colliders.
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace ws {
namespace {
// Creation order: stable from run to run, unlike addresses.
bool Older(const TriggerVolume* a, const TriggerVolume* b) { return a->InstanceId() < b->InstanceId(); }
}  // namespace

// ---- TriggerVolume ----

Vec2 TriggerVolume::WorldCenter() const { return Object().TransformPoint(offset); }

float TriggerVolume::WorldRadius() const {
  Vec2 s = Object().LossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool TriggerVolume::IsOverlapping(const TriggerVolume* other) const {
  return std::find(partners_.begin(), partners_.end(), other) != partners_.end();
}

void TriggerVolume::OnEnable() { Engine::Current().GetPhysics().Register(this); }
void TriggerVolume::OnDisable() { Engine::Current().GetPhysics().Unregister(this); }

void TriggerVolume::HashState(StateHasher& hash) const {
  hash.AddFloat(radius);
  hash.AddFloat(offset.x);
  hash.AddFloat(offset.y);
}

// ---- Collider ----

bool Collider::ContainsWorldPoint(Vec2 world) const {
  Vec2 local = Object().InverseTransformPoint(world) - offset;
  return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2;
}

void Collider::OnEnable() { Engine::Current().GetPhysics().Register(this); }
void Collider::OnDisable() { Engine::Current().GetPhysics().Unregister(this); }

void Collider::HashState(StateHasher& hash) const {
  hash.AddFloat(size.x);
  hash.AddFloat(size.y);
  hash.AddFloat(offset.x);
  hash.AddFloat(offset.y);
}

// ---- Physics ----

void Physics::Refresh() { Engine::Current().GetPhysics().Step(); }

void Physics::Register(TriggerVolume* v) {
  if (v->slot_ >= 0) return;
  v->slot_ = static_cast<int>(volumes_.size());
  volumes_.push_back(v);
}

void Physics::Unregister(TriggerVolume* v) {
  if (v->slot_ < 0 || v->slot_ >= static_cast<int>(volumes_.size()) || volumes_[v->slot_] != v) return;
  // Swap-remove: the order of volumes does not matter to the overlap search.
  TriggerVolume* last = volumes_.back();
  volumes_[v->slot_] = last;
  last->slot_ = v->slot_;
  volumes_.pop_back();
  v->slot_ = -1;
  // End every overlap at once; the partners hear it now, the leaving volume does not.
  auto partners = std::move(v->partners_);
  v->partners_.clear();
  for (TriggerVolume* p : partners) {
    auto& pp = p->partners_;
    pp.erase(std::remove(pp.begin(), pp.end(), v), pp.end());
    ReportEnd(p, v);
  }
}

void Physics::Register(Collider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Physics::Unregister(Collider* c) { colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end()); }

Collider* Physics::PickCollider(Vec2 world) const {
  Collider* best = nullptr;
  float bestZ = 0;
  for (Collider* c : colliders_) {
    if (!c->IsActiveAndEnabled() || !c->ContainsWorldPoint(world)) continue;
    float z = c->Object().Position().z;
    if (!best || z <= bestZ) {
      best = c;
      bestZ = z;
    }
  }
  return best;
}

namespace {
// Biased so that unsigned key order matches signed cell order (cell -1 sorts before cell 0).
uint64_t CellKey(int cx, int cy) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx) ^ 0x80000000u) << 32) | (static_cast<uint32_t>(cy) ^ 0x80000000u);
}
}  // namespace

void Physics::Step() {
  if (stepping_) return;  // a report handler asked for a refresh: the running one covers it
  stepping_ = true;
  const size_t n = volumes_.size();
  entries_.resize(n);
  float maxR = 0;
  for (size_t i = 0; i < n; ++i) {
    const TriggerVolume* v = volumes_[i];
    Affine m = v->Object().LocalToWorld();  // once per volume: centre and scale from one matrix
    Vec2 c = m.Apply(v->offset);
    Vec2 s = m.Scale();
    float r = v->radius * std::max(s.x, s.y);
    entries_[i] = {0, static_cast<uint32_t>(i), c.x, c.y, r};
    maxR = std::max(maxR, r);
  }
  const float inv = 1.0f / std::max(maxR * 2, 1e-4f);
  for (auto& e : entries_)
    e.cell = CellKey(static_cast<int>(std::floor(e.x * inv)), static_cast<int>(std::floor(e.y * inv)));
  sorted_ = entries_;
  std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.cell < b.cell; });

  newPartners_.resize(n);
  for (auto& v : newPartners_) v.clear();
  auto test = [&](const Entry& a, const Entry& b) {
    float dx = b.x - a.x, dy = b.y - a.y, rr = a.r + b.r;
    if (dx * dx + dy * dy <= rr * rr) {
      newPartners_[a.index].push_back(volumes_[b.index]);
      newPartners_[b.index].push_back(volumes_[a.index]);
    }
  };
  // Walk the sorted cells; each pair is tested once: within a cell, and against the four
  // neighbour cells that come "after" it (up, and the column to the right).
  for (size_t start = 0; start < sorted_.size();) {
    size_t end = start;
    const uint64_t key = sorted_[start].cell;
    while (end < sorted_.size() && sorted_[end].cell == key) ++end;
    for (size_t i = start; i < end; ++i)
      for (size_t j = i + 1; j < end; ++j) test(sorted_[i], sorted_[j]);
    const int cx = static_cast<int>(static_cast<uint32_t>(key >> 32) ^ 0x80000000u);
    const int cy = static_cast<int>(static_cast<uint32_t>(key) ^ 0x80000000u);
    const uint64_t up = CellKey(cx, cy + 1);
    // The cell above is the next run in sort order when it exists.
    if (end < sorted_.size() && sorted_[end].cell == up) {
      for (size_t j = end; j < sorted_.size() && sorted_[j].cell == up; ++j)
        for (size_t i = start; i < end; ++i) test(sorted_[i], sorted_[j]);
    }
    for (int dy = -1; dy <= 1; ++dy) {
      const uint64_t k = CellKey(cx + 1, cy + dy);
      auto lo = std::lower_bound(sorted_.begin() + static_cast<long>(end), sorted_.end(), k,
                                 [](const Entry& e, uint64_t kk) { return e.cell < kk; });
      for (auto it = lo; it != sorted_.end() && it->cell == k; ++it)
        for (size_t i = start; i < end; ++i) test(sorted_[i], *it);
    }
    start = end;
  }
  // Diff against the current overlaps. Collect first, report after, so handlers that change
  // the scene do not disturb the bookkeeping.
  std::vector<std::pair<Ref<TriggerVolume>, Ref<TriggerVolume>>> begins, ends;
  std::vector<TriggerVolume*> snapshot = volumes_;
  for (size_t i = 0; i < n; ++i) {
    TriggerVolume* v = snapshot[i];
    auto& now = newPartners_[i];
    std::sort(now.begin(), now.end(), Older);
    auto& before = v->partners_;
    // Each pair once, from its older volume.
    for (TriggerVolume* p : now)
      if (Older(v, p) && !std::binary_search(before.begin(), before.end(), p, Older)) begins.emplace_back(v, p);
    for (TriggerVolume* p : before)
      if (Older(v, p) && !std::binary_search(now.begin(), now.end(), p, Older)) ends.emplace_back(v, p);
    before = now;
  }
  // The volume list is in registration order, shuffled by swap-removes: report by id instead.
  std::sort(begins.begin(), begins.end());
  std::sort(ends.begin(), ends.end());
  stepping_ = false;
  for (auto& [a, b] : ends)
    if (a && b) {
      ReportEnd(a.Get(), b.Get());
      if (a && b) ReportEnd(b.Get(), a.Get());
    }
  for (auto& [a, b] : begins)
    if (a && b && a->IsOverlapping(b.Get())) {
      ReportBegin(a.Get(), b.Get());
      if (a && b) ReportBegin(b.Get(), a.Get());
    }
}

void Physics::ReportBegin(TriggerVolume* a, TriggerVolume* b) {
  std::vector<Ref<Component>> comps;
  for (auto& c : a->Object().Components()) comps.emplace_back(c.get());
  Ref<TriggerVolume> ra(a), rb(b);
  for (auto& c : comps) {
    if (!ra || !rb) return;
    if (c && c->IsActiveAndEnabled()) c->OnTriggerBegin(*a, *b);
  }
}

void Physics::ReportEnd(TriggerVolume* a, TriggerVolume* b) {
  std::vector<Ref<Component>> comps;
  for (auto& c : a->Object().Components()) comps.emplace_back(c.get());
  Ref<TriggerVolume> ra(a);
  for (auto& c : comps) {
    if (!ra) return;
    if (c && (c->IsActiveAndEnabled())) c->OnTriggerEnd(*a, *b);
  }
}

}  // namespace ws
