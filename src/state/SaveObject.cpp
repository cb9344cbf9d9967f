#include "state/SaveObject.h"

#include <climits>
#include <variant>
#include <vector>

#include "platform/storage/FlatJson.h"
#include "state/SecureHelper.h"

namespace lh {

namespace {

// ---- writing ------------------------------------------------------------------------------

constexpr char16_t kReplacement = 0xFFFD;

/// The UTF-16 units of UTF-8 text. A byte that does not belong to a well-formed sequence stands
/// for one U+FFFD, so that a version text of bad bytes still saves.
std::u16string unitsOf(std::string_view utf8) {
    if (std::optional<std::u16string> units = SecureHelper::fromUtf8(utf8)) return *units;
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        // One character at a time, so that a bad byte does not take its neighbours with it.
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::optional<std::u16string> one;
        if (i + len <= utf8.size()) one = SecureHelper::fromUtf8(utf8.substr(i, len));
        if (one && !one->empty()) {
            out += *one;
            i += len;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

void appendValue(std::string& out, const std::string& utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char16_t u : unitsOf(utf8)) {
        switch (u) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u >= 0x80) {
                    // Outside ASCII, one escape per UTF-16 unit: a character above U+FFFF
                    // becomes its surrogate pair, which JSON spells as two escapes.
                    out += "\\u";
                    for (int shift = 12; shift >= 0; shift -= 4)
                        out += kHex[(u >> shift) & 0xF];
                } else {
                    out += static_cast<char>(u);
                }
        }
    }
    out += '"';
}

void appendValue(std::string& out, int value) {
    out += std::to_string(value);
}

void appendValue(std::string& out, bool value) {
    out += value ? "true" : "false";
}

// ---- reading ------------------------------------------------------------------------------

// The version of a game that wrote its every character is some 0.4 MB of JSON.
constexpr FlatJsonLimits kLimits{.maxBytes = std::size_t{1} << 20, .maxDepth = 64};

std::string_view kindOf(const FlatJsonValue& value) {
    struct Kind {
        std::string_view operator()(const std::string&) const { return "a string"; }
        std::string_view operator()(std::int64_t) const { return "a whole number"; }
        std::string_view operator()(bool) const { return "true or false"; }
        std::string_view operator()(FlatJsonOther other) const { return other.kind; }
    };
    return std::visit(Kind{}, value);
}

std::string mismatch(std::string_view key, const FlatJsonValue& value, std::string_view expected) {
    return "\"" + std::string(key) + "\" is " + std::string(kindOf(value)) + ", not " + std::string(expected);
}

/// Takes a member's value into a field of its type; empty, or what is wrong with the value.
std::string take(std::string& field, std::string_view key, const FlatJsonValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text) return mismatch(key, value, "a string");
    field = *text;
    return {};
}

std::string take(int& field, std::string_view key, const FlatJsonValue& value) {
    const auto* number = std::get_if<std::int64_t>(&value);
    if (!number) return mismatch(key, value, "a whole number");
    if (*number < INT_MIN || *number > INT_MAX) return "\"" + std::string(key) + "\" is out of range";
    field = static_cast<int>(*number);
    return {};
}

std::string take(bool& field, std::string_view key, const FlatJsonValue& value) {
    const auto* flag = std::get_if<bool>(&value);
    if (!flag) return mismatch(key, value, "true or false");
    field = *flag;
    return {};
}

}  // namespace

// ---- the record ---------------------------------------------------------------------------

bool SaveObject::operator==(const SaveObject& other) const {
    bool same = true;
    forEachMember([&](std::string_view, auto field) { same = same && this->*field == other.*field; });
    return same;
}

std::string SaveObject::toJson() const {
    std::string out = "{";
    forEachMember([&](std::string_view key, auto field) {
        if (out.size() > 1) out += ',';
        out += '"';
        out += key;
        out += "\":";
        appendValue(out, this->*field);
    });
    return out + "}";
}

std::optional<SaveObject> SaveObject::fromJson(std::string_view text, std::string* error,
                                               std::vector<std::string>* skipped) {
    const std::optional<std::vector<FlatJsonMember>> members = readFlatJsonObject(text, error, kLimits);
    if (!members) return std::nullopt;
    SaveObject record;
    for (const FlatJsonMember& m : *members) {
        forEachMember([&](std::string_view key, auto field) {
            if (key != m.key) return;
            // One member of the wrong type costs that member only: it keeps the fresh value.
            if (std::string problem = take(record.*field, key, m.value); !problem.empty()) {
                record.*field = SaveObject().*field;
                if (skipped) skipped->push_back(problem);
            }
        });
    }
    return record;
}

// ---- the file -----------------------------------------------------------------------------

std::optional<std::string> SaveObject::toSaveFile(int key) const {
    const std::string json = toJson();
    const std::u16string units(json.begin(), json.end());  // the text is ASCII: one unit per byte
    return SecureHelper::toUtf8(SecureHelper::EncryptDecrypt(units, key));
}

std::optional<SaveObject> SaveObject::fromSaveFile(std::string_view bytes, int key, std::string* error,
                                                   std::vector<std::string>* skipped) {
    auto refuse = [error](const char* why) -> std::optional<SaveObject> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // A byte of the text takes at most three in the file: a larger file cannot pass the reader.
    if (bytes.size() > 3 * kLimits.maxBytes) return refuse("larger than any save file");
    const std::optional<std::u16string> units = SecureHelper::fromUtf8(bytes);
    if (!units) return refuse("not UTF-8");
    // A record's text is ASCII behind the scrambling; a lone surrogate there has no UTF-8 form.
    const std::optional<std::string> text = SecureHelper::toUtf8(SecureHelper::EncryptDecrypt(*units, key));
    if (!text) return refuse("a lone surrogate behind the scrambling");
    return fromJson(*text, error, skipped);
}

}  // namespace lh
