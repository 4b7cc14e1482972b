// The level design editor scene and its command component, LevelEditor: keyboard shortcuts,
// save and open, undo, the board size, the live check, and the confirm popup that stands
// between the designer and any loss of unsaved work (new, open, quit, closing the window).
#include "content/EditorScene.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "content/EditorCheck.h"
#include "content/UiParts.h"
#include "core/GridController.h"
#include "core/LevelManager.h"
#include "editor/LevelDesign.h"
#include "editor/LevelDesignFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/ui/Graphics.h"
#include "foundation/GameConstants.h"
#include "foundation/Palette.h"
#include "screens/MenuDesignLevel.h"

namespace ws {
namespace {

// Names that join this scene's parts: RegisterEditorScene registers a builder under each one, and
// the manager, the cells and the palette panel are given the same constant to create their copies
// from.
constexpr const char* kCellTemplate = "DesignCell";
constexpr const char* kFaceTemplate = "DesignFace";
constexpr const char* kOrderLabelTemplate = "DesignOrderLabel";
constexpr const char* kPaletteTemplate = "DesignPaletteNode";

// The board's box in world units (the camera shows 5.4 across, 9.6 high): between the menu bar
// and the palette.
constexpr float kBoardCentreY = 0.65f;
constexpr float kBoardWidth = 5.0f, kBoardHeight = 5.0f, kMaxCell = 1.0f, kRim = 0.12f;
// PushUndo drops the oldest snapshot past this count, so the 201st edit makes the first one
// impossible to undo.
constexpr size_t kUndoSteps = 200;
// The confirm popup's buttons: centre to centre, and above the card's bottom edge.
constexpr float kChoiceSpacing = 120, kChoiceY = 50;
// Solver steps tried within the frame (about a millisecond); more go to a worker.
constexpr long long kQuickCheckSteps = 20'000;

const char* kHelp =
    "Left: paint / record order   Right: turn / record again   Middle: erase\n"
    "Ctrl+S save   Ctrl+O open   Ctrl+N new   Ctrl+Z undo   O order   L lock\n"
    "[ ] rows   - = columns   Esc quit";

// Held in the current Services rather than in a global. LevelEditor::Start and OpenCandidates read
// it back through GetEditorStart.
struct EditorStartSlot {
  EditorStart start;
};

// One cell of a snapshot, for undo.
struct CellState {
  // The cell object's name is the key Restore looks the cell up by. A snapshot therefore holds no
  // pointers and stays usable after the grid has been built anew.
  std::string name;
  // Empty when the cell has no tile; faceAngle then means nothing and Restore does not read it.
  std::optional<NodeType> kind;
  float faceAngle = 0;
  // The cell component's own `angle` field, kept apart from faceAngle, which is the rotation read
  // from the face object. Restore puts back each of them separately.
  int32_t counter = 0;
  bool locked = false;
};

// Only cells that differ from a blank one are listed. A cell that is missing here is blank, which
// holds because Restore wipes the whole board before it places anything.
struct Snapshot {
  int rows = 0, columns = 0;
  std::vector<CellState> cells;
  std::vector<std::string> pipeOrder;
};

// ---- templates ----

void BuildCell(SceneObject& root) {
  auto* sr = root.AddComponent<SpriteRenderer>();
  sr->sprite = Sprites::FromFile("art/cell.svg", 128);
  sr->size = {1, 1};
  root.AddComponent<NodeDesignComponent>()->designPipeTemplate = kFaceTemplate;
}

void BuildFace(SceneObject& root) {
  auto* plate = root.AddComponent<SpriteRenderer>();
  plate->sprite = Sprites::FromFile("art/tile_face.svg", 128);
  plate->size = {0.9f, 0.9f};  // the cell's rim shows around it (red when locked)
  plate->sortingOrder = 1;
  auto* body = root.AddChild("Body")->AddComponent<SpriteRenderer>();
  body->size = {0.9f, 0.9f};
  body->sortingOrder = 2;
}

void BuildOrderLabel(SceneObject& root) {
  auto* canvas = root.AddComponent<Canvas>();
  // In world space the box, font size and outline below are in world units, not pixels: 0.28 is a
  // little over a quarter of a cell one unit wide.
  canvas->worldSpace = true;
  canvas->sortingOrder = 5;
  root.SetRectAnchored({0.5f, 0.5f}, {0.9f, 0.9f});
  auto* label = root.AddComponent<Label>();
  label->fontSize = 0.28f;
  label->bold = true;
  label->color = Color::Rgb(0xffe066);
  label->outlineColor = Color::Rgb(0x10202c);
  label->outlineWidth = 0.03f;
  auto* index = root.AddComponent<LabelIndex>();
  index->labelIndex = Ref<Label>(label);
}

void BuildPaletteNode(SceneObject& root) {
  root.SetRectAnchored({0.5f, 0.5f}, {76, 76});
  auto* background = root.AddComponent<Image>();
  background->sprite = Sprites::Rounded({76, 76}, 14);
  background->color = Color{1, 1, 1, 0};
  AddButton(&root);
  Image* icon = AddImage(&root, "Icon", {0.5f, 0.5f}, {62, 62}, {0, 0}, Sprites::FromFile("art/tile_face.svg"));
  AddImage(&icon->Object(), "Body", {0.5f, 0.5f}, {62, 62}, {0, 0}, Sprite{});
  auto* node = root.AddComponent<UINodeSelectable>();
  node->image = Ref<Image>(icon);
  node->background = Ref<Image>(background);
}

std::vector<NodeDesignModel> Palette() {
  auto model = [](const char* art, NodeType kind) { return NodeDesignModel{Sprites::FromFile(art, 128), kind, 0}; };
  return {model("art/pipe_straight.svg", NodeType::Straight), model("art/pipe_curve.svg", NodeType::Curve),
          model("art/pipe_cross.svg", NodeType::Cross),       model("art/pipe_double_curve.svg", NodeType::DoubleCurve),
          model("art/valve.svg", NodeType::Start),            model("art/goal.svg", NodeType::Goal)};
}

// ---- the editor's commands ----

class LevelEditor : public Component {
 public:
  Ref<Label> checkLabel, statusLabel, fileLabel;
  Ref<SceneObject> popup;
  Ref<Label> popupText;
  std::vector<Ref<Button>> popupButtons;

