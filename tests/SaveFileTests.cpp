// The save file: the exact text it holds, every way a file can be read, and every way a
// player's history could be lost (damaged files, failed writes, a kill mid-write).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <limits>
#include <string>
#include <vector>

#include "../tools/fuzz/SaveFileCheck.h"
#include "BuildSettings.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "platform/Engine.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Label.h"
#include "state/SaveObject.h"
#include "state/SecureHelper.h"
#include "state/SessionData.h"
#include "state/StateTypes.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

// Pins the save record at the level of its text, its bytes and its file. Tests without a fixture
// turn a SaveObject into JSON and scrambled bytes and back; the fixture runs a headless engine on
// a temporary directory, where finishing a session entity loads the save and SaveSessionData
// writes it. A file must therefore be in place before makeSession, and values set through its
// `setup` are what a session keeps when nothing loads. The expected texts are spelt out here, and
// variants are made by replacing one member and scrambling the result.
const std::string kFreshJson =
    R"({"gameversion":"","totalJumps":0,"totalSuccesfulJumps":0,"totalFliesCollected":0,"totalPlaytimes":0,)"
    R"("totalCombos":0,"totalDeaths":0,"highscore":0,"currentSkin":0,"totalRespawns":0,"deathByWater":0,)"
    R"("deathBySpider":0,"deathByChomp":0,"deathByVine":0,"deathBySnail":0,"deathByFish":0,"deathByBee":0,)"
    R"("isUnlockAquired":false,"unlockBlue":false,"unlockRed":false,"unlockBoot":false,"unlockChocolate":false,)"
    R"("unlockKing":false,"unlockSkeleton":false,"unlockMedal":false,"unlockGolden":false,"unlockHalloween":false,)"
    R"("unlockSanta":false,"unlockAstronaut":false,"unlockKnight":false})";

/// `text` with the first `from` replaced by `to` (the test fails if it is not there).
std::string with(std::string text, const std::string& from, const std::string& to) {
    // When `from` is not found the text comes back unchanged and the test runs on to its other
    // checks. The guard is needed because replace at npos would throw.
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

/// The text a session saves when the scene left the version empty: the build's version text.
std::string withBuildVersion(const std::string& json) {
    // The version goes in as it stands, so this gives the right text only while the build's
    // version holds no character that JSON has to escape.
    return with(json, R"("gameversion":"")", "\"gameversion\":\"" + std::string(build::versionText) + "\"");
}

std::u16string widen(std::string_view ascii) {
    // Each byte becomes one unit, which is right for ASCII alone: a longer UTF-8 sequence would
    // come out as one unit per byte.
    return std::u16string(ascii.begin(), ascii.end());
}

/// The bytes of a save file holding `json`, scrambled with `key`.
std::string scrambled(std::string_view json, int key = build::saveKey) {
    // `json` must be valid UTF-8, since the conversion's result is used without a check. The
    // value() below throws if the scrambled units cannot be written as UTF-8.
    const std::u16string units = *SecureHelper::fromUtf8(json);
    return SecureHelper::toUtf8(SecureHelper::EncryptDecrypt(units, key)).value();
}

/// The JSON text inside save file bytes.
std::string unscrambled(std::string_view bytes, int key = build::saveKey) {
    auto units = SecureHelper::fromUtf8(bytes);
    // Both failures come back as short marks that equal no JSON text, so a comparison fails with a
    // readable message where an exception would end the test.
    if (!units) return "<not UTF-8>";
    return SecureHelper::toUtf8(SecureHelper::EncryptDecrypt(*units, key)).value_or("<not text>");
}

/// Every saved field of a session by name: a comparison independent of the code under test.
std::string savedFields(const SaveObject& s) {
    // Neither toJson nor operator== is used, so a field forgotten in one of them still shows. A
    // new saved field belongs here, in fillSession, in both expected texts and in the count of 30
    // further down.
    std::ostringstream o;
    o << "gameversion=" << s.gameversion << " totalJumps=" << s.totalJumps
      << " totalSuccesfulJumps=" << s.totalSuccesfulJumps << " totalFliesCollected=" << s.totalFliesCollected
      << " totalPlaytimes=" << s.totalPlaytimes << " totalCombos=" << s.totalCombos << " totalDeaths=" << s.totalDeaths
      << " highscore=" << s.highscore << " currentSkin=" << s.currentSkin << " totalRespawns=" << s.totalRespawns
      << " deathByWater=" << s.deathByWater << " deathBySpider=" << s.deathBySpider
      << " deathByChomp=" << s.deathByChomp << " deathByVine=" << s.deathByVine << " deathBySnail=" << s.deathBySnail
      << " deathByFish=" << s.deathByFish << " deathByBee=" << s.deathByBee << " isUnlockAquired=" << s.isUnlockAquired
      << " unlockBlue=" << s.unlockBlue << " unlockRed=" << s.unlockRed << " unlockBoot=" << s.unlockBoot
      << " unlockChocolate=" << s.unlockChocolate << " unlockKing=" << s.unlockKing
      << " unlockSkeleton=" << s.unlockSkeleton << " unlockMedal=" << s.unlockMedal
      << " unlockGolden=" << s.unlockGolden << " unlockHalloween=" << s.unlockHalloween
      << " unlockSanta=" << s.unlockSanta << " unlockAstronaut=" << s.unlockAstronaut
      << " unlockKnight=" << s.unlockKnight;
    return o.str();
}

bool startsWith(const std::string& s, std::string_view prefix) {
    // Searching backwards from position 0 can match at the start alone, so a long text is not
    // scanned. An empty prefix matches any text.
    return s.rfind(prefix, 0) == 0;
}

int loadFailures(const LogCapture& log) {
    // Zero does not prove that a record was read: a directory without a save logs "No save." and
    // adds nothing here.
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& l) {
        return startsWith(l, "Save file not loaded: ");
    }));
}

class SaveFileTest : public ::testing::Test {
protected:
    // Each test gets its own engine on its own directory, so saves, the lock and the score do not
    // carry over from one test to the next.
    SaveFileTest() {
        EngineOptions o;
        o.headless = true;
        o.dataDir = dir.string();
        engine = std::make_unique<Engine>(o);
    }
    ~SaveFileTest() override {
        engine.reset();
    }

    Scene& scene() { return engine->scene(); }
    Storage& storage() { return *engine->services().storage; }
    // The score belongs to the engine's services, not to one session, and finishing a new session
    // sets it back to 0. A test that wants a score at save time sets it after makeSession.
    int& score() { return SessionData::statics(engine->services()).score; }

