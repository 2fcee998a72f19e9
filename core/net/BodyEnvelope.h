#pragma once
// The sealed body envelope of encrypted actions, in both directions.
//
// Envelope bytes: 16 random capital letters "A"-"Z", the plain length as an unsigned 32-bit
// little-endian number, then the plain bytes under AES-128-CBC with PKCS#7 padding. It travels as
// one line of base64. Key and IV are texts; each becomes 16 bytes: its UTF-8 bytes cut after 16 and
// padded with zero bytes (an empty IV is 16 zero bytes).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {
using Value = nlohmann::json;
}

// Seals the plain bytes in a new envelope and returns the request body: the base64 text of the
// envelope escaped with URLParameterEncodedString ("+", "/" and "=" become %2B, %2F and %3D).
std::string aesEncrypt(const std::string& plain, const std::string& key, const std::string& iv);

// Opens an envelope given as base64 text (characters outside the alphabet are skipped; the
// letters and the length field are not read) and parses the plain bytes as JSON.
// - empty input: the empty text "";
// - plain bytes that are not JSON: null;
// - an envelope that can't be opened (fewer than 20 bytes, cipher text not whole blocks, bad
//   padding): nothing, so that callers can tell it from any JSON answer.
std::optional<platform::Value> aesDecrypt(const std::string& text, const std::string& key, const std::string& iv);

// Opens an envelope as aesDecrypt does and gives the plain bytes as text. Nothing when the input is
// empty, the envelope can't be opened or the plain bytes are not UTF-8.
std::optional<std::string> aesDecryptAESKey(const std::string& text, const std::string& key, const std::string& iv);
