// The level editor scene in a headless host, driven as a designer drives it: the three mouse
// buttons over board cells and palette buttons, the menu buttons by their captions, and the
// keyboard shortcuts, all through the engine's input path. Designs save into a fresh folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>

#include "content/Content.h"
#include "content/EditorScene.h"
#include "core/GridController.h"
#include "editor/LevelDesign.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiQueries.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuDesignLevel.h"
#include "support/ScreenDriver.h"

namespace ws {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::filesystem::path FreshFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("wellspring-editor-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Starts for the editor: a new board of rows x columns, a file to open, a folder to save in.
inline EditorStart Board(int rows, int columns) {
  EditorStart start;
  start.rows = rows;
  start.columns = columns;
  return start;
}
inline EditorStart Opening(const std::string& file) {
  EditorStart start;
  start.file = file;
  return start;
}
inline EditorStart SavingIn(const std::string& folder) {
  EditorStart start;
  start.outDir = folder;
  return start;
}

class EditorTest : public ::testing::Test {
 protected:
  // Opens the editor on `start` (out folder and levels folder filled in when empty).
  void OpenEditor(EditorStart start = {}) {
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    if (start.outDir.empty()) start.outDir = (out / "designs").string();
    if (start.levelsDir.empty()) start.levelsDir = Sprites::AssetDir() + "/Levels";
    SetEditorStart(start);
    RegisterContent(engine);
    engine.LoadScene(kEditorSceneName);
    host.RunFrames(3);
    manager = LevelDesignManager::Instance();
    ASSERT_NE(manager, nullptr);
    WaitForCheck();
  }
  void TearDown() override { std::filesystem::remove_all(out); }

  NodeDesignComponent* Cell(const std::string& name) { return manager->Cell(name); }
  Vec2 At(const std::string& name) { return Camera::Main()->WorldToScreen(Cell(name)->Object().Position().xy()); }

  // Mouse: button 0 left, 1 right, 2 middle; a click is a press in one frame and a release in
  // the next.
  void Click(const std::string& cell, int button) { ClickAt(At(cell), button); }
  void ClickAt(Vec2 p, int button) {
    if (button == 0) {
      host.Press(p);
      host.Release(p);
    } else {
      host.PressButton(p, button);
      host.ReleaseButton(p, button);
    }
  }
  // Holds `button` from the first cell across the others, one frame per cell.
  void Drag(const std::vector<std::string>& cells, int button) {
    for (size_t i = 0; i < cells.size(); ++i) {
      Vec2 p = At(cells[i]);
      if (i == 0) button == 0 ? host.Press(p) : host.PressButton(p, button);
      else host.Move(p);
    }
    Vec2 last = At(cells.back());
    button == 0 ? host.Release(last) : host.ReleaseButton(last, button);
  }
  UINodeSelectable* PaletteButton(NodeType kind) {
    for (auto* node : engine.FindObjectsOfType<UINodeSelectable>())
      if (manager->nodeDesignCollection[node->nodeModel].nodeType == kind) return node;
    return nullptr;
  }
  void SelectKind(NodeType kind) { ClickAt(ScreenPointOf(PaletteButton(kind)->Object()), 0); }
  void TurnPalette(NodeType kind) { ClickAt(ScreenPointOf(PaletteButton(kind)->Object()), 1); }
  void Paint(const std::string& cell, NodeType kind) {
    SelectKind(kind);
    Click(cell, 0);
  }
  void Tap(const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(host, text, &why)) << why;
  }
  std::string LabelText(const std::string& object) {
    SceneObject* o = engine.FindObject(object);
    auto* label = o ? o->GetComponent<Label>() : nullptr;
    return label ? label->text : "(no " + object + ")";
  }
  // The live check's text once it has settled on the current design (a big board's search
  // runs on a worker: steps frames until it is back, for at most 20 s of real time).
  std::string WaitForCheck() {
    auto* editor = engine.FindObject("EditorCanvas");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      host.Step();
      bool wants = false;
      if (editor)
        for (auto& c : editor->Components()) wants = wants || c->WantsFrames();
      if (!wants) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    return LabelText("Check");
  }

  std::filesystem::path out = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine engine;
  HeadlessHost host{engine};
  LevelDesignManager* manager = nullptr;
};

}  // namespace ws