    /// A session data entity as the scene makes it; `setup` sets the scene's values.
    SessionData& makeSession(const std::function<void(SessionData&)>& setup = {}) {
        // `setup` runs before finishCreation because the load happens in there: the scene's values
        // must be in place first, for a loaded record to replace or a failed load to leave.
        // Earlier sessions stay in the scene, so references from earlier calls can still be used
        // for comparison or another save.
        Entity& e = scene().beginEntity("SessionData");
        auto& s = e.add<SessionData>();
        if (setup) setup(s);
        scene().finishCreation(e);
        return s;
    }

    // A file that is absent or cannot be read gives the same empty text as an empty one. Tests
    // that care about the difference look at dirEntries or the file's status.
    std::string file(std::string_view name = SessionData::kSaveFile) { return storage().readText(name).value_or(""); }
    void writeFile(std::string_view bytes, std::string_view name = SessionData::kSaveFile) {
        // A failed ASSERT leaves this helper but not the test that called it; the test is marked
        // as failed and goes on.
        ASSERT_TRUE(storage().writeAtomic(name, bytes));
    }
    /// The files of the data directory but the lock, which the engine holds for the life of the
    /// game (its own tests look at it).
    std::vector<std::string> dirEntries() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != Storage::kLockFile) names.push_back(e.path().filename().string());
        // A directory iterator promises no order, and the callers compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    /// Whether this user is kept out of a read-only directory (root is not).

    lh::test::TempDir dir{"save"};
    // Declared after `dir` and so destroyed before it: the directory must outlive the engine that
    // holds a lock in it.
    std::unique_ptr<Engine> engine;
};

/// Distinct values in every saved field, so that a field written under another's key shows.
void fillSession(SaveObject& s) {
    // The quotes make the version one that needs escaping, and the -16 further down brings in a
    // minus sign, so the full record exercises both. Not being empty, this version is also saved
    // as it is, without the build's text.
    s.gameversion = "1.4 \"beta\"";
    s.totalJumps = 1988;
    s.totalSuccesfulJumps = 1500;
    s.totalFliesCollected = 51;
    s.totalPlaytimes = 77;
    s.totalCombos = 300;
    s.totalDeaths = 76;
    s.highscore = 151;
    s.currentSkin = 8;
    s.totalRespawns = 9;
    s.deathByWater = 10;
    s.deathBySpider = 11;
    s.deathByChomp = 12;
    s.deathByVine = 13;
    s.deathBySnail = 14;
    s.deathByFish = 15;
    s.deathByBee = -16;
    s.isUnlockAquired = true;
    s.unlockBlue = false;
    s.unlockRed = true;
    s.unlockBoot = false;
    s.unlockChocolate = true;
    s.unlockKing = true;
    s.unlockSkeleton = false;
    s.unlockMedal = true;
    s.unlockGolden = false;
    s.unlockHalloween = true;
    s.unlockSanta = false;
    s.unlockAstronaut = true;
    s.unlockKnight = true;
}

// The record of fillSession as text, in the file's member order. The two have to change together,
// and the hashes of the full record's bytes with them.
const std::string kFullJson =
    R"({"gameversion":"1.4 \"beta\"","totalJumps":1988,"totalSuccesfulJumps":1500,"totalFliesCollected":51,)"
    R"("totalPlaytimes":77,"totalCombos":300,"totalDeaths":76,"highscore":151,"currentSkin":8,"totalRespawns":9,)"
    R"("deathByWater":10,"deathBySpider":11,"deathByChomp":12,"deathByVine":13,"deathBySnail":14,"deathByFish":15,)"
    R"("deathByBee":-16,"isUnlockAquired":true,"unlockBlue":false,"unlockRed":true,"unlockBoot":false,)"
    R"("unlockChocolate":true,"unlockKing":true,"unlockSkeleton":false,"unlockMedal":true,"unlockGolden":false,)"
    R"("unlockHalloween":true,"unlockSanta":false,"unlockAstronaut":true,"unlockKnight":true})";

// ---- the text ------------------------------------------------------------------------------

TEST(SaveRecord, FreshRecordIsOneCompactLine) {
    // Members at their defaults are written too, so a record that was never played still holds
    // each key.
    EXPECT_EQ(SaveObject().toJson(), kFreshJson);
}

TEST(SaveRecord, VersionTextIsEscapedToAsciiAndReadsBack) {
    struct Case {
        const char* what;
        std::string version;
        std::string json;      // the member as written
        std::string readBack;  // the version after a load
    };
    const Case cases[] = {
        {"quotes and backslash", "say \"hi\"\\", R"("say \"hi\"\\")", "say \"hi\"\\"},
        {"control characters", "a\tb\nc\x01\x1f", R"("a\tb\nc\u0001\u001f")", "a\tb\nc\x01\x1f"},
        {"slash and delete stay", "1/2\x7f", "\"1/2\x7f\"", "1/2\x7f"},
        {"outside ASCII", "caf\xc3\xa9 \xe2\x82\xac", R"("caf\u00e9 \u20ac")", "caf\xc3\xa9 \xe2\x82\xac"},
        {"above U+FFFF as a pair", "\xf0\x9f\x90\xb8", R"("\ud83d\udc38")", "\xf0\x9f\x90\xb8"},
        {"a byte that is not UTF-8",
         "v\xff"
         "1",
         R"("v\ufffd1")",
         "v\xef\xbf\xbd"
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveObject r;
        r.gameversion = c.version;
        const std::string json = r.toJson();
        EXPECT_EQ(json, with(kFreshJson, R"("gameversion":"")", "\"gameversion\":" + c.json));
        // The way back goes through the scrambled bytes and not just the JSON, so escaping,
        // scrambling and UTF-8 are tested together.
        auto back = SaveObject::fromSaveFile(r.toSaveFile(build::saveKey).value(), build::saveKey);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->gameversion, c.readBack);
    }
}

// Whatever the version holds, the scrambled file can be written: every character there is.
TEST(SaveRecord, EveryCharacterInTheVersionSavesAndReadsBack) {
    std::u16string all;
    // The counter is wider than 16 bits so that it can reach 0x10000 and end the loop. The halves
    // D800 to DFFF are skipped because UTF-8 cannot hold them alone; the two characters appended
    // afterwards bring in proper pairs.
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
    all += u"\U0001F438\U0010FFFF";
    SaveObject r;
    r.gameversion = SecureHelper::toUtf8(all).value();
    // The JSON is pure ASCII, so scrambling varies just the low seven bits around the key. With
    // 0x7FFF the units fall between 0x7F80 and 0x7FFF, clear of the surrogates, and can be written
    // as UTF-8 whatever the version holds.
    for (int key : {build::saveKey, 0x7FFF}) {
        SCOPED_TRACE(key);
        std::optional<std::string> bytes = r.toSaveFile(key);
        ASSERT_TRUE(bytes);
        auto back = SaveObject::fromSaveFile(*bytes, key);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == r);
    }
}

