// The level design editor scene (`wellspring --editor`): the board grid to draw on, the
// palette of every tile kind, the order and lock buttons, the live check panel, the help line,
// and the designer's commands (save, open, new, undo, resize) with a confirm popup before
// unsaved work would be lost. docs/editor.md is the designer's guide.
#pragma once

#include <optional>
#include <string>

namespace ws {

class Engine;

inline constexpr const char* kEditorSceneName = "Editor";

// What the editor opens with; set before the scene loads (per services).
struct EditorStart {
  std::optional<std::string> file;  // a level file to open
  int rows = 5, columns = 5;        // the new board's size when no file is opened
  std::string outDir;               // where designs are saved (empty: nowhere, saving says so)
  std::string levelsDir;            // the shipped levels, offered by Open after the designs
};
void SetEditorStart(EditorStart start);
const EditorStart& GetEditorStart();

void RegisterEditorScene(Engine& engine);

}  // namespace ws