  // The order matters: the callbacks and the clamped size are set before the grid is made, and
  // savedText_ is taken after it, so an untouched new board does not count as unsaved. Opening a
  // file then replaces that baseline; if the file can't be read, the blank board stays.
  void Start() override {
    LevelDesignManager* manager = LevelDesignManager::Instance();
    if (!manager) return;
    manager->onBeforeEdit = [this] { PushUndo(); };
    manager->onChanged = [this] { Changed(); };
    const EditorStart& start = GetEditorStart();
    outDir_ = start.outDir;
    manager->rows = std::clamp(start.rows, 1, kMaxBoardRows);
    manager->columns = std::clamp(start.columns, 1, kMaxBoardColumns);
    manager->CreateDesignGrid();
    savedText_ = CurrentText();
    if (start.file) OpenFile(*start.file);
    else ShowFile();
    Engine::Current().SetCloseGuard([this] { return GuardClose(); });
    Changed();
  }

  void OnDestroy() override {
    // The guard captured a plain `this`, so it must be taken off before this component goes. There
    // may be no current engine by then, hence the test.
    if (Engine::HasCurrent()) Engine::Current().SetCloseGuard(nullptr);
    if (running_.valid()) running_.wait();  // the search is bounded (2,000,000 steps)
  }

  // The check is polled before the popup test, so a worker's result shows even while a question is
  // up. An open popup then keeps every editor shortcut from reaching the board.
  void Update() override {
    PollCheck();
    const Input& in = Engine::Current().GetInput();
    if (PopupOpen()) {
      if (in.BackPressed()) ClosePopup();
      return;
    }
    // One chain, so a frame runs at most one command. The letter O is tested twice, with true for
    // open and with false for the order mode.
    if (in.CharPressed('s', true)) Save();
    else if (in.CharPressed('o', true)) AskOpen();
    else if (in.CharPressed('n', true)) Confirm([this] { New(); });
    // The window and replays deliver Ctrl+Z (and Backspace) as the undo key, as in play.
    else if (in.KeyPressed(Key::Undo) || in.CharPressed('z', true)) Undo();
    else if (in.CharPressed('o', false)) Manager()->ToggleOrderDesign();
    else if (in.CharPressed('l', false)) {
      if (auto* menu = MenuDesignLevel::Instance()) menu->OnLock();
    } else if (in.CharPressed('[', false)) Resize(-1, 0);
    else if (in.CharPressed(']', false)) Resize(1, 0);
    else if (in.CharPressed('-', false)) Resize(0, -1);
    else if (in.CharPressed('=', false)) Resize(0, 1);
    else if (in.BackPressed()) Confirm([] { Engine::Current().RequestQuit(); });
  }

