// The settings document's wire form: Base64, AES-256-CBC with strict padding, UTF-8 with an
// optional byte-order mark; checked against the openssl command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "remote/SettingsCipher.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
namespace sc = settings_cipher;

// The key is 32 characters and the IV 16, the exact sizes AES-256-CBC takes. The fixture test
// compares both with key.txt and iv.txt, so changing either one means remaking those files and
// doc.bom.b64 with it.
const std::string kKey = "test-key-0123456789abcdefghijklm";
const std::string kIv = "test-iv-01234567";

// Found from the path this source was compiled under, so the source tree has to be present when
// the test runs.
fs::path Fixtures() { return fs::path(__FILE__).parent_path() / "fixtures"; }

// Reads in binary, so line endings and byte-order marks arrive untouched. A file that can't be
// opened gives an empty string and no error, so callers have to check for that.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[3];
  // The unsigned type matters: a negative char would be widened before printing, and 0xFA would
  // come out as "ff", cut from "fffffffa" by the three-byte buffer.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

TEST(SettingsCipher, Base64RoundTripsEveryLengthAndRefusesMalformedText) {
  std::string bytes;
  // The comparison runs before the push, so pass n tests exactly n bytes, from 0 to 39. That
  // covers each remainder modulo 3, and so both padded endings and the unpadded one.
  for (int n = 0; n < 40; ++n) {
    auto back = sc::Base64Decode(sc::Base64Encode(bytes));
    ASSERT_TRUE(back.ok()) << n << ": " << back.error();
    EXPECT_EQ(back.value(), bytes);
    // The values wrap past 255 (250, then 287 becomes 31), which mixes high bytes with low ones.
    bytes.push_back(static_cast<char>(n * 37 + 250));
  }
  EXPECT_EQ(sc::Base64Decode("TW\r\nFu\n").value(), "Man");  // line breaks are skipped
  struct Bad {
    const char* text;
    const char* why;
  };
  // Stray bits are bits of the last character that belong to no output byte. In "TWF=" the F is
  // 000101 and its low two bits must be zero, as they are in "TWE="; in "TR==" the R is 010001 and
  // its low four must be zero, as in "TQ==".
  for (Bad b : {Bad{"TWF", "multiple of 4"}, Bad{"TW*u", "bad character"}, Bad{"TW=u", "after '='"},
                Bad{"T===", "padding"}, Bad{"TWE=TWFu", "after '='"}, Bad{"TWF=", "stray bits"},
                Bad{"TR==", "stray bits"}, Bad{"TWFu\x01", "bad character"}}) {
    auto r = sc::Base64Decode(b.text);
    ASSERT_FALSE(r.ok()) << b.text;
    EXPECT_NE(r.error().find(b.why), std::string::npos) << b.text << " -> " << r.error();
  }
}

TEST(SettingsCipher, DecryptRefusesBadLengthsKeysAndPadding) {
  auto cipher = sc::EncryptAes256Cbc("hello settings", kKey, kIv).value();
  // The text is 14 bytes, so two bytes of padding fill exactly one block.
  ASSERT_EQ(cipher.size(), 16u);
  EXPECT_EQ(sc::DecryptAes256Cbc(cipher, kKey, kIv).value(), "hello settings");

  // A block whose plaintext ends in each kind of broken padding.
  auto withLastBytes = [&](std::string tail) {
    // The filler makes the plaintext exactly 16 bytes, so encryption has to add a whole second
    // block of padding. In CBC a block doesn't depend on those after it, so the first one still
    // decrypts once the second is cut off.
    std::string plain(16 - tail.size(), 'a');
    plain += tail;
    // Encrypt a padded two-block message and drop the real padding block, leaving `plain` last.
    return sc::EncryptAes256Cbc(plain, kKey, kIv).value().substr(0, 16);
  };
  struct Case {
    std::string cipher, key, iv, why;
  };
  // The three padding cases are a count of zero, a count of 17 that exceeds the block, and a count
  // of three whose first byte is 0x02. The zero byte is built with a length because a plain "\0"
  // literal would convert to an empty string.
  for (const Case& c : {Case{"", kKey, kIv, "non-empty multiple of 16"},
                        Case{cipher.substr(0, 15), kKey, kIv, "non-empty multiple of 16"},
                        Case{cipher, kKey.substr(1), kIv, "key must be 32 bytes"},
                        Case{cipher, kKey, kIv + "x", "IV must be 16 bytes"},
                        Case{withLastBytes(std::string(1, '\0')), kKey, kIv, "bad padding"},
                        Case{withLastBytes(std::string(1, '\x11')), kKey, kIv, "bad padding"},
                        Case{withLastBytes("\x02\x03\x03"), kKey, kIv, "bad padding"}}) {
    auto r = sc::DecryptAes256Cbc(c.cipher, c.key, c.iv);
    ASSERT_FALSE(r.ok()) << c.why;
    EXPECT_NE(r.error().find(c.why), std::string::npos) << r.error();
  }
  // A full block of padding (16 x 0x10) is valid and leaves nothing.
  EXPECT_EQ(sc::DecryptAes256Cbc(sc::EncryptAes256Cbc("", kKey, kIv).value(), kKey, kIv).value(), "");
}

