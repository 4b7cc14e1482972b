// The level editor under the mouse: painting, turning and erasing by the three buttons, the
// order mode's recorded path and labels, the lock mode, the saveable angle, and the palette.
#include "editor/EditorFixture.h"

namespace ws {
namespace {

// ---- the saveable angle ----

TEST(SaveableAngle, FoldsAndRoundsToTheStoredQuarterTurns) {
  const struct {
    float rotation, saved;
  } cases[] = {{0, 0},         {270, -90},       {-90, -90},   {180, -180}, {90, -270},  {-270, -270},
               {360, 0},       {269.9999f, -90}, {0.0001f, 0}, {359.99f, 0}, {-90.0001f, -90},
               {-359.999f, 0}, {630, -90}};
  for (const auto& c : cases) {
    const float saved = SaveableAngle(c.rotation);
    EXPECT_EQ(saved, c.saved) << c.rotation;
    EXPECT_FALSE(std::signbit(saved) && saved == 0) << c.rotation << " saves as -0";
  }
}

TEST(QuarterTurn, AdvancesClockwiseAndWraps) {
  const int cases[][2] = {{0, -90}, {-90, -180}, {-180, -270}, {-270, 0}, {270, -180}, {90, 0}};
  for (const auto& c : cases) EXPECT_EQ(NextQuarterTurn(c[0]), c[1]) << c[0];
}

// ---- painting, turning, erasing ----

using LevelDesignMouse = EditorTest;

TEST_F(LevelDesignMouse, ButtonsPaintTurnAndEraseACell) {
  enum Step { PaintStraight, PaintCurve, Turn, Erase, TurnPaletteCurve, LockMode, Lock };
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::optional<NodeDataModel> expected;
  } cases[] = {
      {"left paints the selected kind", {PaintStraight}, NodeDataModel{NodeType::Straight, "1-1", 0}},
      {"right turns a quarter clockwise", {PaintStraight, Turn}, NodeDataModel{NodeType::Straight, "1-1", -90}},
      {"three turns", {PaintCurve, Turn, Turn, Turn}, NodeDataModel{NodeType::Curve, "1-1", -270}},
      {"four turns come round", {PaintCurve, Turn, Turn, Turn, Turn}, NodeDataModel{NodeType::Curve, "1-1", 0}},
      {"middle erases", {PaintStraight, Turn, Erase}, std::nullopt},
      {"painting over a placed tile keeps it", {PaintStraight, PaintCurve}, NodeDataModel{NodeType::Straight, "1-1", 0}},
      {"right on an empty cell does nothing", {Turn}, std::nullopt},
      {"middle on an empty cell does nothing", {Erase}, std::nullopt},
      {"the palette's turn paints turned", {TurnPaletteCurve}, NodeDataModel{NodeType::Curve, "1-1", -90}},
      {"the counter turns on from 0, not from the painted angle",
       {TurnPaletteCurve, Turn},
       NodeDataModel{NodeType::Curve, "1-1", -90}},
      {"a locked cell takes no paint", {LockMode, Lock, LockMode, PaintStraight}, std::nullopt},
  };
  OpenEditor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.LoadScene(kEditorSceneName);
    host.RunFrames(3);
    manager = LevelDesignManager::Instance();
    for (Step step : c.steps) {
      switch (step) {
        case PaintStraight: Paint("1-1", NodeType::Straight); break;
        case PaintCurve: Paint("1-1", NodeType::Curve); break;
        case Turn: Click("1-1", 1); break;
        case Erase: Click("1-1", 2); break;
        case TurnPaletteCurve:
          SelectKind(NodeType::Curve);
          TurnPalette(NodeType::Curve);
          Click("1-1", 0);
          break;
        case LockMode: host.KeyChar('l'); break;
        case Lock: Click("1-1", 1); break;
      }
    }
    EXPECT_EQ(Cell("1-1")->GetNodeData(), c.expected);
  }
}

TEST_F(LevelDesignMouse, DraggingPaintsAndErasesEveryCellPassedAndNothingUnderAButton) {
  OpenEditor();
  SelectKind(NodeType::Cross);
  Drag({"0-0", "0-1", "0-2", "1-2"}, 0);
  for (const char* name : {"0-0", "0-1", "0-2", "1-2"}) EXPECT_TRUE(Cell(name)->GetNodeData()) << name;
  EXPECT_FALSE(Cell("1-1")->GetNodeData());
  Drag({"0-1", "0-2"}, 2);
  EXPECT_FALSE(Cell("0-1")->GetNodeData());
  EXPECT_FALSE(Cell("0-2")->GetNodeData());
  EXPECT_TRUE(Cell("0-0")->GetNodeData());

  // The confirm popup covers the board: a press through it edits nothing.
  host.KeyChar('n', true);
  ASSERT_TRUE(FindButton("Discard"));
  Click("4-4", 0);
  EXPECT_FALSE(Cell("4-4")->GetNodeData());
  Tap("Cancel");
  EXPECT_TRUE(Cell("0-0")->GetNodeData());
}

