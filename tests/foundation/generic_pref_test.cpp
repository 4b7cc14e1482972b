// GenericPref: records and plain values through the store as XML text, the exact text form,
// tolerant reading, and texts that must be refused.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "foundation/GenericPref.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

// Checks how GenericPref turns values into XML text in the preference store and back. Some tests
// save and load, while others put raw text under a key and only load it, to see what reading
// accepts. Loading yields an optional that is empty when the key is absent or its text is refused.
// The fixture installs a new in-memory store for each test, so no key carries over. Reward is the
// sample record, and its initializers are the values kept for members the text leaves out.
struct Reward {
  int day = 0;
  float multiplier = 1;
  std::string note;
  // Each entry ties an element name to a member. The stored text lists the members in this order,
  // but reading does not depend on it.
  static constexpr auto Fields() {
    return std::tuple{XmlField{"day", &Reward::day}, XmlField{"multiplier", &Reward::multiplier},
                      XmlField{"note", &Reward::note}};
  }
};

class GenericPrefTest : public ::testing::Test {
 protected:
  void SetUp() override { PreferenceStore::SetCurrent(PreferenceStore::InMemory()); }
};

TEST_F(GenericPrefTest, ARecordIsStoredAsXmlAndReadBackExactly) {
  // The carriage return has to be written as &#13; because an XML reader turns a raw \r\n into \n,
  // and the note would come back changed. Quotes need no escape in element text, and the two bytes
  // of the accented letter stay as plain UTF-8.
  GenericPref<Reward>::SavePref("reward", Reward{3, 0.1f, "a<b & \"c\" \r\n\x01 \xc3\xa9"});
  EXPECT_EQ(PreferenceStore::Current().GetString("reward"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><Reward><day>3</day><multiplier>0.1</multiplier>"
            "<note>a&lt;b &amp; \"c\" &#13;\n&#1; \xc3\xa9</note></Reward>");
  std::optional<Reward> back = GenericPref<Reward>::LoadPref("reward");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->day, 3);
  EXPECT_EQ(back->multiplier, 0.1f);
  EXPECT_EQ(back->note, "a<b & \"c\" \r\n\x01 \xc3\xa9");

  // Values at the edge of parsing: the lowest int has no positive counterpart, so reading digits
  // first and negating later would overflow, and the smallest subnormal float must not be rounded
  // to zero. The empty note must come back as a value too.
  Reward limits{std::numeric_limits<int>::min(), std::numeric_limits<float>::denorm_min(), ""};
  GenericPref<Reward>::SavePref("limits", limits);
  back = GenericPref<Reward>::LoadPref("limits");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->day, limits.day);
  EXPECT_EQ(back->multiplier, limits.multiplier);
  EXPECT_EQ(back->note, "");
}

TEST_F(GenericPrefTest, PlainValuesRoundTrip) {
  GenericPref<int>::SavePref("i", -42);
  GenericPref<float>::SavePref("f", 3.14159274f);
  // Spaces around a string belong to it, unlike those around a number, which the next test expects
  // to be skipped.
  GenericPref<std::string>::SavePref("s", "  spaced & kept  ");
  GenericPref<std::string>::SavePref("blank", " \n ");
  EXPECT_EQ(PreferenceStore::Current().GetString("i"), "<?xml version=\"1.0\" encoding=\"utf-8\"?><int>-42</int>");
  EXPECT_EQ(GenericPref<int>::LoadPref("i"), -42);
  EXPECT_EQ(GenericPref<float>::LoadPref("f"), 3.14159274f);
  EXPECT_EQ(GenericPref<std::string>::LoadPref("s"), "  spaced & kept  ");
  EXPECT_EQ(GenericPref<std::string>::LoadPref("blank"), " \n ");  // blank text is a value, not padding
}

TEST_F(GenericPrefTest, ReadingTakesAnyOrderKeepsDefaultsAndIgnoresUnknownMembers) {
  // The text has no XML declaration, has white space around and between elements, lists note
  // before day, pads the number and holds two unknown members, one of them self-closing.
  PreferenceStore::Current().SetString("r", "\n<Reward>\n  <future>x</future>\n  <note>hi</note>\n  <day> 9 </day>\n  <empty/>\n</Reward>\n");
  std::optional<Reward> r = GenericPref<Reward>::LoadPref("r");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->day, 9);
  EXPECT_EQ(r->multiplier, 1.0f);  // missing: the member's default
  EXPECT_EQ(r->note, "hi");
}

TEST_F(GenericPrefTest, AnAbsentKeyLoadsNothingQuietly) {
  LogCapture log;
  EXPECT_FALSE(GenericPref<Reward>::LoadPref("absent"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GenericPrefTest, TextsThatAreNotAValidRecordAreRefusedAndLogged) {
  // Each text goes in under the same key and must load as nothing. The code point case is one past
  // U+10FFFF, the last in Unicode, and "&amp b" lacks its semicolon. The text "secret-value" is
  // there to show that the log names the key and the record but does not repeat what was stored.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty text", ""},
      {"not XML", "day=3"},
      {"another root", "<Other><day>1</day></Other>"},
      {"unclosed root", "<Reward><day>1</day>"},
      {"mismatched close", "<Reward><day>1</dey></Reward>"},
      {"member not a number", "<Reward><day>secret-value</day></Reward>"},
      {"number with junk", "<Reward><day>12abc</day></Reward>"},
      {"nested element", "<Reward><note><b>x</b></note></Reward>"},
      {"unknown entity", "<Reward><note>&nbsp;</note></Reward>"},
      {"text beside members", "<Reward>loose<day>1</day></Reward>"},
      {"text after the root", "<Reward></Reward>tail"},
      {"text before the root", "tail<Reward></Reward>"},
      {"two roots", "<Reward></Reward><Reward></Reward>"},
      {"cut inside a tag", "<Reward><da"},
      {"code point past Unicode", "<Reward><note>&#x110000;</note></Reward>"},
      {"unterminated entity", "<Reward><note>a &amp b</note></Reward>"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    PreferenceStore::Current().SetString("bad", text);
    LogCapture log;
    EXPECT_FALSE(GenericPref<Reward>::LoadPref("bad"));
    EXPECT_TRUE(log.Contains("\"bad\" does not hold a valid <Reward> text"));
    EXPECT_FALSE(log.Contains("secret-value"));
  }
  // The reason names where the text broke, so a hand-edited value can be mended.
  PreferenceStore::Current().SetString("bad", "<Reward><day>1</dey></Reward>");
  LogCapture log;
  EXPECT_FALSE(GenericPref<Reward>::LoadPref("bad"));
  // "<Reward>" fills bytes 0 to 7, "<day>" 8 to 12, "1" is 13 and "</" 14 and 15, so the wrong
  // name "dey" starts at 16.
  EXPECT_TRUE(log.Contains("mismatch at byte 16"));
  PreferenceStore::Current().SetInt("bad", 5);  // a key of another type holds no text
  EXPECT_FALSE(GenericPref<Reward>::LoadPref("bad"));
  // A fraction is refused for an int, not cut down to 1.
  PreferenceStore::Current().SetString("bad", "<int>1.5</int>");
  EXPECT_FALSE(GenericPref<int>::LoadPref("bad"));
}

}  // namespace
}  // namespace ws
