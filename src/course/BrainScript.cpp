/*
 * Builds the course chunk by chunk and checks the chunk lists it draws from. Each Spawn places the
 * chunk chosen beforehand, moves previous_position to its "End", lets the count of placed chunks
 * pick the list, and draws the following chunk, so the choice runs one placement ahead. Chunks
 * switched off behind the frog wait in a list until they are far enough back to be destroyed. The
 * checks at the end throw LoadError for faults that Spawn itself would pass over, such as a
 * missing "End".
 */
#include "course/BrainScript.h"

#include <iterator>
#include <string>
#include <unordered_set>

#include "course/ChunkTemplate.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "state/DailyCourse.h"
#include "state/DebugKeys.h"

namespace lh {

namespace {

// The difficulty schedule: when the count of placed chunks reaches `placed`, the next chunks
// come from stage `stage`. Chunk 1 is stage 0, chunks 2-3 the scene's list, then 4-12 stage 1,
// 13-24 stage 2, 25 stage 3, 26 stage 4, 27-30 stage 5, 31 stage 6, and stage 2 for ever.
struct StageSwitch {
    int placed;
    int stage;
};
// Keep this ascending by `placed`: stageOfChunk lets the last entry passed win, and
// firstChunkAfterCastle takes the final entry as the castle's end, 31 + 1 = 32.
constexpr StageSwitch kSchedule[] = {{3, 1}, {12, 2}, {24, 3}, {25, 4}, {26, 5}, {30, 6}, {31, 2}};

Entity* directChildTagged(const Entity& e, std::string_view tag) {
    for (Entity* c : e.children())
        if (c->compareTag(tag)) return c;
    return nullptr;
}

}  // namespace

void BrainScript::start() {
    // Comes before any draw: in a daily run it sets the stream back to its date, so a draw made
    // earlier would not belong to the repeatable course.
    beginCourse(services());
    if (debugMode) {
        // A debug start skips the extra Spawn below: with repeatSpawn at 3 it builds 3 chunks, a
        // normal start 4. Without a defaultChunk the data's next_to_spawn stands.
        if (defaultChunk) next_to_spawn = defaultChunk;
    } else {
        const ChunkTemplate* first = allTemplates.empty() ? nullptr : allTemplates[0];
        if (first && !first->Chunks.empty())
            next_to_spawn = first->Chunks[courseRandom(services()).range(0, static_cast<int>(first->Chunks.size()))];
        Spawn();
    }
    for (int i = 0; i < repeatSpawn; ++i)
        Spawn();
}

void BrainScript::update() {
    if (debugKeysOn(services()) && services().input && services().input->keyWentDown(Key::Space)) Spawn();
}

void BrainScript::Spawn() {
    if (!next_to_spawn) {
        debugLog::line("BrainScript: no chunk to spawn");
        return;
    }
    ++chunks_spawned;
    notePlacedChunk(services(), next_to_spawn->assetName());
    // Read before previous_position moves on, so this is the new chunk's own origin.
    // firstStartKept relies on one start per count: after 70 chunks from zero, 64 starts remain
    // and the front one is chunk 70 - 64 + 1 = 7.
    chunkStarts_.push_back(previous_position.x);
    if (chunkStarts_.size() > kStartsKept) chunkStarts_.pop_front();
    Entity& chunk = scene().instantiate(*next_to_spawn, previous_position, entity().rotation());
    if (Entity* marker = directChildTagged(chunk, "Spawn")) spawn_vector = marker->localPosition();
    if (Entity* end = chunk.child("End")) previous_position = end->position();
    // The list must change before the draw: at count 3 stage 1 comes into force, and chunk 4 is
    // already drawn from it. Swapped, the switches would come one chunk late.
    ChangeLevelDifficulty();
    chooseNext();
}

void BrainScript::chooseNext() {
    if (!template_ || template_->Chunks.empty()) return;
    const int r = courseRandom(services()).range(0, static_cast<int>(template_->Chunks.size()));
    next_to_spawn = template_->Chunks[r];
}

void BrainScript::ChangeLevelDifficulty() {
    if (allTemplates.empty()) return;
    // Matches the count exactly, so between entries the list in force stays. Spawn adds one at a
    // time and calls this after each, so it steps over no entry.
    for (const StageSwitch& s : kSchedule)
        if (chunks_spawned == s.placed && s.stage < static_cast<int>(allTemplates.size()))
            template_ = allTemplates[s.stage];
}

int BrainScript::stageOfChunk(int number) {
    // Chunk n is drawn from the list in force after placement n - 1.
    int stage = 0;
    // No early exit, as later entries overwrite earlier ones: number 13 passes 3 and 12, giving
    // stage 2, while number 12 passes only 3, giving stage 1.
    for (const StageSwitch& s : kSchedule)
        if (number > s.placed) stage = s.stage;
    return stage;
}

int BrainScript::firstChunkAfterCastle() { return std::end(kSchedule)[-1].placed + 1; }

void BrainScript::switchedOff(Entity& chunk, float endX) { switchedOff_.push_back({chunk.ref(), endX}); }

void BrainScript::freeChunksFarBehind(float frogX) {
    // Few are ever waiting here: only those switched off within the last kFreeBehind units.
    std::erase_if(switchedOff_, [&](const SwitchedOff& s) {
        // With the frog at x 100, an "End" at 70 still stays and one at 69 goes.
        if (s.endX >= frogX - kFreeBehind) return false;
        // A chunk switched on again by someone else is theirs to keep.
        if (Entity* chunk = s.chunk.get(); chunk && !chunk->activeSelf()) scene().destroy(chunk);
        return true;
    });
}

void BrainScript::SpawnRepeat(int /*repeats*/) {
    for (int i = 0; i < repeatSpawn; ++i)
        Spawn();
}

// ---- the library's limits ------------------------------------------------------------------

namespace {

std::string fileOf(const DataAsset& a) {
    return a.assetName() + ".json";
}
std::string fileOf(const EntityTemplate& t) {
    return t.assetName() + ".json";
}

/// A chunk must say where the next one begins and be findable for the clean-up behind the frog.
void checkChunk(const EntityTemplate& chunk, Scene& scene, const std::string& listedIn) {
    // A copy that never runs: built, looked at, thrown away.
    Entity& probe = chunk.build(scene, nullptr);
    // What the messages need is copied before the probe is discarded, and the throws come after,
    // so a failed check leaves no copy behind; `end` is then only compared with null.
    const bool tagged = probe.compareTag("Chunk");
    const std::string tag = probe.tag();
    const Entity* end = probe.childAny("End");
    const bool endActive = end && end->activeSelf();
    scene.discardUnfinished(probe);
    if (!end)
        throw LoadError(fileOf(chunk) + ": /children: a chunk needs a direct child named \"End\" (listed in " +
                        listedIn + ")");
    if (!endActive)
        throw LoadError(fileOf(chunk) + ": /children: the chunk's \"End\" child must be active (listed in " + listedIn +
                        ")");
    if (!tagged)
        throw LoadError(fileOf(chunk) + ": /tag: a chunk's root must be tagged \"Chunk\", not \"" + tag +
                        "\" (listed in " + listedIn + ")");
}

/// Lists and chunks already looked at: stages may share lists, and lists chunks.
using Checked = std::unordered_set<const void*>;

void checkList(const ChunkTemplate& list, Scene& scene, Checked& checked) {
    // One set holds the addresses of lists and chunks alike, so a chunk shared by lists is built
    // once and an error names the first list that holds it.
    if (!checked.insert(&list).second) return;
    if (list.Chunks.empty()) throw LoadError(fileOf(list) + ": /Chunks: a stage needs at least one chunk");
    for (size_t i = 0; i < list.Chunks.size(); ++i) {
        const std::string where = fileOf(list) + " /Chunks/" + std::to_string(i);
        if (!list.Chunks[i]) throw LoadError(fileOf(list) + ": /Chunks/" + std::to_string(i) + ": no chunk given");
        if (checked.insert(list.Chunks[i]).second) checkChunk(*list.Chunks[i], scene, where);
    }
}

}  // namespace

void checkChunkLibrary(const BrainScript& brain, Scene& scene, std::string_view sceneFile) {
    Checked checked;
    const std::string at = std::string(sceneFile) + ": BrainScript on \"" + brain.entity().name() + "\": ";
    if (brain.allTemplates.size() < BrainScript::kStagesNeeded)
        throw LoadError(at + "\"allTemplates\" holds " + std::to_string(brain.allTemplates.size()) +
                        " stages; the difficulty schedule needs " + std::to_string(BrainScript::kStagesNeeded));
    for (size_t i = 0; i < brain.allTemplates.size(); ++i) {
        if (!brain.allTemplates[i]) throw LoadError(at + "\"allTemplates\"/" + std::to_string(i) + ": no stage given");
        checkList(*brain.allTemplates[i], scene, checked);
    }
    if (!brain.template_) throw LoadError(at + "\"template\" (the list of chunks 2 and 3) is not set");
    checkList(*brain.template_, scene, checked);
    // Both are optional and bypass the set, so a chunk that is also in a list is built a second
    // time.
    if (brain.defaultChunk) checkChunk(*brain.defaultChunk, scene, std::string(sceneFile) + " \"defaultChunk\"");
    if (brain.next_to_spawn) checkChunk(*brain.next_to_spawn, scene, std::string(sceneFile) + " \"next_to_spawn\"");
}

void checkChunkLibraries(Scene& scene, std::string_view sceneFile) {
    for (const BrainScript* brain : scene.findAll<BrainScript>())
        checkChunkLibrary(*brain, scene, sceneFile);
}

}  // namespace lh
