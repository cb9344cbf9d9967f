/*
 * Turns text into a Color. A leading '#' commits the text to the hex path, where a wrong length or
 * digit gives nullopt without trying the names; other text is lowercased and looked up in a fixed
 * table. Both paths hand four bytes to rgba8.
 */
#include "platform/core/Color.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace lh {

namespace {

// Gives -1 for a non-digit, which parse must check before combining two digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The names rich-text mark-up accepts, with the values players know from the web's basic palette.
constexpr std::array<std::pair<std::string_view, uint32_t>, 20> kNamed{{
    {"black", 0x000000FF},   {"white", 0xFFFFFFFF},  {"red", 0xFF0000FF},     {"green", 0x008000FF},
    {"blue", 0x0000FFFF},    {"yellow", 0xFFFF00FF}, {"orange", 0xFFA500FF},  {"purple", 0x800080FF},
    {"cyan", 0x00FFFFFF},    {"aqua", 0x00FFFFFF},   {"magenta", 0xFF00FFFF}, {"grey", 0x808080FF},
    {"gray", 0x808080FF},    {"brown", 0xA52A2AFF},  {"lime", 0x00FF00FF},    {"navy", 0x000080FF},
    {"teal", 0x008080FF},    {"olive", 0x808000FF},  {"maroon", 0x800000FF},  {"silver", 0xC0C0C0FF},
}};

}  // namespace

std::optional<Color> Color::parse(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts at 255, so the six-digit form, which fills only the first three bytes,
        // comes out opaque.
        uint8_t bytes[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // In "#FFA500" the pair at i = 2 gives 10 * 16 + 5 = 165, stored in bytes[1].
            bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    std::string lower;
    // The cast matters because tolower is undefined for negative char values.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto [name, v] : kNamed)
        if (name == lower)
            return rgba8(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                         static_cast<uint8_t>(v));
    return std::nullopt;
}

}  // namespace lh