TEST(SettingsCipher, Utf8AcceptsOneLeadingByteOrderMarkAndRefusesBrokenSequences) {
  EXPECT_EQ(sc::Utf8Text("\xEF\xBB\xBF{\"a\":\"\xC3\xA9\xF0\x9F\x92\xA7\"}").value(), "{\"a\":\"\xC3\xA9\xF0\x9F\x92\xA7\"}");
  // In order: a lead byte with nothing after it, an overlong "/", a surrogate (U+D800), a value
  // above U+10FFFF, a continuation byte with no lead, and a byte that UTF-8 never uses.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80", "\xFF"})
    EXPECT_FALSE(sc::Utf8Text(bad).ok()) << Hex(bad);
}

// The checked-in fixture was made with:
//   { printf '\xEF\xBB\xBF'; cat doc.json; } | openssl enc -aes-256-cbc -K <hex key> -iv <hex iv> -base64
TEST(SettingsCipher, DecodesTheTextMadeByTheOpensslCommandLine) {
  std::string document = ReadFile(Fixtures() / "doc.json");
  ASSERT_FALSE(document.empty());
  // Checked first so that a changed fixture shows up as a key mismatch and not as a decryption
  // failure.
  ASSERT_EQ(ReadFile(Fixtures() / "key.txt"), kKey);
  ASSERT_EQ(ReadFile(Fixtures() / "iv.txt"), kIv);
  auto decoded = sc::DecodeServedText(ReadFile(Fixtures() / "doc.bom.b64"), kKey, kIv);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value(), document);
}

TEST(SettingsCipher, MatchesTheOpensslCommandLineBothWaysWhenItIsInstalled) {
  if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command line";
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("ws_cipher_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string document = ReadFile(Fixtures() / "doc.json");
  // The command line takes the key and IV as hex, not as raw bytes. -A keeps the Base64 on one
  // line in both directions.
  std::string args = " -aes-256-cbc -K " + Hex(kKey) + " -iv " + Hex(kIv) + " -base64 -A";
  // Ours -> openssl.
  std::ofstream(dir / "ours.b64") << sc::EncodeServedText(document, kKey, kIv).value();
  // The temporary stream above closes at the end of its own statement, so the file is complete
  // before openssl opens it.
  ASSERT_EQ(std::system(("openssl enc -d" + args + " -in " + (dir / "ours.b64").string() + " -out " +
                         (dir / "theirs.json").string()).c_str()), 0);
  EXPECT_EQ(ReadFile(dir / "theirs.json"), document);
  // openssl -> ours.
  ASSERT_EQ(std::system(("openssl enc" + args + " -in " + (Fixtures() / "doc.json").string() + " -out " +
                         (dir / "theirs.b64").string()).c_str()), 0);
  auto decoded = sc::DecodeServedText(ReadFile(dir / "theirs.b64"), kKey, kIv);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value(), document);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ws
