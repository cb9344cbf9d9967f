#include "state/SessionData.h"

#include <utility>

#include "BuildSettings.h"
#include "platform/core/Log.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Storage.h"
#include "state/DailyCourse.h"

namespace lh {

static_assert(SaveObject::isSafeKey(build::saveKey),
              "LILYHOP_SAVE_KEY: scrambled ASCII would hit a surrogate, U+FEFF or a non-character");

SessionDataStatics& SessionData::statics(Services& services) {
    return services.state->get<SessionDataStatics>();
}

SessionData::SessionData()
    // The key scrambles every save file for the life of the game: a file can only be read with
    // the key that wrote it, so the build setting must never change. Its value 1279848461 is
    // 0x4C48F00D; only the low 16 bits, 0xF00D, take part. The JSON text is pure ASCII, so the
    // scrambled units are 0xF000..0xF07F: all in the Private Use Area, three bytes of UTF-8
    // each, never a surrogate, never U+FEFF that a reader would take for a byte-order mark.
    // SaveObject::isSafeKey checks this at compile time for whatever value the build is given.
    : key(build::saveKey) {}

void SessionData::awake() {
    // The version is scene data; a scene that leaves it out gets the build's version text.
    if (gameversion.empty()) gameversion = build::versionText;
    LoadSessionData();
    jumpsAtLastSuccess_ = totalJumps;
    statics(services()).score = 0;
    statics(services()).CombText = setComb;
    showHighscore(highscore);
}

void SessionData::SaveHighscore() {
    SaveSessionData();
}

SessionData::SaveObject SessionData::makeRecord() const {
    SaveObject record = *this;
    // The file keeps the better of the stored high score and this run's; memory keeps its own
    // value until the next load, so the label and the celebration follow the stored one.
    const int score = services().state ? statics(services()).score : 0;
    if (beatsHighscore(score, highscore, dailyDate(services()) != 0)) record.highscore = score;
    return record;
}

void SessionData::applyRecord(const SaveObject& record) {
    static_cast<SaveObject&>(*this) = record;
}

std::optional<SessionData::SaveObject> SessionData::readBackup(std::string* bytes) {
    Storage* storage = services().storage;
    std::string error;
    ReadFault fault = ReadFault::None;
    std::optional<std::string> backup = storage->readText(kBackupFile, &error, &fault);
    if (!backup) {
        if (fault != ReadFault::Missing) debugLog::line("Backup save not loaded: " + error);
        return std::nullopt;
    }
    std::vector<std::string> skipped;
    std::optional<SaveObject> record = SaveObject::fromSaveFile(*backup, key, &error, &skipped);
    if (!record || !skipped.empty()) {
        debugLog::line("Backup save not loaded: " + storage->pathOf(kBackupFile) + ": " +
                       (record ? "members that do not read" : error));
        return std::nullopt;
    }
    *bytes = std::move(*backup);
    return record;
}

void SessionData::LoadSessionData() {
    Storage* storage = services().storage;
    if (!storage) {
        debugLog::line("No save.");
        return;
    }
    // Half-written copies from a session that was killed mid-save: the real files are whole.
    storage->removeStaleTemporaries(kSaveFile);
    storage->removeStaleTemporaries(kBackupFile);
    std::string error;
    ReadFault fault = ReadFault::None;
    std::optional<std::string> bytes = storage->readText(kSaveFile, &error, &fault);
    // Only the system saying there is no such file means there is no save.
    if (!bytes && fault == ReadFault::Missing) {
        debugLog::line("No save.");
        return;
    }
    if (!bytes && fault == ReadFault::Unreadable) {
        // The file may well be whole (a permission, a passing I/O error): it is the player's
        // record, so this session neither moves it nor writes over it.
        debugLog::line("Save file not loaded: " + error + "; this session will not save");
        keepFile_ = true;
        return;
    }
    std::vector<std::string> skipped;
    std::optional<SaveObject> record;
    if (bytes) {
        record = SaveObject::fromSaveFile(*bytes, key, &error, &skipped);
        if (!record) error = storage->pathOf(kSaveFile) + ": " + error;
    }
    // Either way the original is moved aside before anything replaces it, so a player's history
    // can still be recovered by hand.
    if (!record) {
        keepAsideBeforeSave_ = true;
        std::string backupBytes;
        if (std::optional<SaveObject> backup = readBackup(&backupBytes)) {
            debugLog::line("Save file not loaded: " + error + "; starting from the backup " +
                           storage->pathOf(kBackupFile));
            applyRecord(*backup);
            lastGood_ = std::move(backupBytes);
            return;
        }
        debugLog::line("Save file not loaded: " + error);
        return;
    }
    if (!skipped.empty()) {
        std::string list;
        for (const std::string& s : skipped) list += (list.empty() ? "" : "; ") + s;
        debugLog::line("Save file " + storage->pathOf(kSaveFile) + ": members left at their defaults: " + list);
        keepAsideBeforeSave_ = true;
    } else {
        lastGood_ = std::move(*bytes);
    }
    applyRecord(*record);
}

bool SessionData::keepDamagedFileAside() {
    std::string keptAs, error;
    if (!services().storage->keepAside(kSaveFile, &keptAs, &error)) {
        debugLog::line("Save failed: the file that did not load cannot be kept aside: " + error);
        return false;
    }
    if (!keptAs.empty()) debugLog::line("Save file that did not load kept as " + keptAs);
    return true;
}

void SessionData::SaveSessionData() {
    Storage* storage = services().storage;
    if (!storage) {
        debugLog::line("Save failed: no data directory");
        return;
    }
    if (keepFile_) {
        debugLog::line("Save skipped: the save file could not be read at start");
        return;
    }
    // Said once at the start; the other game's saves are not to be written over.
    if (storage->heldElsewhere()) return;
    std::optional<std::string> bytes = makeRecord().toSaveFile(key);
    if (!bytes) {
        debugLog::line("Save failed: the scrambled text cannot be written as UTF-8");
        return;
    }
    if (keepAsideBeforeSave_) {
        if (!keepDamagedFileAside()) return;
        keepAsideBeforeSave_ = false;
    }
    // The save being replaced is the backup from now on: should the new one be damaged later
    // (a disk, a hand), the next start begins from it instead of from nothing. A backup that
    // cannot be written does not hold up the save itself.
    std::string backupError, error;
    const bool backedUp = !lastGood_ || storage->writeAtomic(kBackupFile, *lastGood_, &backupError);
    if (!storage->writeAtomic(kSaveFile, *bytes, &error)) {
        debugLog::line("Save failed: " + error);
        return;
    }
    if (!backedUp) debugLog::line("Backup save not kept: " + backupError);
    lastGood_ = std::move(*bytes);
}

void saveSession(Scene& scene) {
    if (auto* session = scene.find<SessionData>()) session->SaveSessionData();
}

SessionReport sessionReport(Scene& scene) {
    SessionReport r;
    if (scene.services().state) r.score = SessionData::statics(scene.services()).score;
    const auto* session = scene.find<SessionData>();
    const int best = session ? session->highscore : 0;
    r.highscore = beatsHighscore(r.score, best, dailyDate(scene.services()) != 0) ? r.score : best;
    if (session) r.playtimes = session->totalPlaytimes;
    return r;
}

}  // namespace lh