  // ---- what tests and the scene read ----
  bool Dirty() const { return CurrentText() != savedText_; }
  bool PopupOpen() const { return popup && popup->ActiveSelf(); }

  // The design keeps its number if it has one, otherwise it takes the next free one. The text is
  // taken once and passed along, so what is written, what a later question offers to write and
  // what becomes the new baseline are the same.
  void Save() {
    LevelDesignManager* manager = Manager();
    if (!manager) return;
    if (outDir_.empty()) return NotSaved("not saved: there is no data folder to save designs in; start with --out DIR");
    const std::string text = CurrentText();
    std::optional<int> number = number_;
    if (!number) number = NextFreeLevelNumber(outDir_);
    if (!number) return NotSaved("not saved: " + outDir_ + " already holds level " + std::to_string(kLastLevelNumber) + ", the last number the game reads");
    // The last argument allows replacing. It is true only when the file still holds what this
    // design last read or wrote; in other cases an existing file comes back as Exists and leads to
    // a question.
    SaveOutcome outcome = SaveLevelText(outDir_, *number, text, OwnsFile(*number));
    if (outcome.kind == SaveOutcome::Kind::Exists) return AskReplace(*number, text);
    Saved(outcome, *number, text);
  }

  // A file that can't be read returns before anything is touched: board, undo steps and file
  // number stay. After a good read the undo steps go, since they belong to the former design.
  void OpenFile(const std::filesystem::path& path) {
    OpenedDesign opened = ReadDesignFile(path);
    if (!opened.level) return Status(opened.error + "; the design on the board stays");
    undo_.clear();
    LevelDesignManager* manager = Manager();
    const bool order = manager->IsSetOrder;
    openedOrder_ = PlaceDesign(*manager, *opened.level);
    if (order) manager->EnableSetOrder();
    number_.reset();
    ownText_.clear();
    // The number is taken from any folder, but ownText_ only from the output folder. A shipped
    // 12.txt opened from the levels folder is saved as 12.txt among the designs, and if another
    // design is already there, the editor asks first.
    if (std::optional<int> n = NumberOf(path)) {
      number_ = n;
      std::error_code ec;
      if (!outDir_.empty() && std::filesystem::equivalent(path.parent_path(), outDir_, ec)) ownText_ = opened.text;
    }
    source_ = path.string();
    // The baseline is the board serialised again, not the file's text, so a different layout in
    // the file or entries left out on reading don't count as unsaved work. ownText_ keeps the
    // file's text as read, because it is compared with the file.
    savedText_ = CurrentText();
    std::string warned;
    if (!opened.warnings.empty())
      warned = "; " + std::to_string(opened.warnings.size()) + " entries the game skips were left out";
    Status("opened " + path.string() + warned);
    ShowFile();
    Changed();
  }

  // Keeps the current board size. openedOrder_ has to be cleared before savedText_ is taken,
  // because CurrentText serialises with it.
  void New() {
    undo_.clear();
    LevelDesignManager* manager = Manager();
    manager->ClearPipeOder();
    manager->CreateDesignGrid();
    openedOrder_.clear();
    number_.reset();
    ownText_.clear();
    source_.clear();
    savedText_ = CurrentText();
    Status("new design, " + std::to_string(manager->rows) + " x " + std::to_string(manager->columns));
    ShowFile();
    Changed();
  }

  // The undone state is not kept anywhere, so there is no redo.
  void Undo() {
    if (undo_.empty()) return Status("nothing to undo");
    Snapshot last = std::move(undo_.back());
    undo_.pop_back();
    Restore(last);
    Status("undone");
    Changed();
  }

  // The arguments are steps, not sizes. At a limit nothing changes and no undo step is spent: with
  // one row, -1 gives clamp(0) = 1, the present size, and the method returns.
  void Resize(int rows, int columns) {
    LevelDesignManager* manager = Manager();
    const int r = std::clamp(manager->rows + rows, 1, kMaxBoardRows);
    const int c = std::clamp(manager->columns + columns, 1, kMaxBoardColumns);
    if (r == manager->rows && c == manager->columns) return;
    PushUndo();
    // Resizing goes through a snapshot: take the board, change only its size, put it back. Restore
    // builds the new grid and skips cells whose names no longer exist.
    Snapshot now = Take();
    now.rows = r;
    now.columns = c;
    Restore(now);  // tiles outside the new board go; pipeOrder stays as it is
    Status("board " + std::to_string(r) + " x " + std::to_string(c));
    Changed();
  }

