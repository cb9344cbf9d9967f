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
    /// The day the session's replay names: the one it began in, else the one the DAILY button
    /// played last.
    DailyDate sessionDate = 0;
    /// The session was started in a daily run (the command line), not by the button.
    bool startsDaily = false;
    /// The day was given (on the command line), not read from the clock: a RESTART plays it
    /// again rather than today's.
    bool givenDay = false;
    /// Where today's date comes from: the system clock when empty. A replay answers from its
    /// recording, a test from a clock of its own.
    std::function<DailyDate()> clock;
    /// Told each day the session reads that differs from the one read before (whoever records
    /// the session keeps them); empty when nobody listens.
    std::function<void(DailyDate)> dayRead;
    /// The last day read, 0 before the first; and how many different days were read.
    DailyDate lastRead = 0;
    size_t daysRead = 0;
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
    /// Days one session reads: a replay keeps them all. A session of the longest replay crosses
    /// midnight four times; a clock set back and forth beyond this leaves the day where it is.
    static constexpr size_t kMaxDaysRead = 30;
};

DailyState& dailyState(Services& services);
/// The day being played, 0 in the endless run.
DailyDate dailyDate(Services& services);
/// Today's date in UTC as the session reads it, afresh from its clock each time: the day a new
/// daily run plays and the start screen offers. Stays the last day read while the clock gives
/// none (or after kMaxDaysRead different days).
DailyDate readToday(Services& services);
/// A daily run starts by the DAILY button: it plays today.
void pressDaily(Services& services);
/// A RESTART: a daily run plays today again (a new day after midnight), or the day the session
/// was given; an endless one stays endless.
void restartDaily(Services& services);

/// The stream the course is drawn from: the daily stream in a daily run, else the shared one.
Random& courseRandom(Services& services);
/// A run's course begins: the daily stream starts again from its date, the names are cleared.
void beginCourse(Services& services);
/// A chunk of the run was placed.
void notePlacedChunk(Services& services, const std::string& name);
/// A hex digest (16 digits) of the names of the first chunks placed in the run.
std::string courseDigest(Services& services);

}  // namespace lh
