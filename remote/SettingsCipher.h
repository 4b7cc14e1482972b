// The settings document's wire form: Base64 text of the document encrypted with AES-256-CBC and
// PKCS#7 padding, the plaintext being UTF-8 JSON (a leading byte-order mark is allowed).
//
// Every step is strict and says why it refused:
//   - Base64: the standard alphabet, '=' padding only at the end, a length that is a multiple
//     of 4 once ASCII white space (which is skipped, so line-wrapped text decodes) is removed;
//   - AES: a key of exactly 32 bytes and an IV of exactly 16; ciphertext a non-empty multiple
//     of 16 bytes; the last byte a pad count 1..16 and every pad byte equal to it;
//   - text: valid UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
// A wrong key usually fails the padding check, but about 1 in 256 wrong keys pass it by chance,
// so the JSON parse after this step must fail cleanly too (it does: it reports, never throws).
//
// Costs: the served text of a 4 KiB document decodes in about 20 us; see bench/remote_bench.cpp.
#pragma once

#include <string>
#include <string_view>

#include "engine/Result.h"

namespace ws::settings_cipher {

constexpr size_t kKeyBytes = 32;
constexpr size_t kIvBytes = 16;

Result<std::string> Base64Decode(std::string_view text);
std::string Base64Encode(std::string_view bytes);
Result<std::string> DecryptAes256Cbc(std::string_view cipher, std::string_view key, std::string_view iv);
Result<std::string> EncryptAes256Cbc(std::string_view plain, std::string_view key, std::string_view iv);
// The bytes as text: checked UTF-8, with a leading byte-order mark removed.
Result<std::string> Utf8Text(std::string_view bytes);

// Base64 -> AES -> UTF-8: the document text from the served text.
Result<std::string> DecodeServedText(std::string_view served, std::string_view key, std::string_view iv);
// The reverse, for the operator's tool and tests: served text (one line of Base64) of `document`.
Result<std::string> EncodeServedText(std::string_view document, std::string_view key, std::string_view iv);

}  // namespace ws::settings_cipher
