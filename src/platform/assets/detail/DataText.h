#pragma once
// Private to the platform's implementation files: reading an asset file and parsing its text
// as data. Every asset is outside input: each fault becomes one LoadError line.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/detail/JsonValue.h"

namespace lh {

/// Deeper than any real data file (the deepest is about a dozen levels), shallow enough that
/// nothing that walks a parsed tree can run out of stack.
constexpr int kMaxJsonDepth = 256;

/// One bound for every float of game data. World units, pixels, seconds and hertz all stay far
/// below it (the largest real value is a filter cutoff of a few kilohertz), and within it a
/// float still resolves a hundredth of a unit and its square stays finite, so a value past it
/// is a typing slip or hostile data, never a wish.
constexpr double kMaxDataMagnitude = 1e6;

/// Text that is not JSON at all. A LoadError like any other fault ("<file>: /: not valid JSON
/// (<detail>)"); the byte offset lets a loader name the line instead.
class JsonSyntaxError : public LoadError {
public:
    JsonSyntaxError(std::string_view file, std::string detail, size_t byte)
        : LoadError(file, "/", "not valid JSON (" + detail + ")"), detail_(std::move(detail)), byte_(byte) {}
    const std::string& detail() const { return detail_; }
    size_t byte() const { return byte_; }

private:
    std::string detail_;
    size_t byte_;
};

enum class FileRead { ok, missing, folder, notAFile, tooLarge };

/// Far above any data file or picture of the game (the largest is some 50 KB).
constexpr size_t kMaxDataFileBytes = 16u << 20;

/// Reads the whole file at `path` into `out`. Only a regular file up to kMaxDataFileBytes is
/// read: a folder reads as empty text on some systems, a pipe would never end.
FileRead readWholeFile(const std::string& path, std::string& out);

/// The message for a FileRead that is not ok, to follow "<file>: ".
std::string fileReadProblem(FileRead r);

/// Parses a data file's text. Throws LoadError naming `file` and the JSON pointer for a key
/// given twice in one object, nesting past kMaxJsonDepth, a number out of range (floats beyond
/// kMaxDataMagnitude, integers beyond 32 bits) and, as JsonSyntaxError, text that is no JSON.
nlohmann::json parseDataText(std::string_view text, std::string_view file);

/// Empty when `j` is a number a float of game data may hold; otherwise what is wrong with it.
std::string dataFloatProblem(const nlohmann::json& j);

}  // namespace lh
