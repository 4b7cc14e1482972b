// The live coin label: grouped digits, and it follows every balance change.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"
#include "screens/LabelCurrency.h"

namespace ws {
namespace {

TEST(LabelCurrency, GroupsDigitsInThrees) {
  struct Case {
    long long v;
    const char* text;
  };
  // The cases sit on both sides of where a comma appears: 999 has none, 1000 gains the first, and
  // in -2500 the sign stays outside the groups.
  for (auto [v, text] : std::vector<Case>{{0, "0"}, {999, "999"}, {1000, "1,000"}, {12500, "12,500"},
                                          {1234567, "1,234,567"}, {-2500, "-2,500"}, {2147483647, "2,147,483,647"}})
    EXPECT_EQ(LabelCurrency::FormatGrouped(v), text);
}

TEST(LabelCurrency, ShowsTheBalanceAndFollowsEveryChange) {
  // The event manager and the current store outlive a test; with both reset, the 1500 added below
  // is the whole balance.
  EventManager::Instance().RemoveAllListeners();
  PreferenceStore::SetCurrent(PreferenceStore::InMemory());
  CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, 1500);
  Engine engine;
  SceneObject* o = engine.CreateDetached("Coins").release();
  auto* label = o->AddComponent<Label>();
  o->AddComponent<LabelCurrency>();
  engine.Attach(std::unique_ptr<SceneObject>(o));
  // No frame has run since Attach, so the label must fill itself in while being attached.
  EXPECT_EQ(label->text, "1,500");
  CurrencySystem::WithDraw(CurrencyType::Currency_Coin, 500, nullptr);
  EXPECT_EQ(label->text, "1,000");
  CurrencySystem::AddCurrency(CurrencyType::Currency_Diamond, 7);  // any currency: still coins
  EXPECT_EQ(label->text, "1,000");
}

}  // namespace
}  // namespace ws
