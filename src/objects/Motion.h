#pragma once
// Course parts that move, as the built-in player, the run report and the chunk checker see
// them: how long a part's motion takes to come round again, and whether a landing on it is a
// landing on a moving part.
namespace lh {

class Entity;

/// Seconds after which `part`'s motion repeats; 0 for a part that stays where it is. A part
/// moves with whatever moves it or an entity above it: the entity a shuttling platform moves,
/// a fountain's column, a swing. Of several motions the longest is taken.
float motionCycle(const Entity& part);

/// A landing on `part` is one on a moving part: it moves, it carries a MovingPlatform (one
/// that something else moves counts too), or it or an entity above it is tagged "Moving".
bool isMovingPart(const Entity& part);

/// Seconds after which the kill area `area` comes round to where it was (a spider's climb); 0
/// for one whose motion does not repeat on a clock of its own (a snail's crawl, a bee's dive)
/// or that stays put.
float hazardCycle(const Entity& area);

}  // namespace lh
