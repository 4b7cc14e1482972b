// The coin ice block's look: the block (five crack stages, one cell across, drawn over the
// tiles), its countdown badge, the appear sparkle, the shatter burst, the flying coin and the
// floating "+coins" label; and the play scene's spawner that places the blocks.
//
// Templates: "IceBlockCoin" (root: BlockerIceCoin), "IceLabelCoin" (root: LabelCoin),
// "IceFlyingCoin", "IceSparkle", "IceShards". Inline sprite: "Coin".
#include "content/ScreenTemplates.h"
#include "core/BlockSpawner.h"
#include "core/BlockerIceCoin.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"

namespace ws {
namespace {

constexpr const char* kIceBlockTemplate = "IceBlockCoin";
constexpr const char* kLabelCoinTemplate = "IceLabelCoin";
constexpr const char* kFlyingCoinTemplate = "IceFlyingCoin";
constexpr const char* kSparkleTemplate = "IceSparkle";
constexpr const char* kShardsTemplate = "IceShards";

// World drawing orders: tiles use 0..4 and the keyboard cursor 6, so the block and everything
// it sends out draw above them.
constexpr int kOrderBlock = 10, kOrderBadge = 11, kOrderEffect = 12, kOrderCoin = 20, kOrderLabel = 21;

// A one-shot effect: grows from `fromScale` to `toScale` times its placed size while fading
// out, then removes its object.
class IcePuff : public Component {
 public:
  float fromScale = 0.6f, toScale = 1.4f, seconds = 0.35f;

  void Start() override {
    SceneObject* o = &Object();
    Vec2 placed = o->LossyScale();
    o->SetLocalScale(Vec3{placed.x * fromScale, placed.y * fromScale, 1});
    Tweens::Scale(o, Vec3{placed.x * toScale, placed.y * toScale, 1}, seconds)->SetEase(Ease::OutCubic);
    Ref<SceneObject> self(o);
    auto* sprite = o->GetComponent<SpriteRenderer>();
    auto done = [self] {
      if (self) Engine::Current().Destroy(self.Get());
    };
    if (sprite) Tweens::Fade(sprite, 0.0f, seconds)->SetEase(Ease::InQuad)->OnComplete(done);
    else Tweens::Delay(seconds, done, o->Liveness());
  }
};

SpriteRenderer* AddSprite(SceneObject& o, const std::string& path, int order, Vec2 size) {
  auto* sr = o.AddComponent<SpriteRenderer>();
  sr->sprite = Sprites::FromFile(path, 128);
  sr->size = size;
  sr->sortingOrder = order;
  return sr;
}

// The seconds left, on a small rounded pill at the block's lower edge.
Label* AddBadge(SceneObject& root) {
  SceneObject* badge = root.AddChild("Timer");
  auto* canvas = badge->AddComponent<Canvas>();
  canvas->worldSpace = true;
  canvas->sortingOrder = kOrderBadge;
  badge->SetRectAnchored({0.5f, 0.5f}, {0.46f, 0.26f}, {0.28f, -0.34f});
  auto* rim = badge->AddComponent<Image>();
  rim->sprite = Sprites::Rounded({46, 26}, 13);
  rim->color = palette::kAqua;
  rim->raycastTarget = false;

  SceneObject* inner = badge->AddChild("Pill");
  inner->SetRectStretched(0.025f, 0.025f, 0.025f, 0.025f);
  auto* pill = inner->AddComponent<Image>();
  pill->sprite = Sprites::Rounded({41, 21}, 10.5f);
  pill->color = Color::Rgb(0x12374d);
  pill->raycastTarget = false;

  SceneObject* text = inner->AddChild("Seconds");
  text->SetRectStretched();
  auto* label = text->AddComponent<Label>();
  label->fontSize = 0.17f;
  label->bold = true;
  label->color = palette::kFoam;
  label->wrap = false;
  return label;
}

void BuildIceBlock(SceneObject& root) {
  auto* block = root.AddComponent<BlockerIceCoin>();
  for (int stage = 0; stage < 5; ++stage)
    block->sprites.push_back(Sprites::FromFile("art/ice_block_" + std::to_string(stage) + ".svg", 128));
  SpriteRenderer* body = AddSprite(root, "art/ice_block_0.svg", kOrderBlock, {0.94f, 0.94f});
  body->sprite = block->sprites.front();
  block->clothes = Ref<SpriteRenderer>(body);
  // Presses only; no trigger volume, so the pipe ends never see the block.
  root.AddComponent<Collider>()->size = {0.94f, 0.94f};
  block->labelTime = Ref<Label>(AddBadge(root));
  block->vfxAppear = kSparkleTemplate;
  block->vfxDisappear = kShardsTemplate;
  block->labelCoinTemplate = kLabelCoinTemplate;
  block->coinTemplate = kFlyingCoinTemplate;
}

void BuildLabelCoin(SceneObject& root) {
  auto* canvas = root.AddComponent<Canvas>();
  canvas->worldSpace = true;
  canvas->sortingOrder = kOrderLabel;
  root.SetRectAnchored({0.5f, 0.5f}, {2.4f, 0.6f});
  auto* label = root.AddComponent<Label>();
  label->fontSize = 0.44f;
  label->bold = true;
  label->wrap = false;
  label->color = palette::kSand;
  label->outlineColor = Color::Rgb(0x5a3a06);
  label->outlineWidth = 0.03f;
  root.AddComponent<LabelCoin>()->label = Ref<Label>(label);
}

void BuildFlyingCoin(SceneObject& root) { AddSprite(root, "art/coin.svg", kOrderCoin, {0.42f, 0.42f}); }

void BuildSparkle(SceneObject& root) {
  AddSprite(root, "art/ice_sparkle.svg", kOrderEffect, {1.3f, 1.3f});
  auto* puff = root.AddComponent<IcePuff>();
  puff->fromScale = 0.7f;
  puff->toScale = 1.2f;
  puff->seconds = 0.45f;
}

void BuildShards(SceneObject& root) {
  AddSprite(root, "art/ice_shards.svg", kOrderEffect, {1.2f, 1.2f});
  auto* puff = root.AddComponent<IcePuff>();
  puff->fromScale = 0.5f;
  puff->toScale = 1.6f;
  puff->seconds = 0.4f;
}

}  // namespace

void RegisterIceBlock(Engine& e) {
  Sprite coin = Sprites::FromFile("art/coin.svg");
  Label::RegisterInlineSprite("Coin", coin);
  e.RegisterTemplate(kIceBlockTemplate, BuildIceBlock, std::type_index(typeid(BlockerIceCoin)));
  e.RegisterTemplate(kLabelCoinTemplate, BuildLabelCoin, std::type_index(typeid(LabelCoin)));
  e.RegisterTemplate(kFlyingCoinTemplate, BuildFlyingCoin);
  e.RegisterTemplate(kSparkleTemplate, BuildSparkle);
  e.RegisterTemplate(kShardsTemplate, BuildShards);
}

void AddBlockSpawner(Engine& e) {
  auto obj = e.CreateDetached("BlockSpawner");
  obj->AddComponent<BlockSpawner>()->iceBlockTemplate = kIceBlockTemplate;
  e.Attach(std::move(obj));
}

}  // namespace ws