TEST(SaveRecord, ScramblingIsAnXorOfTheKeysLow16Bits) {
    const std::u16string text = widen(kFreshJson);
    const int key = build::saveKey;
    const std::u16string once = SecureHelper::EncryptDecrypt(text, key);
    ASSERT_EQ(once.size(), text.size());
    // The JSON begins with an opening brace, so the first unit can be worked out by hand from the
    // key's low half.
    EXPECT_EQ(once[0], static_cast<char16_t>(u'{' ^ (key & 0xFFFF)));
    // XOR with the same key twice gives the text back, which is why one function serves both
    // directions.
    EXPECT_EQ(SecureHelper::EncryptDecrypt(once, key), text);
    // A negative key works through its low bits as well: -1 gives 0xFFFF, and 0x41 becomes 0xFFBE.
    EXPECT_EQ(SecureHelper::EncryptDecrypt(u"A", -1), std::u16string(1, static_cast<char16_t>(0x41 ^ 0xFFFF)));
    EXPECT_NE(SecureHelper::EncryptDecrypt(text, key ^ 0x8), once);

    // Bits above 15 play no part: the same file, and each reads the other's.
    SaveObject r;
    r.highscore = 33;
    const std::string file = r.toSaveFile(key).value();
    // The three keys flip bit 16, flip bits 16 to 30 and set the sign bit. The low 16 bits stay as
    // they were in each, so the bytes must be identical.
    for (int other : {key ^ 0x10000, key ^ 0x7FFF0000, static_cast<int>(static_cast<unsigned>(key) | 0x80000000u)}) {
        EXPECT_EQ(r.toSaveFile(other).value(), file) << other;
        ASSERT_TRUE(SaveObject::fromSaveFile(file, other));
    }
}

// The file's bytes are a stored format: a record with a distinct value in every member saves
// the very bytes it always did (same keys, same order, same scrambling), and reads back whole.
TEST(SaveRecord, AFullRecordSavesTheSameBytesAndReadsBackWhole) {
    SaveObject r;
    fillSession(r);
    struct Case {
        int key;
        const char* sha256;  // of the file's bytes
    };
    // A changed hash means that files players already have would differ from what is written now.
    // The hashes are therefore fixed values and are not computed from the code under test.
    const Case cases[] = {
        {1279848461, "e858f0a41bdf1e40aa8490115bf2d176605da3cbe1fa130a7176006e34dc3e61"},
        {0x1234, "dba84024ccfdc03c227412b52591e64428688fdba94169011ae03e5ad40e616f"},
    };
    for (const auto& [key, sha256] : cases) {
        SCOPED_TRACE(key);
        const std::string bytes = r.toSaveFile(key).value();
        // The text is compared before the hash: it shows which member differs, where a hash could
        // tell no more than that something did.
        EXPECT_EQ(unscrambled(bytes, key), kFullJson);
        EXPECT_EQ(SecureHelper::Hash(bytes), sha256);
        const std::optional<SaveObject> back = SaveObject::fromSaveFile(bytes, key);
        ASSERT_TRUE(back);
        EXPECT_EQ(savedFields(*back), savedFields(r));
    }
}

// The session's scene data can set every member the file saves, under the file's key.
TEST(SaveRecord, TheSessionsDataSetsEverySavedMember) {
    TypeRegistry types;
    registerStateTypes(types);
    const TypeInfo* session = types.find<SessionData>();
    ASSERT_TRUE(session);
    // A word in quotes directly before a colon is a key; the fresh record's values are numbers,
    // flags and one empty text, so none of them matches. The raw string needs its own delimiter
    // because the pattern itself contains a closing parenthesis followed by a quote.
    const std::regex key(R"re("(\w+)":)re");
    int saved = 0;
    // The iterator points into the text it searches, so that text must outlive the loop, as the
    // constant does.
    for (auto it = std::sregex_iterator(kFreshJson.begin(), kFreshJson.end(), key); it != std::sregex_iterator();
         ++it) {
        ++saved;
        EXPECT_TRUE(session->field((*it)[1].str())) << (*it)[1];
    }
    // Without the count, a pattern that matched nothing would let the test pass with an empty
    // loop.
    EXPECT_EQ(saved, 30);
}

TEST(SaveRecord, HashIsSha256InLowercaseHex) {
    // These are the well-known SHA-256 digests of the empty text and of "abc", so the hash is held
    // to the standard and not to itself.
    EXPECT_EQ(SecureHelper::Hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(SecureHelper::Hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 0x00 and 0x0f show that leading zeros are kept: two digits for each byte, so four bytes give
    // eight characters.
    const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(SecureHelper::GetHexStringFromHash(bytes), "000fa0ff");
    EXPECT_EQ(SecureHelper::GetHexStringFromHash({}), "");
}

// ---- saving and loading --------------------------------------------------------------------

TEST_F(SaveFileTest, FullRecordRoundTripsThroughTheFile) {
    SessionData& first = makeSession();
    fillSession(first);
    // There was no file when `first` was made, so this save creates it and has nothing to turn
    // into a backup.
    first.SaveSessionData();

    const std::string bytes = file();
    EXPECT_EQ(unscrambled(bytes), kFullJson);
    EXPECT_FALSE(startsWith(bytes, "\xEF\xBB\xBF")) << "no byte-order mark";
    // The JSON is ASCII, one unit per character, and scrambling lifts each unit to 0x0800 or
    // above, where UTF-8 takes three bytes. A different size would mean that some unit left that
    // range or something was added.
    EXPECT_EQ(bytes.size(), 3 * kFullJson.size()) << "each character one scrambled unit of three UTF-8 bytes";
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"save.txt"}) << "no temporary file left behind";

    LogCapture log;
    // `flipGame` is set before the load and is not part of the record, so a load that reset the
    // whole session would show here.
    SessionData& second = makeSession([](SessionData& s) { s.flipGame = true; });
    EXPECT_EQ(savedFields(second), savedFields(first));
    EXPECT_TRUE(second.flipGame) << "not saved: keeps the scene's value";
    EXPECT_EQ(loadFailures(log), 0);
}

