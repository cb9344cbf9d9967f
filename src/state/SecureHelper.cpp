/*
 * Scrambles UTF-16 text by XOR, converts it to and from UTF-8, and turns bytes into hexadecimal
 * text. The two converters mirror each other and are strict: either gives up at the first
 * malformed unit or byte, so text that one accepts comes back unchanged through the other. Hash
 * feeds its digest to the hexadecimal writer.
 */
#include "state/SecureHelper.h"

#include "platform/core/Digest.h"

namespace lh {

namespace {

bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Checks nothing itself: the caller must pass a value up to 0x10FFFF that is not a surrogate. For
// example, 0xF07B takes the three-byte branch and gives EF 81 BB.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string SecureHelper::EncryptDecrypt(std::u16string_view data, int key) {
    // The conversion to a 16-bit unsigned value keeps exactly the key's low 16 bits (the key
    // modulo 65536), negative keys included.
    const auto k = static_cast<char16_t>(static_cast<uint16_t>(key));
    std::u16string out(data);
    for (char16_t& u : out)
        u = static_cast<char16_t>(u ^ k);
    return out;
}

std::string SecureHelper::Hash(std::string_view data) {
    // A failed digest gives an empty string, which no success can produce, since that has 64
    // digits.
    std::optional<Sha256Digest> digest = sha256(data);
    return digest ? GetHexStringFromHash(*digest) : std::string();
}

std::string SecureHelper::GetHexStringFromHash(std::span<const uint8_t> hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(hash.size() * 2);
    for (uint8_t b : hash) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::optional<std::string> SecureHelper::toUtf8(std::u16string_view units) {
    std::string out;
    // Three bytes per unit is the upper bound: a single unit needs at most three, and a pair needs
    // four for its two units.
    out.reserve(units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            // Advancing i here consumes the low half, which the next pass would otherwise reject
            // as a lone surrogate.
            char32_t lo = units[++i];
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            return std::nullopt;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::optional<std::u16string> SecureHelper::fromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        // Continuation bytes after the lead byte, the lead byte's payload bits, and the smallest
        // value a sequence of that length may carry (anything less is an over-long form).
        int extra = 0;
        char32_t cp = b0;
        char32_t least = 0;
        if (b0 >= 0x80) {
            if ((b0 & 0xE0) == 0xC0) {
                extra = 1;
                least = 0x80;
            } else if ((b0 & 0xF0) == 0xE0) {
                extra = 2;
                least = 0x800;
            } else if ((b0 & 0xF8) == 0xF0) {
                extra = 3;
                least = 0x10000;
            } else {
                return std::nullopt;
            }
            // The mask narrows as the sequence grows: 0x1F, 0x0F, 0x07 for one, two and three
            // continuation bytes.
            cp = b0 & (0x3Fu >> extra);
        }
        // Since i is below the size, the subtraction cannot wrap, and the loop below never reads
        // past the end.
        if (bytes.size() - i - 1 < static_cast<size_t>(extra)) return std::nullopt;
        for (int n = 1; n <= extra; ++n) {
            const auto b = static_cast<unsigned char>(bytes[i + static_cast<size_t>(n)]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // C0 80 decodes to 0, below its least 0x80, and ED A0 80 decodes to the surrogate 0xD800;
        // both are refused.
        if (cp < least || cp > 0x10FFFF || isHighSurrogate(cp) || isLowSurrogate(cp)) return std::nullopt;
        if (cp >= 0x10000) {
            // 0x1F600 leaves 0xF600, whose upper ten bits 0x3D and lower ten 0x200 give the pair
            // D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += 1 + static_cast<size_t>(extra);
    }
    return out;
}

}  // namespace lh
