// The daily course: one course a day from the date alone, its best run kept with its replay and
// path, and that run's ghost beside the live frog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GameFixture.h"
#include "TempDir.h"
#include "course/BrainScript.h"
#include "course/DailyRun.h"
#include "course/GameOverCanvasScript.h"
#include "course/GhostFrog.h"
#include "course/ResetGameScript.h"
#include "course/SpawnAFly.h"
#include "course/Variance.h"
#include "pilot/PilotedGame.h"
#include "pilot/Replay.h"
#include "pilot/ReplayPlayer.h"
#include "pilot/ReplayRecorder.h"
#include "platform/core/Log.h"
#include "platform/input/InputScript.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "screens/DailyButton.h"
#include "screens/StartScreenButtonAppear.h"
#include "state/DailyCourse.h"
#include "state/DailyStore.h"
#include "state/GhostPath.h"
#include "state/SessionData.h"

namespace lh {
namespace {

using lh::test::must;

namespace fs = std::filesystem;

// Days are packed in decimal as year, month and day, so 20270103 is what formatDailyDate prints as
// 2027-01-03. Later days are larger numbers, and 0 stands for no day, which is also what the
// endless run reports.
constexpr DailyDate kDay = 20270103;

using test::headlessIn;

// Binary mode keeps line endings as stored, so a comparison covers the exact bytes. A file that
// can't be opened gives an empty string, which then fails the caller's comparison instead of
// throwing here.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The parent folder is made first because an ofstream creates no directories. An existing file is
// replaced whole, and the temporary stream closes at the end of its statement, so the bytes can be
// read back by the next line.
void spill(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// ---- the day ------------------------------------------------------------------------------

TEST(DailyDay, TheDayChangesAtMidnightInUtc) {
    // The instants are seconds since the start of 1970 in UTC, and a day is 86400 of them. The
    // cases sit in pairs on either side of a midnight, so a slip of one second or a local time
    // zone shows up as the wrong day.
    struct Case {
        int64_t at;
        DailyDate day;
    };
    const Case cases[] = {
        {1798761600 - 1, 20261231},      // the last second of 2026
        {1798761600, 20270101},          // midnight, UTC
        {1798761600 + 86399, 20270101},  // the day's last second
        {1798761600 + 86400, 20270102},  // the next midnight
        {1835395200 - 1, 20280228},      // before a leap day
        {1835395200, 20280229},          // the leap day
        {1835395200 + 86400, 20280301},  // and after it
        {946684800, 20000101},           // the first day the course knows
        {946684800 - 1, 0},              // none before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(dailyDateAt(c.at), c.day);
    }
}

TEST(DailyDay, OnlyARealDayIsADay) {
    // A result of 0 means the text is refused. 2100 has no 29 February because it divides by 100
    // but not by 400, while 2000 does. "2027-1-3" is eight characters long, so its dashes and not
    // its length must rule it out, and 19991231 is a real date that falls before the first day the
    // course knows.
    const std::pair<const char*, DailyDate> cases[] = {
        {"20270103", 20270103}, {"20280229", 20280229}, {"20270229", 0}, {"21000229", 0}, {"20000229", 20000229},
        {"20271301", 0},        {"20270100", 0},        {"20270431", 0}, {"2027013", 0},  {"202701033", 0},
        {"2027-1-3", 0},        {"19991231", 0},        {"", 0},
    };
    for (const auto& [text, day] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseDailyDate(text), day);
    }
    EXPECT_EQ(formatDailyDate(20270103), "2027-01-03");
}

// ---- the course ---------------------------------------------------------------------------

/// What a run's course is made of: each chunk still standing by where it starts, with what its
/// markers drew: the obstacles switched on, the flies' weights. What the frog did there (points
/// counted, flies caught) is left out.
using Course = std::map<int, std::string>;

// Walks the tree depth first and adds to `out` in child order, so two chunks give equal text only
// if their markers agree in order as well as in what they drew. The components of `e` itself are
// not read, only those of its descendants. A marker with i = 1 and three obstacles, the middle one
// on, gives "variance 1:010,". An obstacle that is gone reads as 0, the same as one switched off.
void describe(const Entity& e, std::string& out) {
    for (const Entity* c : e.children()) {
        if (const auto* v = c->get<Variance>()) {
            out += "variance " + std::to_string(v->i) + ":";
            for (const EntityRef& o : v->obstacles)
                out += o.get() && o.get()->activeSelf() ? "1" : "0";
            out += ",";
        }
        if (const auto* f = c->get<SpawnAFly>()) out += "fly " + std::to_string(f->weight) + ",";
        describe(*c, out);
    }
}

// `names` comes from the daily state's list of placed chunks, while `course` holds just the chunks
// still in the scene when the run stops. The names therefore reach back to the start of the run
// and the course may not.
struct Played {
    std::vector<std::string> names;
    Course course;
};

// Each call plays in a fresh directory, so no best or ghost from another run can play a part. The
// day is chosen before load(), which brings the scene up as the daily run from its first chunks.
// `steady` picks between two ways for the autoplayer to play.
Played playCourse(DailyDate day, uint64_t seed, bool steady, int frames) {
    test::TempDir dir("daily-course");
    PilotedGame game(headlessIn(dir, seed));
    game.playDaily(day);
    game.load();
    game.enableAutoplay(steady);
    game.run(static_cast<uint64_t>(frames));
    Played p;
    p.names = dailyState(game.services()).courseNames;
    for (const Entity* chunk : game.scene().findAllWithTag("Chunk")) {
        std::string parts;
        describe(*chunk, parts);
        // Positions are rounded to hundredths and used as whole-number keys, so a chunk at x =
        // 12.5 is filed under 1250. Tiny float differences between two runs then still find the
        // same chunk.
        p.course[static_cast<int>(std::lround(chunk->position().x * 100))] = chunk->name() + ":" + parts;
    }
    return p;
}

/// The chunks both runs still hold: one that died earlier may have fewer.
int compareShared(const Course& a, const Course& b) {
    // The count goes back to the caller because runs with no chunk in common would pass without
    // comparing anything. The caller asks for at least four shared chunks.
    int shared = 0;
    for (const auto& [x, what] : a)
        if (auto it = b.find(x); it != b.end()) {
            EXPECT_EQ(what, it->second) << "at x = " << x / 100.0;
            ++shared;
        }
    return shared;
}

TEST(DailyCourse, OneDayBuildsOneCourseHoweverItIsPlayed) {
    // Other seeds and another hand: other pitches, other flights, other deaths; the same course.
    const Played a = playCourse(kDay, 1, false, 14000);
    const Played b = playCourse(kDay, 2, true, 14000);
    ASSERT_GE(a.names.size(), 8u);
    ASSERT_GE(b.names.size(), 8u);
    // A run that got further has placed more chunks, so the lists are compared only over the
    // length of the shorter one. The two size checks above keep that length at eight or more.
    const size_t n = std::min(a.names.size(), b.names.size());
    EXPECT_EQ(std::vector(a.names.begin(), a.names.begin() + n), std::vector(b.names.begin(), b.names.begin() + n));
    EXPECT_GE(compareShared(a.course, b.course), 4);

    // Another day is another course; the endless run of another seed is too.
    const Played c = playCourse(20270104, 1, false, 5000);
    // The third run lasts 5000 frames against 14000, so the first run's list is cut to the same
    // length where it is longer. Otherwise the difference in length alone would make the lists
    // unequal.
    EXPECT_NE(c.names, std::vector(a.names.begin(), a.names.begin() + std::min(a.names.size(), c.names.size())));
}

TEST(DailyCourse, TheCourseDigestNamesTheFirstChunksOfTheRun) {
    test::TempDir dir("daily-digest");
    // A day of 0 skips playDaily and leaves the game in the endless run, whose report then has to
    // say "daily": 0. The digest is taken while the game still exists. All the games share one
    // directory, so the two checks at the end cover what any of them might have written.
    auto digestOf = [&](DailyDate day, uint64_t seed) {
        PilotedGame game(headlessIn(dir, seed));
        if (day) game.playDaily(day);
        game.load();
        game.run(30);
        const std::string json = game.report().toJson();
        EXPECT_NE(json.find("\"daily\": " + std::to_string(day)), std::string::npos) << json;
        return courseDigest(game.services());
    };
    EXPECT_EQ(digestOf(kDay, 1), digestOf(kDay, 7)) << "the day alone chooses the chunks";
    EXPECT_NE(digestOf(kDay, 1), digestOf(20270104, 1));
    EXPECT_NE(digestOf(0, 1), digestOf(0, 7)) << "the endless run's course follows its seed, as it always did";
    EXPECT_FALSE(fs::exists(dir / "daily")) << "runs that never jumped keep nothing, and reading makes no folder";
    EXPECT_FALSE(fs::exists(dir / "daily.json"));
}

// ---- the record ---------------------------------------------------------------------------

GhostPath smallPath(DailyDate day, int score) {
    // Four samples that cover the different kinds: two equal ones in a row, one that moves,
    // mirrors, changes sprite and scores, and a hidden one. The `score` given is stored as it is
    // and need not match the scores in the samples.
    GhostPath p;
    p.gameVersion = "test";
    p.date = day;
    p.score = score;
    p.frames = {
        {1, 2, 0, false, 0}, {1, 2, 0, false, 0}, {1.5f, 2.25f, 1, true, 1}, {0, 0, GhostSample::kHidden, false, 1}};
    return p;
}

TEST(DailyStore, ThirtyOneDaysKeepTheNewestThirty) {
    test::TempDir dir("daily-days");
    // December gives 31 days and this leftover file from November a thirty-second, so two days
    // have to go to come down to thirty: 20261101 and 20261201.
    Storage storage(dir.string());
    // A day whose files outlived a lost index still counts as a day kept.
    spill(dir / "daily" / "20261101.replay", "old");
    std::vector<DailyDate> days;
    for (DailyDate d = 20261201; d <= 20261231; ++d)
        days.push_back(d);
    {
        // The store lives only in this block. The one opened after it has to find the days, scores
        // and files on disk, not in memory. The score kept for a day is its day of the month, so
        // 20261215 must read back as 15.
        DailyStore store(storage);
        for (DailyDate d : days)
            ASSERT_TRUE(store.keepBest(d, d % 100, "replay " + std::to_string(d), smallPath(d, 1)));
    }
    DailyStore store(storage);
    const std::vector<DailyDate> kept = store.days();
    ASSERT_EQ(kept.size(), DailyStore::kDaysKept);
    EXPECT_EQ(kept.front(), 20261202u) << "the oldest day went";
    EXPECT_EQ(kept.back(), 20261231u);
    EXPECT_EQ(store.best(20261215), 15);
    EXPECT_FALSE(store.best(20261201));
    EXPECT_FALSE(fs::exists(dir / "daily" / "20261201.replay"));
    EXPECT_FALSE(fs::exists(dir / "daily" / "20261201.ghost"));
    EXPECT_FALSE(fs::exists(dir / "daily" / "20261101.replay"));
    EXPECT_EQ(slurp(dir / "daily" / "20261202.replay"), "replay 20261202");
    EXPECT_EQ(store.loadGhost(20261231), smallPath(20261231, 1));
    size_t files = 0;
    for (auto it = fs::directory_iterator(dir / "daily"); it != fs::directory_iterator(); ++it)
        ++files;
    // Two files a day, the replay and the ghost. The index lies beside the folder and not in it,
    // so it is not counted, and any leftover of a dropped day would push the number past the
    // limit.
    EXPECT_EQ(files, 2 * DailyStore::kDaysKept);
}

TEST(DailyStore, AGameWithoutTheDirectorysLockWritesAndMovesNothing) {
    test::TempDir dir("daily-held");
    Storage holder(dir.string());
    ASSERT_TRUE(holder.lock());
    ASSERT_TRUE(DailyStore(holder).keepBest(20270103, 7, "replay", smallPath(20270103, 7)));
    spill(dir / "daily.json", "{\"20270103\": ");  // cut short while the holder writes it again

    Storage second(dir.string());
    // Two Storage objects on one directory compete for its lock even inside one process, which
    // lets the test play both games. The second is still usable after the refusal but knows that
    // the directory is held elsewhere.
    ASSERT_FALSE(second.lock());
    ASSERT_TRUE(second.heldElsewhere());
    DailyStore store(second);
    std::string error;
    EXPECT_FALSE(store.keepBest(20270104, 9, "another", smallPath(20270104, 9), &error));
    EXPECT_NE(error.find("this one will not save"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "daily" / DailyStore::replayName(20270104)));
    EXPECT_EQ(slurp(dir / "daily.json"), "{\"20270103\": ") << "the holder's file is not moved aside";
    // An index that doesn't parse is renamed to this name by a game that may write, as
    // ADamagedFileIsKeptAsideAndTheDayStillPlays checks. Without the lock the half-written file
    // belongs to the holder, and moving it would take the index away in the middle of a save.
    EXPECT_FALSE(fs::exists(dir / "daily.json.damaged"));
}

TEST(DailyGhostPath, KeepsEveryFrameExactlyAndRefusesAnythingElse) {
    GhostPath p = smallPath(kDay, 3);
    // Steps of 0.1 and a third have no exact binary form, so the equality below holds only if the
    // floats keep their exact values and are not rounded on the way. The sprite, the mirroring and
    // the score change from sample to sample as well, so these frames can't be folded together as
    // repeats.
    for (int i = 0; i < 500; ++i)
        p.frames.push_back({0.1f * static_cast<float>(i), -1.0f / 3.0f, static_cast<uint8_t>(i % 7), i % 2 == 0, i});
    const std::string good = p.encode();
    EXPECT_EQ(GhostPath::decode(good), p);
    GhostPath still = smallPath(kDay, 0);
    // Repeated samples have to be stored together: 100000 equal frames must fit in fewer than 64
    // bytes, header and check sum included.
    still.frames.assign(100000, GhostSample{2, 3, 0, false, 0});
    EXPECT_LT(still.encode().size(), 64u) << "a frog at rest costs nothing a frame";

    // Writes a matching check sum over the last eight bytes, low byte first: a 64-bit FNV-1a hash
    // of everything before them. Bytes sealed this way can't be turned down for their sum, so the
    // refusal must come from the field under test. It needs at least eight bytes of input.
    auto resealed = [](std::string b) {
        uint64_t h = 14695981039346656037ULL;
        for (size_t i = 0; i + 8 < b.size(); ++i) {
            h ^= static_cast<unsigned char>(b[i]);
            h *= 1099511628211ULL;
        }
        for (int i = 0; i < 8; ++i)
            b[b.size() - 8 + static_cast<size_t>(i)] = static_cast<char>(h >> (8 * i));
        return b;
    };
    // Changes one thing in a good path and encodes it. encode() writes such values without
    // complaint, so it is decode() that has to catch them, past a check sum that fits.
    auto with = [&](const std::function<void(GhostPath&)>& change) {
        GhostPath q = smallPath(kDay, 3);
        change(q);
        return q.encode();
    };
    const std::pair<std::string, const char*> cases[] = {
        {"LHGHOSTX" + good.substr(8), "not a ghost path"},
        {good + "x", "after the end"},
        {[&] {
             std::string b = good;
             // The ninth byte from the end is the last one before the eight-byte sum. Flipping one
             // bit there keeps the length and the header right and leaves the check sum to notice.
             b[b.size() - 9] ^= 0x04;
             return b;
         }(),
         "check sum"},
        {with([](GhostPath& q) { q.date = 20270230; }), "not a day"},
        {with([](GhostPath& q) { q.gameVersion = "1.0\nall is well"; }), "not text"},
        {with([](GhostPath& q) { q.frames[2].x = std::numeric_limits<float>::infinity(); }), "no frog can be"},
        {with([](GhostPath& q) { q.frames[1].score = -4; }), "score"},
        {resealed(with([](GhostPath& q) { q.frames.resize(GhostPath::kMaxFrames + 1); })), "frame count"},
    };
    for (const auto& [bytes, says] : cases) {
        SCOPED_TRACE(says);
        // The exception is caught by hand because its text matters: each case must be refused for
        // its own reason and not by some earlier check. Reaching ADD_FAILURE means that decode()
        // returned.
        try {
            GhostPath::decode(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const GhostPathError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
    // Cuts the file at each length from nothing up to one byte short. Each cut has to end in
    // GhostPathError, so a read past the end or another kind of exception fails the test.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(GhostPath::decode(good.substr(0, n)), GhostPathError) << n;
}

// ---- playing the day ----------------------------------------------------------------------

/// Plays the day with the autoplayer, recorded, and keeps its best as leaving the game does.
void playAndKeep(const test::TempDir& dir, uint64_t seed, int frames) {
    // Recording starts straight after load(), before the first frame, so the replay covers the
    // whole run and its frames line up with those of the ghost. The score is checked before saving
    // so that the tests built on this have a real best to look at. The helper returns void because
    // ASSERT_GT leaves its function with a bare return.
    PilotedGame game(headlessIn(dir, seed));
    game.playDaily(kDay);
    game.load();
    game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
    game.enableAutoplay(true);
    game.run(static_cast<uint64_t>(frames));
    ASSERT_GT(SessionData::statics(game.services()).score, 2);
    saveDaily(game.scene());
}

TEST(DailyRecord, ADailyRunCountsItsStatisticsButNotTheHighScore) {
    test::TempDir dir("daily-high");
    playAndKeep(dir, 3, 1500);
    // A second game opens the same directory without a day, so what it shows has come through the
    // files the daily run left behind. It starts in the endless run, which is where a high score
    // wrongly taken from the daily run would appear.
    PilotedGame game(headlessIn(dir, 1));
    game.load();
    game.run(1);
    SessionData& session = must(game.scene().find<SessionData>());
    EXPECT_EQ(session.highscore, 0) << "the day's best is its own";
    EXPECT_GT(session.totalJumps, 2) << "but its jumps are the player's";
    EXPECT_EQ(session.totalPlaytimes, 1);
    DailyStore store(*game.services().storage);
    ASSERT_TRUE(store.best(kDay));
    EXPECT_GT(*store.best(kDay), 2);
    const std::string json = slurp(dir / "daily.json");
    // The index is one JSON object on one line, with a space after the colon and a line feed at
    // the end. The whole text is compared, so an extra key or a change of layout fails here.
    EXPECT_EQ(json, "{\"" + std::to_string(kDay) + "\": " + std::to_string(*store.best(kDay)) + "}\n");
}

TEST(DailyRecord, TheGhostFollowsItsReplayFrameForFrame) {
    test::TempDir dir("daily-ghost");
    playAndKeep(dir, 4, 1500);
    Storage storage(dir.string());
    const std::optional<GhostPath> ghost = DailyStore(storage).loadGhost(kDay);
    ASSERT_TRUE(ghost);
    // One sample is kept for each frame played, so 1500 frames give 1500 samples and frames[k]
    // belongs to frame k + 1.
    ASSERT_EQ(ghost->frames.size(), 1500u);
    const Replay replay = Replay::readFile((dir / "daily" / DailyStore::replayName(kDay)).string());
    EXPECT_EQ(replay.dailyDate, kDay);
    EXPECT_TRUE(replay.startsDaily);

    // The day's best replay plays back the very path the ghost keeps.
    {
        // The playback gets a data directory of its own, built from the replay, instead of the one
        // that now holds the day's best and ghost. It must start from what the recorded run
        // started from, and it must not write over the files under test.
        ScratchDataDir scratch(replay);
        EngineOptions o = headlessIn(dir, replay.seed);
        o.dataDir = scratch.path();
        PilotedGame back(o);
        back.load();
        back.startReplay(replay);
        back.run(replay.frameCount);
        const DailyRun* run = back.scene().find<DailyRun>();
        ASSERT_NE(run, nullptr);
        // The daily run records its path during playback too. The floats are compared exactly, so
        // the smallest drift between playing and replaying fails.
        EXPECT_EQ(run->recorded().frames, ghost->frames);
    }

    // Played again, the ghost stands where that run's frog stood, frame for frame, in its sprite.
    PilotedGame live(headlessIn(dir, 11));
    live.playDaily(kDay);
    live.load();
    uint64_t shown = 0;
    int checked = 0;
    for (size_t k = 0; k < 1200; ++k) {
        live.engine().frame();
        const GhostFrog* g = live.scene().find<GhostFrog>();
        ASSERT_NE(g, nullptr);
        // After k + 1 calls of frame() the ghost must show sample k. Being one frame early or late
        // would already fail the exact position checks below.
        const GhostSample& s = ghost->frames[k];
        const Sprite* picture = g->sprite();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->visible, s.sprite != GhostSample::kHidden) << "frame " << k + 1;
        // A hidden sample has no place worth comparing, so only the visibility is checked. The
        // count of checked frames below guards against a ghost that stays hidden for most of the
        // run.
        if (!picture->visible) continue;
        ++shown;
        const Vec3 at = picture->entity().position();
        ASSERT_EQ(at.x, s.x) << "frame " << k + 1;
        ASSERT_EQ(at.y, s.y) << "frame " << k + 1;
        ASSERT_EQ(picture->flipX, s.flipX) << "frame " << k + 1;
        ++checked;
    }
    EXPECT_GT(checked, 600);
    EXPECT_NE(ghost->frames[0].x, ghost->frames[1199].x) << "the ghost went somewhere";
    // The report counts the frames in which the ghost was visible, and that must equal the number
    // counted here from outside.
    EXPECT_NE(live.report().toJson().find("\"ghost\": " + std::to_string(shown)), std::string::npos);
}

TEST(DailyRecord, AGhostOfAnotherVersionIsNotShownAndSaysSoOnce) {
    test::TempDir dir("daily-foreign");
    GhostPath p = smallPath(kDay, 5);
    p.gameVersion = "0.0-elsewhere";
    // The path is properly encoded and of the right day, so the version is the only reason left to
    // turn it down.
    spill(dir / "daily" / DailyStore::ghostName(kDay), p.encode());
    LogCapture log;
    PilotedGame game(headlessIn(dir, 1));
    game.playDaily(kDay);
    game.load();
    game.run(10);
    // The reload sets the scene up a second time in the same game. The message must still appear
    // just once over both, which is why the log lines are counted and not merely searched.
    game.scene().requestReload();
    game.run(10);
    int said = 0;
    for (const std::string& line : log.lines())
        said += line.find("0.0-elsewhere") != std::string::npos;
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(must(game.scene().find<GhostFrog>()).sprite()->visible);
    EXPECT_TRUE(fs::exists(dir / "daily" / DailyStore::ghostName(kDay))) << "another version's file is not damaged";
}

TEST(DailyRecord, ADamagedFileIsKeptAsideAndTheDayStillPlays) {
    struct Case {
        const char* name;
        fs::path file;
        std::string bytes;
    };
    const std::string replayFile = "daily/" + DailyStore::replayName(kDay);
    const std::string ghostFile = "daily/" + DailyStore::ghostName(kDay);
    // Each case spoils one of the day's three files. The oversized index is still valid JSON, as
    // spaces are allowed there, so it is refused for its size. The last path decodes well but
    // carries the date 20270104 under the file name of 20270103.
    const Case cases[] = {
        {"an index that is no JSON", "daily.json", "{\"20270103\": 4"},
        {"an index of no day", "daily.json", "{\"tomorrow\": 4}"},
        {"an index with no score", "daily.json", "{\"20270103\": \"many\"}"},
        {"an index too large", "daily.json", "{\"20270103\": 4" + std::string(5000, ' ') + "}"},
        {"a replay cut short", replayFile, "LHREPLAY\x03"},
        {"a path that is none", ghostFile, "not a path at all"},
        {"a path of another day", ghostFile, smallPath(20270104, 2).encode()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("daily-damaged");
        spill(dir / c.file, c.bytes);
        LogCapture log;
        PilotedGame game(headlessIn(dir, 1));
        game.playDaily(kDay);
        game.load();
        game.run(30);
        EXPECT_TRUE(fs::exists(dir / (c.file.string() + ".damaged")));
        EXPECT_FALSE(fs::exists(dir / c.file));
        // The path and the words "kept as" must stand in the same log line. Two separate messages,
        // each with one half, would not tell a player which file was moved.
        bool named = false;
        for (const std::string& line : log.lines())
            named = named || (line.find((dir / c.file).string()) != std::string::npos &&
                              line.find("kept as") != std::string::npos);
        EXPECT_TRUE(named) << "one line names the file";
        EXPECT_GT(must(game.scene().find<BrainScript>()).chunks_spawned, 1) << "the day's course is there";
        EXPECT_NE(game.scene().find<DailyRun>(), nullptr);
        EXPECT_EQ(dailyDate(game.services()), kDay);
    }
}

TEST(DailyRecord, TheCardOfADailyRunComparesWithTheDaysBestAndKeepsABetterRun) {
    struct Case {
        const char* name;
        int kept;  // 0: the day has no best yet
        bool beaten;
    };
    const Case cases[] = {
        {"a low best is beaten", 2, true}, {"a high best stands", 500, false}, {"the day's first run", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("daily-card");
        if (c.kept) spill(dir / "daily.json", "{\"" + std::to_string(kDay) + "\": " + std::to_string(c.kept) + "}");
        PilotedGame game(headlessIn(dir, 2));
        game.playDaily(kDay);
        game.load();
        game.enableAutoplay(true);
        // Plays until the score reaches 5 or 3000 frames have passed, and the check below tells
        // the two apart. Five lies between the kept bests of 2 and 500, so the first is beaten and
        // the second stands.
        for (int i = 0; i < 3000 && SessionData::statics(game.services()).score < 5; ++i)
            game.engine().frame();
        const int score = SessionData::statics(game.services()).score;
        ASSERT_GE(score, 5);
        // Opens the card directly, without waiting for a death, so the score read just above is
        // the one it shows. The following frame lets the card come up before it is looked for.
        must(game.scene().find<ResetGameScript>()).SetOverScreen();
        game.engine().frame();
        const auto* card = game.scene().find<GameOverCanvasScript>();
        ASSERT_NE(card, nullptr);
        // The best after this run, as the session's own label shows it. With 2 kept and 5 scored
        // the card says PREVIOUS BEST 2 while the label says BEST 5; with 500 kept both say 500.
        const int best = c.beaten ? score : c.kept;
        // Beside NEW BEST! the card names the day's best before this run, as the endless card
        // names the high score before it; the first run of a day is that day's best.
        EXPECT_EQ(card->highUI->text, std::to_string(c.kept ? c.kept : score)) << "the day's best, not the endless one";
        EXPECT_EQ(card->highCaption->text, c.beaten && c.kept ? "PREVIOUS BEST" : "BEST");
        EXPECT_EQ(card->newBest.get()->activeSelf(), c.beaten);
        // A best that stands must leave the index untouched. The file written by spill() has no
        // line feed at the end and a saved one has, so even a rewrite with the same score would be
        // noticed.
        EXPECT_EQ(slurp(dir / "daily.json"), c.beaten
                                                 ? "{\"" + std::to_string(kDay) + "\": " + std::to_string(score) + "}\n"
                                                 : "{\"" + std::to_string(kDay) + "\": 500}");
        EXPECT_EQ(fs::exists(dir / "daily" / DailyStore::ghostName(kDay)), c.beaten);
        EXPECT_EQ(must(game.scene().find<SessionData>()).highscoreUI->text,
                  "DAILY 2027-01-03 · BEST " + std::to_string(best));
    }
}

TEST(DailyRecord, ASessionThatPressedDailyReplaysToTheSameDay) {
    // The session's day was chosen before (as on the first of January); watched again on any
    // other day, the replay's press of DAILY plays that day, not the watcher's.
    constexpr DailyDate kChosen = 20270101;
    test::TempDir dir("daily-pressed");
    PilotedGame game(headlessIn(dir, 3));
    game.load();
    // Replacing the clock makes the day independent of when the test runs. It happens before
    // recording starts, so the replay should hold this one day.
    dailyState(game.services()).clock = [] { return kChosen; };
    game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
    game.run(60);
    const ScreenRect r = uiBoxOf(must(game.scene().findPath("Daily/Buttons/Daily")), *game.services().canvas).rect;
    InputScript tap;
    // The button is pressed in frame 61, the first after the 60 already run, and released in the
    // next, both at its middle. The engine is given a pointer to the script, so it is detached
    // again once the tap has been played.
    tap.press(61, {r.x + r.w / 2, r.y + r.h / 2}).release(62, {r.x + r.w / 2, r.y + r.h / 2});
    game.engine().setInputScript(&tap);
    game.run(240);
    game.engine().setInputScript(nullptr);
    ASSERT_EQ(dailyDate(game.services()), kChosen);
    const std::string recordedCourse = courseDigest(game.services());
    const Replay recorded = Replay::decode(game.recorder()->writer().bytes());
    EXPECT_EQ(recorded.dailyDate, kChosen);
    EXPECT_FALSE(recorded.startsDaily) << "it began in the endless run";
    ASSERT_TRUE(recorded.daysRead);
    ASSERT_EQ(recorded.daysRead->size(), 1u) << "the clock said one day all along";
    EXPECT_EQ(recorded.daysRead->front().day, kChosen);

    // A file of a game that kept the session's first day all along names only that day: its
    // press of DAILY plays it too.
    Replay older = recorded;
    // Without the list of days read, only `dailyDate` is left to tell the playback which day the
    // press of DAILY means.
    older.daysRead.reset();
    for (const Replay* replay : {&recorded, static_cast<const Replay*>(&older)}) {
        SCOPED_TRACE(replay == &older ? "a file without the days read" : "the file as recorded");
        ScratchDataDir scratch(*replay);
        EngineOptions o = headlessIn(dir, replay->seed);
        o.dataDir = scratch.path();
        PilotedGame back(o);
        back.load();
        back.startReplay(*replay);
        // The first 60 frames come before the press, so the playback must still be in the endless
        // run here. A replay that went straight to its day would fail this check.
        back.run(60);
        EXPECT_EQ(dailyDate(back.services()), 0u);
        back.run(replay->frameCount - 60);
        EXPECT_EQ(dailyDate(back.services()), kChosen);
        EXPECT_EQ(courseDigest(back.services()), recordedCourse);
    }
}

/// The names of the chunks a fresh run of `day` places first.
std::vector<std::string> firstChunksOf(DailyDate day) {
    test::TempDir dir("daily-first");
    // The seed can be any number, since the day alone chooses the chunks. The fresh directory
    // keeps this game apart from the one it is compared with.
    PilotedGame game(headlessIn(dir, 1));
    game.playDaily(day);
    game.load();
    game.run(30);
    return dailyState(game.services()).courseNames;
}

/// `a` and `b` agree as far as both go, and both go some way.
void expectSameStart(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t n = std::min(a.size(), b.size());
    ASSERT_GE(n, 3u);
    EXPECT_EQ(std::vector(a.begin(), a.begin() + n), std::vector(b.begin(), b.begin() + n));
}

TEST(DailyRecord, AGameLeftOpenOverMidnightRestartsOnTheNewDayAndReplaysToTheSameDays) {
    // New Year's Eve in UTC, and the year after it: the clock moves on while a daily run is played.
    constexpr DailyDate kEve = 20271231, kNewYear = 20280101;
    test::TempDir dir("daily-midnight");
    DailyDate today = kEve;
    PilotedGame game(headlessIn(dir, 5));
    // The clock reads the variable by reference, so assigning `today` later moves midnight to a
    // chosen frame. The variable is declared before the game and so outlives it.
    dailyState(game.services()).clock = [&today] { return today; };
    game.load();
    game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
    game.run(60);
    const ScreenRect r = uiBoxOf(must(game.scene().findPath("Daily/Buttons/Daily")), *game.services().canvas).rect;
    InputScript tap;
    tap.press(61, {r.x + r.w / 2, r.y + r.h / 2}).release(62, {r.x + r.w / 2, r.y + r.h / 2});
    game.engine().setInputScript(&tap);
    // The day the session plays, frame by frame, to be played back the same.
    std::vector<DailyDate> days;
    // Notes the day after each frame. The first call is frame 61, so days[k] belongs to frame 61 +
    // k, and the playback below relies on that offset.
    auto frame = [&] {
        game.engine().frame();
        days.push_back(dailyDate(game.services()));
    };
    for (int i = 0; i < 40; ++i)
        frame();
    game.engine().setInputScript(nullptr);
    ASSERT_EQ(dailyDate(game.services()), kEve);
    expectSameStart(dailyState(game.services()).courseNames, firstChunksOf(kEve));

    // Midnight strikes in the middle of the run: the run keeps its day until RESTART.
    game.enableAutoplay(false);
    for (int i = 0; i < 300; ++i)
        frame();
    ASSERT_EQ(dailyDate(game.services()), kEve);
    today = kNewYear;
    bool cardOpen = false;
    for (int i = 0; i < 30000 && dailyDate(game.services()) == kEve; ++i) {
        // Read before the frame is played, so when the loop ends it tells whether the card was
        // open just before the frame that changed the day.
        cardOpen = game.scene().find<GameOverCanvasScript>() != nullptr;
        frame();
    }
    ASSERT_EQ(dailyDate(game.services()), kNewYear) << "the restart plays the new day";
    EXPECT_TRUE(cardOpen) << "only the game-over card's RESTART changes the day";
    for (int i = 0; i < 30; ++i)
        frame();
    const std::vector<std::string> newCourse = dailyState(game.services()).courseNames;
    expectSameStart(newCourse, firstChunksOf(kNewYear));
    // Turns the index of the first new-year entry into a frame number: an entry at index 400 would
    // be frame 461.
    const uint64_t switchedAt =
        61 + static_cast<uint64_t>(std::find(days.begin(), days.end(), kNewYear) - days.begin());

    const Replay replay = Replay::decode(game.recorder()->writer().bytes());
    ASSERT_TRUE(replay.daysRead);
    ASSERT_EQ(replay.daysRead->size(), 2u);
    EXPECT_EQ((*replay.daysRead)[0].day, kEve);
    EXPECT_EQ((*replay.daysRead)[1].day, kNewYear);
    EXPECT_EQ((*replay.daysRead)[1].frame, switchedAt) << "read in the frame of the RESTART";
    EXPECT_EQ(replay.dailyDate, kNewYear) << "the replay names the day it played last";

    // Watched on another day, the replay plays the days it read then, when it read them.
    ScratchDataDir scratch(replay);
    EngineOptions o = headlessIn(dir, replay.seed);
    o.dataDir = scratch.path();
    PilotedGame back(o);
    // The clock here gives a third day that appears nowhere in the recording. If the playback
    // asked it, the very first daily frame would show the wrong date.
    dailyState(back.services()).clock = [] { return DailyDate{20300615}; };
    back.load();
    back.startReplay(replay);
    ASSERT_EQ(replay.frameCount, 60 + days.size());
    back.run(60);
    for (size_t k = 0; k < days.size(); ++k) {
        back.engine().frame();
        ASSERT_EQ(dailyDate(back.services()), days[k]) << "frame " << 61 + k;
    }
    EXPECT_EQ(dailyState(back.services()).courseNames, newCourse);
}

TEST(DailyRecord, AClockSetBackAndForthKeepsItsReplayWholeAndExact) {
    // Every read gives the other of two days: past the days a replay keeps, the day stays put.
    test::TempDir dir("daily-flipping");
    int reads = 0;
    PilotedGame game(headlessIn(dir, 2));
    // Odd reads give kDay and even ones the day after, so each read looks like a change of day to
    // the game.
    dailyState(game.services()).clock = [&reads] { return ++reads % 2 ? kDay : DailyDate{20270104}; };
    game.load();
    game.enableRecording(ReplayRecorder::readStartFiles(dir.string()));
    auto offer = [](PilotedGame& g) { return must(must(g.scene().findPath("Daily/Buttons")).get<DailyButton>()).detail->text; };
    std::vector<std::string> shown;
    // That is 45 seconds at 60 frames each. The offer looks at the clock about once a second,
    // which gives enough reads to run past the number of days a replay keeps.
    for (int i = 0; i < 60 * 45; ++i) {
        game.engine().frame();
        shown.push_back(offer(game));
    }
    ASSERT_GT(reads, 40);
    const Replay replay = Replay::decode(game.recorder()->writer().bytes());
    ASSERT_TRUE(replay.daysRead);
    EXPECT_EQ(replay.daysRead->size(), DailyState::kMaxDaysRead);
    // Compares the last text with the one 60 frames earlier. If the days were still flipping with
    // each read, a second apart would show the other day.
    EXPECT_EQ(shown.back(), shown[shown.size() - 61]) << "the offer stays on the last day kept";

    ScratchDataDir scratch(replay);
    EngineOptions o = headlessIn(dir, replay.seed);
    o.dataDir = scratch.path();
    PilotedGame back(o);
    back.load();
    back.startReplay(replay);
    for (size_t k = 0; k < shown.size(); ++k) {
        // No clock is set for the playback, so the offered texts can match only if the days come
        // from the replay, each in its own frame, and the last one stays once the list runs out.
        back.engine().frame();
        ASSERT_EQ(offer(back), shown[k]) << "frame " << k + 1;
    }
}

// ---- the button ---------------------------------------------------------------------------

class DailyButtonTest : public test::GameFixture {
protected:
    // These helpers look their entity up anew at each call. A tap on the button brings the scene
    // up again, and a reference kept from before would belong to the old one.
    Entity& button() { return must(scene().findPath("Daily/Buttons/Daily")); }
    DailyButton& daily() { return must(must(scene().findPath("Daily/Buttons")).get<DailyButton>()); }
    Entity& stats() { return must(scene().findPath("Start/Buttons/Stats")); }
    void tap(Entity& element) {
        // The place is worked out at the time of the tap, since the buttons slide in and out.
        // Press and release go into two frames, one after the other.
        const ScreenRect r = uiBoxOf(element, *services().canvas).rect;
        const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        frameWith([=](Input& in) { in.pointerDown(c); });
        frameWith([=](Input& in) { in.pointerUp(c); });
    }
};

TEST_F(DailyButtonTest, DailyPlaysTheDayAndComesAndGoesWithTheOtherButtons) {
    dailyState(services()).clock = [] { return kDay; };
    game->load();
    frames(60);
    ASSERT_TRUE(button().activeInHierarchy());
    // The button keeps a fixed distance above Stats, and the same check after the slide out and
    // back shows that the two still move as one.
    EXPECT_FLOAT_EQ(button().localPosition().y, stats().localPosition().y + daily().rowAbove);
    EXPECT_EQ(daily().caption->text, "DAILY");
    ASSERT_EQ(dailyDate(services()), 0u);

    tap(button());
    frames(2);
    EXPECT_EQ(dailyDate(services()), kDay) << "the scene came back as the day's run";
    EXPECT_EQ(must(scene().find<SessionData>()).highscoreUI->text, "DAILY 2027-01-03 · NO BEST YET");
    frames(60);
    EXPECT_EQ(daily().caption->text, "ENDLESS");

    // Once the run is under way the buttons slide out, this one with them; and they come back
    // together.
    must(must(scene().findPath("Start")).get<StartScreenButtonAppear>()).TweenDown();
    frames(60);
    EXPECT_FALSE(stats().activeInHierarchy());
    EXPECT_FALSE(button().activeInHierarchy());
    must(must(scene().findPath("Start")).get<StartScreenButtonAppear>()).TweenUp();
    frames(90);
    EXPECT_TRUE(button().activeInHierarchy());
    EXPECT_FLOAT_EQ(button().localPosition().y, stats().localPosition().y + daily().rowAbove);
}

TEST_F(DailyButtonTest, TheStartScreenLeftOpenOverMidnightOffersAndPlaysTheNewDay) {
    DailyDate today = kDay;
    dailyState(services()).clock = [&today] { return today; };
    // Only the next day has a best. The detail text must therefore change in kind at midnight,
    // from the plain date to "today's best 17", which shows that the index is looked up for the
    // new day.
    spill(dataDir / "daily.json", "{\"20270104\": 17}");
    game->load();
    frames(60);
    EXPECT_EQ(daily().detail->text, "today: 2027-01-03");
    today = 20270104;
    // At 60 frames a second this is a little over one second, enough for the screen to look at the
    // clock again without any tap.
    frames(70);
    EXPECT_EQ(daily().detail->text, "today's best 17") << "the new day's offer, within a second";
    tap(button());
    frames(2);
    EXPECT_EQ(dailyDate(services()), 20270104u);
    EXPECT_EQ(must(scene().find<SessionData>()).highscoreUI->text, "DAILY 2027-01-04 · BEST 17");
}

TEST_F(DailyButtonTest, ARestartPlaysTheDayGivenOnTheCommandLineEvenAfterMidnight) {
    // Yesterday's course, asked for: the clock says another day, the course stays the one given.
    dailyState(services()).clock = [] { return DailyDate{20270105}; };
    game->playDaily(kDay);
    game->load();
    frames(5);
    // A restart of a daily run normally takes the day from the clock. A day handed to playDaily()
    // must hold through it, so kDay is expected although the clock says 20270105.
    must(scene().find<ResetGameScript>()).ResetGame();
    frames(60);
    EXPECT_EQ(dailyDate(services()), kDay);
    // Gone to the endless run and back by DAILY, the session plays today's.
    tap(button());
    // The first tap leaves for the endless run and drops the given day with it. The second is then
    // an ordinary press of DAILY, which asks the clock.
    frames(60);
    ASSERT_EQ(dailyDate(services()), 0u);
    tap(button());
    frames(2);
    EXPECT_EQ(dailyDate(services()), 20270105u);
}

TEST_F(DailyButtonTest, EndlessGoesBackToTheEndlessRun) {
    game->playDaily(kDay);
    game->load();
    frames(60);
    tap(button());
    frames(2);
    EXPECT_EQ(dailyDate(services()), 0u);
    // The label must change back along with the day. The high score is 0 because this game has no
    // finished endless run behind it.
    EXPECT_EQ(must(scene().find<SessionData>()).highscoreUI->text, "HIGHSCORE: 0");
}

}  // namespace
}  // namespace lh