// A quick click presses and releases within one frame: it still paints, turns and erases.
TEST_F(LevelDesignMouse, AClickWithinOneFrameCounts) {
  OpenEditor();
  auto click = [&](int button) {
    Vec2 p = At("3-3");
    InputEvent down{InputEvent::Type::PointerDown, p}, up{InputEvent::Type::PointerUp, p};
    down.button = up.button = button;
    engine.GetInput().Queue(down);
    engine.GetInput().Queue(up);
    host.Step();
  };
  click(0);
  ASSERT_TRUE(Cell("3-3")->GetNodeData());
  click(1);
  EXPECT_EQ(Cell("3-3")->GetNodeData()->angle, -90);
  click(2);
  EXPECT_FALSE(Cell("3-3")->GetNodeData());
}

// Two quick clicks far apart, with no frame between them (an idle window draws none): only the
// two cells are painted, not the line between them as if it were a drag.
TEST_F(LevelDesignMouse, QuickClicksApartPaintOnlyTheirCells) {
  OpenEditor();
  auto click = [&](const std::string& cell) {
    Vec2 p = At(cell);
    engine.GetInput().Queue({InputEvent::Type::PointerDown, p});
    engine.GetInput().Queue({InputEvent::Type::PointerUp, p});
    host.Step();
  };
  click("0-0");
  click("4-4");
  int painted = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) painted += Cell(std::to_string(r) + "-" + std::to_string(c))->GetNodeData() ? 1 : 0;
  EXPECT_EQ(painted, 2);
}

// A quick drag moves the pointer across several cells between two frames: each one counts.
TEST_F(LevelDesignMouse, AFastDragReachesEveryCellItCrosses) {
  OpenEditor();
  SelectKind(NodeType::Straight);
  host.Press(At("0-0"));
  host.Move(At("0-4"));
  host.Move(At("4-4"));
  host.Release(At("4-4"));
  for (const char* name : {"0-0", "0-1", "0-2", "0-3", "0-4", "1-4", "2-4", "3-4", "4-4"})
    EXPECT_TRUE(Cell(name)->GetNodeData()) << name;
  EXPECT_FALSE(Cell("1-1")->GetNodeData());
  host.KeyChar('o');
  host.Press(At("0-0"));
  host.Move(At("0-4"));
  host.Release(At("0-4"));
  EXPECT_EQ(manager->pipeOrder, (std::vector<std::string>{"0-0", "0-1", "0-2", "0-3", "0-4"}));
  // A right click turns only the cell under the pointer, never the ones on the way to it.
  host.KeyChar('o');
  host.PressButton(At("0-0"), 1);
  host.Move(At("0-4"));
  host.ReleaseButton(At("0-4"), 1);
  EXPECT_EQ(Cell("0-0")->GetNodeData()->angle, -90);
  EXPECT_EQ(Cell("0-2")->GetNodeData()->angle, 0);
}

TEST_F(LevelDesignMouse, APaletteRightClickTurnsOnlyTheSelectedButton) {
  OpenEditor();
  SelectKind(NodeType::Curve);
  TurnPalette(NodeType::Curve);
  EXPECT_EQ(PaletteButton(NodeType::Curve)->angle, -90);
  EXPECT_EQ(manager->ModelFor(NodeType::Curve)->angle, 270);
  SelectKind(NodeType::Straight);
  TurnPalette(NodeType::Curve);  // selected earlier, not now
  EXPECT_EQ(PaletteButton(NodeType::Curve)->angle, -90);
  EXPECT_EQ(manager->GetSelectedNodeDesign()->nodeType, NodeType::Straight);
  EXPECT_TRUE(PaletteButton(NodeType::Straight)->isSelected);
  EXPECT_FALSE(PaletteButton(NodeType::Curve)->isSelected);
}

TEST_F(LevelDesignMouse, EveryKindIsOnThePaletteAndTheFirstIsSelected) {
  OpenEditor();
  std::set<NodeType> kinds;
  for (auto* node : engine.FindObjectsOfType<UINodeSelectable>()) {
    kinds.insert(manager->nodeDesignCollection[node->nodeModel].nodeType);
    EXPECT_TRUE(ScreenRectOf(node->Object()).w > 40);
  }
  EXPECT_EQ(kinds.size(), static_cast<size_t>(kNodeTypeCount));
  EXPECT_EQ(manager->selectedNode, 0u);
}

