#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"

namespace lh {

/// Text of one colour.
struct Span {
    std::string text;
    Color color;
    bool operator==(const Span&) const = default;
};

struct Line {
    std::vector<Span> spans;
    bool operator==(const Line&) const = default;
};

/// Splits label text into lines of coloured spans.
///
/// Mark-up: `<color=name>` (the names Color::parse knows), `<color=#RRGGBB>`,
/// `<color=#RRGGBBAA>`, `</color>` back to the enclosing colour; a line break is a newline or
/// the two characters `\n` as typed into data. A tag that is not one of these (an unknown
/// colour, a closing tag with nothing open, any other name) is shown as written. Adjacent text
/// of one colour is one span; an empty line has no spans.
std::vector<Line> parseRichText(std::string_view text, Color base);

/// Breaks lines at spaces so that none is wider than `maxWidth` where it can be helped (a
/// single word wider than that gets a line of its own). `measure` gives the width of a piece
/// of text. The spaces where a line was broken are dropped. No breaking when `maxWidth` <= 0.
std::vector<Line> wrapRichText(const std::vector<Line>& lines, float maxWidth,
                               const std::function<float(std::string_view)>& measure);

}  // namespace lh
