#include "course/SessionData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "BuildSettings.h"
#include "course/SecureHelper.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Label.h"
#include "services/AudioManager.h"

namespace lh {

namespace {

// ---- the scrambling key -------------------------------------------------------------------

/// Whether the scrambled JSON text can always be written as UTF-8 and read back unit for unit.
///
/// The JSON text is pure ASCII (units 0x00..0x7F: everything else in the version is escaped),
/// and XOR with k leaves k's bits 7..15 alone, so every scrambled unit falls in the block of 128
/// units that starts at (k & 0xFF80). The key is safe when that block holds no surrogate
/// (D800..DFFF cannot be written as UTF-8), not U+FEFF (a scrambled '{' equal to it would be
/// skipped as a byte-order mark on reading) and not the non-characters FFFE and FFFF.
constexpr bool isSafeKey(int key) {
    const unsigned block = static_cast<uint16_t>(key) & 0xFF80u;
    return !(block >= 0xD800u && block <= 0xDF80u) && block != 0xFE80u && block != 0xFF80u;
}

static_assert(isSafeKey(build::saveKey),
              "LILYHOP_SAVE_KEY: scrambled ASCII would hit a surrogate, U+FEFF or a non-character");

// ---- the record's members, in the file's order --------------------------------------------

using Record = SessionData::SaveObject;

struct TextMember {
    std::string_view key;
    std::string Record::*record;
    std::string SessionData::*session;
};
struct IntMember {
    std::string_view key;
    int Record::*record;
    int SessionData::*session;
};
struct BoolMember {
    std::string_view key;
    bool Record::*record;
    bool SessionData::*session;
};
using Member = std::variant<TextMember, IntMember, BoolMember>;

const std::array<Member, 30> kMembers = {{
    TextMember{"gameversion", &Record::gameversion, &SessionData::gameversion},
    IntMember{"totalJumps", &Record::totalJumps, &SessionData::totalJumps},
    IntMember{"totalSuccesfulJumps", &Record::totalSuccesfulJumps, &SessionData::totalSuccesfulJumps},
    IntMember{"totalFliesCollected", &Record::totalFliesCollected, &SessionData::totalFliesCollected},
    IntMember{"totalPlaytimes", &Record::totalPlaytimes, &SessionData::totalPlaytimes},
    IntMember{"totalCombos", &Record::totalCombos, &SessionData::totalCombos},
    IntMember{"totalDeaths", &Record::totalDeaths, &SessionData::totalDeaths},
    IntMember{"highscore", &Record::highscore, &SessionData::highscore},
    IntMember{"currentSkin", &Record::currentSkin, &SessionData::currentSkin},
    IntMember{"totalRespawns", &Record::totalRespawns, &SessionData::totalRespawns},
    IntMember{"deathByWater", &Record::deathByWater, &SessionData::deathByWater},
    IntMember{"deathBySpider", &Record::deathBySpider, &SessionData::deathBySpider},
    IntMember{"deathByChomp", &Record::deathByChomp, &SessionData::deathByChomp},
    IntMember{"deathByVine", &Record::deathByVine, &SessionData::deathByVine},
    IntMember{"deathBySnail", &Record::deathBySnail, &SessionData::deathBySnail},
    IntMember{"deathByFish", &Record::deathByFish, &SessionData::deathByFish},
    IntMember{"deathByBee", &Record::deathByBee, &SessionData::deathByBee},
    BoolMember{"isUnlockAquired", &Record::isUnlockAquired, &SessionData::isUnlockAquired},
    BoolMember{"unlockBlue", &Record::unlockBlue, &SessionData::unlockBlue},
    BoolMember{"unlockRed", &Record::unlockRed, &SessionData::unlockRed},
    BoolMember{"unlockBoot", &Record::unlockBoot, &SessionData::unlockBoot},
    BoolMember{"unlockChocolate", &Record::unlockChocolate, &SessionData::unlockChocolate},
    BoolMember{"unlockKing", &Record::unlockKing, &SessionData::unlockKing},
    BoolMember{"unlockSkeleton", &Record::unlockSkeleton, &SessionData::unlockSkeleton},
    BoolMember{"unlockMedal", &Record::unlockMedal, &SessionData::unlockMedal},
    BoolMember{"unlockGolden", &Record::unlockGolden, &SessionData::unlockGolden},
    BoolMember{"unlockHalloween", &Record::unlockHalloween, &SessionData::unlockHalloween},
    BoolMember{"unlockSanta", &Record::unlockSanta, &SessionData::unlockSanta},
    BoolMember{"unlockAstronaut", &Record::unlockAstronaut, &SessionData::unlockAstronaut},
    BoolMember{"unlockKnight", &Record::unlockKnight, &SessionData::unlockKnight},
}};

std::string_view keyOf(const Member& m) {
    return std::visit([](const auto& x) { return x.key; }, m);
}

const Member* findMember(std::u16string_view key) {
    for (const Member& m : kMembers) {
        std::string_view k = keyOf(m);
        if (k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin())) return &m;
    }
    return nullptr;
}

// ---- writing ------------------------------------------------------------------------------

constexpr char16_t kReplacement = 0xFFFD;

/// The UTF-16 units of UTF-8 text. A byte that does not belong to a well-formed sequence stands
/// for one U+FFFD, so that a version text of bad bytes still saves.
std::u16string unitsOf(std::string_view utf8) {
    if (std::optional<std::u16string> units = SecureHelper::fromUtf8(utf8)) return *units;
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        // One character at a time, so that a bad byte does not take its neighbours with it.
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::optional<std::u16string> one;
        if (i + len <= utf8.size()) one = SecureHelper::fromUtf8(utf8.substr(i, len));
        if (one && !one->empty()) {
            out += *one;
            i += len;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

void appendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char16_t u : unitsOf(utf8)) {
        switch (u) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u >= 0x80) {
                    // Outside ASCII, one escape per UTF-16 unit: a character above U+FFFF
                    // becomes its surrogate pair, which JSON spells as two escapes.
                    out += "\\u";
                    for (int shift = 12; shift >= 0; shift -= 4)
                        out += kHex[(u >> shift) & 0xF];
                } else {
                    out += static_cast<char>(u);
                }
        }
    }
    out += '"';
}

