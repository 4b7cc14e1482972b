// The serialisable map: rebuilding from parallel arrays, duplicate keys, stored order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "foundation/SerializableMap.h"

namespace ws {
namespace {

using Map = SerializableMap<std::string, int>;

// Copies the pairs in iteration order, so each comparison checks the order as well as the
// contents.
std::vector<std::pair<std::string, int>> Entries(const Map& m) { return {m.begin(), m.end()}; }

// Fills both public arrays, then calls the load hook by hand, which is what turns them into
// entries.
Map Loaded(std::vector<std::string> keys, std::vector<int> values) {
  Map m;
  m.keys = std::move(keys);
  m.values = std::move(values);
  m.OnAfterDeserialize();
  return m;
}

TEST(SerializableMapTest, RebuildsInStoredOrderAndALaterDuplicateOverwritesInPlace) {
  // "pipe_red" stands at indexes 0 and 2: its 3 replaces the 1, yet it keeps first place.
  Map m = Loaded({"pipe_red", "pipe_blue", "pipe_red", "pipe_gold"}, {1, 2, 3, 4});
  EXPECT_EQ(Entries(m), (std::vector<std::pair<std::string, int>>{{"pipe_red", 3}, {"pipe_blue", 2}, {"pipe_gold", 4}}));
  int value = 0;
  EXPECT_TRUE(m.TryGetValue("pipe_blue", value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(m.ContainsKey("pipe_green"));
}

TEST(SerializableMapTest, MismatchedArraysRebuildNothingAndAreLogged) {
  Map m = Loaded({"a", "b"}, {1, 2});
  // Three keys against one value: the rebuild must be refused as a whole, so the earlier entries a
  // and b survive.
  m.keys = {"x", "y", "z"};
  m.values = {9};
  LogCapture log;
  m.OnAfterDeserialize();
  EXPECT_EQ(Entries(m), (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}}));
  EXPECT_TRUE(log.Contains("3 keys but 1 values"));

  Map fresh = Loaded({"only"}, {});
  EXPECT_TRUE(fresh.empty());
}

TEST(SerializableMapTest, EmptyArraysClearAndSavingWritesTheArraysBackInOrder) {
  Map m = Loaded({"a", "b"}, {1, 2});
  m.Set("c", 3);
  // "a" exists already, so only its value changes and it still comes before "c" in the saved
  // arrays.
  m.Set("a", 10);
  m.Remove("b");
  m.OnBeforeSerialize();
  EXPECT_EQ(m.keys, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(m.values, (std::vector<int>{10, 3}));
  EXPECT_EQ(*m.Find("c"), 3);  // positions stay right after a removal

  // Two empty arrays match in length, so they count as a valid load and clear the map.
  m.keys.clear();
  m.values.clear();
  m.OnAfterDeserialize();
  EXPECT_TRUE(m.empty());
}

}  // namespace
}  // namespace ws