TEST_F(SaveFileTest, StoredHighscoreIsTheLargerOfHighscoreAndScore) {
    struct Case {
        int highscore, score, stored;
    };
    // The cases lie on both sides of equality: with 40 on record a score of 41 raises the stored
    // value, while 40 and 39 leave it.
    for (Case c : {Case{40, 40, 40}, Case{40, 41, 41}, Case{40, 39, 40}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.highscore << "/" << c.score);
        SessionData& s = makeSession([&](SessionData& x) { x.highscore = c.highscore; });
        // Set after makeSession, since finishing the session puts the score back to 0.
        score() = c.score;
        s.SaveSessionData();
        EXPECT_EQ(unscrambled(file()),
                  withBuildVersion(with(kFreshJson, "\"highscore\":0", "\"highscore\":" + std::to_string(c.stored))));
        EXPECT_EQ(s.highscore, c.highscore) << "memory keeps its value until the next load";
        EXPECT_EQ(makeSession().highscore, c.stored) << "the next load brings it";
        // The next case must start without a file, or the record just stored would replace the
        // highscore that its setup sets.
        ASSERT_TRUE(storage().remove(SessionData::kSaveFile));
    }
}

TEST_F(SaveFileTest, FilesOfOtherShapesLoadByKey) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(const SessionData&)> check;
    };
    const std::string reordered =
        R"({"unlockKnight":true,"future":{"list":[1,2.5e3,{"deep":null}],"name":"\u00e9\/"},"highscore":42,)"
        R"("gameversion":"2.0","extra":-1.5,"totalJumps":7,"flag":false})";
    const std::string noKnight = with(kFreshJson, R"(,"unlockKnight":false)", "");
    const std::string spaced = "{\r\n\t\"highscore\" : 5 ,\n  \"unlockRed\" :true }\n";
    const std::string twice =
        R"({"highscore":5,"totalJumps":-0,"high\u0073core":6,"unlockRed":true,"unlockRed":false})";
    const std::string ends = R"({"highscore":2147483647,"totalJumps":-2147483648})";
    // The mark in the third case stands in front of the scrambled bytes and is skipped. The same
    // mark scrambled along with the text makes a file that does not load; that case is in the test
    // of unreadable files.
    const Case cases[] = {
        {"keys in another order among unknown members", scrambled(reordered),
         [](const SessionData& s) {
             EXPECT_EQ(s.highscore, 42);
             EXPECT_EQ(s.totalJumps, 7);
             EXPECT_TRUE(s.unlockKnight);
             EXPECT_EQ(s.gameversion, "2.0");
         }},
        {"unlockKnight missing", scrambled(with(noKnight, R"("unlockBlue":false)", R"("unlockBlue":true)")),
         [](const SessionData& s) {
             EXPECT_TRUE(s.unlockBlue);
             EXPECT_FALSE(s.unlockKnight) << "a missing member takes the fresh record's value, not the scene's";
         }},
        {"a byte-order mark first", "\xEF\xBB\xBF" + scrambled(with(kFreshJson, "\"highscore\":0", "\"highscore\":5")),
         [](const SessionData& s) { EXPECT_EQ(s.highscore, 5); }},
        {"white space between the tokens", scrambled(spaced),
         [](const SessionData& s) {
             EXPECT_EQ(s.highscore, 5);
             EXPECT_TRUE(s.unlockRed);
         }},
        {"a key twice, the second spelt with an escape: the last counts", scrambled(twice),
         [](const SessionData& s) {
             EXPECT_EQ(s.highscore, 6);
             EXPECT_EQ(s.totalJumps, 0);
             EXPECT_FALSE(s.unlockRed);
         }},
        {"counters at the ends of their range", scrambled(ends),
         [](const SessionData& s) {
             EXPECT_EQ(s.highscore, 2147483647);
             EXPECT_EQ(s.totalJumps, -2147483648);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.bytes);
        LogCapture log;
        // Both values differ from the fresh record's, so a member the file lacks shows whether it
        // took the record's default or kept the scene's value.
        SessionData& s = makeSession([](SessionData& x) {
            x.unlockKnight = true;
            x.gameversion = "scene";
        });
        EXPECT_EQ(loadFailures(log), 0);
        c.check(s);
        EXPECT_EQ(s.totalCombos, 0);

        // The next save writes the record's own keys only, in its own order.
        s.SaveSessionData();
        // Unknown members are dropped by the save and not carried over. They survive in the
        // backup, which is compared byte for byte with the old file below.
        const std::string saved = unscrambled(file());
        EXPECT_EQ(saved.find("future"), std::string::npos);
        EXPECT_EQ(saved.find("extra"), std::string::npos);
        EXPECT_TRUE(startsWith(saved, R"({"gameversion":)")) << saved;
        EXPECT_EQ(dirEntries(), (std::vector<std::string>{"save.txt", "save.txt.bak"}))
            << "nothing was kept aside; the file as it was is the backup";
        EXPECT_EQ(file(SessionData::kBackupFile), c.bytes);
    }
}

TEST_F(SaveFileTest, ASaveThatCannotBeLookedAtIsNoMissingSave) {
    // Every look at save.txt fails, and not with "no such file": the record may be there, so
    // the session neither starts afresh over it nor saves.
    SessionData& first = makeSession();
    fillSession(first);
    first.SaveSessionData();
    // The good record moves to another name, so that the links can lead to it and the test can see
    // whether anything wrote through them.
    ASSERT_TRUE(storage().rename(SessionData::kSaveFile, "real"));
    const std::string good = file("real");
    const struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"links past the system's limit to the real save",
         [&] {
             std::string next = "real";
             // `link0` points to the record, each further link to the one before it, and the 41st
             // is save.txt itself. Linux follows at most 40 links in one path, so the lookup fails
             // although the record exists. The targets are bare names and resolve inside the
             // directory.
             for (int i = 0; i < 41; ++i) {
                 const std::string link = i == 40 ? std::string(SessionData::kSaveFile) : "link" + std::to_string(i);
                 fs::create_symlink(next, dir / link);
                 next = link;
             }
         }},
        {"a link to itself", [&] { fs::create_symlink(SessionData::kSaveFile, dir / SessionData::kSaveFile); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a link removes the link itself and not its target, so the real record stays for
        // the next case.
        for (const std::string& name : dirEntries())
            if (name != "real") fs::remove(dir / name);
        c.make();
        const std::vector<std::string> before = dirEntries();
        LogCapture log;
        SessionData& s = makeSession();
        // "No save." would mean that the session took the failed look for an absent file and would
        // start a new record over it.
        EXPECT_FALSE(log.contains("No save."));
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& l) {
            return startsWith(l, "Save file not loaded: ") && l.find("save.txt") != std::string::npos &&
                   l.find("this session will not save") != std::string::npos;
        }));
        // A value unlike the record's, so that a save that did go through would change the bytes
        // of "real".
        s.totalJumps = 1;
        s.SaveSessionData();
        EXPECT_EQ(dirEntries(), before) << "nothing moved, nothing written";
        EXPECT_TRUE(fs::is_symlink(dir / SessionData::kSaveFile));
        EXPECT_EQ(file("real"), good);
    }
}