 private:
  static LevelDesignManager* Manager() { return LevelDesignManager::Instance(); }

  std::string CurrentText() const {
    LevelDesignManager* manager = Manager();
    return manager ? SerializeLevel(LevelOfDesign(*manager, openedOrder_)) : std::string();
  }

  // Accepts one to three digits without a leading zero, with the extension .txt: "12.txt" gives
  // 12, while "012.txt", "0.txt", "1000.txt" and "12.json" give nothing. The length limit also
  // keeps stoi from overflowing.
  static std::optional<int> NumberOf(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    if (path.extension() != ".txt" || stem.empty() || stem.size() > 3 || stem[0] == '0') return std::nullopt;
    if (!std::all_of(stem.begin(), stem.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return std::nullopt;
    return std::stoi(stem);
  }

  // The file under `number` is this design's own (opened from there or saved there, and not
  // changed since by anyone else): saving replaces it without asking.
  bool OwnsFile(int number) const {
    if (ownText_.empty() || !number_ || *number_ != number) return false;
    // Read again at each save, so a change made to the file by another program since the last save
    // is noticed. A file that can't be read counts as not owned.
    LevelFileRead now = ReadLevelFile(LevelFilePath(outDir_, number));
    return now.text && *now.text == ownText_;
  }

  void NotSaved(const std::string& why) {
    afterSave_ = nullptr;  // what waited for the save (new, open, quit) does not happen
    Status(why);
  }

  // The common end of each save that was tried, whether direct, replacing or under another number.
  // The fields change only on success, so after a failure the design still counts as unsaved.
  void Saved(const SaveOutcome& outcome, int number, const std::string& text) {
    if (outcome.kind == SaveOutcome::Kind::Failed) return NotSaved(outcome.message);
    number_ = number;
    ownText_ = text;
    savedText_ = text;
    source_ = outcome.path.string();
    Status(outcome.message);
    ShowFile();
    // The exchange empties the field before the call, so the waiting action runs once and may set
    // up another one itself. By now savedText_ is up to date, so the action finds a clean design.
    if (afterSave_) std::exchange(afterSave_, nullptr)();
  }

  void AskReplace(int number, const std::string& text) {
    std::optional<int> next = NextFreeLevelNumber(outDir_);
    std::vector<std::pair<std::string, std::function<bool()>>> choices;
    // The lambda holds its own copies of number and text, as it runs in a later frame, long after
    // this method has returned.
    choices.emplace_back("Replace", [this, number, text] {
      Saved(SaveLevelText(outDir_, number, text, true), number, text);
      return false;
    });
    if (next)
      choices.emplace_back("Save as " + std::to_string(*next), [this, n = *next, text] {
        // Replacing stays forbidden here: the number was free when the question was put, but a
        // file may have appeared since. That case is turned into a failure, so it is reported
        // instead of leading to yet another question.
        SaveOutcome outcome = SaveLevelText(outDir_, n, text, false);
        if (outcome.kind == SaveOutcome::Kind::Exists) outcome = {SaveOutcome::Kind::Failed, outcome.path,
                                                                  "not saved: " + outcome.message + "; nothing changed"};
        Saved(outcome, n, text);
        return false;
      });
    choices.emplace_back("Cancel", [this] {
      NotSaved("not saved");
      return false;
    });
    Ask(LevelFilePath(outDir_, number).filename().string() + " in " + outDir_ +
            " holds another level.\nReplace it" + (next ? ", or save as " + std::to_string(*next) + ".txt?" : "?"),
        std::move(choices));
  }

  // Runs `then` at once when nothing is unsaved; otherwise asks first.
  void Confirm(std::function<void()> then) {
    if (!Dirty()) return then();
    Ask("This design has unsaved changes.",
        {{"Save",
          [this, then] {
            // The action is stored before Save runs, because Save may finish at once and call it
            // from Saved. The popup is closed first, because Save may open it again with the
            // question about replacing.
            afterSave_ = then;
            ClosePopup();
            Save();
            return true;  // Save may ask again; it closed this popup itself
          }},
         {"Discard",
          [then] {
            then();
            return false;
          }},
         {"Cancel", [] { return false; }}});
  }

  // Returning true holds the window open, false lets it close. A question that is already up is
  // left alone, so pressing close again does not replace it.
  bool GuardClose() {
    if (!Dirty()) return false;
    if (!PopupOpen()) Confirm([] { Engine::Current().RequestQuit(); });
    return true;
  }

  // ---- open ----

  std::vector<std::filesystem::path> OpenCandidates() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const std::string& folder : {outDir_, GetEditorStart().levelsDir}) {
      if (folder.empty() || !std::filesystem::is_directory(folder, ec)) continue;
      for (int n = 1; n <= kLastLevelNumber; ++n)
        if (std::filesystem::exists(LevelFilePath(folder, n), ec)) files.push_back(LevelFilePath(folder, n));
    }
    return files;
  }

