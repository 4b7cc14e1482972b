// The level file format: what is written, what is read, and every way a text is refused.
#include <gtest/gtest.h>

#include "core/LevelData.h"

namespace ws {
namespace {

// A text with the given members around a node list.
std::string Level(const std::string& nodes, const std::string& size = R"("totalRows": 3, "totalColumns": 3)",
                  const std::string& more = "") {
  // The pieces are joined as raw text and nothing checks them, so a case can pass broken nodes on
  // purpose. This line adds the comma after size, but more has to bring its own leading comma.
  // Level("[]") gives {"totalRows": 3, "totalColumns": 3, "nodeDataModels": []}.
  return "{" + size + ", \"nodeDataModels\": " + nodes + more + "}";
}

// The written text is compared character for character, so a change of indentation, member order
// or number form fails here even if the reader would still accept it. The same text is then parsed
// and has to give back an equal model.
TEST(LevelData, WritesMembersInOrderWithDecimalAnglesAndReadsItBack) {
  LevelDataModel level;
  level.totalRows = 2;
  level.totalColumns = 3;
  level.nodeDataModels = {{NodeType::Start, "0-0", 0}, {NodeType::Goal, "1-2", -270}};
  // One carried member is set and the other left absent, so the expected text covers both forms: a
  // list for pipeOrder and null for decoyDatas. The null has to read back as absent for the models
  // to compare equal.
  level.pipeOrder = std::vector<std::string>{"0-0", "1-2"};
  const std::string expected =
      "{\n"
      "    \"totalRows\": 2,\n"
      "    \"totalColumns\": 3,\n"
      "    \"nodeDataModels\": [\n"
      "        {\n"
      "            \"nodeType\": 5,\n"
      "            \"gridPosition\": \"0-0\",\n"
      "            \"angle\": 0.0\n"
      "        },\n"
      "        {\n"
      "            \"nodeType\": 4,\n"
      "            \"gridPosition\": \"1-2\",\n"
      "            \"angle\": -270.0\n"
      "        }\n"
      "    ],\n"
      "    \"pipeOrder\": [\n"
      "        \"0-0\",\n"
      "        \"1-2\"\n"
      "    ],\n"
      "    \"decoyDatas\": null\n"
      "}\n";
  EXPECT_EQ(SerializeLevel(level), expected);
  LevelParseResult back = ParseLevel(expected);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), level);

  level.decoyDatas = std::vector<NodeDataModel>{{NodeType::Cross, "0-1", -90}};
  // A float comparison treats -0.0 and 0.0 as equal, so the round trip below could not notice the
  // sign. The search of the text does, and the decoy's "-90.0" does not trip it, because "-0.0" is
  // not part of it.
  level.nodeDataModels[0].angle = -0.0f;  // written as 0.0, never -0.0
  std::string withDecoys = SerializeLevel(level);
  EXPECT_EQ(withDecoys.find("-0.0"), std::string::npos);
  EXPECT_EQ(ParseLevel(withDecoys).value(), level);
}

