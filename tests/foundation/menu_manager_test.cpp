// The dialog stack: drawing orders with several dialogs, closing in the middle, the top-over-all
// order, transitions, re-opening hidden or destroyed dialogs, the back key, re-entrant callbacks.
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "foundation/MenuManager.h"

namespace ws {
namespace {

// Drives the dialog and menu stacks of MenuManager through the static calls of each screen class.
// The fixture registers a template per screen, hands the manager the template names and then
// attaches it to the engine; showing a screen builds it from its template. Counters and the Events
// recorder note the callbacks, while drawing orders are read from the manager. Tests step the
// engine only where input, time or the start of a component matters.
int gBackA = 0, gBackB = 0, gVisibleA = 0;

// The state member tells a new object from a kept one: it is 0 on a fresh instance and holds
// whatever a test wrote on a reused one.
struct PopupA : SimpleMenu<PopupA> {
  int state = 0;
  void OnDialogBecameVisible() override { ++gVisibleA; }
  void OnBackPressed() override { ++gBackA; }
};
struct PopupB : SimpleMenu<PopupB> {
  void OnBackPressed() override { ++gBackB; }
};
struct PopupTop : SimpleMenu<PopupTop> {};
struct PopupAnimated : SimpleMenu<PopupAnimated> {};
struct PopupKept : SimpleMenu<PopupKept> {
  int state = 0;
};

struct Events {
  std::vector<std::string> seen;
  // The suffix " full" shows that the dialog's IsAcceptFullAd flag reached the event.
  void Open(const OnDialogOpen& e) { seen.push_back("open " + e.type + (e.isAcceptFullAd ? " full" : "")); }
  void Close(const OnDialogClose&) { seen.push_back("close"); }
};

// Registers a template that builds a canvas with the given authored order and then the screen
// component. The type index links the template to class T. The optional extra step runs inside the
// builder, so every instance built gets its flags again.
template <typename T>
void Screen(Engine& e, const char* name, int order, std::function<void(SceneObject&, T&)> extra = {}) {
  // Captured by value because the builder runs long after this function has returned.
  e.RegisterTemplate(name, [order, extra](SceneObject& root) {
    root.AddComponent<Canvas>()->sortingOrder = order;
    if (extra) {
      T* t = root.AddComponent<T>();
      extra(root, *t);
    } else {
      root.AddComponent<T>();
    }
  }, std::type_index(typeid(T)));
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    gBackA = gBackB = gVisibleA = 0;
    Screen<PopupA>(engine, "A", 5);
    Screen<PopupB>(engine, "B", 2);
    Screen<PopupTop>(engine, "Top", 0, [](SceneObject&, PopupTop& p) { p.IsTopOverAll = true; });
    Screen<PopupAnimated>(engine, "Animated", 0, [](SceneObject& root, PopupAnimated& p) {
      p.IsAcceptFullAd = true;
      auto* anim = root.AddComponent<Animator>();
      anim->AddState("Show", nullptr, 0.25f);
      anim->AddState("Hide", nullptr, 0.5f);
      root.AddComponent<MenuTransition>();
    });
    Screen<PopupKept>(engine, "Kept", 0, [](SceneObject&, PopupKept& p) { p.DestroyWhenClosed = false; });
    // Kept detached until the template names are set, so that whatever runs on attaching finds the
    // list filled.
    manager = engine.CreateDetached("Menus");
    auto* m = manager->AddComponent<MenuManager>();
    // The blank name at the front must not keep the screens after it from being found.
    m->dialogTemplates = {"", "B", "A", "Top", "Animated", "Kept"};
    engine.Attach(std::move(manager));
    EventManager::Instance().AddListener<OnDialogOpen>({&events, &Events::Open});
    EventManager::Instance().AddListener<OnDialogClose>({&events, &Events::Close});
  }
  // The listeners point into the events member, so they have to go before the fixture is
  // destroyed.
  void TearDown() override { EventManager::Instance().RemoveAllListeners(); }
  static int Order(Component* c) { return MenuManager::OrderOf(c); }

