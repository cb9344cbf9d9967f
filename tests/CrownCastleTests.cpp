// The King skin's two pieces: the crown a dead King frog sheds (its pop, its side and its
// turn, drawn in a fixed order) and the castle's gate that wins the skin.
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "SeedWhere.h"
#include "frog/PlayerScript.h"
#include "objects/CrownLogic.h"
#include "objects/UnlockKingSkin.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Sprite.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

// The castle chunk from the library with the frog parked on a floor far to its left.
const char* const kCastle = R"({"entities": [
  {"name": "Main Camera", "position": [5, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "SessionData", "components": [{"type": "SessionData"}]},
  {"name": "Floor", "position": [-20, -3, 0], "components": [{"type": "BoxCollider", "size": [4, 1]}]},
  {"template": "templates/frog", "name": "Frog", "position": [-20, -2.25, 0]},
  {"template": "chunks/castle/gate", "name": "Castle"}
]})";

class CastleTest : public GameFixture {
protected:
    void load(bool kingWon = false) {
        loadScene(kCastle);
        session().unlockKing = kingWon;
        frames(3);
    }
    SessionData& session() { return must(scene().find<SessionData>()); }
    Entity* gate() { return scene().findPath("Castle/Castle Trigger"); }
    /// Drops `e`'s body from just above the gate's last block, inside the trigger.
    void dropIntoGate(Body& body) {
        const Vec3 at = gate() ? gate()->position() : Vec3{9.6f, -1.9f, 0};
        body.setPosition({at.x, at.y});
        body.setVelocity({0, 0});
    }
    Body& frogBody() { return must(must(scene().findPath("Frog")).get<Body>()); }
};

TEST_F(CastleTest, TheGateWinsTheKingSkinOnceAndGoes) {
    for (bool alreadyWon : {false, true}) {
        SCOPED_TRACE(alreadyWon ? "already won" : "fresh");
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        load(alreadyWon);
        ASSERT_NE(gate(), nullptr);
        ASSERT_NE(gate()->get<UnlockKingSkin>(), nullptr);

        LogCapture log;
        dropIntoGate(frogBody());
        frames(2);
        EXPECT_TRUE(session().unlockKing);
        EXPECT_FALSE(session().isUnlockAquired) << "no new-skin notice for this one";
        EXPECT_EQ(gate(), nullptr) << "the trigger goes with its first frog";

        // Out and in again: nothing more happens.
        frogBody().setPosition({-20, -2.2f});
        frames(5);
        dropIntoGate(frogBody());
        frames(5);
        EXPECT_EQ(log.count("King unlocked"), 1);
    }
}

TEST_F(CastleTest, APlayerTaggedPartWithoutABodyOfItsOwnDoesNotOpenTheGate) {
    load();
    // A body whose collider sits on a child tagged "Player": the collider's own entity has no
    // physics body, so it is not the frog.
    Entity& carrier = scene().createEntity("Carrier");
    carrier.setPosition({-10, 0, 0});
    Body& body = carrier.add<Body>();
    Entity& part = scene().createEntity("Part");
    part.setTag("Player");
    part.setLayer("Player");
    part.setParent(&carrier, false);
    part.add<BoxCollider>().size = {0.3f, 0.3f};
    frames(1);

    LogCapture log;
    dropIntoGate(body);
    frames(30);
    EXPECT_FALSE(session().unlockKing);
    EXPECT_FALSE(log.contains("King unlocked"));
    ASSERT_NE(gate(), nullptr) << "the gate is still there for the frog";

    dropIntoGate(frogBody());
    frames(2);
    EXPECT_TRUE(session().unlockKing) << "while the frog itself does open it";
}

// ---- the crown ----------------------------------------------------------------------------

class CrownTest : public GameFixture {
protected:
    CrownTest() { loadScene(R"({"entities": [{"name": "Main Camera", "components": [{"type": "Camera"}]}]})"); }
    Entity& shed(uint64_t seed) {
        services().random->seed(seed);
        return scene().instantiate(services().assets->requireTemplate("templates/frog/crown"), {1, 2, 0});
    }
};

TEST_F(CrownTest, TheCrownPopsAndFallsToTheSideItsFirstDrawPicks) {
    struct Case {
        int dir;
        bool left;
    } cases[] = {{24, true}, {25, false}, {0, true}, {49, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        const uint64_t seed = seedWhere([&](Random& r) { return r.range(0, 50) == c.dir; });
        // The same draws replayed: dir, then the turn, then the push.
        Random replay(seed);
        replay.range(0, 50);
        const int turn = replay.range(120, 180);
        const int push = replay.range(2, 5);

        LogCapture log;
        Entity& crown = shed(seed);
        EXPECT_TRUE(log.contains("DIRECTION: " + std::to_string(c.dir)));
        Body& body = must(crown.get<Body>());
        EXPECT_EQ(must(crown.get<Sprite>()).flipX, !c.left) << "mirrored when it falls to the right";
        // Both impulses act at once: up by 3 and sideways by the push, against the crown's mass.
        EXPECT_NEAR(body.velocity().x, (c.left ? -push : push) / body.mass, 1e-4f);
        EXPECT_NEAR(body.velocity().y, 3 / body.mass, 1e-4f);

        frames(61);  // the one-second turn, eased in and out
        EXPECT_NEAR(crown.rotation(), c.left ? turn : -turn, 1e-3f);
        EXPECT_LT(body.velocity().y, 0) << "falling away under gravity";
        scene().destroy(&crown);
        frames(1);
    }
}

TEST_F(CrownTest, DestroyLaterRemovesTheCrownTwoSecondsOn) {
    Entity& crown = shed(1);
    const EntityRef ref = crown.ref();
    must(crown.get<CrownLogic>()).DestroyLater();
    frames(115);
    EXPECT_TRUE(ref) << "still falling just before";
    frames(10);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace lh::test
