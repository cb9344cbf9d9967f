/*
 * Turns marked-up text into lines of coloured spans, then breaks those lines at spaces to fit a
 * width. Parsing keeps a stack of open colours that carries over line breaks. Wrapping first
 * regroups the spans into words and runs of spaces, so a change of colour inside a word is no
 * place to break. Both stages build lines through append, which merges neighbours of one colour,
 * and widths come from the caller's function, so no font is needed here.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <optional>

namespace lh {

namespace {

void append(Line& line, std::string_view text, Color color) {
    if (text.empty()) return;
    if (!line.spans.empty() && line.spans.back().color == color)
        line.spans.back().text.append(text);
    else
        line.spans.push_back({std::string(text), color});
}

// Only `s` is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The colour an opening tag's inside ("color=red", "color=\"#FF0000\"") names, if it is one.
std::optional<Color> openingColor(std::string_view inside) {
    if (!startsWithNoCase(inside, "color=")) return std::nullopt;
    std::string_view value = inside.substr(6);
    // Quotes are removed only as a matching pair; the size check keeps a single quote from pairing
    // with itself.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return Color::parse(value);
}

bool isClosingColor(std::string_view inside) {
    return inside.size() == 6 && startsWithNoCase(inside, "/color");
}

}  // namespace

std::vector<Line> parseRichText(std::string_view text, Color base) {
    std::vector<Line> lines(1);
    // The base colour stays at the bottom: a closing tag pops only when something lies above it,
    // so back() is always valid.
    std::vector<Color> colors{base};
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n' || (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n')) {
            lines.emplace_back();
            i += c == '\n' ? 1 : 2;
            continue;
        }
        // Dropped, so that "\r\n" makes one line break.
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            // A '<' before the next '>' means this one opens no tag: in "a<b<color=red>" the first
            // is text and the second still works. With no further '<', npos is larger than any
            // position and the test passes.
            if (close != std::string_view::npos && close < nextOpen) {
                std::string_view inside = text.substr(i + 1, close - i - 1);
                if (auto color = openingColor(inside)) {
                    colors.push_back(*color);
                    i = close + 1;
                    continue;
                }
                if (isClosingColor(inside) && colors.size() > 1) {
                    colors.pop_back();
                    i = close + 1;
                    continue;
                }
            }
            // Not mark-up we know: the '<' is text, and so is what follows.
            append(lines.back(), "<", colors.back());
            ++i;
            continue;
        }
        // Takes plain text up to the next character the tests above handle. The one at `i` has
        // passed them all, so the loop moves on by at least one, even for a lone backslash.
        size_t end = i;
        while (end < text.size() && text[end] != '<' && text[end] != '\n' && text[end] != '\r' &&
               !(text[end] == '\\' && end + 1 < text.size() && text[end + 1] == 'n'))
            ++end;
        append(lines.back(), text.substr(i, end - i), colors.back());
        i = end;
    }
    return lines;
}

namespace {

// A run of spaces or a word, possibly in several colours.
struct Piece {
    // A word half red and half white is one piece with two parts, and its width is the sum of
    // both.
    std::vector<Span> parts;
    bool space = false;
    float width = 0;
};

std::vector<Piece> piecesOf(const Line& line, const std::function<float(std::string_view)>& measure) {
    std::vector<Piece> pieces;
    for (const Span& s : line.spans) {
        size_t i = 0;
        while (i < s.text.size()) {
            bool space = s.text[i] == ' ';
            size_t end = i;
            while (end < s.text.size() && (s.text[end] == ' ') == space)
                ++end;
            if (pieces.empty() || pieces.back().space != space) pieces.push_back({{}, space, 0});
            std::string_view part(s.text.data() + i, end - i);
            pieces.back().parts.push_back({std::string(part), s.color});
            pieces.back().width += measure(part);
            i = end;
        }
    }
    return pieces;
}

void appendPiece(Line& line, const Piece& p) {
    for (const Span& s : p.parts)
        append(line, s.text, s.color);
}

}  // namespace

std::vector<Line> wrapRichText(const std::vector<Line>& lines, float maxWidth,
                               const std::function<float(std::string_view)>& measure) {
    if (maxWidth <= 0) return lines;
    std::vector<Line> out;
    for (const Line& line : lines) {
        Line current;
        float width = 0;
        bool broken = false;   // `current` starts where a line was broken: leading spaces go
        bool hasWord = false;  // indentation alone is never worth a line of its own
        // Points into the list the loop below walks, so it must not be used after that loop.
        const Piece* pendingSpace = nullptr;
        for (const Piece& p : piecesOf(line, measure)) {
            if (p.space) {
                if (current.spans.empty() && !broken) {
                    appendPiece(current, p);  // indentation the text asked for
                    width += p.width;
                } else if (hasWord) {
                    // Held back until a word follows: it is then kept between the two words or
                    // dropped at a break. Spaces at the end of a line are dropped as well.
                    pendingSpace = &p;
                }
                continue;
            }
            float spaceWidth = pendingSpace ? pendingSpace->width : 0;
            // With a limit of 100, spaces of 10 and words of 40, 30 and 40, the second word fits
            // at 80, while the third would reach 130 and starts a new line. Without `hasWord`, a
            // first word that is too wide would leave an empty line before it.
            if (hasWord && width + spaceWidth + p.width > maxWidth) {
                out.push_back(std::move(current));
                current = Line{};
                width = 0;
                broken = true;
                pendingSpace = nullptr;
                spaceWidth = 0;
            }
            if (pendingSpace) appendPiece(current, *pendingSpace);
            pendingSpace = nullptr;
            appendPiece(current, p);
            width += spaceWidth + p.width;
            hasWord = true;
        }
        // Runs for an empty line too, so blank lines in the text keep their height.
        out.push_back(std::move(current));
    }
    return out;
}

}  // namespace lh
