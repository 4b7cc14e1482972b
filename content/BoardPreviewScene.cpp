// The board preview scene: the sky, the board plane and a grid of labelled cells laid out by
// the real grid controller. It is what the game shows until the level screens arrive.
#include <string>

#include "content/Content.h"
#include "content/UiParts.h"
#include "core/GridController.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/GameConstants.h"
#include "foundation/Palette.h"

namespace ws {
namespace {

constexpr int kPreviewRows = 8;
constexpr int kPreviewColumns = 6;
constexpr float kPlaneWidth = 5.0f;  // world units; the camera shows 5.4 across

// Builds the grid once the scene is up, and writes each cell's name on it.
class BoardPreview : public Component {
 public:
  void Start() override {
    GridController* grid = GridController::Instance();
    if (!grid) return;
    grid->OnNodeCreated = [](SceneObject* cell) {
      if (auto* label = cell->GetComponentInChildren<Label>(true)) label->SetText(cell->Name());
    };
    grid->CreateGrid("GridCell", kPreviewRows, kPreviewColumns, true);
  }
};

void BuildCellTemplate(SceneObject& root) {
  auto* sr = root.AddComponent<SpriteRenderer>();
  sr->sprite = Sprites::FromFile("art/cell.svg", 128);  // one world unit across
  sr->sortingOrder = 1;
  SceneObject* text = root.AddChild("Name");
  auto* canvas = text->AddComponent<Canvas>();
  canvas->worldSpace = true;
  canvas->sortingOrder = 2;
  text->SetRectAnchored({0.5f, 0.5f}, {0.9f, 0.4f});
  auto* label = text->AddComponent<Label>();
  label->fontSize = 0.26f;
  label->bold = true;
  label->color = palette::kInk;
}

void BuildBoardPreview(Engine& e) {
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->SetTag(std::string(GameTagText(GameTags::MainCamera)));
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 4.8f;
  camera->backgroundColor = palette::kSkyTop;

  AddSkyBackdrop(e);

  float planeHeight = kPlaneWidth * kPreviewRows / kPreviewColumns;
  SceneObject* plane = e.CreateObject("BoardPlane");
  plane->SetLocalPosition({0, -0.35f, 0});
  auto* planeSprite = plane->AddComponent<SpriteRenderer>();
  planeSprite->sprite = Sprites::FromFile("art/board_plane.svg");
  planeSprite->size = {kPlaneWidth + 0.2f, planeHeight + 0.2f};  // a rim around the cells
  planeSprite->sortingLayer = SortingLayer::BackGround;

  SceneObject* gridArea = e.CreateObject("GridArea");  // the width the cells fill
  gridArea->SetLocalPosition({0, -0.35f, 0});
  auto* area = gridArea->AddComponent<SpriteRenderer>();
  area->size = {kPlaneWidth, planeHeight};
  area->color = Color::Clear();

  SceneObject* gridParent = e.CreateObject("GridParent");
  SceneObject* gridObj = e.CreateObject("GridController");
  auto* grid = gridObj->AddComponent<GridController>();
  grid->gridParent = Ref<SceneObject>(gridParent);
  grid->gridPlane = Ref<SpriteRenderer>(area);
  gridObj->AddComponent<BoardPreview>();

  SceneObject* hud = e.CreateObject("Hud");
  hud->AddComponent<Canvas>()->sortingOrder = 10;
  SceneObject* title = hud->AddChild("Title");
  title->SetRectAnchored({0.5f, 1}, {500, 70}, {0, -58});
  auto* titleLabel = title->AddComponent<Label>();
  titleLabel->text = "Wellspring";
  titleLabel->fontSize = 52;
  titleLabel->bold = true;
  titleLabel->color = palette::kFoam;
  titleLabel->outlineColor = palette::kShadow;
  titleLabel->outlineWidth = 2;
  SceneObject* caption = hud->AddChild("Caption");
  caption->SetRectAnchored({0.5f, 1}, {500, 40}, {0, -108});
  auto* captionLabel = caption->AddComponent<Label>();
  captionLabel->text = "Board preview <color=#7fe3ef>" + std::to_string(kPreviewRows) + " × " +
                       std::to_string(kPreviewColumns) + "</color>";
  captionLabel->fontSize = 24;
  captionLabel->color = palette::kFoam;
}

}  // namespace

void RegisterBoardPreview(Engine& e) {
  e.RegisterTemplate("GridCell", BuildCellTemplate);
  e.RegisterScene("BoardPreview", BuildBoardPreview);
}

}  // namespace ws
