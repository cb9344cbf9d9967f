#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lh {

/// The save file's scrambler and two hashing helpers. Stateless.
///
/// The scrambled text is a sequence of UTF-16 code units, so the scrambler works on
/// `std::u16string`; the two UTF-8 conversions below carry it to and from the bytes on disk.
class SecureHelper {
public:
    /// Unit i of the result is unit i of `data` XOR the low 16 bits of `key`. Same length;
    /// applying it twice with the same key gives `data` back. Bits of the key above bit 15 play
    /// no part.
    static std::u16string EncryptDecrypt(std::u16string_view data, int key);

    /// SHA-256 of the UTF-8 bytes of `data`, as 64 lowercase hexadecimal digits.
    static std::string Hash(std::string_view data);

    /// Every byte as exactly two lowercase hexadecimal digits, in order.
    static std::string GetHexStringFromHash(std::span<const uint8_t> hash);

    /// UTF-16 units as UTF-8. A surrogate pair becomes one four-byte sequence; a lone surrogate
    /// cannot be written as UTF-8, so the result is empty then.
    static std::optional<std::string> toUtf8(std::u16string_view units);

    /// UTF-8 bytes as UTF-16 units: characters above U+FFFF become surrogate pairs. Nothing for
    /// bytes that are not UTF-8 (a stray continuation byte, a cut-off or over-long sequence, an
    /// encoded surrogate, a value above U+10FFFF): a damaged file must be told apart, never
    /// patched into something else.
    static std::optional<std::u16string> fromUtf8(std::string_view bytes);
};

}  // namespace lh
