#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"

namespace lh {

struct Services;

/// A day as the daily course names it: the UTC date written YYYYMMDD (20270103), 0 for none.
using DailyDate = uint32_t;

/// The UTC date of a moment given in seconds since 1970-01-01 00:00 UTC.
DailyDate dailyDateAt(int64_t unixSeconds);
/// Today's date in UTC, from the system clock.
DailyDate dailyDateToday();
/// A real calendar day from 2000-01-01 to 9999-12-31.
bool isValidDailyDate(DailyDate date);
/// "2027-01-03".
std::string formatDailyDate(DailyDate date);
/// The date in `text` (YYYYMMDD), or 0 when it is none.
DailyDate parseDailyDate(const std::string& text);

/// What the daily course keeps across scene reloads. A run is a daily run while `date` is set:
/// its course is drawn from `course`, a stream seeded by the date alone at the start of each
/// run, so that the sounds' pitches, the flies and the deaths, which draw from the shared
/// source, never change what comes next.
struct DailyState {
    /// The day this scene plays; 0: the endless run.
    DailyDate date = 0;
    /// The day the DAILY button plays in this session, fixed at its first press (or given on
    /// the command line, or by a replay) so that a replay presses it to the same day.
    DailyDate sessionDate = 0;
    /// The session was started in a daily run (the command line), not by the button.
    bool startsDaily = false;
    Random course;
    /// Names of the first kCourseNames chunks placed in the current run, in order.
    std::vector<std::string> courseNames;
    /// Frames in which a ghost was drawn, over the whole session.
    uint64_t ghostFrames = 0;
    /// A ghost of another version has been refused once; it is not said again.
    bool toldForeignGhost = false;
    /// The session's replay as it stands, given by whoever records it; empty when nobody does.
    std::function<std::string()> sessionReplay;
    /// Checks a replay file's bytes (false, with where it is damaged); empty: none is checked.
    std::function<bool(std::string_view, std::string*)> checkReplay;

    static constexpr size_t kCourseNames = 20;
};

DailyState& dailyState(Services& services);
/// The day being played, 0 in the endless run.
DailyDate dailyDate(Services& services);
/// The day the DAILY button plays: the session's day once chosen, else today (UTC).
DailyDate dailyButtonDate(Services& services);

/// The stream the course is drawn from: the daily stream in a daily run, else the shared one.
Random& courseRandom(Services& services);
/// A run's course begins: the daily stream starts again from its date, the names are cleared.
void beginCourse(Services& services);
/// A chunk of the run was placed.
void notePlacedChunk(Services& services, const std::string& name);
/// A hex digest (16 digits) of the names of the first chunks placed in the run.
std::string courseDigest(Services& services);

}  // namespace lh
