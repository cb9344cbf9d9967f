#pragma once
// A headless game with every type registered and the project settings loaded, for tests that
// build a small scene of their own from JSON or play the real one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Must.h"
#include "TempDir.h"
#include "pilot/PilotedGame.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh::test {

/// A headless game whose data directory is `dir`.
inline EngineOptions headlessIn(const TempDir& dir, uint64_t seed) {
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.seed = seed;
    return o;
}

class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        EngineOptions o;
        o.headless = true;
        o.dataDir = dataDir.string();
        game = std::make_unique<PilotedGame>(o);
        game->loadProject();
        // No test reaches the network unless it brings a client of its own.
        services().http = nullptr;
        game->engine().setInputHook([this](uint64_t) {
            if (pending) {
                auto f = std::move(pending);
                pending = nullptr;
                f(*services().input);
            }
        });
    }
    ~GameFixture() override {
        game.reset();
    }

    Scene& scene() { return game->scene(); }
    Services& services() { return game->services(); }
    double now() { return services().time->time; }

    void loadScene(const std::string& json) { services().assets->loadSceneText(scene(), json, "test.json"); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game->engine().frame();
    }
    /// Runs frames until `done` or `limit` frames; returns whether it happened.
    bool runUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            game->engine().frame();
        }
        return done();
    }
    /// The play-area pixel under a world point.
    Vec2 screenOf(Vec3 world) { return must(scene().find<Camera>()).worldToScreen(world).xy(); }
    /// One frame whose input is `feed`.
    void frameWith(std::function<void(Input&)> feed) {
        pending = std::move(feed);
        game->engine().frame();
    }

    TempDir dataDir{"game"};
    std::unique_ptr<PilotedGame> game;
    std::function<void(Input&)> pending;
};

}  // namespace lh::test