TEST(LevelData, ReadsIntegersDefaultsNullsAndQuarterTurnsAndKeepsTheFirstNodeOfACell) {
  struct Case {
    const char* name;
    std::string text;
    // The values stand in the order rows, columns, tiles, pipeOrder, decoyDatas. For the last two,
    // std::nullopt means absent, which differs from a present but empty list.
    LevelDataModel expected;
  };
  // Positive turns come back one full turn lower: 90 - 360 = -270 and 180 - 360 = -180, while -360
  // becomes 0. The largest board uses cell "15-11" because positions count from 0 on 16 rows and
  // 12 columns.
  const std::vector<Case> cases = {
      {"integer angle and whole-number sizes",
       Level(R"([{"nodeType": 4, "gridPosition": "2-1", "angle": -270}])", R"("totalRows": 3.0, "totalColumns": 3)"),
       {3, 3, {{NodeType::Goal, "2-1", -270}}, std::nullopt, std::nullopt}},
      {"missing kind and angle keep their defaults; unknown members are ignored",
       Level(R"([{"gridPosition": "0-0", "extra": [1, 2]}])", R"("totalRows": 3, "totalColumns": 3, "name": "x")"),
       {3, 3, {{NodeType::Straight, "0-0", 0}}, std::nullopt, std::nullopt}},
      {"null carried members are absent, present ones are kept",
       Level("[]", R"("totalRows": 1, "totalColumns": 1)", R"(, "pipeOrder": null, "decoyDatas": [])"),
       {1, 1, {}, std::nullopt, std::vector<NodeDataModel>{}}},
      {"other quarter turns read as the stored angle that looks the same",
       Level(R"([{"gridPosition": "0-0", "angle": 90}, {"gridPosition": "0-1", "angle": 180.0},
                 {"gridPosition": "0-2", "angle": -360}, {"gridPosition": "1-0", "angle": -0.0}])"),
       {3, 3, {{NodeType::Straight, "0-0", -270}, {NodeType::Straight, "0-1", -180}, {NodeType::Straight, "0-2", 0},
               {NodeType::Straight, "1-0", 0}}, std::nullopt, std::nullopt}},
      {"a second node for a cell is dropped, the first wins",
       Level(R"([{"nodeType": 2, "gridPosition": "1-1"}, {"nodeType": 5, "gridPosition": "1-1", "angle": -90}])"),
       {3, 3, {{NodeType::Curve, "1-1", 0}}, std::nullopt, std::nullopt}},
      {"the largest board", Level(R"([{"gridPosition": "15-11"}])", R"("totalRows": 16, "totalColumns": 12)"),
       {16, 12, {{NodeType::Straight, "15-11", 0}}, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelParseResult r = ParseLevel(c.text);
    // A refused text has no model to compare, so the test stops here and prints the reason; a mere
    // mismatch below lets the remaining cases run.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), c.expected);
  }
}

TEST(LevelData, RefusesBrokenTextsWithAReasonNamingTheFault) {
  // Balanced brackets, so this is well-formed JSON that is merely nested 100000 deep. Code that
  // recursed once per level, in reading or in quoting the value, could exhaust the stack; the case
  // expects an ordinary refusal with the value shortened to [...].
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Each text is paired with a fragment of its reason. Several numbers sit just past a limit:
  // 4294967299 is 2^32 + 3 and would pass as 3 rows if cut to 32 bits, and 18446744073709551617 is
  // 2^64 + 1, which would wrap to 1. Angle 450 is a multiple of 90 yet is refused, although 90,
  // 180 and -360 are accepted.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Level is empty!"},
      {" \r\n\t", "Level is empty!"},
      {"{\"totalRows\": 3,", "not valid JSON (at byte"},
      {"totalRows: 3", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {"\"level\"", "not a JSON object"},
      {R"({"totalRows": 3, "totalColumns": 3})", "nodeDataModels is missing"},
      {Level("null"), "nodeDataModels is missing"},
      {Level("{}"), "nodeDataModels is not a list"},
      {Level("[3]"), "nodeDataModels[0]: is not an object"},
      {Level(R"([{"nodeType": 0}])"), "nodeDataModels[0]: gridPosition is missing"},
      {Level(R"([{"gridPosition": 12}])"), "gridPosition 12 is not text"},
      {Level(R"([{"gridPosition": "0-0"}, {"gridPosition": "a-b"}])"), "nodeDataModels[1]: gridPosition \"a-b\" is not row-column"},
      {Level(R"([{"gridPosition": "3"}])"), "\"3\" is not row-column"},
      {Level(R"([{"gridPosition": "-1-2"}])"), "\"-1-2\" is not row-column"},
      {Level(R"([{"gridPosition": "99999999999-0"}])"), "is not row-column"},
      {Level(R"([{"gridPosition": "3-0"}])"), "\"3-0\" is outside the board of 3 rows and 3 columns"},
      {Level(R"([{"gridPosition": "0-3"}])"), "\"0-3\" is outside the board"},
      {Level(R"([{"nodeType": 6, "gridPosition": "0-0"}])"), "nodeType 6 is not a tile kind (0 to 5)"},
      {Level(R"([{"nodeType": -1, "gridPosition": "0-0"}])"), "nodeType -1 is not a tile kind"},
      {Level(R"([{"nodeType": "x", "gridPosition": "0-0"}])"), "nodeType \"x\" is not a tile kind"},
      {Level(R"([{"nodeType": 2.5, "gridPosition": "0-0"}])"), "nodeType 2.5 is not a tile kind"},
      {Level(R"([{"nodeType": 1e300, "gridPosition": "0-0"}])"), "is not a tile kind"},
      {Level(R"([{"nodeType": )" + deep + R"(, "gridPosition": "0-0"}])"), "nodeType [...] is not a tile kind"},
      {Level(R"([{"gridPosition": "0-0", "angle": 45}])"), "angle 45 is not a quarter turn (0, -90, -180 or -270)"},
      {Level(R"([{"gridPosition": "0-0", "angle": -90.5}])"), "angle -90.5 is not a quarter turn"},
      {Level(R"([{"gridPosition": "0-0", "angle": 450}])"), "angle 450 is not a quarter turn"},
      {Level(R"([{"gridPosition": "0-0", "angle": 1e300}])"), "is not a quarter turn"},
      {Level(R"([{"gridPosition": "0-0", "angle": "-90"}])"), "angle \"-90\" is not a quarter turn"},
      {Level("[]", R"("totalColumns": 3)"), "totalRows is missing (a board has 1 to 16)"},
      {Level("[]", R"("totalRows": 0, "totalColumns": 3)"), "totalRows 0 is out of range (a board has 1 to 16)"},
      {Level("[]", R"("totalRows": 17, "totalColumns": 3)"), "totalRows 17 is out of range"},
      {Level("[]", R"("totalRows": 3, "totalColumns": 13)"), "totalColumns 13 is out of range (a board has 1 to 12)"},
      {Level("[]", R"("totalRows": 3, "totalColumns": -3)"), "totalColumns -3 is out of range"},
      {Level("[]", R"("totalRows": 3.5, "totalColumns": 3)"), "totalRows 3.5 is not a whole number"},
      {Level("[]", R"("totalRows": "3", "totalColumns": 3)"), "totalRows \"3\" is not a whole number"},
      {Level("[]", R"("totalRows": 4294967299, "totalColumns": 3)"), "totalRows 4294967299 is out of range"},
      {Level("[]", R"("totalRows": 18446744073709551617, "totalColumns": 3)"), "is not a whole number"},
      {Level("[]", R"("totalRows": 1e400, "totalColumns": 3)"), "not valid JSON"},
      // A bad carried member does not excuse a bad tile.
      {Level(R"([{"gridPosition": "3-3"}])", R"("totalRows": 3, "totalColumns": 3)", R"(, "pipeOrder": ["9-9"])"),
       "nodeDataModels[0]: gridPosition \"3-3\" is outside"},
  };
  for (const auto& [text, reason] : cases) {
    // The trace is cut because the deeply nested case alone is over 200000 characters long.
    SCOPED_TRACE(text.substr(0, 120));
    LevelParseResult r = ParseLevel(text);
    EXPECT_FALSE(r.ok());
    // A fragment is enough to match, so the table can leave out the variable parts of a message.
    // An empty fragment would match every reason, so each row needs some text.
    EXPECT_NE(r.error().find(reason), std::string::npos) << "reason: " << r.error();
  }
}

// pipeOrder and decoyDatas are carried, never read in play: a stale cell or a decoy off the board
// (the level editor leaves such entries) is skipped with a warning and the level is kept.
TEST(LevelData, CarriedMembersSkipBadEntriesWithAWarningAndKeepTheLevel) {
  using Order = std::optional<std::vector<std::string>>;
  using Decoys = std::optional<std::vector<NodeDataModel>>;
  struct Case {
    std::string more;
    Order order;
    Decoys decoys;
    // These are compared whole and in order. The index in a warning is the entry's place in the
    // file's list, not in the shortened list that is kept.
    std::vector<std::string> warnings;
  };
  // In the first case five entries shrink to "0-0" and "2-2", with one warning for each of the
  // three skipped. A member that is no list at all gives a single warning and reads as absent. The
  // last case repeats "1-1" and keeps both without a warning, unlike tiles, where the second node
  // of a cell is dropped. Decoy angles are converted like tile angles, so 90 becomes -270.
  const std::vector<Case> cases = {
      {R"(, "pipeOrder": ["0-0", "9-9", 5, "a-b", "2-2"])", Order({"0-0", "2-2"}), std::nullopt,
       {"pipeOrder[1]: gridPosition \"9-9\" is outside the board of 3 rows and 3 columns; skipped",
        "pipeOrder[2]: 5 is not text; skipped", "pipeOrder[3]: gridPosition \"a-b\" is not row-column; skipped"}},
      {R"(, "pipeOrder": "0-0", "decoyDatas": 7)", std::nullopt, std::nullopt,
       {"pipeOrder is not a list; ignored", "decoyDatas is not a list; ignored"}},
      {R"(, "decoyDatas": [{"nodeType": 1, "gridPosition": "0-1", "angle": 90}, {"nodeType": 2, "gridPosition": "5-0"},
          {"nodeType": 7, "gridPosition": "0-0"}, {"gridPosition": "1-1", "angle": 45}, "x"])",
       std::nullopt, Decoys({{NodeType::Cross, "0-1", -270}}),
       {"decoyDatas[1]: gridPosition \"5-0\" is outside the board of 3 rows and 3 columns; skipped",
        "decoyDatas[2]: nodeType 7 is not a tile kind (0 to 5); skipped",
        "decoyDatas[3]: angle 45 is not a quarter turn (0, -90, -180 or -270); skipped", "decoyDatas[4]: is not an object; skipped"}},
      {R"(, "pipeOrder": ["1-1", "1-1"], "decoyDatas": [])", Order({"1-1", "1-1"}), Decoys(std::vector<NodeDataModel>{}), {}},
  };
  // Both tiles lie on the 3 x 3 board used below, so any warning comes from the carried members
  // alone.
  const std::string tiles = R"([{"nodeType": 5, "gridPosition": "0-0"}, {"nodeType": 4, "gridPosition": "0-2"}])";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.more);
    LevelParseResult r = ParseLevel(Level(tiles, R"("totalRows": 3, "totalColumns": 3)", c.more));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().nodeDataModels.size(), 2u);
    EXPECT_EQ(r.value().pipeOrder, c.order);
    EXPECT_EQ(r.value().decoyDatas, c.decoys);
    EXPECT_EQ(r.warnings, c.warnings);
  }

  // A file of many stale entries lists the first ten and counts the rest.
  std::string stale;
  // Row 9 is off a board of three rows, so all 1000 entries are bad whatever their column. The
  // first entry gets no separator, which keeps the list valid JSON.
  for (int i = 0; i < 1000; ++i) stale += std::string(i ? ", " : "") + "\"9-" + std::to_string(i) + "\"";
  LevelParseResult many = ParseLevel(Level(tiles, R"("totalRows": 3, "totalColumns": 3)", ", \"pipeOrder\": [" + stale + "]"));
  ASSERT_TRUE(many.ok());
  // Ten warnings are listed and one closing line counts the rest: 1000 - 10 = 990. The check has
  // to stop the test on failure, since back() needs a non-empty list. A new limit also means
  // changing the 990 below.
  ASSERT_EQ(many.warnings.size(), kMaxLevelWarnings + 1);
  EXPECT_EQ(many.warnings.back(), "990 more bad entries in pipeOrder and decoyDatas; skipped");
  // A list whose entries were all skipped stays present and empty; it does not turn into an absent
  // member.
  EXPECT_TRUE(many.value().pipeOrder->empty());
}

TEST(LevelData, GridPositionsAreRowDashColumnInPlainDecimal) {
  using RC = std::optional<std::pair<int, int>>;
  // Only the form is judged here, as no board size is passed in. Refusing leading zeros, signs and
  // spaces leaves one spelling per cell, so "01-2" cannot stand beside "1-2". 2147483648 is one
  // more than a 32-bit int can hold and is refused, not wrapped.
  const std::vector<std::pair<const char*, RC>> cases = {
      {"0-0", RC({0, 0})}, {"6-2", RC({6, 2})}, {"15-11", RC({15, 11})}, {"a-b", std::nullopt}, {"3", std::nullopt},
      {"-1-2", std::nullopt}, {"1--2", std::nullopt}, {"1-2-3", std::nullopt}, {"01-2", std::nullopt},
      {"1-02", std::nullopt}, {" 1-2", std::nullopt}, {"1-2 ", std::nullopt}, {"+1-2", std::nullopt},
      {"1-", std::nullopt}, {"2147483648-0", std::nullopt},
  };
  // Comparing the whole optional checks both outcomes at once: a refused text must give no value,
  // and an accepted one must match in row and column.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseGridPosition(text), expected) << text;
}

}  // namespace
}  // namespace ws