// ---- reading ------------------------------------------------------------------------------

/// A strict reader of one JSON text given as UTF-16 units. Values of keys the record does not
/// know are checked and skipped; nesting is limited so that no input can exhaust the stack.
class JsonReader {
public:
    explicit JsonReader(std::u16string_view text) : s_(text) {}

    std::optional<Record> readRecord(std::string* error) {
        Record record;
        skipSpace();
        if (!readObject(record)) return fail(error);
        skipSpace();
        if (pos_ != s_.size()) {
            problem_ = "text after the object";
            return fail(error);
        }
        return record;
    }

private:
    static constexpr int kMaxDepth = 64;

    std::optional<Record> fail(std::string* error) const {
        if (error) *error = problem_ + " at unit " + std::to_string(pos_);
        return std::nullopt;
    }
    bool problem(const char* what) {
        if (problem_.empty()) problem_ = what;
        return false;
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    /// The next unit; past the end a NUL, which no caller looks for.
    char16_t peek() const { return atEnd() ? u'\0' : s_[pos_]; }
    /// Steps over `c` if it comes next.
    bool take(char16_t c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    void skipSpace() {
        while (!atEnd() && (s_[pos_] == u' ' || s_[pos_] == u'\t' || s_[pos_] == u'\n' || s_[pos_] == u'\r'))
            ++pos_;
    }
    bool expect(char16_t c, const char* what) { return take(c) || problem(what); }
    bool literal(std::u16string_view word) {
        if (s_.substr(pos_, word.size()) != word) return problem("not a JSON value");
        pos_ += word.size();
        return true;
    }

    bool readObject(Record& record) {
        if (!expect(u'{', "not a JSON object")) return false;
        skipSpace();
        if (take(u'}')) return true;
        for (;;) {
            skipSpace();
            std::u16string key;
            if (!readString(key)) return false;
            skipSpace();
            if (!expect(u':', "':' missing after a key")) return false;
            skipSpace();
            const Member* m = findMember(key);
            if (!(m ? readMember(*m, record) : skipValue(1))) return false;
            skipSpace();
            if (take(u',')) continue;
            return expect(u'}', "',' or '}' missing in the object");
        }
    }

    bool readMember(const Member& m, Record& record) {
        return std::visit(
            [&](const auto& x) -> bool {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, TextMember>) {
                    std::u16string units;
                    if (!readString(units)) return problem("the version is not a string");
                    record.*x.record = toText(units);
                    return true;
                } else if constexpr (std::is_same_v<T, IntMember>) {
                    return readInt(record.*x.record);
                } else {
                    bool value = peek() == u't';
                    if (peek() != u't' && peek() != u'f') return problem("a flag is not true or false");
                    if (!literal(value ? u"true" : u"false")) return false;
                    record.*x.record = value;
                    return true;
                }
            },
            m);
    }

    /// The units of a string as UTF-8; a surrogate without its partner becomes U+FFFD.
    static std::string toText(const std::u16string& units) {
        std::u16string clean;
        clean.reserve(units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            char16_t u = units[i];
            bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
            if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                clean += u;
                clean += units[++i];
            } else if (high || low) {
                clean += kReplacement;
            } else {
                clean += u;
            }
        }
        return SecureHelper::toUtf8(clean).value_or(std::string());
    }