  void AskOpen() {
    Confirm([this] {
      // The folders are read only after the unsaved work is settled, so a design saved through
      // that question already appears in the list.
      candidates_ = OpenCandidates();
      if (candidates_.empty()) return Status("nothing to open: no level files in " + outDir_);
      candidate_ = 0;
      ShowOpenChoice();
    });
  }

  void ShowOpenChoice() {
    auto step = [this](int by) {
      return [this, by] {
        const int n = static_cast<int>(candidates_.size());
        // Wraps round at both ends. With three files at index 0, Previous gives (-1 % 3 + 3) % 3 =
        // 2; adding n is needed because % keeps the sign in C++.
        candidate_ = ((candidate_ + by) % n + n) % n;
        ShowOpenChoice();
        return true;
      };
    };
    Ask("Open " + candidates_[candidate_].string() + "\n(" + std::to_string(candidate_ + 1) + " of " +
            std::to_string(candidates_.size()) + ")",
        {{"Previous", step(-1)},
         {"Next", step(1)},
         {"Open",
          [this] {
            OpenFile(candidates_[candidate_]);
            return false;
          }},
         {"Cancel", [] { return false; }}});
  }

  // ---- popup ----

  // Shows `text` with one button per choice; a choice returns true to keep the popup up.
  void Ask(const std::string& text, std::vector<std::pair<std::string, std::function<bool()>>> choices) {
    if (!popup || !popupText) return;
    popup->SetActive(true);
    popupText->SetText(text);
    // The former choices are destroyed here, perhaps while one of them is running, since a choice
    // can ask again. Choose runs a copy for that reason.
    choices_.clear();
    for (size_t i = 0; i < popupButtons.size(); ++i) {
      Button* button = popupButtons[i].Get();
      if (!button) continue;
      const bool used = i < choices.size();
      button->Object().SetActive(used);
      if (!used) continue;
      if (auto* label = button->Object().GetComponentInChildren<Label>()) label->SetText(choices[i].first);
      // The buttons in use sit in one centred row.
      const float offset = static_cast<float>(i) - static_cast<float>(std::min(choices.size(), popupButtons.size()) - 1) / 2;
      button->Object().SetLocalPosition({offset * kChoiceSpacing, kChoiceY, 0});
      choices_.push_back(choices[i].second);
    }
    Engine::Current().MarkDirty();
  }

  void ClosePopup() {
    if (popup) popup->SetActive(false);
    Engine::Current().MarkDirty();
  }

 public:
  // A popup button was pressed (wired by the scene).
  void Choose(size_t index) {
    if (index >= choices_.size()) return;
    // A copy, not a reference: a choice such as Next calls Ask, which clears choices_ and would
    // destroy the function while it runs.
    std::function<bool()> choice = choices_[index];
    // The click closes the popup before the board's turn in this frame: the board must not
    // take the same press for itself.
    if (LevelDesignManager* manager = Manager()) manager->IgnoreCurrentPress();
    // Closed before the choice runs, not after, so a question that the choice itself opens stays
    // up.
    ClosePopup();
    if (choice()) return;
  }

 private:
  // ---- undo ----