TEST_F(SaveFileTest, ADamagedSaveStartsFromTheBackupAndSaysSo) {
    // Two saves: the first is the backup of the second.
    SessionData& first = makeSession();
    fillSession(first);
    first.SaveSessionData();
    const std::string older = file(), olderFields = savedFields(first);
    // 2500 against the 1988 of the first save tells the newer record from its backup.
    first.totalJumps = 2500;
    first.SaveSessionData();
    ASSERT_EQ(file(SessionData::kBackupFile), older);
    const std::string newer = file();
    // Each damage acts on a directory that holds nothing but the older save as its backup. The
    // last one is a single byte over the read limit.
    const struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"cut short", [&] { writeFile(newer.substr(0, newer.size() / 2)); }},
        {"bytes flipped", [&] { writeFile("\x01" + newer.substr(1)); }},
        {"a pipe in its place",
         [&] {
             fs::remove(dir / SessionData::kSaveFile);
             ASSERT_EQ(::mkfifo((dir / SessionData::kSaveFile).c_str(), 0644), 0);
         }},
        {"far too large", [&] { writeFile(std::string(Storage::kDefaultMaxRead + 1, '{')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files kept aside from the case before must go too, or the next damaged file would get a
        // numbered name and not the plain one checked below.
        for (const std::string& name : dirEntries()) fs::remove(dir / name);
        writeFile(older, SessionData::kBackupFile);
        c.damage();
        LogCapture log;
        SessionData& s = makeSession();
        EXPECT_EQ(savedFields(s), olderFields) << "the backup's record";
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& l) {
            return startsWith(l, "Save file not loaded: ") && l.find("starting from the backup") != std::string::npos &&
                   l.find("save.txt.bak") != std::string::npos;
        })) << "one line says so";
        // A third value, so that the load after this save can be told from both the backup's 1988
        // and the damaged save's 2500.
        s.totalJumps = 3000;
        s.SaveSessionData();
        // The status is that of the entry itself, without following or opening it, since in one
        // case the entry is a pipe.
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "save.txt.damaged"))) << "the damaged file is kept aside";
        EXPECT_EQ(makeSession().totalJumps, 3000);
        // The damaged file goes aside and does not become the backup. Otherwise one save after the
        // damage would push out the last good record.
        EXPECT_EQ(file(SessionData::kBackupFile), older) << "the backup is still the last good save";
    }

    // A backup that does not read whole is no backup: the session starts afresh, as without one.
    for (const std::string& name : dirEntries()) fs::remove(dir / name);
    writeFile("damaged");
    // Cut at 30 bytes, the backup holds ten characters of three bytes each, valid UTF-8 but not a
    // whole JSON object. The session must then keep the 4 that its setup gives.
    writeFile(older.substr(0, 30), SessionData::kBackupFile);
    LogCapture log;
    SessionData& s = makeSession([](SessionData& x) { x.totalJumps = 4; });
    EXPECT_EQ(s.totalJumps, 4);
    // The line about the save must not promise a backup that was refused; the backup's own failure
    // gets a separate line, checked next.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& l) {
        return startsWith(l, "Save file not loaded: ") && l.find("backup") == std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) { return startsWith(l, "Backup save not loaded: "); }));
}

TEST_F(SaveFileTest, ASecondGameOnTheDirectoryPlaysWithoutSaving) {
    SessionData& first = makeSession();
    fillSession(first);
    first.SaveSessionData();
    const std::string saved = file();

    LogCapture log;
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    // The fixture's engine still holds the lock on the same directory, so this one finds it taken
    // although both run in one process.
    Engine second(o);
    EXPECT_TRUE(log.contains("another game holds " + dir.string() + ": this one will not save"));
    // Counted after the second engine is up, so the warning is included and any line the refused
    // save or setting adds would show.
    const size_t lines = log.lines().size();
    Entity& e = second.scene().beginEntity("SessionData");
    auto& s = e.add<SessionData>();
    second.scene().finishCreation(e);
    EXPECT_EQ(savedFields(s), savedFields(first)) << "it reads the save as ever";
    s.totalJumps = 1;
    s.SaveSessionData();
    // The lock covers the settings as well as the save: no settings file may appear in the listing
    // below.
    second.services().settings->setInt("isSFX", 1);
    EXPECT_EQ(log.lines().size(), lines) << "said once";
    EXPECT_EQ(file(), saved);
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"save.txt"});

    // The second engine is still alive here, so its failed attempt must not have taken the lock
    // away from the first.
    first.totalJumps = 7;
    first.SaveSessionData();
    EXPECT_EQ(makeSession().totalJumps, 7) << "the first game saves on";
}

TEST_F(SaveFileTest, NoFileLogsNoSaveAndTheFirstSaveCreatesIt) {
    LogCapture log;
    SessionData& s = makeSession([](SessionData& x) { x.totalJumps = 4; });
    // An absent file is the normal first start and not a failure, so it has a message of its own.
    EXPECT_TRUE(log.contains("No save."));
    EXPECT_EQ(s.totalJumps, 4) << "the scene's values stay";
    s.SaveSessionData();
    EXPECT_EQ(unscrambled(file()), withBuildVersion(with(kFreshJson, "\"totalJumps\":0", "\"totalJumps\":4")));
}