    static int hexValue(char16_t c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    }

    bool readString(std::u16string& out) {
        if (!expect(u'"', "a string was expected")) return false;
        for (;;) {
            if (atEnd()) return problem("a string is not closed");
            char16_t c = s_[pos_++];
            if (c == u'"') return true;
            if (c < 0x20) return problem("a control character inside a string");
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (atEnd()) return problem("a string is not closed");
            switch (s_[pos_++]) {
                case u'"':
                    out += u'"';
                    break;
                case u'\\':
                    out += u'\\';
                    break;
                case u'/':
                    out += u'/';
                    break;
                case u'b':
                    out += u'\b';
                    break;
                case u'f':
                    out += u'\f';
                    break;
                case u'n':
                    out += u'\n';
                    break;
                case u'r':
                    out += u'\r';
                    break;
                case u't':
                    out += u'\t';
                    break;
                case u'u': {
                    unsigned v = 0;
                    for (int n = 0; n < 4; ++n) {
                        int h = atEnd() ? -1 : hexValue(s_[pos_]);
                        if (h < 0) return problem("a bad \\u escape");
                        v = v * 16 + static_cast<unsigned>(h);
                        ++pos_;
                    }
                    out += static_cast<char16_t>(v);
                    break;
                }
                default:
                    return problem("an unknown escape");
            }
        }
    }

    /// Reads a JSON number's extent; `integral` tells whether it had no fraction and no exponent.
    bool scanNumber(bool& integral) {
        const size_t start = pos_;
        integral = true;
        auto digits = [&] {
            size_t from = pos_;
            while (!atEnd() && s_[pos_] >= u'0' && s_[pos_] <= u'9')
                ++pos_;
            return pos_ - from;
        };
        take(u'-');
        if (!take(u'0') && digits() == 0) {
            pos_ = start;
            return problem("not a JSON value");
        }
        if (take(u'.')) {
            integral = false;
            if (digits() == 0) return problem("a bad number");
        }
        if (take(u'e') || take(u'E')) {
            integral = false;
            if (!take(u'+')) take(u'-');
            if (digits() == 0) return problem("a bad number");
        }
        return true;
    }

    bool readInt(int& out) {
        const size_t start = pos_;
        bool integral = false;
        if (!scanNumber(integral)) return problem("a counter is not a number");
        if (!integral) return problem("a counter is not a whole number");
        std::string ascii(s_.begin() + static_cast<std::ptrdiff_t>(start),
                          s_.begin() + static_cast<std::ptrdiff_t>(pos_));
        int value = 0;
        auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        if (ec != std::errc() || end != ascii.data() + ascii.size()) return problem("a counter is out of range");
        out = value;
        return true;
    }