  Snapshot Take() const {
    Snapshot s;
    LevelDesignManager* manager = Manager();
    s.rows = manager->rows;
    s.columns = manager->columns;
    s.pipeOrder = manager->pipeOrder;
    for (const auto& cell : manager->nodeDesigns) {
      if (!cell) continue;
      CellState c{cell->Object().Name(), std::nullopt, 0, cell->angle, cell->isLocked};
      if (cell->nodeDesign && cell->face) {
        c.kind = cell->nodeDesign->nodeType;
        c.faceAngle = cell->face->LocalRotation();
      }
      if (c.kind || c.locked || c.counter != 0) s.cells.push_back(c);
    }
    return s;
  }

  // Must run before the edit, as it records the board as it stands. The manager calls it through
  // onBeforeEdit, and Resize calls it directly.
  void PushUndo() {
    undo_.push_back(Take());
    if (undo_.size() > kUndoSteps) undo_.erase(undo_.begin());
  }

  // Works on any present board: match the size, wipe each cell, then place what the snapshot
  // lists. The grid is rebuilt only when the size differs, so an ordinary undo keeps the existing
  // cell objects.
  void Restore(const Snapshot& s) {
    LevelDesignManager* manager = Manager();
    const bool order = manager->IsSetOrder;
    if (s.rows != manager->rows || s.columns != manager->columns) {
      manager->rows = s.rows;
      manager->columns = s.columns;
      manager->CreateDesignGrid();
    }
    for (const auto& cell : manager->nodeDesigns) {
      if (!cell) continue;
      cell->Erase();
      cell->Unlock();
      cell->angle = 0;
    }
    // Set after the wipe, so the snapshot's order is put in place once the old tiles are gone.
    manager->pipeOrder = s.pipeOrder;
    for (const CellState& c : s.cells) {
      NodeDesignComponent* cell = manager->Cell(c.name);
      if (!cell) continue;  // off a board that shrank
      if (c.kind) cell->CreateNodeFace(manager->ModelFor(*c.kind), c.faceAngle);
      // Written after the face is created, so the snapshot's value is the one that stands.
      cell->angle = c.counter;
      if (c.locked) cell->Lock();
    }
    if (order) manager->EnableSetOrder();
  }

  // ---- check ----

  void Changed() {
    checkWanted_ = true;
    PollCheck();
    ShowFile();
  }

  // At most one worker runs at a time. Edits made meanwhile only leave checkWanted_ set, so ten
  // quick edits lead to one more check, made on the design as it is when the worker has finished.
  void PollCheck() {
    using namespace std::chrono_literals;
    // Waiting for zero seconds only asks whether the result is there. get() leaves the future
    // invalid, which lets the next test start a wanted check in this same call.
    if (running_.valid() && running_.wait_for(0s) == std::future_status::ready) ShowCheck(running_.get());
    if (!running_.valid() && checkWanted_ && Manager()) {
      checkWanted_ = false;
      LevelDataModel level = LevelOfDesign(*Manager(), openedOrder_);
      // A small budget answers a typical board within the frame; a big board whose search
      // runs past it goes on with check-levels' budget on a worker, on a copy of the record
      // (the design may change meanwhile: a newer check follows).
      DesignCheck quick = CheckDesign(level, kQuickCheckSteps);
      if (!quick.budgetRanOut) {
        ShowCheck(quick);
      } else {
        if (checkLabel) checkLabel->SetText("checking a big board...");
        // launch::async forces a real thread; a deferred task would never report ready above. The
        // record is moved into the lambda, so the worker shares nothing with the board.
        running_ = std::async(std::launch::async, [level = std::move(level)] { return CheckDesign(level); });
      }
    }
    // Frames are asked for only while a worker runs, so that Update comes round to collect its
    // result; with no check under way the editor makes no such request.
    SetWantsFrames(running_.valid());
  }

  void ShowCheck(const DesignCheck& check) {
    if (checkLabel) checkLabel->SetText(DescribeCheck(check));
    Engine::Current().MarkDirty();
  }

  void Status(const std::string& text) {
    Log::Info("editor: " + text);
    if (statusLabel) statusLabel->SetText(text);
    Engine::Current().MarkDirty();
  }

  void ShowFile() {
    if (!fileLabel) return;
    LevelDesignManager* manager = Manager();
    std::string name = source_.empty() ? "new design" : source_;
    // One line of 520 px at 16 px holds about 60 characters, the size and "(unsaved)" take 20:
    // a longer path keeps its end (the folder and the file), not its start.
    constexpr size_t kPathChars = 40;
    if (name.size() > kPathChars) {
      // Counts bytes: for a path of 60, cut is 60 - 39 = 21, which keeps the last 39 and leaves
      // one place for the ellipsis. The board size is added afterwards, so it is never cut off.
      size_t cut = name.size() - (kPathChars - 1);
      while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;  // not inside a UTF-8 letter
      name = "\u2026" + name.substr(cut);
    }
    if (manager) name += "   " + std::to_string(manager->rows) + " x " + std::to_string(manager->columns);
    fileLabel->SetText(name + (Dirty() ? "   (unsaved)" : ""));
  }

