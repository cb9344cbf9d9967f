#include "platform/storage/FlatJson.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace lh {

namespace {

using Json = nlohmann::json;

/// Collects the top-level members as the parser meets them. The events come from a parser that
/// keeps its own stack, so no input can exhaust ours; the depth bound keeps the memory in check.
class FlatCollector {
public:
    explicit FlatCollector(int maxDepth) : maxDepth_(maxDepth) {}

    static constexpr std::size_t kNested = static_cast<std::size_t>(-1);
    struct Overflow {
        std::size_t at, length;
        std::size_t member;  // the top-level member it is the value of, or kNested
    };

    std::vector<FlatJsonMember> members;
    std::string problem;
    std::optional<Overflow> overflow;
    /// Members whose value is a number the parser could not hold, by index.
    std::vector<std::size_t> outOfRange;

    bool null() { return value(FlatJsonOther{"null"}); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(static_cast<std::int64_t>(v)); }
    bool number_unsigned(Json::number_unsigned_t v) {
        if (v > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return value(FlatJsonOther{kOutOfRange});
        return value(static_cast<std::int64_t>(v));
    }
    // The parser turns a whole number too large for 64 bits into a float; its text tells.
    bool number_float(Json::number_float_t, const Json::string_t& text) {
        const bool whole = text.find_first_of(".eE") == std::string::npos;
        return value(FlatJsonOther{whole ? kOutOfRange : "a number with a fraction or an exponent"});
    }
    bool string(Json::string_t& v) { return value(std::move(v)); }
    bool binary(Json::binary_t&) { return value(FlatJsonOther{"binary data"}); }
    bool key(Json::string_t& k) {
        if (open_ == 1) key_ = std::move(k);
        return true;
    }
    bool start_object(std::size_t) { return open(FlatJsonOther{"an object"}); }
    bool start_array(std::size_t) { return open(FlatJsonOther{"an array"}); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // The parser cannot go on past a number too large for a double (1e999): the caller
        // puts null in its place and parses again, and the member reads as out of range.
        if (e.id == kNumberOverflow && position >= token.size() && problem.empty())
            overflow = Overflow{position - token.size(), token.size(), open_ == 1 ? members.size() : kNested};
        // "[json.exception.parse_error.101] parse error at line 1, column 4: ..." without the id.
        std::string_view what = e.what();
        if (const size_t end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
        return fail(std::string(what));
    }

private:
    static constexpr std::string_view kOutOfRange = "a whole number out of range";
    static constexpr int kNumberOverflow = 406;

    bool fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    bool value(FlatJsonValue v) {
        if (open_ == 0) return fail("not a JSON object");
        if (open_ > maxDepth_) return fail("nested more than " + std::to_string(maxDepth_) + " deep");
        if (open_ == 1) {
            if (std::find(outOfRange.begin(), outOfRange.end(), members.size()) != outOfRange.end())
                v = FlatJsonOther{"a number out of range"};
            members.push_back({std::move(key_), std::move(v)});
        }
        return true;
    }
    bool open(FlatJsonOther kind) {
        if (open_ > 0 && !value(kind)) return false;
        if (open_ == 0 && kind.kind != "an object") return fail("not a JSON object");
        ++open_;
        return true;
    }
    bool close() {
        --open_;
        return true;
    }

    const int maxDepth_;
    int open_ = 0;
    std::string key_;
};

}  // namespace

std::optional<std::vector<FlatJsonMember>> readFlatJsonObject(std::string_view utf8Text, std::string* error,
                                                              const FlatJsonLimits& limits) {
    auto refuse = [error](std::string why) -> std::optional<std::vector<FlatJsonMember>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (utf8Text.size() > limits.maxBytes) return refuse("longer than " + std::to_string(limits.maxBytes) + " bytes");
    // The parser would skip a mark here silently.
    if (utf8Text.starts_with("\xEF\xBB\xBF")) return refuse("a byte-order mark before the object");
    // Each number too large for the parser costs one more parse; a file of nothing else is
    // refused after a few.
    constexpr int kMostOverflows = 16;
    std::string patched;
    std::vector<std::size_t> outOfRange;
    for (int attempt = 0;; ++attempt) {
        FlatCollector collector(limits.maxDepth);
        collector.outOfRange = outOfRange;
        const std::string_view text = attempt == 0 ? utf8Text : std::string_view(patched);
        if (Json::sax_parse(text.begin(), text.end(), &collector, Json::input_format_t::json, /*strict=*/true))
            return std::move(collector.members);
        if (!collector.overflow || !limits.keepNumbersOutOfRange)
            return refuse(collector.problem.empty() ? "not JSON" : collector.problem);
        if (attempt == kMostOverflows)
            return refuse("more than " + std::to_string(kMostOverflows) + " numbers out of range");
        const auto [at, length, member] = *collector.overflow;
        if (length < 4) return refuse("a number out of range shorter than null");
        if (attempt == 0) patched = std::string(utf8Text);
        // The same length keeps the places of everything after it: spaces after "null".
        patched.replace(at, length, "null" + std::string(length - 4, ' '));
        if (member != FlatCollector::kNested) outOfRange.push_back(member);
    }
}

}  // namespace lh