    bool skipValue(int depth) {
        if (depth > kMaxDepth) return problem("nested too deeply");
        skipSpace();
        switch (peek()) {
            case u'{': {
                ++pos_;
                skipSpace();
                if (take(u'}')) return true;
                for (;;) {
                    skipSpace();
                    std::u16string ignored;
                    if (!readString(ignored)) return false;
                    skipSpace();
                    if (!expect(u':', "':' missing after a key")) return false;
                    if (!skipValue(depth + 1)) return false;
                    skipSpace();
                    if (take(u',')) continue;
                    return expect(u'}', "',' or '}' missing in an object");
                }
            }
            case u'[': {
                ++pos_;
                skipSpace();
                if (take(u']')) return true;
                for (;;) {
                    if (!skipValue(depth + 1)) return false;
                    skipSpace();
                    if (take(u',')) continue;
                    return expect(u']', "',' or ']' missing in an array");
                }
            }
            case u'"': {
                std::u16string ignored;
                return readString(ignored);
            }
            case u't':
                return literal(u"true");
            case u'f':
                return literal(u"false");
            case u'n':
                return literal(u"null");
            default: {
                bool integral = false;
                return scanNumber(integral);
            }
        }
    }

    std::u16string_view s_;
    size_t pos_ = 0;
    std::string problem_;
};

}  // namespace

// ---- the record ---------------------------------------------------------------------------

std::string SessionData::SaveObject::toJson() const {
    std::string out = "{";
    for (const Member& m : kMembers) {
        if (out.size() > 1) out += ',';
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                out += '"';
                out += x.key;
                out += "\":";
                if constexpr (std::is_same_v<T, TextMember>)
                    appendJsonString(out, this->*x.record);
                else if constexpr (std::is_same_v<T, IntMember>)
                    out += std::to_string(this->*x.record);
                else
                    out += (this->*x.record) ? "true" : "false";
            },
            m);
    }
    return out + "}";
}

std::optional<SessionData::SaveObject> SessionData::SaveObject::fromJson(std::u16string_view text, std::string* error) {
    return JsonReader(text).readRecord(error);
}

std::optional<std::string> SessionData::encodeSaveFile(const SaveObject& record, int key) {
    const std::string json = record.toJson();
    const std::u16string units(json.begin(), json.end());  // the text is ASCII: one unit per byte
    return SecureHelper::toUtf8(SecureHelper::EncryptDecrypt(units, key));
}

std::optional<SessionData::SaveObject> SessionData::decodeSaveFile(std::string_view bytes, int key,
                                                                   std::string* error) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::optional<std::u16string> units = SecureHelper::fromUtf8(bytes);
    if (!units) {
        if (error) *error = "not UTF-8";
        return std::nullopt;
    }
    return SaveObject::fromJson(SecureHelper::EncryptDecrypt(*units, key), error);
}

// ---- the session --------------------------------------------------------------------------

SessionDataStatics& SessionData::statics(Services& services) {
    return services.state->get<SessionDataStatics>();
}

SessionData::SessionData()
    // The key scrambles every save file for the life of the game: a file can only be read with
    // the key that wrote it, so the build setting must never change. Its value 1279848461 is
    // 0x4C48F00D; only the low 16 bits, 0xF00D, take part. The JSON text is pure ASCII, so the
    // scrambled units are 0xF000..0xF07F: all in the Private Use Area, three bytes of UTF-8
    // each, never a surrogate, never U+FEFF that a reader would take for a byte-order mark.
    // isSafeKey checks this at compile time for whatever value the build is given.
    : key(build::saveKey) {}

void SessionData::awake() {
    // The version is scene data; a scene that leaves it out gets the build's version text.
    if (gameversion.empty()) gameversion = build::versionText;
    LoadSessionData();
    statics(services()).score = 0;
    statics(services()).CombText = setComb;
    showHighscore(highscore);
}

