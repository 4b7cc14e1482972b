// Base64, AES-256-CBC (OpenSSL EVP, padding checked here, not by OpenSSL) and UTF-8 checks for
// the settings document. libcrypto is opened (dlopen) by the first encryption or decryption,
// not with the program: ~1.5 ms of every start, and most starts decode nothing before their
// first frame.
#include "remote/SettingsCipher.h"

#include <openssl/evp.h>

#include <array>
#include <limits>
#include <memory>

#include "engine/RuntimeLibrary.h"

namespace ws::settings_cipher {
namespace {

// Converts between the served text and the plain settings document. Decoding goes through Base64,
// AES and a UTF-8 check, encoding through AES and Base64, and the first step that fails ends the
// chain with its own message. Both directions share RunCipher, which works on whole blocks only,
// so padding is added and verified by its callers. The cipher functions come from a table that is
// filled once and then shared.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The AES block size, and so also the largest padding length.
constexpr size_t kBlock = 16;

// Inverts kAlphabet at compile time: 'A' gives 0, '/' gives 63, and a byte outside the alphabet
// gives -1. The index goes through unsigned char because a plain char may be negative.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The libcrypto calls the cipher makes.
struct CryptoApi {
  // decltype takes only the type from the OpenSSL header and never uses the function, so these
  // fields create no link-time need for libcrypto.
  decltype(&EVP_CIPHER_CTX_new) newContext = nullptr;
  decltype(&EVP_CIPHER_CTX_free) freeContext = nullptr;
  decltype(&EVP_aes_256_cbc) aes256Cbc = nullptr;
  decltype(&EVP_CipherInit_ex) init = nullptr;
  decltype(&EVP_CIPHER_CTX_set_padding) setPadding = nullptr;
  decltype(&EVP_CipherUpdate) update = nullptr;
  decltype(&EVP_CipherFinal_ex) final = nullptr;
};

struct LoadedCrypto {
  CryptoApi api;
  std::string error;  // why there is no cipher; empty when loaded
};

LoadedCrypto LoadCrypto() {
  LoadedCrypto loaded;
  RuntimeLibrary lib = RuntimeLibrary::Open("libcrypto.so.3", "libcrypto");
  CryptoApi& a = loaded.api;
  // The chain stops at the first function that cannot be resolved. Some pointers may then still be
  // null, so callers must look at `error` before using `api`.
  if (!lib.Resolve("EVP_CIPHER_CTX_new", &a.newContext) || !lib.Resolve("EVP_CIPHER_CTX_free", &a.freeContext) ||
      !lib.Resolve("EVP_aes_256_cbc", &a.aes256Cbc) || !lib.Resolve("EVP_CipherInit_ex", &a.init) ||
      !lib.Resolve("EVP_CIPHER_CTX_set_padding", &a.setPadding) || !lib.Resolve("EVP_CipherUpdate", &a.update) ||
      !lib.Resolve("EVP_CipherFinal_ex", &a.final))
    loaded.error = lib.Error();
  return loaded;
}

// Loaded once, by the first caller on whichever thread.
const LoadedCrypto& Crypto() {
  // The language runs this initialisation once, and other threads arriving meanwhile wait for it.
  // A failed load is remembered too and is not tried again.
  static const LoadedCrypto loaded = LoadCrypto();
  return loaded;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Success carries an empty string that callers ignore; the type matches theirs so that a failure
// can be returned as it is.
Result<std::string> CheckKeyAndIv(std::string_view key, std::string_view iv) {
  if (key.size() != kKeyBytes)
    return Result<std::string>::Fail("the key must be " + std::to_string(kKeyBytes) + " bytes, not " +
                                             std::to_string(key.size()));
  if (iv.size() != kIvBytes)
    return Result<std::string>::Fail("the IV must be " + std::to_string(kIvBytes) + " bytes, not " +
                                             std::to_string(iv.size()));
  return Result<std::string>::Ok({});
}

// Runs the cipher without OpenSSL's padding over `in` (whose length the caller has checked).
Result<std::string> RunCipher(bool encrypt, std::string_view in, std::string_view key, std::string_view iv) {
  // OpenSSL takes an int length.
  if (in.size() > static_cast<size_t>(std::numeric_limits<int>::max()) - kBlock)
    return Result<std::string>::Fail("the text is too long for the cipher: " + std::to_string(in.size()) + " bytes");
  const LoadedCrypto& crypto = Crypto();
  if (!crypto.error.empty()) return Result<std::string>::Fail("no cipher: " + crypto.error);
  const CryptoApi& evp = crypto.api;
  // The loaded free function is the deleter, so the context is released on every return below.
  CipherCtx ctx(evp.newContext(), evp.freeContext);
  if (!ctx) return Result<std::string>::Fail("out of memory for the cipher");
  auto k = reinterpret_cast<const unsigned char*>(key.data());
  auto v = reinterpret_cast<const unsigned char*>(iv.data());
  // Padding is switched off after the initialisation, as OpenSSL requires. With it off the final
  // call fails on an incomplete block, so the input must be a multiple of 16 bytes.
  if (evp.init(ctx.get(), evp.aes256Cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1 ||
      evp.setPadding(ctx.get(), 0) != 1)
    return Result<std::string>::Fail("the cipher could not be set up");
  // The spare block covers the most OpenSSL may write; the resize below cuts the text to the bytes
  // actually produced.
  std::string out(in.size() + kBlock, '\0');
  int n1 = 0, n2 = 0;
  if (evp.update(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n1,
                       reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) != 1 ||
      evp.final(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) != 1)
    return Result<std::string>::Fail("the cipher failed");
  out.resize(static_cast<size_t>(n1 + n2));
  return Result<std::string>::Ok(std::move(out));
}

}  // namespace

// Collects 6 bits per character in `acc` and writes three bytes for every four characters. White
// space is skipped and left out of the count, so wrapped lines decode, while offsets in errors
// still refer to the original text.
Result<std::string> Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int held = 0;     // sextets in acc
  int padding = 0;  // '=' seen
  size_t count = 0; // characters other than white space
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (IsSpace(c)) continue;
    ++count;
    if (c == '=') {
      if (++padding > 2) return Result<std::string>::Fail("body is not valid Base64: too much '=' padding");
      continue;
    }
    int8_t v = kDecode[static_cast<unsigned char>(c)];
    if (v < 0)
      return Result<std::string>::Fail("body is not valid Base64: bad character at offset " + std::to_string(i));
    if (padding > 0) return Result<std::string>::Fail("body is not valid Base64: data after '=' padding");
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++held == 4) {
      out.push_back(static_cast<char>((acc >> 16) & 0xFF));
      out.push_back(static_cast<char>((acc >> 8) & 0xFF));
      out.push_back(static_cast<char>(acc & 0xFF));
      acc = 0;
      held = 0;
    }
  }
  if (count % 4 != 0) return Result<std::string>::Fail("body is not valid Base64: length is not a multiple of 4");
  if (held + padding != 0 && held + padding != 4)
    return Result<std::string>::Fail("body is not valid Base64: wrong padding");
  if (held == 1 || (held == 0 && padding > 0))
    return Result<std::string>::Fail("body is not valid Base64: wrong padding");
  // The last group is now empty, two characters with two '=', or three with one. Two characters
  // hold 12 bits, one byte and 4 spare bits; three hold 18, two bytes and 2 spare. Spare bits must
  // be zero: "TQ==" gives 19 * 64 + 16 = 1232, whose low 4 bits are 0, and 1232 >> 4 = 77, 'M'.
  // "TR==" gives 1233 and is refused.
  if (held == 2) {
    if (acc & 0xF) return Result<std::string>::Fail("body is not valid Base64: stray bits before padding");
    out.push_back(static_cast<char>((acc >> 4) & 0xFF));
  } else if (held == 3) {
    if (acc & 0x3) return Result<std::string>::Fail("body is not valid Base64: stray bits before padding");
    out.push_back(static_cast<char>((acc >> 10) & 0xFF));
    out.push_back(static_cast<char>((acc >> 2) & 0xFF));
  }
  return Result<std::string>::Ok(std::move(out));
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // The exact final length: 4 bytes give 6 / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Without the step through unsigned char, a byte from 0x80 up could be sign-extended and spoil
  // the higher bits of `n`.
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    // Takes the 24 bits from the top in sixes: "Man" is 0x4D616E, which splits into 19, 22, 5, 46
    // and gives "TWFu".
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(n >> s) & 63]);
  }
  size_t rest = bytes.size() - i;
  // The missing bytes count as zero, which yields the zero spare bits that Base64Decode insists
  // on. With nothing left over no padding is written.
  if (rest == 1) {
    uint32_t n = at(i) << 16;
    out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (rest == 2) {
    uint32_t n = at(i) << 16 | at(i + 1) << 8;
    out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return out;
}

Result<std::string> DecryptAes256Cbc(std::string_view cipher, std::string_view key, std::string_view iv) {
  if (auto k = CheckKeyAndIv(key, iv); !k.ok()) return k;
  // Even an empty text encrypts to one block of padding, so an empty input is no valid ciphertext;
  // refusing it also guarantees that the last byte read below exists.
  if (cipher.empty() || cipher.size() % kBlock != 0)
    return Result<std::string>::Fail("ciphertext length " + std::to_string(cipher.size()) +
                                             " is not a non-empty multiple of 16 bytes");
  auto plain = RunCipher(false, cipher, key, iv);
  if (!plain.ok()) return plain;
  std::string& p = plain.value();
  // The last byte tells how many bytes were added, and each of them must hold that number. For
  // "{}" the block ends in fourteen bytes of value 14, so positions 2 to 15 are checked and 2
  // bytes remain. A wrong key can by chance produce a valid ending, so passing this does not prove
  // the key right.
  unsigned pad = static_cast<unsigned char>(p.back());
  if (pad < 1 || pad > kBlock) return Result<std::string>::Fail("bad padding (wrong key or damaged data)");
  for (size_t i = p.size() - pad; i < p.size(); ++i)
    if (static_cast<unsigned char>(p[i]) != pad)
      return Result<std::string>::Fail("bad padding (wrong key or damaged data)");
  // `p` refers to the string inside `plain`, so this shortens the result being returned.
  p.resize(p.size() - pad);
  return plain;
}

Result<std::string> EncryptAes256Cbc(std::string_view plain, std::string_view key, std::string_view iv) {
  if (auto k = CheckKeyAndIv(key, iv); !k.ok()) return k;
  std::string padded(plain);
  // Runs from 1 to 16 and is never 0: 20 bytes get 12 more, and 16 bytes get a whole extra block.
  // Otherwise the last byte of the text could be mistaken for a padding length.
  size_t pad = kBlock - plain.size() % kBlock;
  padded.append(pad, static_cast<char>(pad));
  return RunCipher(true, padded, key, iv);
}

Result<std::string> Utf8Text(std::string_view bytes) {
  // Drops a leading byte order mark; the positions in error messages count from after it.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t i = 0;
  auto fail = [&] { return Result<std::string>::Fail("text is not valid UTF-8 at byte " + std::to_string(i)); };
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) { ++i; continue; }
    // The lead byte's top bits give the length. 0 stands for a byte that cannot start a character,
    // such as a stray continuation byte.
    int len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > bytes.size()) return fail();
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For C3 A9
    // that is 3, and (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return fail();
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses characters written longer than needed (C0 80 yields 0, below the two-byte minimum
    // 0x80), surrogates, and values past the end of Unicode. `i` still points at the lead byte, so
    // the error names the character's start.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail();
    i += static_cast<size_t>(len);
  }
  return Result<std::string>::Ok(std::string(bytes));
}

Result<std::string> DecodeServedText(std::string_view served, std::string_view key, std::string_view iv) {
  auto raw = Base64Decode(served);
  if (!raw.ok()) return raw;
  auto plain = DecryptAes256Cbc(raw.value(), key, iv);
  if (!plain.ok()) return plain;
  return Utf8Text(plain.value());
}

// The document is not checked for valid UTF-8 here; a bad one encodes without complaint and fails
// only in DecodeServedText.
Result<std::string> EncodeServedText(std::string_view document, std::string_view key, std::string_view iv) {
  auto cipher = EncryptAes256Cbc(document, key, iv);
  if (!cipher.ok()) return cipher;
  return Result<std::string>::Ok(Base64Encode(cipher.value()));
}

}  // namespace ws::settings_cipher