// A file that does not load must not stop the start-up, and must survive the next save.
TEST_F(SaveFileTest, UnreadableFilesDoNotStopStartUpAndAreKeptAside) {
    // Stands for the part of the start-up that comes after the load: the session has to publish it
    // even when the load failed.
    const EntityTemplate& comb = engine->services().assets->addTemplateText("templates/test/comb", R"({"name": "C"})");
    const std::string good = scrambled(with(kFreshJson, "\"highscore\":0", "\"highscore\":97"));
    // A record's text behind the scrambling is ASCII; this one holds a surrogate without its partner.
    const std::u16string loneSurrogate = widen(R"({"gameversion":")") + char16_t{0xD800} + widen(R"("})");
    // The third byte of a character carries the lowest six bits of its unit, so flipping its last
    // bit turns 0x7B into 0x7A after unscrambling. The bytes stay valid UTF-8, and it is the JSON
    // reader that has to refuse them.
    std::string oneCharChanged = good;
    oneCharChanged[2] = static_cast<char>(oneCharChanged[2] ^ 0x01);  // '{' → 'z'
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The division by 2, then by 3 and times 3 rounds down to whole characters: 1000 bytes would
    // be cut at 498. Cutting the last byte splits a character instead. Replacing byte 30 hits the
    // first byte of the eleventh character. A key that differs by 0x0100 turns the opening brace
    // into U+017B, which starts no JSON text.
    const Case cases[] = {
        {"one character changed", oneCharChanged},
        {"a byte that is not UTF-8", good.substr(0, 30) + "\xFF" + good.substr(31)},
        {"truncated between characters", good.substr(0, good.size() / 2 / 3 * 3)},
        {"truncated inside a character", good.substr(0, good.size() - 1)},
        {"empty", ""},
        {"written with another key", scrambled(kFreshJson, build::saveKey ^ 0x0100)},
        {"not scrambled", kFreshJson},
        {"not JSON", scrambled("hello")},
        {"a JSON array", scrambled("[1,2]")},
        {"text after the object", scrambled(kFreshJson + "{}")},
        {"nested too deeply among unknown members",
         scrambled(R"({"future":)" + std::string(65, '[') + std::string(65, ']') + "}")},
        {"a byte-order mark behind the scrambling", scrambled("\xEF\xBB\xBF" + kFreshJson)},
        {"an escaped surrogate without its partner", scrambled(R"({"gameversion":"\ud800"})")},
        {"a surrogate without its partner behind the scrambling",
         SecureHelper::toUtf8(SecureHelper::EncryptDecrypt(loneSurrogate, build::saveKey)).value()},
        {"a number beyond a double among unknown members", scrambled(R"({"future":1e400})")},
    };
    std::vector<std::string> keptAside;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.bytes);
        // Not 0, so that the check below proves the start-up reset it after the failed load.
        score() = 9;
        LogCapture log;
        // The label is filled by the start-up from the session's highscore, so its text shows
        // which value the session ended up with.
        Entity& hs = scene().createEntity("Highscore");
        Label& label = hs.add<Label>();
        SessionData& s = makeSession([&](SessionData& x) {
            x.highscore = 3;
            x.setComb = &comb;
            x.highscoreUI = &label;
        });
        // One failure gives one line, however far the reading got before it stopped.
        EXPECT_EQ(loadFailures(log), 1);
        // The rest of the start-up ran, on the scene's values.
        EXPECT_EQ(score(), 0);
        EXPECT_EQ(SessionData::statics(engine->services()).CombText, &comb);
        EXPECT_EQ(label.text, "HIGHSCORE: 3");
        EXPECT_EQ(file(), c.bytes) << "untouched until something replaces it";

        s.totalJumps = 5;
        s.SaveSessionData();
        // The first file takes the plain name and later ones a number from 2 upwards: with one
        // file already kept, the next is save.txt.damaged.2.
        const std::string aside =
            keptAside.empty() ? "save.txt.damaged" : "save.txt.damaged." + std::to_string(keptAside.size() + 1);
        keptAside.push_back(c.bytes);
        EXPECT_EQ(file(aside), c.bytes) << "kept whole as " << aside;
        // The setup's highscore of 3 is stored as it is, because the start-up left the score at 0.
        const std::string fresh =
            with(with(kFreshJson, "\"totalJumps\":0", "\"totalJumps\":5"), "\"highscore\":0", "\"highscore\":3");
        EXPECT_EQ(unscrambled(file()), withBuildVersion(fresh));
        // Later saves have nothing more to keep aside; the save before is their backup.
        const std::string firstSave = file();
        s.SaveSessionData();
        // The files kept so far, plus the save and its backup.
        EXPECT_EQ(dirEntries().size(), keptAside.size() + 2);
        EXPECT_EQ(file(SessionData::kBackupFile), firstSave);
        // With a backup in place the next case would start from that record and not from the
        // scene's values, and the checks on 3 and on the label would fail.
        fs::remove(dir / SessionData::kBackupFile);
    }
    // The first case's bytes are looked at again after the others have run, to show that numbering
    // left the plain name alone.
    EXPECT_EQ(file("save.txt.damaged"), cases[0].bytes) << "later damage never replaces an earlier one";
}

// One member of the wrong type costs the player that member, not the whole record.
TEST_F(SaveFileTest, AMemberOfTheWrongTypeKeepsItsDefaultAndTheRestLoads) {
    // The three values differ from the defaults, so a member that loaded can be told from one that
    // fell back.
    const std::string played = with(with(with(kFreshJson, "\"totalJumps\":0", "\"totalJumps\":12"),
                                         "\"highscore\":0", "\"highscore\":97"),
                                    "\"unlockBlue\":false", "\"unlockBlue\":true");
    // The counters must be spelt as whole numbers within 32 bits: 2147483648 and -2147483649 are
    // each one step outside, and 22.0 and 1e2 are refused for their spelling although their values
    // are whole.
    const struct Case {
        const char* what;
        const char* from;  // the member as the played record has it
        const char* to;    // and as the damaged file has it
    } cases[] = {
        {"a counter of another type", "\"highscore\":97", "\"highscore\":\"22\""},
        {"a counter out of range", "\"highscore\":97", "\"highscore\":2147483648"},
        {"a fraction for a counter", "\"highscore\":97", "\"highscore\":22.0"},
        {"a counter below range", "\"totalJumps\":12", "\"totalJumps\":-2147483649"},
        {"a counter written with an exponent", "\"highscore\":97", "\"highscore\":1e2"},
        {"null for a counter", "\"highscore\":97", "\"highscore\":null"},
        {"a flag of another type", "\"unlockBlue\":true", "\"unlockBlue\":1"},
        {"null for the version", "\"gameversion\":\"\"", "\"gameversion\":null"},
        {"a version of another type", "\"gameversion\":\"\"", "\"gameversion\":[\"1.4\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : dirEntries()) fs::remove(dir / name);
        const std::string bytes = scrambled(with(played, c.from, c.to));
        writeFile(bytes);
        LogCapture log;
        SessionData& s = makeSession();
        EXPECT_EQ(loadFailures(log), 0) << "the record loads";
        // The text before the colon, quotes included: from "highscore":97 it is "highscore" in its
        // quotes. The log line must therefore name the member in quotes too.
        const std::string key = std::string(c.from).substr(0, std::string(c.from).find(':'));
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
            return l.find("left at their defaults") != std::string::npos && l.find(key) != std::string::npos &&
                   l.find("save.txt") != std::string::npos;
        })) << "one line names the file and the member";
        const bool jumpsBroken = key == "\"totalJumps\"", highBroken = key == "\"highscore\"";
        EXPECT_EQ(s.totalJumps, jumpsBroken ? 0 : 12);
        EXPECT_EQ(s.highscore, highBroken ? 0 : 97);
        // The record had this flag set, so it is false just in the case that damaged it.
        EXPECT_EQ(s.unlockBlue, key != "\"unlockBlue\"");

        s.SaveSessionData();
        // The record loaded, yet the next save would write the default over whatever the player's
        // file said, so the original is kept as with an unreadable one.
        EXPECT_EQ(file("save.txt.damaged"), bytes) << "the original is kept aside";
        const std::string saved = unscrambled(file());
        EXPECT_NE(saved.find(jumpsBroken ? "\"totalJumps\":0" : "\"totalJumps\":12"), std::string::npos) << saved;
        EXPECT_NE(saved.find(highBroken ? "\"highscore\":0" : "\"highscore\":97"), std::string::npos) << saved;
    }
}

