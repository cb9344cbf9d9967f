#pragma once
#include <string>
#include <string_view>

namespace lh {

/// A key as one token of a JSON pointer ("/a~1b" names the key "a/b"): every data error names
/// its place this way.
inline std::string jsonPointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace lh
