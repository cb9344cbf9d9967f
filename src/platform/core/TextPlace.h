#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lh {

/// "line L, column C" of a byte offset in `text`, both counted from 1: where a file's syntax
/// error is, for messages that have no JSON pointer yet.
inline std::string lineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace lh
