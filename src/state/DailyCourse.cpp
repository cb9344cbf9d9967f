/*
 * Settles which day a run plays and makes that day's course repeatable. pressDaily and
 * restartDaily set the date, beginCourse seeds the daily stream from it, courseRandom hands out
 * that stream or the shared one, and notePlacedChunk collects the names that courseDigest hashes.
 * They share one DailyState in the program state, where a date of 0 means an endless run.
 * beginCourse has to follow the choice of date and precede the first draw, or the stream continues
 * from the run before.
 */
#include "state/DailyCourse.h"

#include <cstdio>
#include <ctime>

#include "platform/core/Random.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Services.h"

namespace lh {

namespace {

constexpr DailyDate kFirstDate = 20000101;
constexpr DailyDate kLastDate = 99991231;
constexpr int64_t kSecondsPerDay = 86400;

struct Civil {
    int64_t year;
    unsigned month, day;
};

// Days since 1970-01-01 to a proleptic Gregorian date: eras of 400 years (146,097 days) with
// March as the first month, so that the leap day falls at the end of the year.
Civil civilFromDays(int64_t z) {
    // Moves day 0 from 1970-01-01 to 0000-03-01, the start of an era.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The year within the era, 0 to 399; the corrections take out leap days so that the last day
    // of a leap cycle does not spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five of them in a row from March have 153 days. Day 0 of
    // 1970 gives era 4, year 369, day-of-year 306 and mp 10, which is January 1; the year becomes
    // 369 + 1600 + 1 = 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

bool isLeap(unsigned y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysIn(unsigned y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

DailyDate dailyDateAt(int64_t unixSeconds) {
    // Floor division: a moment before 1970 still belongs to the day it falls in.
    int64_t days = unixSeconds / kSecondsPerDay;
    if (unixSeconds % kSecondsPerDay < 0) --days;
    const Civil c = civilFromDays(days);
    if (c.year < 2000 || c.year > 9999) return 0;
    return static_cast<DailyDate>(c.year * 10000 + c.month * 100 + c.day);
}

DailyDate dailyDateToday() {
    return dailyDateAt(static_cast<int64_t>(std::time(nullptr)));
}

bool isValidDailyDate(DailyDate date) {
    if (date < kFirstDate || date > kLastDate) return false;
    const unsigned y = date / 10000, m = date / 100 % 100, d = date % 100;
    // The month is tested before daysIn runs, because daysIn indexes its table with m - 1.
    return m >= 1 && m <= 12 && d >= 1 && d <= daysIn(y, m);
}

std::string formatDailyDate(DailyDate date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", date / 10000, date / 100 % 100, date % 100);
    return buf;
}

DailyDate parseDailyDate(const std::string& text) {
    // Eight digits at most also keep v below 100,000,000, so it cannot overflow.
    if (text.size() != 8) return 0;
    DailyDate v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + static_cast<DailyDate>(c - '0');
    }
    return isValidDailyDate(v) ? v : 0;
}

DailyState& dailyState(Services& services) {
    return services.state->get<DailyState>();
}

DailyDate dailyDate(Services& services) {
    return services.state ? dailyState(services).date : 0;
}

DailyDate readToday(Services& services) {
    DailyState& s = dailyState(services);
    const DailyDate now = s.clock ? s.clock() : dailyDateToday();
    // An invalid date, an unchanged day or a used-up limit gives the last day read, without
    // telling dayRead. daysRead counts changes: reading one day, then another, then the first
    // again adds three.
    if (!isValidDailyDate(now) || now == s.lastRead || s.daysRead >= DailyState::kMaxDaysRead) return s.lastRead;
    s.lastRead = now;
    ++s.daysRead;
    if (s.dayRead) s.dayRead(now);
    return now;
}

void pressDaily(Services& services) {
    DailyState& s = dailyState(services);
    // When no valid day has ever been read this is 0, and the run is an endless one.
    s.date = readToday(services);
    s.givenDay = false;
    if (!s.startsDaily) s.sessionDate = s.date;
}

void restartDaily(Services& services) {
    if (!services.state) return;
    DailyState& s = dailyState(services);
    if (s.date && !s.givenDay) pressDaily(services);
}

Random& courseRandom(Services& services) {
    if (services.state) {
        DailyState& s = dailyState(services);
        if (s.date) return s.course;
    }
    return *services.random;
}

void beginCourse(Services& services) {
    if (!services.state) return;
    DailyState& s = dailyState(services);
    s.courseNames.clear();
    if (s.date) s.course.seed(s.date);
}

void notePlacedChunk(Services& services, const std::string& name) {
    if (!services.state) return;
    DailyState& s = dailyState(services);
    // Later names are dropped, so courses that differ only after the first kCourseNames chunks
    // share a digest.
    if (s.courseNames.size() < DailyState::kCourseNames) s.courseNames.push_back(name);
}

std::string courseDigest(Services& services) {
    // FNV-1a over the names, each ended by a new line so that "ab","c" and "a","bc" differ.
    uint64_t h = 14695981039346656037ULL;
    if (services.state)
        for (const std::string& name : dailyState(services).courseNames)
            for (unsigned char c : name + "\n") {
                h ^= c;
                h *= 1099511628211ULL;
            }
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace lh
