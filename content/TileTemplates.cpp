// Tile templates: art, hit area, tags, the channels with their pipe ends, the water looks, and
// for the goal its fill animation and water mask. Everything a tile's openings are comes from
// the tile geometry table, so the art, the pipe ends and the level checker agree.
#include "content/TileTemplates.h"

#include <string>
#include <vector>

#include "content/TileGeometry.h"
#include "core/PipeHead.h"
#include "core/PlayAids.h"
#include "economy/ShopManager.h"
#include "core/ThePie.h"
#include "core/WaterFlow.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/GameConstants.h"

namespace ws {
namespace {

// Drawing order of a tile's layers (world sprites, Default sorting layer).
constexpr int kOrderSlot = 0, kOrderFace = 1, kOrderBody = 2, kOrderWater = 3, kOrderTop = 4;

struct KindArt {
  GameTags tag;
  const char* body;
  std::vector<const char*> water;  // one per channel
  bool hint;
};

// The pipe-skin sprite each channel wears (ShopCatalogue.h); the first channel's also dresses
// the body. The goal's one channel shows its look through the basin's fill.
std::vector<int32_t> SkinIndices(NodeType kind) {
  switch (kind) {
    case NodeType::Straight: return {pipe_sprite::kStraight};
    case NodeType::Cross: return {pipe_sprite::kCrossLeftRight, pipe_sprite::kCrossTopBottom};
    case NodeType::Curve: return {pipe_sprite::kCurve};
    case NodeType::DoubleCurve: return {pipe_sprite::kDoubleCurveA, pipe_sprite::kDoubleCurveB};
    case NodeType::Goal: return {pipe_sprite::kGoal};
    case NodeType::Start: return {pipe_sprite::kValve};
  }
  return {pipe_sprite::kStraight};
}

void AddClothes(SceneObject& o, int32_t index, SpriteRenderer* empty, SpriteRenderer* full) {
  auto* clothes = o.AddComponent<PipeClothes>();
  clothes->index = index;
  clothes->emptyClothes = Ref<SpriteRenderer>(empty);
  clothes->fullClothes = Ref<SpriteRenderer>(full);
}

KindArt ArtFor(NodeType kind) {
  switch (kind) {
    case NodeType::Straight: return {GameTags::collumn_pie, "art/pipe_straight.svg", {"art/water_straight.svg"}, true};
    case NodeType::Cross:
      return {GameTags::pipe_straight_cross, "art/pipe_cross.svg", {"art/water_cross_h.svg", "art/water_cross_v.svg"}, true};
    case NodeType::Curve: return {GameTags::other_pies, "art/pipe_curve.svg", {"art/water_curve.svg"}, true};
    case NodeType::DoubleCurve:
      return {GameTags::pipe_curve_double, "art/pipe_double_curve.svg",
              {"art/water_double_curve_a.svg", "art/water_double_curve_b.svg"}, true};
    case NodeType::Goal: return {GameTags::finish_path, "art/goal.svg", {nullptr}, true};
    case NodeType::Start: return {GameTags::valve, "art/valve.svg", {"art/water_valve.svg"}, false};
  }
  return {GameTags::other_pies, "art/pipe_straight.svg", {nullptr}, false};
}

const char* SideName(Side s) {
  switch (s) {
    case Side::Left: return "Left";
    case Side::Top: return "Top";
    case Side::Right: return "Right";
    case Side::Bottom: return "Bottom";
  }
  return "?";
}

SpriteRenderer* AddSprite(SceneObject& o, const char* path, int order, Vec2 size = {1, 1}) {
  auto* sr = o.AddComponent<SpriteRenderer>();
  sr->sprite = Sprites::FromFile(path, 128);
  sr->size = size;
  sr->sortingOrder = order;
  return sr;
}

PipeHead* AddEnd(SceneObject& channel, Side side) {
  SceneObject* end = channel.AddChild(std::string("End-") + SideName(side));
  end->SetLayer(GameLayers::PipeHead);
  Vec2 p = PipeEndPosition(side);
  end->SetLocalPosition({p.x, p.y, 0});
  end->AddComponent<TriggerVolume>()->radius = kPipeEndRadius;
  return end->AddComponent<PipeHead>();
}

// The tile's clips move only its art (the "Art" child, at scale 1 when resting): the root
// carries the cell's scale and the pipe ends, which must stay where they are.
SceneObject* ArtOf(SceneObject& tile) { return tile.FindChild("Art"); }

// A short squash and settle, used for the hint and the goal's win.
void Pulse(SceneObject& tile, float to) {
  SceneObject* art = ArtOf(tile);
  if (!art) return;
  auto seq = Tweens::NewSequence();
  seq->SetTarget(art->Liveness());
  seq->Append(Tweens::Scale(art, to, 0.12f)->SetEase(Ease::OutQuad));
  seq->Append(Tweens::Scale(art, 1.0f, 0.18f)->SetEase(Ease::OutBack));
}

void AddAnimator(SceneObject& root, bool goal) {
  auto* anim = root.AddComponent<Animator>();
  anim->AddState("animIdle", [](SceneObject& o, Animator&) {
    if (SceneObject* art = ArtOf(o)) Tweens::Scale(art, 1.0f, 0.1f);
  });
  anim->AddState("animHint", [](SceneObject& o, Animator&) { Pulse(o, 1.12f); });
  anim->AddState("animWin0", [](SceneObject& o, Animator&) { Pulse(o, 1.1f); });
  if (!goal) return;
  for (const char* suffix : {"_90", "_180", "_270", "90"})
    anim->AddState(std::string("animWin") + suffix, [](SceneObject& o, Animator&) { Pulse(o, 1.1f); });
}

AnimSet GoalStates() {
  AnimSuffixes s{"0", "_90", "_180", "_270", "90"};
  return {s, s, s, s};
}

SpriteRenderer* BuildGoalWater(SceneObject& root) {
  auto* mask = root.AddComponent<WaterMask>();
  // The basin fills after the water's run through the path (at most 1.5 s), so the whole run
  // from the last turn to a full basin stays within 2.5 s on the longest path.
  mask->duration = 1.0f;
  auto anchor = [&](const char* name, Vec2 at) {
    SceneObject* a = root.AddChild(name);
    a->SetLocalPosition({at.x, at.y, 0});
    return Ref<SceneObject>(a);
  };
  mask->anchorLeft = anchor("AnchorLeft", {-1, 0});
  mask->anchorRight = anchor("AnchorRight", {1, 0});
  mask->anchorTop = anchor("AnchorTop", {0, 1});
  mask->anchorBottom = anchor("AnchorBottom", {0, -1});
  mask->target = anchor("FillTarget", {0, 0});
  mask->mask = anchor("Mask", {0, 1});
  SceneObject* fill = root.AddChild("Fill");
  auto* clip = fill->AddComponent<ClipMask>();
  clip->size = {1, 1};
  clip->reveal = 0;
  SpriteRenderer* look = AddSprite(*fill, "art/goal_fill.svg", kOrderWater);
  mask->fill = Ref<ClipMask>(clip);
  return look;
}

void BuildTile(SceneObject& root, NodeType kind) {
  KindArt art = ArtFor(kind);
  const WaterLookTints look = WaterLook(PlayAidSettings::ColourBlind());
  root.SetTag(std::string(GameTagText(art.tag)));
  auto* pie = root.AddComponent<ThePie>();
  pie->isHint = art.hint;
  root.AddComponent<Collider>()->size = {0.96f, 0.96f};
  AddAnimator(root, kind == NodeType::Goal);

  SceneObject* artObj = root.AddChild("Art");
  AddSprite(*artObj->AddChild("Face"), "art/tile_face.svg", kOrderFace);
  SpriteRenderer* body = AddSprite(*artObj->AddChild("Body"), art.body, kOrderBody);
  body->color = look.pipe;

  const std::vector<int32_t> skin = SkinIndices(kind);
  const TileShape& shape = ShapeOf(kind);
  for (size_t i = 0; i < shape.channels.size(); ++i) {
    const Channel& ch = shape.channels[i];
    SceneObject* channelObj = root.AddChild("Channel" + std::to_string(i));
    PipeExtend* channel = kind == NodeType::Start ? channelObj->AddComponent<PipeExtendStart>()
                                                  : channelObj->AddComponent<PipeExtend>();
    channel->IsGoal = kind == NodeType::Goal;
    if (art.water[i]) {
      SceneObject* water = channelObj->AddChild("Water");
      water->AddComponent<ClipMask>()->size = {1, 1};
      SpriteRenderer* waterLook = AddSprite(*water, art.water[i], kOrderWater);
      waterLook->color = look.water;
      water->SetActive(false);
      channel->clothes = Ref<SceneObject>(water);
      // The glow aid: the channel's water, faint, while it is joined to the valve in play.
      SceneObject* glowObj = channelObj->AddChild("Glow");
      SpriteRenderer* glow = AddSprite(*glowObj, art.water[i], kOrderWater);
      glow->color = look.glow;
      glowObj->SetActive(false);
      channel->glow = Ref<SpriteRenderer>(glow);
      // On the channel, which stays active while its water is hidden, so a re-dress reaches it.
      AddClothes(*channelObj, skin[i], i == 0 ? body : nullptr, waterLook);
    }
    PipeHead* a = AddEnd(*channelObj, ch.a);
    if (ch.b) {
      PipeHead* b = AddEnd(*channelObj, *ch.b);
      a->outHead = Ref<PipeHead>(b);
      b->outHead = Ref<PipeHead>(a);
    }
    if (auto* start = dynamic_cast<PipeExtendStart*>(channel)) start->startPipeHead = Ref<PipeHead>(a);
  }
  if (kind == NodeType::Goal) {
    auto* anim = root.AddComponent<PieAnimation>();
    anim->animIsNotPlayed = GoalStates();
    anim->animIsPlayed = GoalStates();
    root.AddComponent<WaterContainer>();
    SpriteRenderer* basin = BuildGoalWater(root);
    basin->color = look.water;
    AddClothes(root, skin[0], body, basin);
  }
}

void BuildBoardCell(SceneObject& root) {
  // The root sprite is the grid's measure and goes invisible in play; the slot stays.
  auto* measure = root.AddComponent<SpriteRenderer>();
  measure->sprite = Sprites::FromFile("art/cell.svg", 128);
  measure->size = {1, 1};
  AddSprite(*root.AddChild("Slot"), "art/cell_dark.svg", kOrderSlot, {0.98f, 0.98f});
}

void BuildBurst(SceneObject& root) {
  SpriteRenderer* sr = AddSprite(root, "art/burst.svg", kOrderTop, {0.8f, 0.8f});
  root.SetLocalScale(0.4f);
  Tweens::Scale(&root, 1.2f, 0.35f)->SetEase(Ease::OutCubic);
  Tweens::Fade(sr, 0.0f, 0.45f)->SetDelay(0.15f);
}

}  // namespace

WaterLookTints WaterLook(bool colourBlind) {
  // Faint: the glow shows the pipe under it (0.45 measured as the least that reads on the
  // copper at the smallest tile, 54 px).
  if (!colourBlind) return {Color::White(), Color{1, 1, 1, 0.45f}, Color::White()};
  return {Color::Rgb(0x3a7bff), Color::Rgb(0x9cc4ff, 0.8f), Color::Rgb(0xffe0a8)};
}

void RestyleBoard(Engine& engine) {
  const WaterLookTints look = WaterLook(PlayAidSettings::ColourBlind());
  for (PipeExtend* channel : engine.FindObjectsOfType<PipeExtend>()) {
    if (channel->clothes)
      if (auto* water = channel->clothes->GetComponent<SpriteRenderer>()) water->color = look.water;
    if (channel->glow) channel->glow->color = look.glow;
  }
  for (ThePie* tile : engine.FindObjectsOfType<ThePie>()) {
    SceneObject* art = ArtOf(tile->Object());
    SceneObject* body = art ? art->FindChild("Body") : nullptr;
    if (auto* sprite = body ? body->GetComponent<SpriteRenderer>() : nullptr) sprite->color = look.pipe;
    if (SceneObject* fill = tile->Object().FindChild("Fill"))
      if (auto* basin = fill->GetComponent<SpriteRenderer>()) basin->color = look.water;
  }
  for (PipeExtendStart* valve : engine.FindObjectsOfType<PipeExtendStart>()) valve->RefreshGlow();
  engine.MarkDirty();
}

std::string TileTemplateName(NodeType kind) { return std::string("Pipe-") + NodeTypeName(kind); }

void RegisterTileTemplates(Engine& engine) {
  for (int k = 0; k < kNodeTypeCount; ++k) {
    auto kind = static_cast<NodeType>(k);
    engine.RegisterTemplate(TileTemplateName(kind), [kind](SceneObject& root) { BuildTile(root, kind); },
                            std::type_index(typeid(ThePie)));
  }
  engine.RegisterTemplate(kBoardCellTemplate, BuildBoardCell);
  engine.RegisterTemplate(kBurstTemplate, BuildBurst);
}

}  // namespace ws
