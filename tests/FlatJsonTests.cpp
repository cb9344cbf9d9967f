// The flat JSON object reader: what it gives back for the members of one object, and every way
// text that may come from anywhere is refused, with its reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/storage/FlatJson.h"

namespace lh {
namespace {

/// The members as `key=value` words: strings quoted, other values as their kind in brackets.
std::string shown(const std::vector<FlatJsonMember>& members) {
    // std::visit needs a callable that accepts each kind of value a member can hold, hence one
    // overload per kind. A string is put between quotes without escaping, so a quote inside it
    // shows up bare in the expected texts.
    struct Value {
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(FlatJsonOther o) const { return "<" + std::string(o.kind) + ">"; }
    };
    std::string out;
    // The separator goes before each member but the first, so an object without members gives an
    // empty string. A key that occurs twice is written twice, which lets a test see both order and
    // duplicates.
    for (const FlatJsonMember& m : members)
        out += (out.empty() ? "" : " ") + m.key + "=" + std::visit(Value{}, m.value);
    return out;
}

/// An object whose member "x" holds `inner` inside arrays, so that `enclosing` containers (the
/// object among them) are around `inner`.
std::string nested(int enclosing, const std::string& inner) {
    // The object is itself one of the containers, so only `enclosing` - 1 arrays are written:
    // nested(3, "1") gives {"x":[[1]]}. `enclosing` must be at least 1, because 0 would make the
    // repeat count -1, which converts to a huge size.
    return "{\"x\":" + std::string(enclosing - 1, '[') + inner + std::string(enclosing - 1, ']') + "}";
}

/// `count` objects, each the member "k" of the one before.
std::string nestedObjects(int count) {
    std::string text;
    // Runs `count` - 1 times, since the innermost object is the empty one added at the end:
    // nestedObjects(3) gives {"k":{"k":{}}}.
    for (int i = 1; i < count; ++i)
        text += "{\"k\":";
    return text + "{}" + std::string(count - 1, '}');
}

// The whole rendering from shown() is compared, so a lost, merged or reordered member fails the
// test just as a wrong value does.
TEST(FlatJson, MembersComeInTheTextsOrderWithTheirValues) {
    struct Case {
        const char* what;
        std::string text;
        std::string members;
    };
    // The depth limit counts the containers around a value, not the containers in all. nested(64,
    // "[]") holds 65 containers, yet it passes because its innermost, empty array has just 64
    // around it; nestedObjects(65) passes for the same reason.
    const Case cases[] = {
        {"empty", " {} ", ""},
        {"order and a key twice", R"({"b":1,"a":"x","b":true})", R"(b=1 a="x" b=true)"},
        {"white space between the tokens", "\r\n\t{ \"a\" :\tfalse ,\n\"b\":-0 }\n", "a=false b=0"},
        {"escapes and characters outside ASCII", R"({"s\u0041":"\u00e9\ud83d\udc38\/\n\"", "r":"é"})",
         "sA=\"\xc3\xa9\xf0\x9f\x90\xb8/\n\"\" r=\"\xc3\xa9\""},
        {"values that are not flat keep their kind", R"({"o":{"k":1},"a":[1,[2]],"n":null,"f":1.5,"e":1e2,"E":-2E-3})",
         "o=<an object> a=<an array> n=<null> f=<a number with a fraction or an exponent> "
         "e=<a number with a fraction or an exponent> E=<a number with a fraction or an exponent>"},
        {"whole numbers at the ends of 64 bits",
         R"({"max":9223372036854775807,"min":-9223372036854775808,"over":9223372036854775808,)"
         R"("under":-9223372036854775809,"huge":123456789012345678901234567890})",
         "max=9223372036854775807 min=-9223372036854775808 over=<a whole number out of range> "
         "under=<a whole number out of range> huge=<a whole number out of range>"},
        {"nested to the limit", nested(64, "[]"), "x=<an array>"},
        {"a value inside the deepest container", nested(64, "1"), "x=<an array>"},
        {"objects nested to the limit", nestedObjects(65), "k=<an object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto members = readFlatJsonObject(c.text, &error);
        // This has to be an ASSERT because the next line dereferences the result. A failure here
        // ends the whole test, so the cases after it do not run.
        ASSERT_TRUE(members) << error;
        EXPECT_EQ(shown(*members), c.members);
    }
}

TEST(FlatJson, TextThatIsNotOneObjectIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::string text;
        std::string reason;  // a part of the error
    };
    // The depth rows go one step past rows accepted in the test above: nested(64, "[1]") puts the
    // 1 inside 65 containers, and the innermost object of nestedObjects(66) has 65 around it.
    const Case cases[] = {
        {"empty", "", "unexpected end of input"},
        {"an array", "[1,2]", "not a JSON object"},
        {"a number", "5", "not a JSON object"},
        {"a string", "\"{}\"", "not a JSON object"},
        {"a second object", "{} {}", "expected end of input"},
        {"text after the object", "{}x", "expected end of input"},
        {"a comma before the end", R"({"a":1,})", "syntax error"},
        {"single quotes", "{'a':1}", "syntax error"},
        {"a comment", "{/* */}", "syntax error"},
        {"a leading zero", R"({"a":01})", "syntax error"},
        {"a control character in a string", "{\"a\":\"\x01\"}", "control character"},
        {"a byte that is not UTF-8", "{\"a\":\"\xff\"}", "UTF-8"},
        {"an escaped surrogate without its partner", R"({"a":"\ud800"})", "surrogate"},
        {"a partner without its surrogate", R"({"a":"\udc00x"})", "surrogate"},
        {"a number beyond a double", R"({"a":1e400})", "overflow"},
        {"a byte-order mark", "\xEF\xBB\xBF{}", "byte-order mark"},
        {"nested past the limit", nested(65, "[]"), "nested more than 64 deep"},
        {"a value past the limit", nested(64, "[1]"), "nested more than 64 deep"},
        {"objects nested past the limit", nestedObjects(66), "nested more than 64 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a reason left by an earlier text cannot satisfy the search
        // below.
        std::string error;
        EXPECT_FALSE(readFlatJsonObject(c.text, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(FlatJson, NumbersBeyondADoubleCanCostTheirMembersOnly) {
    // `after` lands right behind the last number, so it must bring its own comma. With a count of
    // 2 and nothing after, the text is {"0":1e400,"1":1e400}.
    auto many = [](int count, const std::string& after) {
        std::string text = "{";
        for (int i = 0; i < count; ++i)
            text += (i ? ",\"" : "\"") + std::to_string(i) + "\":1e400";
        return text + after + "}";
    };
    // Each entry ends in a space, so "last=7" can be appended directly to match what shown()
    // returns.
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += std::to_string(i) + "=<a number out of range> ";
    // The largest double is near 1.8e308, so even 2e308 is out of range. Inside an array or object
    // such a number shows no trace, as only the container's kind comes back. The row with two-byte
    // characters makes byte and character positions differ ahead of the number.
    const struct {
        const char* what;
        std::string text;
        std::string members;  // or, when refused, the reason
        bool refused;
    } cases[] = {
        {"among others", R"({"a":1,"big":1e400,"b":[-1e999],"small":-1E+400,"c":true,"d":{"e":2e308}})",
         "a=1 big=<a number out of range> b=<an array> small=<a number out of range> c=true d=<an object>", false},
        {"after text outside ASCII", "{\"\xc3\xa9\":\"\xc3\xbc\\u00fc\",\"a\":1e400}",
         "\xc3\xa9=\"\xc3\xbc\xc3\xbc\" a=<a number out of range>", false},
        {"as many as it takes the trouble for", many(16, ",\"last\":7"), sixteen + "last=7", false},
        {"one more than that", many(17, ""), "more than 16 numbers out of range", true},
        {"and then a syntax error", R"({"a":1e400,})", "syntax error", true},
    };
    // Only this one field is changed, so the default bounds on size and depth still hold for these
    // texts.
    FlatJsonLimits keep;
    keep.keepNumbersOutOfRange = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto members = readFlatJsonObject(c.text, &error, keep);
        if (c.refused) {
            EXPECT_FALSE(members);
            EXPECT_NE(error.find(c.members), std::string::npos) << error;
        } else {
            ASSERT_TRUE(members) << error;
            EXPECT_EQ(shown(*members), c.members);
        }
        // Without the option, the text is refused as it always was.
        EXPECT_FALSE(readFlatJsonObject(c.text));
    }
}

// Both bounds are inclusive. The text is 11 bytes long and its 1 sits inside three containers, the
// object and two arrays, so 11 and 3 pass while 10 or 2 is refused.
TEST(FlatJson, LimitsAreTheCallers) {
    const std::string text = R"({"a":[[1]]})";
    std::string error;
    EXPECT_TRUE(readFlatJsonObject(text, &error, {.maxBytes = text.size(), .maxDepth = 3})) << error;
    EXPECT_FALSE(readFlatJsonObject(text, &error, {.maxBytes = text.size() - 1, .maxDepth = 3}));
    EXPECT_EQ(error, "longer than 10 bytes");
    EXPECT_FALSE(readFlatJsonObject(text, &error, {.maxBytes = text.size(), .maxDepth = 2}));
    EXPECT_EQ(error, "nested more than 2 deep");
    // One byte more than the default bound of 2^20. Spaces alone hold no object either, so it is
    // the message checked next that shows the length was the reason.
    EXPECT_FALSE(readFlatJsonObject(std::string((1 << 20) + 1, ' '), &error)) << "the default bound";
    EXPECT_EQ(error, "longer than 1048576 bytes");
}

}  // namespace
}  // namespace lh
