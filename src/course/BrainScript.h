#pragma once
#include <deque>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

class ChunkTemplate;
class EntityTemplate;
class Scene;

/// The course spawner. Places chunks one after another, each with its origin on the "End"
/// marker of the one before, draws the next chunk from the list of the current difficulty
/// stage, and moves on through the stages as the count of placed chunks grows. The point
/// markers ask it for more chunks as the frog nears the end of what is built.
class BrainScript : public Behaviour {
public:
    /// The difficulty schedule names stages 0 to 6.
    static constexpr int kStagesNeeded = 7;

    /// The list the next chunk is drawn from ("template" in data: the word is reserved here).
    const ChunkTemplate* template_ = nullptr;
    /// The difficulty stages by number.
    std::vector<const ChunkTemplate*> allTemplates;
    /// The start draws no first chunk from stage 0: its repeats begin with `defaultChunk`.
    bool debugMode = false;
    /// The chunk a debug start places.
    const EntityTemplate* defaultChunk = nullptr;
    /// Kept for the scene's own bookkeeping; the spawner does not read it.
    std::vector<const EntityTemplate*> chunks;
    /// The chunk the next Spawn places.
    const EntityTemplate* next_to_spawn = nullptr;
    /// The last chunk's "Spawn" marker, in world units from the chunk's origin; nothing reads it.
    Vec3 spawn_vector;
    /// Where the next chunk's origin goes: the last chunk's "End", in world units.
    Vec3 previous_position;
    /// Chunks placed so far.
    int chunks_spawned = 0;
    /// Point markers counted so far, landed on or jumped over.
    int current_chunk = 0;
    /// Chunks placed at the start after the first, and at every refill.
    int repeatSpawn = 0;

private:
    // Scenery lists for whoever dresses the course; the spawner itself never reads them.
    const ChunkTemplate* cavern_biome = nullptr;
    const ChunkTemplate* cavern_transition_biome = nullptr;
    const ChunkTemplate* rocky_biome = nullptr;

public:
    void Spawn();
    void ChangeLevelDifficulty();
    void SpawnRepeat(int repeats);

    /// A chunk the course has switched off behind the frog. Nothing ever switches one on
    /// again, so once it lies kFreeBehind behind the frog it is destroyed: a long run must not
    /// keep every chunk it ever placed, nor their bodies in the physics world.
    void switchedOff(Entity& chunk, float endX);
    void freeChunksFarBehind(float frogX);
    /// World units between a switched-off chunk's "End" and the frog before the chunk goes:
    /// far beyond the screen and any shot, backward ones included.
    static constexpr float kFreeBehind = 30.0f;

    /// The stage whose list chunk `number` (1 for the first placed) is drawn from by the
    /// schedule: 0 up to chunk 3, then 1, 2, 3, 4, 5, 6 (the castle) and 2 for ever after.
    static int stageOfChunk(int number);
    /// The first chunk of the course after the castle.
    static int firstChunkAfterCastle();
    /// The x of the origins of the last kStartsKept chunks placed, in the order placed: where
    /// one place of the course ends and the next begins, for the light and the run report.
    /// Chunk `firstStartKept()` (1 for the first placed) is at the front. Only the last few are
    /// kept: a chunk that far behind has long been destroyed, and a deep run must not keep a
    /// start for every chunk it ever placed.
    const std::deque<float>& chunkStarts() const { return chunkStarts_; }
    int firstStartKept() const { return chunks_spawned - static_cast<int>(chunkStarts_.size()) + 1; }
    static constexpr size_t kStartsKept = 64;

    void start() override;
    void update() override;

private:
    void chooseNext();

    struct SwitchedOff {
        EntityRef chunk;
        float endX;  // an inactive chunk's children are no longer found
    };
    std::vector<SwitchedOff> switchedOff_;
    std::deque<float> chunkStarts_;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("template", &BrainScript::template_)
            .field("allTemplates", &BrainScript::allTemplates)
            .field("debugMode", &BrainScript::debugMode)
            .field("defaultChunk", &BrainScript::defaultChunk)
            .field("chunks", &BrainScript::chunks)
            .field("next_to_spawn", &BrainScript::next_to_spawn)
            .field("spawn_vector", &BrainScript::spawn_vector)
            .field("previous_position", &BrainScript::previous_position)
            .field("chunks_spawned", &BrainScript::chunks_spawned)
            .field("current_chunk", &BrainScript::current_chunk)
            .field("repeatSpawn", &BrainScript::repeatSpawn)
            .field("cavern_biome", &BrainScript::cavern_biome)
            .field("cavern_transition_biome", &BrainScript::cavern_transition_biome)
            .field("rocky_biome", &BrainScript::rocky_biome);
    }
};

/// Checks a spawner's chunk library against the limits its schedule relies on: at least seven
/// stages, a scene list and every stage with at least one chunk, every chunk with a direct
/// child named "End" and its root tagged "Chunk". Throws LoadError with one line naming the
/// file at fault; `sceneFile` names the scene for the spawner's own fields.
void checkChunkLibrary(const BrainScript& brain, Scene& scene, std::string_view sceneFile);
/// The same for every active spawner of the scene.
void checkChunkLibraries(Scene& scene, std::string_view sceneFile);

}  // namespace lh
