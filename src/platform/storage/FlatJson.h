#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lh {

/// A member value that is neither a string, a whole number nor a flag. Only its kind is kept
/// ("an object", "an array", "null", "a number with a fraction or an exponent", "a whole number
/// out of range"), so that a reader can skip members it does not know and name what it found
/// in one it does.
struct FlatJsonOther {
    std::string_view kind;
};

/// A string (UTF-8), a whole number, a flag, or the kind of anything else.
using FlatJsonValue = std::variant<std::string, std::int64_t, bool, FlatJsonOther>;

struct FlatJsonMember {
    std::string key;
    FlatJsonValue value;
};

/// Bounds for text that may come from anywhere.
struct FlatJsonLimits {
    /// Longer text is refused before it is parsed.
    std::size_t maxBytes = std::size_t{1} << 20;
    /// How many containers may enclose a value, the object itself counting as one.
    int maxDepth = 64;
    /// A number beyond a double (1e999) is a member of the kind "a number out of range" instead
    /// of a reason to refuse the whole text; a member inside a container keeps that container's
    /// kind. Past 16 such numbers the text is refused all the same.
    bool keepNumbersOutOfRange = false;
};

/// The members of the one JSON object that `utf8Text` holds, in the text's order; a key that
/// occurs twice is listed twice. The whole text is checked, nested values included. Nothing,
/// with `*error` saying why, for text that is not one JSON object with nothing but white space
/// around it, for text beyond `limits`, and for a leading byte-order mark (a file's mark is the
/// caller's to strip; inside the text it is not JSON). Text that is not UTF-8, and a \u escape
/// of a surrogate without its partner, are refused too.
std::optional<std::vector<FlatJsonMember>> readFlatJsonObject(std::string_view utf8Text, std::string* error = nullptr,
                                                              const FlatJsonLimits& limits = {});

}  // namespace lh