  Engine engine;
  std::unique_ptr<SceneObject> manager;
  Events events;
};

TEST_F(MenuTest, EachOpenedDialogDrawsOneAboveEverythingOpenAndClosingTheTopLeavesTheRest) {
  PopupA::Show();
  ASSERT_NE(PopupA::Instance(), nullptr);
  EXPECT_EQ(Order(PopupA::Instance()), 1);  // nothing open: 0 + 1, whatever its authored order
  PopupB::Show();
  EXPECT_EQ(Order(PopupB::Instance()), 3);  // one above the higher of A (1) and its own (2)
  PopupA::Show();  // already open: raised above the others, listed once
  EXPECT_EQ(Order(PopupA::Instance()), 4);
  EXPECT_EQ(MenuManager::Instance()->dialogs.size(), 2u);
  PopupA::Hide();
  EXPECT_EQ(PopupA::Instance(), nullptr);  // destroyed when closed
  EXPECT_EQ(Order(PopupB::Instance()), 3);
  // Showing A a second time raises another open event although the dialog is listed once, so the
  // opens and closes of a dialog need not pair up.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"open PopupA", "open PopupB", "open PopupA", "close"}));
}

TEST_F(MenuTest, ClosingAMiddleDialogUncoversNothingAndTopOverAllSitsAtThirtyThousand) {
  PopupA::Show();
  PopupB::Show();
  PopupTop::Show();
  // The flag replaces the usual one-above-the-rest order, which would have given 4 here.
  EXPECT_EQ(Order(PopupTop::Instance()), DialogBase::kTopOverAllOrder);
  // Drops whatever the opening calls counted, so the check below sees only the effect of closing
  // B.
  gVisibleA = 0;
  PopupB::Hide();  // the middle one
  EXPECT_EQ(MenuManager::Instance()->dialogs.size(), 2u);
  EXPECT_EQ(gVisibleA, 0);  // the top dialog is still above A: A is not told it is visible
  PopupTop::Hide();
  EXPECT_EQ(MenuManager::Instance()->dialogs.size(), 1u);
}

TEST_F(MenuTest, BackKeyGoesToTheDialogOnTopAndDoesNothingWithNothingOpen) {
  // A queued key is delivered by the next Step, so each press is followed by one.
  engine.GetInput().Queue({InputEvent::Type::KeyDown, {}, Key::Back});
  engine.Step(1 / 60.0f);
  EXPECT_EQ(gBackA + gBackB, 0);
  PopupA::Show();  // open alone: it is the layer on top
  engine.GetInput().Queue({InputEvent::Type::KeyDown, {}, Key::Back});
  engine.Step(1 / 60.0f);
  EXPECT_EQ(gBackA, 1);
  // Reset so that the last check proves the second press did not reach A as well.
  gBackA = 0;
  PopupB::Show();  // B above A, the first one opened
  engine.GetInput().Queue({InputEvent::Type::KeyDown, {}, Key::Back});
  engine.Step(1 / 60.0f);
  EXPECT_EQ(gBackB, 1);
  EXPECT_EQ(gBackA, 0);
}

TEST_F(MenuTest, TransitionClosesAfterItsHideAndTheCloseEventComesFirst) {
  PopupAnimated::Show();
  EXPECT_EQ(events.seen.back(), "open PopupAnimated full");
  PopupAnimated::Hide();
  EXPECT_EQ(events.seen.back(), "close");               // raised at once
  EXPECT_NE(PopupAnimated::Instance(), nullptr);         // still open during the hide
  // 29 steps make about 0.483 s, just short of the 0.5 s Hide state. Three more make about 0.533
  // s, which leaves a little room for rounding and for the frame that finishes the close.
  for (int i = 0; i < 29; ++i) engine.Step(1 / 60.0f);
  EXPECT_NE(PopupAnimated::Instance(), nullptr);
  for (int i = 0; i < 3; ++i) engine.Step(1 / 60.0f);
  EXPECT_EQ(PopupAnimated::Instance(), nullptr);  // removed after 0.5 s of real time
  EXPECT_TRUE(MenuManager::Instance()->dialogs.empty());
}

TEST_F(MenuTest, OnlyTheLastOfTwoShowsCompletes) {
  PopupAnimated::Show();
  auto* t = PopupAnimated::Instance()->menuTransition.Get();
  int first = 0, second = 0;
  t->Show([&] { ++first; });
  // Replaces the first callback before any time has passed. The first is dropped for good, not
  // called late: the 30 steps below cover 0.5 s, twice the length of the Show state.
  t->Show([&] { ++second; });
  for (int i = 0; i < 30; ++i) engine.Step(1 / 60.0f);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(t->state, MenuTransitionState::None);
}

// A is destroyed on closing, so its next instance starts at 0. Kept has DestroyWhenClosed off, so
// hiding only deactivates the object and the 7 is still there when it is shown again.
TEST_F(MenuTest, ReopeningGivesAFreshDialogOrTheKeptOneWithItsState) {
  PopupA::Show();
  PopupA::Instance()->state = 7;
  PopupA::Hide();
  PopupA::Show();
  EXPECT_EQ(PopupA::Instance()->state, 0);
  PopupKept::Show();
  PopupKept::Instance()->state = 7;
  PopupKept::Hide();
  EXPECT_FALSE(PopupKept::Instance()->Object().ActiveSelf());
  PopupKept::Show();
  EXPECT_TRUE(PopupKept::Instance()->Object().ActiveSelf());
  EXPECT_EQ(PopupKept::Instance()->state, 7);
}

TEST_F(MenuTest, AScreenWithoutATemplateIsNotOpenedAndSaysWhichClass) {
  struct PopupNowhere : SimpleMenu<PopupNowhere> {};
  LogCapture log;
  PopupNowhere::Show();
  EXPECT_EQ(PopupNowhere::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("PopupNowhere"));
}

TEST_F(MenuTest, AdvertsAreHiddenOnOpenAndCloseThroughTheInstalledHook) {
  std::vector<bool> calls;
  // The hook is returned by reference, so assigning to it installs the recorder. One call is
  // expected for the open and one for the close.
  DialogBase::HideAdverts() = [&](bool native) { calls.push_back(native); };
  PopupA::Show();
  PopupA::Hide();
  EXPECT_EQ(calls, (std::vector<bool>{true, true}));
}

TEST_F(MenuTest, APopupThatReopensItselfFromItsAcceptStaysOpen) {
  engine.RegisterTemplate("Common", [](SceneObject& root) {
    root.AddComponent<Canvas>();
    auto* p = root.AddComponent<PopupCommon>();
    SceneObject* yes = root.AddChild("Yes");
    p->buttonAccept = Ref<Button>(yes->AddComponent<Button>());
    p->textDescription = Ref<Label>(root.AddChild("Text")->AddComponent<Label>());
  }, std::type_index(typeid(PopupCommon)));
  MenuManager::Instance()->dialogTemplates.push_back("Common");
  int accepted = 0;
  // The function captures itself by reference so that the reopened popup gets the same accept
  // action. It must therefore outlive every click made here.
  std::function<void()> again = [&] {
    ++accepted;
    PopupCommon::Show("Again?", again, nullptr);
  };
  PopupCommon::Show("Sure?", again, nullptr);
  engine.Step(1 / 60.0f);  // Start connects the buttons
  // The accept action shows the same popup again from inside the click. If the close that belongs
  // to the click took effect after that, it would take the reopened dialog away.
  PopupCommon::Instance()->buttonAccept->Click();
  engine.Step(1 / 60.0f);
  ASSERT_NE(PopupCommon::Instance(), nullptr);
  // The one click must not also fire the action handed to the reopened popup.
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(PopupCommon::Instance()->textDescription->text, "Again?");
  EXPECT_EQ(MenuManager::Instance()->dialogs.size(), 1u);
}

// These use Menu, not SimpleMenu: they open and close through menuStack, where a menu can be
// closed only from the top.
struct MenuOne : Menu<MenuOne> {};
struct MenuTwo : Menu<MenuTwo> {};

TEST_F(MenuTest, MenusStackHideWhatIsUnderneathAndOnlyTheTopCloses) {
  Screen<MenuOne>(engine, "One", 0);
  Screen<MenuTwo>(engine, "Two", 0);
  MenuManager::Instance()->menuTemplates = {"One", "Two"};
  MenuOne::Open();
  MenuTwo::Open();
  EXPECT_FALSE(MenuOne::Instance()->Object().ActiveSelf());  // hidden underneath
  EXPECT_EQ(Order(MenuTwo::Instance()), Order(MenuOne::Instance()) + 1);
  LogCapture log;
  // One is covered by Two, so this call only logs. One stays on the stack, which is why it can be
  // uncovered below.
  MenuOne::Close();
  EXPECT_TRUE(log.Contains("MenuOne cannot be closed because it is not on top of stack"));
  MenuTwo::Close();
  EXPECT_TRUE(MenuOne::Instance()->Object().ActiveSelf());  // uncovered again
  MenuManager::Instance()->CloseTopMenu();
  EXPECT_TRUE(MenuManager::Instance()->menuStack.empty());
  EXPECT_EQ(MenuOne::Instance(), nullptr);
}

}  // namespace
}  // namespace ws
