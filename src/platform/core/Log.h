#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

/// The debug log: one line of text at a time. Never shown to the player.
namespace debugLog {

void line(std::string_view text);

/// Replaces where lines go (stderr by default). Pass an empty function to restore stderr.
void setSink(std::function<void(std::string_view)> sink);
/// Silences stderr output (tests and tools that only want captured lines).
void setQuiet(bool quiet);

}  // namespace debugLog

/// Captures every debug-log line while alive; restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;
    int count(std::string_view line) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace lh