TEST_F(LevelDesignMouse, FaceRotationsSaveAsStoredAngles) {
  OpenEditor();
  Paint("0-0", NodeType::Straight);
  NodeDesignComponent* cell = Cell("0-0");
  EXPECT_EQ(cell->GetNodeData()->angle, 0);
  for (auto [rotation, saved] : {std::pair{270.0f, -90.0f}, {269.9999f, -90.0f}, {-180.0f, -180.0f}}) {
    cell->face->SetLocalRotation(rotation);
    EXPECT_EQ(cell->GetNodeData()->angle, saved) << rotation;
  }
  EXPECT_EQ(Cell("0-1")->GetNodeData(), std::nullopt);
}

// ---- order mode ----

TEST_F(LevelDesignMouse, OrderModeRecordsADraggedPathOnceAndARightClickAgain) {
  OpenEditor();
  for (const char* name : {"0-0", "0-1", "0-2", "0-3", "0-4"}) Paint(name, NodeType::Straight);
  EXPECT_EQ(LabelText("OrderStatus"), "Order Design: OFF");
  Tap("Set Order: Off");
  EXPECT_EQ(LabelText("OrderStatus"), "Order Design: ON");
  EXPECT_EQ(engine.FindObject("OrderStatus")->GetComponent<Label>()->color, MenuDesignLevel::kOn);
  ASSERT_TRUE(FindButton("Set Order: On"));

  Drag({"0-0", "0-1", "0-2", "0-1", "0-3", "0-4", "1-4"}, 0);  // back over 0-1, then onto an empty cell
  EXPECT_EQ(manager->pipeOrder, (std::vector<std::string>{"0-0", "0-1", "0-2", "0-3", "0-4"}));
  Click("0-2", 1);
  Click("1-1", 1);  // empty: nothing is recorded
  EXPECT_EQ(manager->pipeOrder, (std::vector<std::string>{"0-0", "0-1", "0-2", "0-3", "0-4", "0-2"}));
  ASSERT_TRUE(manager->orderTexts.count("0-2"));
  EXPECT_EQ(manager->orderTexts["0-2"]->labelIndex->text, "2\n5");
  // Painting is off in order mode.
  Click("2-2", 0);
  EXPECT_FALSE(Cell("2-2")->GetNodeData());

  Tap("Set Order: On");
  EXPECT_EQ(LabelText("OrderStatus"), "Order Design: OFF");
  EXPECT_EQ(engine.FindObject("OrderStatus")->GetComponent<Label>()->color, MenuDesignLevel::kOff);
  EXPECT_TRUE(manager->orderTexts.empty());
  EXPECT_EQ(manager->textOrderParent->Children().size(), 0u);
  // Erasing a recorded cell leaves the order as it is; re-creating the grid keeps it too, and
  // its labels come back on the new cells.
  Click("0-2", 2);
  EXPECT_EQ(manager->pipeOrder.size(), 6u);
  manager->CreateDesignGrid();
  EXPECT_EQ(manager->pipeOrder.size(), 6u);
  manager->EnableSetOrder();
  EXPECT_EQ(manager->orderTexts["0-2"]->labelIndex->text, "2\n5");
  EXPECT_EQ(manager->orderTexts["0-4"]->labelIndex->text, "4");
}

// ---- lock mode ----

TEST_F(LevelDesignMouse, LockModeTintsRedAndBack) {
  OpenEditor();
  Paint("2-2", NodeType::Curve);
  host.KeyChar('l');
  ASSERT_TRUE(FindButton("Lock: On"));
  Click("2-2", 1);
  NodeDesignComponent* cell = Cell("2-2");
  EXPECT_TRUE(cell->isLocked);
  EXPECT_EQ(cell->spriteRenderer->color.g, 0);
  EXPECT_EQ(cell->spriteRenderer->color.r, 1);
  Click("2-2", 2);  // middle does nothing in lock mode
  EXPECT_TRUE(cell->GetNodeData());
  Click("2-2", 0);
  EXPECT_FALSE(cell->isLocked);
  EXPECT_EQ(cell->spriteRenderer->color.g, 1);
  Tap("Lock: On");
  EXPECT_FALSE(DecoyPipeEditor::Instance()->IsFixDecoy);
  Click("2-2", 1);  // painting mode again: the right button turns
  EXPECT_EQ(cell->GetNodeData()->angle, -90);
}

}  // namespace
}  // namespace ws
