#include "core/util/URLEscaping.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/net/AddressReading.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

constexpr bool isHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Output bytes per input byte for a body value: 1 kept, 3 percent-escaped, 6 for a backslash or a
// double quote (a backslash in front, then both escaped).
constexpr std::array<std::uint8_t, 256> makeParameterWidths() {
    std::array<std::uint8_t, 256> widths{};
    for (int c = 0; c < 256; ++c) widths[c] = isUnreserved(static_cast<unsigned char>(c)) ? 1 : 3;
    widths['\\'] = 6;
    widths['"'] = 6;
    return widths;
}
constexpr auto kParameterWidths = makeParameterWidths();

// Bytes a whole address escapes: every non-ASCII byte and ` # % ^ { } [ ] | " < > and space.
constexpr std::array<bool, 256> makeWholeEscapes() {
    std::array<bool, 256> escapes{};
    for (int c = 0x80; c < 256; ++c) escapes[c] = true;
    for (unsigned char c : std::string_view("`#%^{}[]|\"<> ")) escapes[c] = true;
    return escapes;
}
constexpr auto kWholeEscapes = makeWholeEscapes();

inline char* writeEscaped(char* out, unsigned char c) {
    out[0] = '%';
    out[1] = kHexDigits[c >> 4];
    out[2] = kHexDigits[c & 15];
    return out + 3;
}

// What one byte becomes, up to 6 characters, with its length: copied whole (8 bytes) and the
// output advanced by the length, so that the loop has no branch per byte.
struct Piece {
    char text[8];
    std::uint8_t length;
};

constexpr std::array<Piece, 256> makePieces(bool backslashes) {
    std::array<Piece, 256> pieces{};
    for (int c = 0; c < 256; ++c) {
        Piece& p = pieces[c];
        const auto byte = static_cast<unsigned char>(c);
        std::uint8_t n = 0;
        if (kParameterWidths[c] == 1) {
            p.text[n++] = static_cast<char>(byte);
        } else {
            if (backslashes && kParameterWidths[c] == 6) {
                p.text[n++] = '%';
                p.text[n++] = '5';
                p.text[n++] = 'C';
            }
            p.text[n++] = '%';
            p.text[n++] = kHexDigits[byte >> 4];
            p.text[n++] = kHexDigits[byte & 15];
        }
        p.length = n;
    }
    return pieces;
}
constexpr auto kParameterPieces = makePieces(true);
constexpr auto kQueryPieces = makePieces(false);

// Escapes every byte but the unreserved ones; with the parameter pieces, a backslash or double
// quote gets an escaped backslash in front of its own escape.
std::string escapeAllButUnreserved(const std::string& text, const std::array<Piece, 256>& pieces) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) length += pieces[in[i]].length;
    // Room for the last piece's full 8 bytes.
    std::string result(length + sizeof(Piece::text), '\0');
    char* out = result.data();
    for (std::size_t i = 0; i < size; ++i) {
        const Piece& piece = pieces[in[i]];
        std::memcpy(out, piece.text, sizeof(piece.text));
        out += piece.length;
    }
    result.resize(length);
    return result;
}

}  // namespace

std::string URLParameterEncodedString(const std::string& text) { return escapeAllButUnreserved(text, kParameterPieces); }

std::string URLQueryValueEncodedString(const std::string& text) { return escapeAllButUnreserved(text, kQueryPieces); }

std::string URLWholeEncodedString(const std::string& text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // The brackets of a host ("[::1]") stay: the address is read with them (AddressReading).
    const std::size_t authorityEnd = platform::net::AddressReading::authorityEnd(text);
    // A "%" that starts an escape already stays as it is.
    auto escaped = [&](std::size_t i) {
        if (i < authorityEnd && (in[i] == '[' || in[i] == ']')) return false;
        const bool keptPercent = in[i] == '%' && i + 2 < size && isHexDigit(in[i + 1]) && isHexDigit(in[i + 2]);
        return kWholeEscapes[in[i]] && !keptPercent;
    };
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) length += escaped(i) ? 3 : 1;
    std::string result(length, '\0');
    char* out = result.data();
    for (std::size_t i = 0; i < size; ++i) {
        if (escaped(i)) out = writeEscaped(out, in[i]);
        else *out++ = static_cast<char>(in[i]);
    }
    return result;
}