// A full disk, simulated by a file-size limit (which binds root too): the save fails part-way,
// the old file stays whole and the session keeps every value.
TEST_F(SaveFileTest, FailedWriteIsLoggedAndChangesNothing) {
    SessionData& first = makeSession();
    fillSession(first);
    first.SaveSessionData();
    const std::string before = file();

    SessionData& s = makeSession();
    // Both values differ from the file's, and 400 is above the recorded highscore of 151. A save
    // that raised the highscore in memory before it failed would show below.
    s.totalJumps = 2000;
    score() = 400;
    {
        // The limit ends with this block, so the save after it can write again.
        lh::test::FileSizeLimit limit;
        LogCapture log;
        s.SaveSessionData();
        // An ASSERT, because the next line indexes the first log line and must not do so in an
        // empty list.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(startsWith(log.lines()[0], "Save failed: ")) << log.lines()[0];
    }
    EXPECT_EQ(file(), before);
    // Neither a half-written temporary file nor a backup made for a save that failed.
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"save.txt"});
    EXPECT_EQ(s.totalJumps, 2000);
    EXPECT_EQ(s.highscore, 151);
    EXPECT_EQ(score(), 400);

    s.SaveSessionData();
    EXPECT_EQ(makeSession().totalJumps, 2000) << "the next save that can write, does";
}

TEST_F(SaveFileTest, ReadOnlyDataDirectoryLosesNothing) {
    SessionData& first = makeSession();
    fillSession(first);
    first.SaveSessionData();
    const std::string good = file(), firstFields = savedFields(first);
    // The child owns the directory, so that it can take away its own right to write and give it
    // back; permissions bind it whoever runs the tests.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Root is not bound by permission bits, so under root the directory is given to another user
    // and the work is done in a child without root's rights.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    }
    const char* d = dir.path().c_str();
    // Problems are returned as text and not checked with gtest macros, whose failures would be
    // recorded in the child process and lost with it. An empty text means that all went well.
    const std::string problem = test::inUnprivilegedChild([&]() -> std::string {
        // Mode 0500 lets the directory be listed and entered, but no file in it can be created,
        // renamed or removed.
        if (::chmod(d, 0500) != 0) return "cannot make the directory read-only";
        LogCapture log;
        SessionData& s = makeSession();
        if (savedFields(s) != firstFields) return "a read-only directory did not load";
        s.totalJumps += 1;
        s.SaveSessionData();
        if (file() != good) return "the file changed";
        // One more than the 1988 that was loaded: the failed save left the session's own value
        // alone.
        if (s.totalJumps != 1989) return "the session lost its value";

        // A file that did not load cannot be kept aside here, so it is not replaced either.
        if (::chmod(d, 0700) != 0 || !storage().writeAtomic(SessionData::kSaveFile, "damaged") || ::chmod(d, 0500) != 0)
            return "cannot damage the file";
        SessionData& damaged = makeSession();
        damaged.SaveSessionData();
        if (file() != "damaged") return "a damaged file was replaced";
        if (dirEntries() != std::vector<std::string>{"save.txt"}) return "something was left in the directory";
        // Two at least: one from the session that loaded well and one from the session that found
        // the damaged file.
        if (std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return startsWith(l, "Save failed: "); }) < 2)
            return "the failed saves were not logged";

        if (::chmod(d, 0700) != 0) return "cannot make the directory writable";
        // The same session tries again. It has to remember that its file did not load, so the old
        // bytes go aside before the new record takes their place.
        damaged.SaveSessionData();
        if (file("save.txt.damaged") != "damaged") return "the damaged file was not kept aside";
        if (unscrambled(file()) != withBuildVersion(kFreshJson)) return "the save after that did not go through";
        return "";
    });
    EXPECT_EQ(problem, "");
}

TEST_F(SaveFileTest, AFileThatCannotBeReadIsNeitherMovedNorWrittenOver) {
    // A permission or a passing I/O error says nothing about the record: it is the player's.
    SessionData& first = makeSession();
    fillSession(first);
    first.SaveSessionData();
    const std::string good = file();
    // Anyone may write in the directory, so the child could rename or replace the file even
    // without the right to read it. The file staying put is then the session's decision and not
    // the system's.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir / "save.txt").c_str(), 0000), 0);
    const std::string problem = test::inUnprivilegedChild([&]() -> std::string {
        LogCapture log;
        SessionData& s = makeSession();
        const auto line = std::find_if(log.lines().begin(), log.lines().end(),
                                       [](const std::string& l) { return startsWith(l, "Save file not loaded: "); });
        if (line == log.lines().end()) return "no line about the file";
        if (line->find("save.txt") == std::string::npos) return "the line does not name the file: " + *line;
        // A change to save, so that the session has a reason to write.
        s.totalJumps = 1;
        s.SaveSessionData();
        if (dirEntries() != std::vector<std::string>{"save.txt"}) return "the file was moved or another written";
        return "";
    });
    EXPECT_EQ(problem, "");
    // The right to read comes back before the comparison, since `file` gives an empty text for
    // what it cannot read.
    ASSERT_EQ(::chmod((dir / "save.txt").c_str(), 0644), 0);
    EXPECT_EQ(file(), good);
}

