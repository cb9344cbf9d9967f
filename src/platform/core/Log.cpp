/*
 * Sends each log line to the installed sink, or to a standard stream when there is none. Captures
 * form a stack through `previous_` and the innermost one receives the lines, so they must be
 * destroyed in the reverse order of their construction.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace lh {

namespace {
std::function<void(std::string_view)> gSink;
bool gQuiet = false;
LogCapture* gCapture = nullptr;
}  // namespace

void debugLog::line(std::string_view text) {
    if (gSink) {
        gSink(text);
        return;
    }
#ifdef __EMSCRIPTEN__
    // A page's standard output is its console's log: these lines are the game's story, not errors.
    FILE* out = stdout;
#else
    FILE* out = stderr;
#endif
    // The precision bounds the print, since a string_view need not end in a null byte. Quiet mode
    // silences this stream alone, not a sink.
    if (!gQuiet) std::fprintf(out, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void debugLog::setSink(std::function<void(std::string_view)> sink) { gSink = std::move(sink); }
void debugLog::setQuiet(bool quiet) { gQuiet = quiet; }

LogCapture::LogCapture() : previous_(gCapture) {
    gCapture = this;
    debugLog::setSink([](std::string_view t) { gCapture->lines_.emplace_back(t); });
}

LogCapture::~LogCapture() {
    gCapture = previous_;
    if (gCapture)
        debugLog::setSink([](std::string_view t) { gCapture->lines_.emplace_back(t); });
    else
        debugLog::setSink({});
}

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

int LogCapture::count(std::string_view line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace lh
