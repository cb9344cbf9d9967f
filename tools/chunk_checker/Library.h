#pragma once
// The chunk library as the checker sees it: the play scene's lists and schedule, how the scene
// stands the frog, and each chunk as geometry (walkable tops, walls, its water line). Everything
// here is read from the data, built without running a frame.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lh {
class ChunkTemplate;
class EntityTemplate;
class Game;
class Scene;
}  // namespace lh

namespace chunkcheck {

std::string fmt(float v);

// How the play scene stands the frog and looks at it, and the frog's size from its collider.
struct PlaySetup {
    lh::Vec2 frogStart;
    float frogHalfWidth = 0;   // units: half the width of the frog's collider
    float frogHalfHeight = 0;  // units: how high the frog's centre stands above the top it stands on
    float hookAboveFrog = 0;   // units: where the anchor's hook rides above the frog's centre
    float anchorDepth = 0;     // units: the anchor's z, the frog's being 0
    float cameraLead = 1.3f;   // units: the camera's x rests at the frog's x plus this
    float cameraY = 0, cameraDepth = -10, cameraSize = 5;  // units
    float maxPull = 2;                                     // units
    float releaseDelay = 0;  // seconds from the let-go to the launch: the spring's swing back to the hook
    // The water line of the library's chunks, for a hop among chunks that have none of their own.
    std::optional<float> waterY;
};

struct Top {
    float left = 0, right = 0, y = 0;
    std::string what;
    // The stretch a frog can stand on: all of the top unless a wall stands on it.
    float standLeft = 0, standRight = 0;
    // A top that moves: the seconds its motion takes to come round (0 for one that stays), and
    // how to find its collider in a copy of the chunk (names from the root, which box of them).
    float cycle = 0;
    std::vector<std::string> path;
    int box = 0;
    float tilt = 0;  // degrees: a swinging seat's top is not level
    bool moves() const { return cycle > 0; }
    float centre() const { return (left + right) / 2; }
    float half() const { return (right - left) / 2; }
    void shift(float dx) { left += dx, right += dx, standLeft += dx, standRight += dx; }
};

struct Box {
    float left = 0, right = 0, bottom = 0, top = 0;
};

// An obstacle a chunk's Variance may switch on: where it is inside the chunk and its walls.
struct Optional {
    std::vector<std::string> path;  // names from the chunk's root down to it
    std::string name;
    int group = 0;  // which Variance of the chunk: only one of a group is ever on
    std::vector<Box> walls;
};

// A fly marker: where its fly appears (the centre of its figure-eight when it flies one) and how
// near the frog's box must come for the catch.
struct FlyMarker {
    std::string name;
    lh::Vec2 at;
    float reach = 0;  // units: the radius of the fly's trigger
};

struct Chunk {
    const lh::EntityTemplate* tmpl = nullptr;
    std::string name;
    std::vector<Top> tops;  // by x
    std::vector<Box> walls;
    lh::Vec2 end;
    std::optional<float> waterY;  // the drawn surface of its highest water line, if it has one
    std::vector<std::string> problems;
    std::vector<Optional> optional;   // inactive in the template; none of them is in `walls`
    std::vector<const Optional*> on;  // a variant: the optional obstacles switched on in it
    std::vector<FlyMarker> flies;
    // A swing keeps the game's clock, not the chunk's: the rig starts each flight of a chunk
    // with one at the same point of its swing.
    float swingCycle = 0;
    // Hazards on a clock of their own (a spider's climb, a red chomper's bites, a snail's lap,
    // a startled bee's dive and a fish's leap from the frog's arrival): the longest of their
    // cycles, which a frog may wait out for a moment to jump, and the first of them that kills
    // a frog waiting in its reach without warning (a spider, a red chomper, a fish hidden under
    // the water), if any. A chomper that bites only after the frog lingers and a startled bee
    // are seen coming, and a snail crawls in sight.
    float hazardCycle = 0;
    std::string unannounced;
};

// More combinations than this and a chunk's variants are each obstacle alone and all at once.
inline constexpr int kMaxVariants = 8;

// The chunk with some of its optional obstacles on: every combination its Variances can make
// (one obstacle of each at most), or each obstacle alone and all of them at once when there are
// more than kMaxVariants. The chunk as it is, with none on, is not among them.
std::vector<Chunk> variantsOf(const Chunk& c, float frogHalfWidth);

// Chunks in the order of their names. A set of pointers would follow the heap's addresses, which
// move with any allocation anywhere, and with them the order the prover flies its hops in: the
// proof's measurements would change with code that changes nothing it measures.
struct ByName {
    bool operator()(const Chunk* a, const Chunk* b) const { return a->name < b->name; }
};
using ChunkSet = std::set<const Chunk*, ByName>;

struct Stage {
    std::string name;
    std::vector<const Chunk*> chunks;
};

std::string describe(const Top& t);

struct Library {
    std::vector<const lh::ChunkTemplate*> lists;  // stages 0..6, then the opening list
    std::vector<int> road;                        // the list that serves chunk n + 1
    PlaySetup setup;
    std::map<const lh::EntityTemplate*, Chunk> chunks;
    std::vector<Stage> stages;  // by list
    int opening() const { return static_cast<int>(lists.size()) - 1; }
    std::string listName(int i) const { return i == opening() ? "opening" : "stage " + std::to_string(i); }
};

// Loads the play scene (which refuses a library that breaks the spawner's limits, naming the
// file) and reads its spawner, frog, anchor and camera, before any frame runs. Throws
// lh::LoadError when the data does not load.
Library loadLibrary(lh::Game& game);

// Every chunk of every list once, as geometry, into `lib.chunks` and `lib.stages`; and the
// library's water line from the chunks that have one.
void inspectChunks(Library& lib, lh::Scene& scene);

}  // namespace chunkcheck
