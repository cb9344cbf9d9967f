#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace lh {

class AssetLibrary;

/// The game-wide settings in assets/project.json: which scene to play, the collision layers
/// and which of them ignore each other, the sorting layers of the renderer, gravity.
struct ProjectSettings {
    std::string scene = "scenes/play";
    std::vector<std::string> layers{"Default"};
    std::vector<std::pair<std::string, std::string>> ignoredLayerPairs;
    std::vector<std::string> sortingLayers{"Default"};
    Vec2 gravity{0, -9.81f};
    Vec3 generalGravity{0, -9.81f, 0};

    /// Reads assets/project.json and tells `assets` which layer names data may use; throws
    /// LoadError naming the place on bad data.
    static ProjectSettings load(AssetLibrary& assets);
};

}  // namespace lh
