// The type registry: the fields a type declares beside its members, registered when the type is
// added, and the registrations it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh {
namespace {

class Perch : public Behaviour {
public:
    float height = 1;
    bool wet = false;
    int visits = 0;  // counted in play, not data

    void Visit() { ++visits; }

    template <class Fields>
    static void describe(Fields& f) {
        f.field("height", &Perch::height).field("wet", &Perch::wet);
    }
};

// No fields of its own: it has its base's.
class MossyPerch : public Perch {};

// Fields of its own, then its base's.
class LilyPerch : public Perch {
public:
    float bloom = 0;

    template <class Fields>
    static void describe(Fields& f) {
        f.field("bloom", &LilyPerch::bloom);
        Perch::describe(f);
    }
};

// Declares no fields: only what the builder adds.
class Plain : public Behaviour {
public:
    int count = 0;
};

class KeyTwice : public Behaviour {
public:
    float near = 0;
    float far = 0;

    template <class Fields>
    static void describe(Fields& f) {
        f.field("reach", &KeyTwice::near).field("reach", &KeyTwice::far);
    }
};

// Its own field under a key its base already uses.
class TallPerch : public Perch {
public:
    float tall = 0;

    template <class Fields>
    static void describe(Fields& f) {
        f.field("height", &TallPerch::tall);
        Perch::describe(f);
    }
};

std::vector<std::string> keys(const TypeRegistry& types, const std::string& type) {
    std::vector<std::string> out;
    if (const TypeInfo* info = types.find(type))
        for (const FieldInfo& f : info->fields)
            out.push_back(f.name);
    return out;
}

TEST(TypeRegistry, ATypeIsAddedWithTheFieldsItDeclares) {
    TypeRegistry types;
    types.add<Perch>("Perch");
    types.add<MossyPerch>("MossyPerch");
    types.add<LilyPerch>("LilyPerch");
    types.add<Plain>("Plain").field("count", &Plain::count);
    struct Case {
        const char* type;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"Perch", {"height", "wet"}},
        {"MossyPerch", {"height", "wet"}},
        {"LilyPerch", {"bloom", "height", "wet"}},
        {"Plain", {"count"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys(types, c.type), c.keys) << c.type;

    // The declared fields read into the object the data makes, the base's as well as its own.
    FrameTime time;
    RoutineScheduler routines;
    AssetLibrary assets{"", types};
    Services services;
    services.types = &types;
    services.assets = &assets;
    services.time = &time;
    services.routines = &routines;
    Scene scene{services};
    assets.loadSceneText(scene, R"({"entities": [{"name": "Pad", "components": [
        {"type": "LilyPerch", "bloom": 2, "height": 3, "wet": true}, {"type": "MossyPerch", "height": 4}]}]})",
                         "scenes/test.json");
    const Entity* pad = scene.findByName("Pad");
    ASSERT_TRUE(pad);
    const auto* lily = pad->get<LilyPerch>();
    const auto* moss = pad->get<MossyPerch>();
    ASSERT_TRUE(lily && moss);
    EXPECT_EQ(lily->bloom, 2);
    EXPECT_EQ(lily->height, 3);
    EXPECT_TRUE(lily->wet);
    EXPECT_EQ(moss->height, 4);
}

// Data could only ever reach the first of two fields with one key: registering the second is a
// mistake in the code, and it stops the registration with the type and the key.
TEST(TypeRegistry, ASecondFieldOfOneKeyIsRefused) {
    struct Case {
        const char* what;
        std::function<void(TypeRegistry&)> add;
        const char* error;
    };
    const Case cases[] = {
        {"declared twice", [](TypeRegistry& t) { t.add<KeyTwice>("KeyTwice"); }, "KeyTwice: a second field \"reach\""},
        {"own key equal to the base's", [](TypeRegistry& t) { t.add<TallPerch>("TallPerch"); },
         "TallPerch: a second field \"height\""},
        {"declared, then added by the builder",
         [](TypeRegistry& t) { t.add<Perch>("Perch").field("wet", &Perch::wet); }, "Perch: a second field \"wet\""},
        {"a setter under a field's key",
         [](TypeRegistry& t) { t.add<Perch>("Perch").property("height", [](Perch& p, float v) { p.height = v; }); },
         "Perch: a second field \"height\""},
        {"added twice by the builder",
         [](TypeRegistry& t) { t.add<Plain>("Plain").field("count", &Plain::count).field("count", &Plain::count); },
         "Plain: a second field \"count\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeRegistry types;
        try {
            c.add(types);
            ADD_FAILURE() << "registered";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// Registering a type again gives it what the new registration says, once: not its fields twice
// (which the registry would refuse) and not what an earlier one added.
TEST(TypeRegistry, AddingATypeAgainRegistersItAfresh) {
    TypeRegistry types;
    types.add<Perch>("Perch").op("Visit", &Perch::Visit);
    types.add<Plain>("Plain").field("count", &Plain::count);
    ASSERT_NO_THROW(types.add<Perch>("Perch"));
    ASSERT_NO_THROW(types.add<Plain>("Plain").field("count", &Plain::count));
    EXPECT_EQ(keys(types, "Perch"), (std::vector<std::string>{"height", "wet"}));
    EXPECT_EQ(keys(types, "Plain"), std::vector<std::string>{"count"});
    EXPECT_FALSE(types.hasOp(typeid(Perch), "Visit"));
    EXPECT_EQ(types.types().size(), 2u);
}

}  // namespace
}  // namespace lh