  // An empty outDir_ means designs can't be saved; an empty source_ means the design has no file
  // yet.
  std::string outDir_, source_;
  std::string savedText_;  // the design as last opened or saved: any difference is unsaved work
  std::string ownText_;    // what this design last wrote to (or read from) its file
  // Empty until the design is saved or opened from a file whose name is a level number. Save then
  // picks a free number.
  std::optional<int> number_;
  // What PlaceDesign returned for the opened file, passed back to LevelOfDesign whenever the
  // design is serialised or checked.
  std::vector<std::string> openedOrder_;
  std::vector<Snapshot> undo_;
  std::vector<std::function<bool()>> choices_;
  // Set by the Save choice in Confirm; Saved runs it, NotSaved drops it.
  std::function<void()> afterSave_;
  std::vector<std::filesystem::path> candidates_;
  int candidate_ = 0;
  // Valid exactly while a check is on the worker or its result has not been collected.
  std::future<DesignCheck> running_;
  bool checkWanted_ = false;
};

// ---- the scene ----

Button* AddEditorButton(SceneObject* parent, const char* name, const char* text, Vec2 anchor, Vec2 size, Vec2 at) {
  return AddPill(parent, name, text, anchor, size, at, palette::kAqua, palette::kInk, 22);
}

// The cells stay square: the tighter direction decides, up to kMaxCell. For 4 rows and 8 columns
// the cell is min(5/8, 5/4, 1) = 0.625, the area 5 x 2.5 and the plane, with its rim, 5.24 x 2.74.
// Sizes below one are refused, which also avoids dividing by zero.
void FitBoard(const Ref<SpriteRenderer>& area, const Ref<SpriteRenderer>& plane, int rows, int columns) {
  if (rows < 1 || columns < 1) return;
  const float cell = std::min({kBoardWidth / columns, kBoardHeight / rows, kMaxCell});
  const Vec2 size{cell * columns, cell * rows};
  if (area) area->size = size;
  if (plane) plane->size = size + Vec2{kRim * 2, kRim * 2};
}

void BuildBoard(Engine& e, LevelDesignManager* manager) {
  SceneObject* board = e.CreateObject("Board");
  board->SetLocalPosition({0, kBoardCentreY, 0});
  auto* plane = board->AddChild("Plane")->AddComponent<SpriteRenderer>();
  plane->sprite = Sprites::Rounded({512, 512}, 36);
  plane->color = Color::Rgb(0x153a50);
  plane->sortingLayer = SortingLayer::BackGround;
  auto* area = board->AddChild("GridArea")->AddComponent<SpriteRenderer>();
  area->sprite = Sprites::Solid();
  // Invisible on purpose: the area gives the grid controller its box, while the plane behind it is
  // what the designer sees.
  area->color = Color::Clear();
  area->sortingLayer = SortingLayer::BackGround;
  area->sortingOrder = 1;

  auto* grid = e.CreateObject("GridController")->AddComponent<GridController>();
  grid->gridParent = Ref<SceneObject>(e.CreateObject("GridParent"));
  grid->gridPlane = Ref<SpriteRenderer>(area);
  Ref<SpriteRenderer> areaRef(area), planeRef(plane);
  // Captures checked references instead of the local pointers, as the manager calls this long
  // after BuildBoard has returned.
  manager->fitBoard = [areaRef, planeRef](int rows, int columns) { FitBoard(areaRef, planeRef, rows, columns); };
  manager->textOrderParent = Ref<SceneObject>(e.CreateObject("OrderLabels"));
}

void BuildPopup(SceneObject* canvas, LevelEditor* editor) {
  SceneObject* root = canvas->AddChild("Confirm");
  root->SetRectStretched();
  AddDim(*root);
  SceneObject* card = AddCard(root, "Card", {0.5f, 0.5f}, {500, 260}, {0, 0});
  editor->popupText = Ref<Label>(AddLabel(card, "Question", {0.5f, 1}, {460, 130}, {0, -80}, 22, palette::kFoam));
  // Four buttons cover the longest question, the one for opening files. Their row is 3 x 120 + 110
  // = 470 wide and fits the 500 of the card. Each passes its own index to Choose, so the order of
  // popupButtons must match the order of the choices.
  for (size_t i = 0; i < 4; ++i) {
    Button* b = AddEditorButton(card, "Choice", "", {0.5f, 0}, {110, 56}, {0, kChoiceY});
    b->AddListener([editor, i] { editor->Choose(i); });
    editor->popupButtons.emplace_back(b);
  }
  editor->popup = Ref<SceneObject>(root);
  root->SetActive(false);
}

void BuildEditor(Engine& e) {
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->SetTag(std::string(GameTagText(GameTags::MainCamera)));
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 4.8f;
  camera->backgroundColor = palette::kSkyTop;

  SceneObject* tools = e.CreateObject("LevelDesign");
  auto* manager = tools->AddComponent<LevelDesignManager>();
  manager->nodeDesignCollection = Palette();
  manager->gridNodeTemplate = kCellTemplate;
  manager->labelOrderTemplate = kOrderLabelTemplate;
  tools->AddComponent<PipeOrderEditor>()->labelOrderScale = 1;
  tools->AddComponent<DecoyPipeEditor>();
  BuildBoard(e, manager);

  SceneObject* ui = e.CreateObject("EditorCanvas");
  ui->AddComponent<Canvas>()->sortingOrder = 10;
  ui->SetRectStretched();
  AddLabel(ui, "Title", {0.5f, 1}, {520, 36}, {0, -24}, 28, palette::kFoam, "Level editor")->bold = true;
  auto* menu = ui->AddComponent<MenuDesignLevel>();
  menu->buttonSetOrder = Ref<Button>(AddEditorButton(ui, "SetOrder", "Set Order: Off", {0.5f, 1}, {200, 46}, {-115, -70}));
  menu->buttonLock = Ref<Button>(AddEditorButton(ui, "Lock", "Lock: Off", {0.5f, 1}, {150, 46}, {90, -70}));
  menu->labelOrderStatus = Ref<Label>(AddLabel(ui, "OrderStatus", {0.5f, 1}, {300, 26}, {0, -110}, 20));
  auto* editor = ui->AddComponent<LevelEditor>();
  Label* file = AddLabel(ui, "File", {0.5f, 1}, {520, 22}, {0, -134}, 16, kCardText);
  file->wrap = false;  // one line under the order status, never two over it
  file->autoShrink = true;
  editor->fileLabel = Ref<Label>(file);

  SceneObject* palettePanel = ui->AddChild("Palette");
  palettePanel->SetRectAnchored({0.5f, 0}, {520, 84}, {0, 250});
  auto* panel = palettePanel->AddComponent<DesignPanelSelectNode>();
  panel->uiNodeTemplate = kPaletteTemplate;
  panel->parent = Ref<SceneObject>(palettePanel);

  Label* check = AddLabel(ui, "Check", {0.5f, 0}, {520, 84}, {0, 162}, 19);
  check->autoShrink = true;  // the reasons run to three lines on a big board
  editor->checkLabel = Ref<Label>(check);
  Label* status = AddLabel(ui, "Status", {0.5f, 0}, {520, 40}, {0, 94}, 15, kCardText);
  status->autoShrink = true;
  editor->statusLabel = Ref<Label>(status);
  AddLabel(ui, "Help", {0.5f, 0}, {530, 64}, {0, 38}, 14, kCardText, kHelp);
  BuildPopup(ui, editor);
}

}  // namespace

void SetEditorStart(EditorStart start) { Services::Current().Slot<EditorStartSlot>().start = std::move(start); }
const EditorStart& GetEditorStart() { return Services::Current().Slot<EditorStartSlot>().start; }

void RegisterEditorScene(Engine& engine) {
  engine.RegisterTemplate(kCellTemplate, BuildCell);
  engine.RegisterTemplate(kFaceTemplate, BuildFace);
  engine.RegisterTemplate(kOrderLabelTemplate, BuildOrderLabel);
  engine.RegisterTemplate(kPaletteTemplate, BuildPaletteNode, std::type_index(typeid(UINodeSelectable)));
  engine.RegisterScene(kEditorSceneName, BuildEditor);
}

}  // namespace ws