TEST_F(SaveFileTest, WhatIsNoFileInThePlaceOfTheSaveIsKeptAsideWithoutWaiting) {
    // A pipe would hold the start-up for ever if it were read; a huge file would fill memory.
    const struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a file far larger than any record",
         [](const fs::path& p) { std::ofstream(p) << std::string(Storage::kDefaultMaxRead + 1, '{'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : dirEntries()) fs::remove(dir / name);
        c.make(dir / "save.txt");
        LogCapture log;
        SessionData& s = makeSession();
        EXPECT_EQ(loadFailures(log), 1);
        s.SaveSessionData();
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "save.txt.damaged"))) << "kept aside";
        // After the move the name is free, and the save goes through at once with the defaults.
        EXPECT_EQ(unscrambled(file()), withBuildVersion(kFreshJson));
    }
}

// A child process saves in a loop and is killed at a random moment, a few hundred times. Each
// time the file must read as a whole record: the last one seen before, or one the child wrote.
TEST_F(SaveFileTest, KillMidSaveLeavesTheOldOrTheNewRecord) {
    SessionData& s = makeSession();
    // One number goes into each counter and into the version, and the flags follow whether it is
    // odd. A record put together from two saves would therefore disagree with itself.
    auto stamp = [&s](int v) {
        s.gameversion = "v" + std::to_string(v);
        s.totalJumps = s.totalSuccesfulJumps = s.totalFliesCollected = s.totalPlaytimes = v;
        s.totalCombos = s.totalDeaths = s.highscore = s.currentSkin = s.totalRespawns = v;
        s.deathByWater = s.deathBySpider = s.deathByChomp = s.deathByVine = v;
        s.deathBySnail = s.deathByFish = s.deathByBee = v;
        s.unlockKnight = s.unlockBlue = (v % 2) == 1;
    };
    stamp(0);
    s.SaveSessionData();
    s.SaveSessionData();  // and its backup

    // The seed is fixed, so the delays are the same in every run; where in a save each kill lands
    // still depends on the machine.
    std::mt19937 rng(20240501);
    std::uniform_int_distribution<int> delayMicros(0, 1500);
    constexpr int kRounds = 300;
    // The round is the stamp divided by 100000: 1200034 was written in round 12. The largest
    // stamp, 30099999, fits an int.
    constexpr int kPerRound = 100000;
    int last = 0, sawOld = 0, sawNew = 0;
    for (int round = 1; round <= kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child gets a copy of the session and the engine as they stand, the right to save
        // included, and works on the same directory as the parent.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            debugLog::setQuiet(true);
            // This byte tells the parent that the child is running, so the random delay is
            // measured from the start of the saving and not from the fork.
            char go = 1;
            (void)!::write(ready[1], &go, 1);
            // The loop has no end, so the child cannot fall through into the parent's checks. The
            // remainder keeps a stamp within its round however long the child lives.
            for (int i = 1;; ++i) {
                stamp(round * kPerRound + i % kPerRound);
                s.SaveSessionData();
            }
        }
        ::close(ready[1]);
        // Nothing may return between fork and kill: a child left running would save for ever.
        char go = 0;
        // The parent has closed its own copy of the writing end, so if the child dies early this
        // read returns 0 and does not wait for ever. The result is kept and asserted after the
        // kill.
        const bool started = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting removes the dead child from the process table and makes sure that it writes
        // nothing more while the files are read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started);

        std::string error;
        auto r = SaveObject::fromSaveFile(file(), build::saveKey, &error);
        ASSERT_TRUE(r) << "round " << round << ": " << error;
        // Any counter would do as the reference; the record rebuilt from it must then equal the
        // one read in each member.
        const int v = r->totalJumps;
        const SaveObject whole = [&] {
            SaveObject w;
            w.gameversion = "v" + std::to_string(v);
            w.totalJumps = w.totalSuccesfulJumps = w.totalFliesCollected = w.totalPlaytimes = v;
            w.totalCombos = w.totalDeaths = w.highscore = w.currentSkin = w.totalRespawns = v;
            w.deathByWater = w.deathBySpider = w.deathByChomp = w.deathByVine = v;
            w.deathBySnail = w.deathByFish = w.deathByBee = v;
            w.unlockKnight = w.unlockBlue = (v % 2) == 1;
            return w;
        }();
        ASSERT_TRUE(*r == whole) << "round " << round << ": a record mixed from two saves: " << r->toJson();
        // Either no save of this round landed and the record is the one seen before, or the stamp
        // carries this round's number.
        ASSERT_TRUE(v == last || v / kPerRound == round) << "round " << round << ": " << v << " after " << last;
        // The backup is whole as well, a record from before the save file's.
        auto b = SaveObject::fromSaveFile(file(SessionData::kBackupFile), build::saveKey, &error);
        ASSERT_TRUE(b) << "round " << round << ": the backup: " << error;
        // The version and `deathByBee` are the first and the last of the stamped values ahead of
        // the flags in the file, so agreement between them spans the counters.
        ASSERT_EQ(b->gameversion, "v" + std::to_string(b->totalJumps)) << "round " << round;
        ASSERT_EQ(b->deathByBee, b->totalJumps) << "round " << round << ": a backup mixed from two saves";
        // Equality is allowed: both files start at 0 and may stay there when the first kill comes
        // before any save.
        ASSERT_LE(b->totalJumps, v) << "round " << round;
        (v == last ? sawOld : sawNew) += 1;
        last = v;
    }
    // Reported and not asserted, because the split between the two depends on timing.
    RecordProperty("killedBeforeTheFirstSaveLanded", sawOld);
    RecordProperty("killedAfterANewSave", sawNew);

    // Whatever the last kill left in the directory must not disturb an ordinary start.
    LogCapture log;
    makeSession();
    EXPECT_EQ(loadFailures(log), 0);
}

// Every input the fuzzer kept is replayed here, so what it once found stays fixed.
TEST(SaveFileCorpus, EveryInputReadsSafely) {
    // The path comes from the build, so the test does not depend on the directory it is started
    // in. A corpus directory that does not exist makes the iterator throw, which fails the test.
    const fs::path corpus = fs::path(LILYHOP_TEST_DIR) / "fuzz_corpus";
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep the line from being read as the
        // declaration of a function. The file is opened in binary mode so that the bytes arrive
        // unchanged.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The check shared with the fuzzer answers with a description of the problem; an empty
        // text means it found none.
        EXPECT_EQ(fuzz::saveFileInputProblem(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path().filename();
        ++inputs;
    }
    // An empty directory would pass without a single input tried, so a minimum is demanded.
    EXPECT_GE(inputs, 10) << "the corpus is missing";
}

}  // namespace
}  // namespace lh
