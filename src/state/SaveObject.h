#pragma once
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

/// Everything the save file holds. A fresh record is all zeros, all false and an empty version.
///
/// The file is the record as compact JSON, every UTF-16 unit of it XORed with the low 16 bits of
/// a key, stored as UTF-8. The members, their keys and the file's order of them are all in
/// describe: the writer, the reader and the comparison go through it, so a member added there
/// is saved, loaded and compared everywhere at once.
class SaveObject {
public:
    std::string gameversion;
    int totalJumps = 0;
    int totalSuccesfulJumps = 0;
    int totalFliesCollected = 0;
    int totalPlaytimes = 0;
    int totalCombos = 0;
    int totalDeaths = 0;
    int highscore = 0;
    int currentSkin = 0;
    int totalRespawns = 0;
    int deathByWater = 0;
    int deathBySpider = 0;
    int deathByChomp = 0;
    int deathByVine = 0;
    int deathBySnail = 0;
    int deathByFish = 0;
    int deathByBee = 0;
    bool isUnlockAquired = false;
    bool unlockBlue = false;
    bool unlockRed = false;
    bool unlockBoot = false;
    bool unlockChocolate = false;
    bool unlockKing = false;
    bool unlockSkeleton = false;
    bool unlockMedal = false;
    bool unlockGolden = false;
    bool unlockHalloween = false;
    bool unlockSanta = false;
    bool unlockAstronaut = false;
    bool unlockKnight = false;

    /// Every saved member by its key, in the file's order. The file's writer, reader and
    /// comparison go through it (forEachMember), and so does the scene data of the session,
    /// which can set every saved member: a member added here is saved, loaded, compared and
    /// settable at once.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("gameversion", &SaveObject::gameversion)
            .field("totalJumps", &SaveObject::totalJumps)
            .field("totalSuccesfulJumps", &SaveObject::totalSuccesfulJumps)
            .field("totalFliesCollected", &SaveObject::totalFliesCollected)
            .field("totalPlaytimes", &SaveObject::totalPlaytimes)
            .field("totalCombos", &SaveObject::totalCombos)
            .field("totalDeaths", &SaveObject::totalDeaths)
            .field("highscore", &SaveObject::highscore)
            .field("currentSkin", &SaveObject::currentSkin)
            .field("totalRespawns", &SaveObject::totalRespawns)
            .field("deathByWater", &SaveObject::deathByWater)
            .field("deathBySpider", &SaveObject::deathBySpider)
            .field("deathByChomp", &SaveObject::deathByChomp)
            .field("deathByVine", &SaveObject::deathByVine)
            .field("deathBySnail", &SaveObject::deathBySnail)
            .field("deathByFish", &SaveObject::deathByFish)
            .field("deathByBee", &SaveObject::deathByBee)
            .field("isUnlockAquired", &SaveObject::isUnlockAquired)
            .field("unlockBlue", &SaveObject::unlockBlue)
            .field("unlockRed", &SaveObject::unlockRed)
            .field("unlockBoot", &SaveObject::unlockBoot)
            .field("unlockChocolate", &SaveObject::unlockChocolate)
            .field("unlockKing", &SaveObject::unlockKing)
            .field("unlockSkeleton", &SaveObject::unlockSkeleton)
            .field("unlockMedal", &SaveObject::unlockMedal)
            .field("unlockGolden", &SaveObject::unlockGolden)
            .field("unlockHalloween", &SaveObject::unlockHalloween)
            .field("unlockSanta", &SaveObject::unlockSanta)
            .field("unlockAstronaut", &SaveObject::unlockAstronaut)
            .field("unlockKnight", &SaveObject::unlockKnight);
    }

    /// Calls `visit(key, &SaveObject::member)` for every saved member, in the file's order.
    template <class Visit>
    static void forEachMember(Visit&& visit) {
        MemberVisitor<Visit> members{visit};
        describe(members);
    }

    /// Adds to a lifetime total, which stops at the largest int instead of wrapping round to a
    /// negative number (and never goes below zero).
    static void countUp(int& counter, long long amount = 1) {
        const long long sum = counter + amount;
        counter = sum > INT_MAX ? INT_MAX : sum < 0 ? 0 : static_cast<int>(sum);
    }

    /// Two records are equal when they save the same file.
    bool operator==(const SaveObject& other) const;

    /// One line of compact JSON: every member in the file's order, no white space. Characters
    /// outside ASCII in the version are written as \uXXXX escapes, so the text is pure ASCII
    /// whatever the version holds.
    std::string toJson() const;
    /// Parses JSON text (UTF-8): members matched by key in any order, the last of a key that
    /// occurs twice counting, unknown keys skipped whatever their value, missing ones left at the
    /// fresh record's value. A known key with a value of another type or out of an int's range
    /// keeps the fresh value too, and `*skipped` gets one line for it. Nothing (and `*error`
    /// says why) for text that is not one JSON object.
    static std::optional<SaveObject> fromJson(std::string_view text, std::string* error = nullptr,
                                              std::vector<std::string>* skipped = nullptr);

    /// Whether every record scrambled with `key` can be written as UTF-8 and read back.
    ///
    /// The JSON text is pure ASCII (units 0x00..0x7F), and XOR with the key leaves its bits 7..15
    /// alone, so every scrambled unit falls in the block of 128 units that starts at
    /// (key & 0xFF80). The key is safe when that block holds no surrogate (D800..DFFF cannot be
    /// written as UTF-8), not U+FEFF (a scrambled '{' equal to it would be skipped as a
    /// byte-order mark on reading) and not the non-characters FFFE and FFFF.
    static constexpr bool isSafeKey(int key) {
        const unsigned block = static_cast<std::uint16_t>(key) & 0xFF80u;
        return !(block >= 0xD800u && block <= 0xDF80u) && block != 0xFE80u && block != 0xFF80u;
    }
    /// The bytes of the save file: the JSON scrambled with `key`, UTF-8 without a byte-order
    /// mark. Nothing if the scrambled text cannot be written as UTF-8 (a key that turns a
    /// character into a surrogate).
    std::optional<std::string> toSaveFile(int key) const;
    /// The record in the bytes of a save file (a leading UTF-8 byte-order mark is skipped), or
    /// nothing with `*error` saying why; members skipped as fromJson says.
    static std::optional<SaveObject> fromSaveFile(std::string_view bytes, int key, std::string* error = nullptr,
                                                  std::vector<std::string>* skipped = nullptr);

private:
    // What forEachMember hands to describe: passes each member on to the visit.
    template <class Visit>
    struct MemberVisitor {
        Visit& visit;
        template <class M>
        MemberVisitor& field(std::string_view key, M SaveObject::*member) {
            visit(key, member);
            return *this;
        }
    };
};

}  // namespace lh