void SessionData::update() {
    const int score = statics(services()).score;
    if (scoreUI) scoreUI->setText(std::to_string(score));
    _score = score;
    if (isHighscoreReached) {
        showHighscore(_score);
    } else if (highscore < score && highscore >= 1) {
        if (Entity* frog = scene().findWithTag("Player")) celebrate(*frog);
    }
    if (services().input && services().input->keyWentDown(Key::E)) {
        highscore = 0;
        SaveHighscore();
    }
}

void SessionData::celebrate(Entity& frog) {
    if (auto* audio = scene().find<AudioManager>()) audio->Play("HighscoreSFX");
    const Body* body = frog.get<Body>();
    const Vec2 at = body ? body->position() : Vec2{frog.position().x, frog.position().y};
    if (HighText) scene().instantiate(*HighText, Vec3{at.x, at.y + 0.35f, 0}, entity().rotation());
    isHighscoreReached = true;
    showHighscore(_score);
}

void SessionData::showHighscore(int value) {
    if (highscoreUI) highscoreUI->setText("HIGHSCORE: " + std::to_string(value));
}

void SessionData::SaveHighscore() {
    SaveSessionData();
}

SessionData::SaveObject SessionData::makeRecord() const {
    SaveObject record;
    for (const Member& m : kMembers)
        std::visit([&](const auto& x) { record.*x.record = this->*x.session; }, m);
    // The file keeps the better of the stored high score and this run's; memory keeps its own
    // value until the next load, so the label and the celebration follow the stored one.
    const int score = services().state ? statics(services()).score : 0;
    if (highscore < score) record.highscore = score;
    return record;
}

void SessionData::applyRecord(const SaveObject& record) {
    for (const Member& m : kMembers)
        std::visit([&](const auto& x) { this->*x.session = record.*x.record; }, m);
}

void SessionData::LoadSessionData() {
    Storage* storage = services().storage;
    // Half-written copies from a session that was killed mid-save: the real file is whole.
    if (storage) storage->removeStaleTemporaries(kSaveFile);
    if (!storage || !storage->exists(kSaveFile)) {
        debugLog::line("No save.");
        return;
    }
    std::string error;
    std::optional<SaveObject> record;
    if (std::optional<std::string> bytes = storage->readText(kSaveFile, &error))
        record = decodeSaveFile(*bytes, key, &error);
    if (!record) {
        // The session goes on with the scene's values; the file is moved aside before anything
        // replaces it, so a player's history can still be recovered by hand.
        debugLog::line("Save file not loaded: " + error);
        keepAsideBeforeSave_ = true;
        return;
    }
    applyRecord(*record);
}

bool SessionData::keepDamagedFileAside() {
    Storage& storage = *services().storage;
    if (!storage.exists(kSaveFile)) return true;
    std::string name(kDamagedFile);
    for (int n = 2; storage.exists(name); ++n)
        name = std::string(kDamagedFile) + "." + std::to_string(n);
    std::string error;
    if (!storage.rename(kSaveFile, name, &error)) {
        debugLog::line("Save failed: the file that did not load cannot be kept aside: " + error);
        return false;
    }
    debugLog::line("Save file that did not load kept as " + name);
    return true;
}

void SessionData::SaveSessionData() {
    Storage* storage = services().storage;
    if (!storage) {
        debugLog::line("Save failed: no data directory");
        return;
    }
    std::optional<std::string> bytes = encodeSaveFile(makeRecord(), key);
    if (!bytes) {
        debugLog::line("Save failed: the scrambled text cannot be written as UTF-8");
        return;
    }
    if (keepAsideBeforeSave_) {
        if (!keepDamagedFileAside()) return;
        keepAsideBeforeSave_ = false;
    }
    std::string error;
    if (!storage->writeAtomic(kSaveFile, *bytes, &error)) debugLog::line("Save failed: " + error);
}

void saveSession(Scene& scene) {
    if (auto* session = scene.find<SessionData>()) session->SaveSessionData();
}

SessionReport sessionReport(Scene& scene) {
    SessionReport r;
    if (scene.services().state) r.score = SessionData::statics(scene.services()).score;
    const auto* session = scene.find<SessionData>();
    r.highscore = std::max(session ? session->highscore : 0, r.score);
    return r;
}

}  // namespace lh
