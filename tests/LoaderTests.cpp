// Data files: what loads, and the one line a bad file stops loading with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "Must.h"
#include "TempDir.h"
#include "platform/PhysicsTypes.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameTime.h"

namespace lh {
namespace {

using lh::test::must;

// Loads entity templates, scenes and data assets from JSON into live entities, then checks the
// values that arrive and the one-line error a bad input ends with. Small component, record and
// asset types are registered by name in a TypeRegistry, so JSON keys land in plain members the
// tests can read back. The fixture puts registry, library, clock and scheduler into Services
// before a scene is loaded. Tests that need real files write them to a temporary folder and put a
// second library, rooted there, in place of the fixture's. The limits of physics and render
// components are checked apart from the fixture, with the platform's own types.
class Spring : public Component {
public:
    float frequency = 1;
};

// Carries one member for each kind of value the tests load: numbers, a flag, vector, colour, text,
// entity and component references, a template and a list. The defaults differ from the values in
// kAnchor, so a field the loader skipped shows up as a failed comparison.
class Sling : public Behaviour {
public:
    float maxDragDistance = 2;
    bool isProxyEnabled = false;
    int age = 0;
    Vec3 offset;
    Color tint;
    std::string label;
    // Written in JSON as a path of entity names, such as "Ball/Proxy", and resolved to an entity
    // when a copy is built.
    EntityRef proxy;
    // Also written as an entity path, but it resolves to the Spring on that entity; "." means the
    // entity that holds this component. A path to an entity without a Spring is a load error.
    Ref<Spring> sj;
    // Points at the template itself and builds nothing, which is why a template may name itself
    // here without looping. Sling does not own it.
    const EntityTemplate* anchor = nullptr;
    std::vector<float> steps;
    int launches = 0;
    // Starts at -1, a value no test passes, so a Pick that never ran can be told from one that
    // did.
    int lastArg = -1;
    std::vector<std::string>* log = nullptr;

    // Takes a snapshot at awake time. Looking at proxy after loading could not tell whether it was
    // wired before or after awake ran.
    void awake() override { awakeSawProxy = proxy.get() != nullptr; }
    void Launch() { ++launches; }
    void Pick(int n) { lastArg = n; }
    // Counts its launch only after the wait, so the count shows whether the scheduler has resumed
    // the routine past 0.1 s.
    Routine Blink() {
        co_await wait(0.1f);
        ++launches;
    }
    bool awakeSawProxy = false;
};

// A plain record, neither component nor asset, that exists only as a list element in Table. When
// the JSON gives no volume, the default of 1 stays.
struct Entry : Object {
    std::string name;
    float volume = 1;
};

// Covers a list whose elements are registered records with fields of their own, so error places
// can reach inside an element, as in sounds/0/pitch.
class Table : public Behaviour {
public:
    std::vector<Entry> sounds;
};

// Stands alone as a data file whose "type" key selects this class; it is fetched by id from the
// library and not attached to an entity.
class Skin : public DataAsset {
public:
    std::string idle;
    int number = 0;
};

// Member order matters here: assets is built from types and scene from services, so each must be
// declared after what it uses. Destruction runs backwards, so the scene and its entities go while
// the registry, the fixture's library and the scheduler still exist.
class LoaderTest : public ::testing::Test {
protected:
    // Runs before each test body, so the types are known before any text is parsed.
    void SetUp() override {
        types.add<Spring>("Spring").field("frequency", &Spring::frequency);
        // The strings are the keys accepted in JSON and the names quoted in error messages;
        // renaming a member leaves the data valid, renaming a string does not. Methods are
        // registered too: op takes one with no argument or with an int, and routine takes one that
        // returns a Routine.
        types.add<Sling>("Sling")
            .field("maxDragDistance", &Sling::maxDragDistance)
            .field("isProxyEnabled", &Sling::isProxyEnabled)
            .field("age", &Sling::age)
            .field("offset", &Sling::offset)
            .field("tint", &Sling::tint)
            .field("label", &Sling::label)
            .field("proxy", &Sling::proxy)
            .field("sj", &Sling::sj)
            .field("anchor", &Sling::anchor)
            .field("steps", &Sling::steps)
            .op("Launch", &Sling::Launch)
            .op("Pick", &Sling::Pick)
            .routine("Blink", &Sling::Blink);
        // Registered under a name other than its C++ one, so messages speak of "Sound" and not of
        // Entry.
        types.add<Entry>("Sound").field("name", &Entry::name).field("volume", &Entry::volume);
        types.add<Table>("Table").field("sounds", &Table::sounds);
        types.add<Skin>("Skin").field("idle", &Skin::idle).field("number", &Skin::number);
        services.types = &types;
        services.assets = &assets;
        services.time = &time;
        services.routines = &routines;
        // An output stream does not create missing folders, so both must exist before write() is
        // used.
        std::filesystem::create_directories(dir / "templates");
        std::filesystem::create_directories(dir / "data");
    }

    // The path is relative to the temporary folder. The stream is a temporary that closes at the
    // end of the statement, so the text is on disk before a library reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }
    /// The error of loading a scene text (with the fixture's library, or `lib`), or "" when it loads.
    std::string sceneError(const std::string& text, AssetLibrary* lib = nullptr) {
        // Only LoadError becomes a string. Any other exception escapes and fails the test, so bad
        // data that throws the wrong type is not mistaken for a proper message.
        try {
            (lib ? *lib : assets).loadSceneText(scene, text, "scenes/test.json");
        } catch (const LoadError& e) {
            return e.what();
        }
        return "";
    }

    lh::test::TempDir dir{"loader"};
    TypeRegistry types;
    AssetLibrary assets{"", types};
    FrameTime time;
    RoutineScheduler routines;
    Services services;
    Scene scene{services};
};

// The proxy path starts at the entity that holds the Sling, going down through Ball to Proxy. The
// offset gives two numbers on purpose, to show that z then stays 0.
const char* kAnchor = R"({
  "name": "Anchor", "tag": "Slingshot",
  "components": [
    {"type": "Spring", "frequency": 2},
    {"type": "Sling", "maxDragDistance": 2.5, "isProxyEnabled": true, "age": 3, "offset": [1, 2],
     "tint": "#FF8000", "label": "a", "proxy": "Ball/Proxy", "sj": ".", "steps": [0.5, 1.5]}
  ],
  "children": [ {"name": "Ball", "position": [0, -1], "children": [ {"name": "Proxy"} ]} ]
})";

// Builds two copies of one template: the first is checked field by field, the second only for
// having a proxy of its own.
TEST_F(LoaderTest, TemplateFieldsAndReferencesLoad) {
    const EntityTemplate& t = assets.addTemplateText("templates/anchor", kAnchor);
    Entity& a = scene.instantiate(t, {5, 1, 0});
    auto* s = a.get<Sling>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(a.tag(), "Slingshot");
    EXPECT_FLOAT_EQ(s->maxDragDistance, 2.5f);
    EXPECT_TRUE(s->isProxyEnabled);
    EXPECT_EQ(s->age, 3);
    EXPECT_EQ(s->offset, (Vec3{1, 2, 0}));
    // The hex pairs are red, green and blue: FF is 255, 80 is 128 and 00 is 0.
    EXPECT_EQ(s->tint, Color::rgba8(255, 128, 0));
    EXPECT_EQ(s->steps, (std::vector<float>{0.5f, 1.5f}));
    ASSERT_TRUE(s->proxy);
    EXPECT_EQ(s->proxy->name(), "Proxy");
    EXPECT_TRUE(s->awakeSawProxy) << "references are wired before awake runs";
    EXPECT_EQ(s->sj.get(), a.get<Spring>());
    // The root is placed at y = 1 and Ball sits at -1 relative to it, so its world y is 1 - 1 = 0.
    EXPECT_NEAR(must(a.childAny("Ball")).position().y, 0, 1e-6) << "instantiated at the given position";

    // Each copy has its own references.
    Entity& b = scene.instantiate(t, {0, 0, 0});
    EXPECT_NE(must(b.get<Sling>()).proxy.get(), s->proxy.get());
}

// Nests one template in another with overrides, then checks three copies in full. A reference
// shared between copies, or an override applied only to the first, would fail in the second or
// third pass.
TEST_F(LoaderTest, EveryCopyOfATemplateHasItsDataAndItsOwnReferences) {
    assets.addTemplateText("templates/anchor", kAnchor);
    // Holder has its own Sling and also a copy of the anchor, which has another. Their ages, 4 and
    // 9, tell the two apart, and neither equals the anchor's own 3.
    const EntityTemplate& t = assets.addTemplateText("templates/holder", R"({
      "name": "Holder", "tag": "Pond", "rotation": 30, "scale": 2, "opacity": 0.5,
      "components": [
        {"type": "Table", "sounds": [{"name": "Jump", "volume": 0.5}, {"name": "Thud1"}]},
        {"type": "Sling", "age": 4, "proxy": "Inner/Ball/Proxy", "sj": "Inner", "offset": [3, 4]}
      ],
      "children": [
        {"template": "templates/anchor", "name": "Inner", "position": [1, 2],
         "set": {"Sling": {"age": 9, "proxy": "Inner/Ball"}, "Spring": {"frequency": 5}}},
        {"name": "Off", "active": false, "scale": [2, 3]}
      ]})");
    std::vector<Entity*> copies;
    // The copies stand at x = 0, 1 and 2, and the trace below prints that x to show which copy
    // failed.
    for (int i = 0; i < 3; ++i) copies.push_back(&scene.instantiate(t, {static_cast<float>(i), 0, 0}));
    for (Entity* c : copies) {
        SCOPED_TRACE(c->position().x);
        EXPECT_EQ(c->name(), "Holder");
        EXPECT_EQ(c->tag(), "Pond");
        // The template's rotation of 30 does not reach the root, because the pose comes from the
        // instantiate call, which leaves rotation at its default. Scale, tag and opacity still
        // come from the template.
        EXPECT_FLOAT_EQ(c->localRotation(), 0) << "instantiated at the rotation given";
        // A single number scales x and y and leaves z at 1; the child "Off" below gives the two
        // separately.
        EXPECT_EQ(c->localScale(), (Vec3{2, 2, 1}));
        EXPECT_FLOAT_EQ(c->opacity(), 0.5f);
        const auto& sounds = must(c->get<Table>()).sounds;
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[0].name, "Jump");
        EXPECT_FLOAT_EQ(sounds[0].volume, 0.5f);
        EXPECT_FLOAT_EQ(sounds[1].volume, 1.0f);
        Entity* inner = c->childAny("Inner");
        ASSERT_NE(inner, nullptr);
        const Sling& outer = must(c->get<Sling>());
        EXPECT_EQ(outer.age, 4);
        EXPECT_EQ(outer.offset, (Vec3{3, 4, 0}));
        // Compared with the entity found by walking down from this copy, so a proxy that pointed
        // into another copy would fail even though the names match.
        EXPECT_EQ(outer.proxy.get(), must(inner->childAny("Ball")).childAny("Proxy")) << "its own entity, in this copy";
        EXPECT_EQ(outer.sj.get(), inner->get<Spring>());
        const Sling& own = must(inner->get<Sling>());
        // Overrides work field by field: age is replaced, while maxDragDistance, which "set" does
        // not mention, keeps the anchor's 2.5.
        EXPECT_EQ(own.age, 9) << "the override";
        EXPECT_FLOAT_EQ(own.maxDragDistance, 2.5f) << "the template's own value";
        // A path inside "set" starts at the root of the file that wrote it, here Holder. Read from
        // Inner itself, "Inner/Ball" would find nothing, since Inner has no child of that name.
        EXPECT_EQ(own.proxy.get(), inner->childAny("Ball")) << "an override's reference, in this copy";
        EXPECT_FLOAT_EQ(must(inner->get<Spring>()).frequency, 5);
        EXPECT_EQ(inner->localPosition(), (Vec3{1, 2, 0}));
        Entity* off = c->childAny("Off");
        ASSERT_NE(off, nullptr);
        EXPECT_FALSE(off->activeSelf());
        EXPECT_EQ(off->localScale(), (Vec3{2, 3, 1}));
    }
}

// Calls registered methods by string. A wrong name or a missing argument is reported by the result
// and does not throw.
TEST_F(LoaderTest, OperationsAndRoutinesByName) {
    const EntityTemplate& t = assets.addTemplateText("templates/anchor", kAnchor);
    Sling& s = must(scene.instantiate(t).get<Sling>());
    EXPECT_TRUE(types.call(s, "Launch"));
    EXPECT_TRUE(types.call(s, "Pick", 7));
    EXPECT_EQ(s.launches, 1);
    EXPECT_EQ(s.lastArg, 7);
    EXPECT_FALSE(types.call(s, "Pick")) << "an int operation needs its argument";
    EXPECT_FALSE(types.call(s, "Nope"));
    auto blink = types.makeRoutine(s, "Blink");
    ASSERT_TRUE(blink);
    // The routine is moved out of its wrapper, so it is handed to the behaviour once and blink
    // must not be started again.
    s.startRoutine(std::move(*blink));
    EXPECT_FALSE(types.makeRoutine(s, "Nope"));
    routines.tick(0.05);  // the frame it was started in
    routines.tick(0.2);
    // One launch came from the call above and the second from Blink, whose 0.1 s wait has run out
    // after the 0.2 s tick.
    EXPECT_EQ(s.launches, 2);
}

// Uses files on disk, with ids that leave out the ".json" ending. In a scene, a path such as
// "Screens/Panel" starts at the root entities, and an inactive entity can still be its target.
TEST_F(LoaderTest, ScenesReferToTheirEntitiesAndToTemplates) {
    write("templates/anchor.json", kAnchor);
    write("data/frog.json", R"({"type": "Skin", "idle": "art/frog/idle", "number": 10})");
    AssetLibrary lib(dir.string(), types);
    services.assets = &lib;
    lib.loadSceneText(scene, R"({"entities": [
        {"name": "Screens", "children": [{"name": "Panel", "active": false}]},
        {"name": "Frog", "components": [{"type": "Sling", "anchor": "templates/anchor", "proxy": "Screens/Panel"}]},
        {"template": "templates/anchor", "name": "FirstAnchor", "position": [1, 2, 3],
         "set": {"Sling": {"age": 9}}},
        {"name": "Audio", "components": [{"type": "Table", "sounds": [{"name": "Jump", "volume": 0.5}, {"name": "Thud1"}]}]}
    ]})", "scenes/play.json");
    Entity* frog = scene.findByName("Frog");
    ASSERT_NE(frog, nullptr);
    std::string none;
    // Compares addresses: the field and a later lookup must give the same template object, not two
    // parsed copies of one file.
    EXPECT_EQ(must(frog->get<Sling>()).anchor, lib.findTemplate("templates/anchor", none));
    EXPECT_EQ(must(frog->get<Sling>()).proxy->name(), "Panel");
    Entity* first = scene.findByName("FirstAnchor");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(must(first->get<Sling>()).age, 9);
    EXPECT_FLOAT_EQ(must(first->get<Sling>()).maxDragDistance, 2.5f) << "the template's own values stay";
    EXPECT_EQ(first->position(), (Vec3{1, 2, 3}));
    auto& sounds = must(must(scene.findByName("Audio")).get<Table>()).sounds;
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "Jump");
    EXPECT_FLOAT_EQ(sounds[1].volume, 1.0f);
    // The file's "type" names Skin, which has to match the class asked for here.
    const Skin* skin = lib.get<Skin>("data/frog");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->number, 10);
}

// Each row is broken in one place, and the whole message is compared: file, JSON path to the exact
// element, then the reason. A fault inside a template gives the place in the scene first and then
// the place in the template's file.
TEST_F(LoaderTest, BadDataStopsWithFileAndPlace) {
    write("templates/broken.json", R"({"name": "B", "components": [{"type": "Sling", "age": "old"}]})");
    AssetLibrary lib(dir.string(), types);
    services.assets = &lib;
    auto err = [&](const std::string& text) { return sceneError(text, &lib); };
    struct Case {
        const char* json;
        // Null marks the row whose text breaks off midway. There only the start of the message is
        // fixed, and what follows is not compared.
        const char* message;
    } cases[] = {
        {R"({"entities": [{"components": [{"type": "Sling", "maxDrag": 1}]}]})",
         "scenes/test.json: /entities/0/components/0/maxDrag: unknown field \"maxDrag\" of Sling"},
        {R"({"entities": [{"components": [{"type": "Sling", "isProxyEnabled": 1}]}]})",
         "scenes/test.json: /entities/0/components/0/isProxyEnabled: expected a boolean, got an integer"},
        {R"({"entities": [{"components": [{"type": "Slingo"}]}]})",
         "scenes/test.json: /entities/0/components/0/type: unknown component type \"Slingo\""},
        {R"({"entities": [{"name": "A"}, {"components": [{"type": "Sling", "proxy": "A/Missing"}]}]})",
         "scenes/test.json: /entities/1/components/0/proxy: no entity at path \"A/Missing\""},
        {R"({"entities": [{"name": "A"}, {"components": [{"type": "Sling", "sj": "A"}]}]})",
         "scenes/test.json: /entities/1/components/0/sj: entity \"A\" has no Spring"},
        {R"({"entities": [{"children": [{"name": "x", "colour": 1}]}]})",
         "scenes/test.json: /entities/0/children/0/colour: unknown key \"colour\" of an entity"},
        {R"({"entities": [{"components": [{"type": "Sling", "steps": [1, "x"]}]}]})",
         "scenes/test.json: /entities/0/components/0/steps/1: expected a number, got a string"},
        {R"({"entities": [{"components": [{"type": "Table", "sounds": [{"name": "a", "pitch": 1}]}]}]})",
         "scenes/test.json: /entities/0/components/0/sounds/0/pitch: unknown field \"pitch\" of Sound"},
        {R"({"entities": [{"template": "templates/broken"}]})",
         "scenes/test.json: /entities/0/template: templates/broken.json: /components/0/age: expected an integer, "
         "got a string"},
        {R"({"entities": [{"components": [{"type": "Sling", "anchor": "templates/none"}]}]})",
         "scenes/test.json: /entities/0/components/0/anchor: templates/none.json: cannot open the file"},
        {R"({"entities": [ )", nullptr},
    };
    for (const Case& c : cases) {
        std::string e = err(c.json);
        if (c.message)
            EXPECT_EQ(e, c.message) << c.json;
        else
            EXPECT_EQ(e.rfind("scenes/test.json: /: not valid JSON", 0), 0u) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << "one line";
    }
    // The cases share one scene, so an entity left over from any of them would still be counted
    // here. Some rows hold a valid entity "A" ahead of the bad one.
    EXPECT_EQ(scene.entityCount(), 0u) << "a failed load leaves nothing behind";
}

/// `levels` entities, each the only child of the one before.
std::string nestedChildren(int levels) {
    std::string open, close;
    // Adds one object and one array per level, so the text holds levels + 1 entities: a count of 2
    // gives n, n and the leaf.
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return open + R"({"name": "leaf"})" + close;
}

// Feeds input meant to exhaust the stack, memory or time: cycles, special files, huge files, deep
// nesting and numbers out of range. Each must end in an ordinary LoadError that names the place.
TEST_F(LoaderTest, HostileDataStopsWithOneLineNotACrash) {
    write("templates/self.json", R"({"name": "S", "children": [{"template": "templates/self"}]})");
    write("templates/a.json", R"({"name": "A", "children": [{"template": "templates/b"}]})");
    write("templates/b.json", R"({"name": "B", "children": [{"name": "x"}, {"template": "templates/a"}]})");
    // A folder with a template's file name: the path exists, but there is no text to read.
    std::filesystem::create_directories(dir / "templates/folder.json");
    ASSERT_EQ(::mkfifo((dir / "templates/pipe.json").c_str(), 0644), 0);  // read, it would never end
    // 16u << 20 is 16777216 letters, already the full limit; the 12 characters of JSON around them
    // push the file past it.
    write("templates/huge.json", R"({"name": ")" + std::string(16u << 20, 'x') + R"("})");  // past 16 MiB
    // Two brackets per level make about 100000 nested levels, far beyond the 256 allowed for JSON,
    // so this stops on the depth of the text.
    write("templates/deep.json", nestedChildren(50000));
    // Seventy levels need only about 141 nested brackets, which is within the JSON limit of 256,
    // but the entities pass their own limit of 64. This row therefore reaches the second check and
    // not the first.
    write("templates/deepEntities.json", nestedChildren(70));
    // A chain of templates, each a copy of the next, longer than any real one.
    for (int i = 0; i < 40; ++i)
        write("templates/chain" + std::to_string(i) + ".json",
              R"({"name": "C", "children": [{"template": "templates/chain)" + std::to_string(i + 1) + R"("}]})");
    // Closes the chain with a real template, so the load fails because of its length and not
    // because of a missing file. No name repeats, so it is not a cycle either.
    write("templates/chain40.json", R"({"name": "end"})");
    AssetLibrary lib(dir.string(), types);
    // The first list holds entity layers, the second sorting layers. The "Ghost" row needs the
    // first, since its message lists the defined names.
    lib.setLayerNames({"Default", "Player"}, {"Default"});
    services.assets = &lib;
    auto err = [&](const std::string& text) { return sceneError(text, &lib); };
    // The brackets balance, so this is well-formed JSON and only its depth can be refused.
    std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string json;
        std::string message;  // the whole line, or its start when it ends in "…"
    } cases[] = {
        {R"({"entities": [{"template": "templates/self"}]})",
         "scenes/test.json: /entities/0/template: templates/self.json: /children/0/template: template cycle "
         "templates/self → templates/self"},
        {R"({"entities": [{"template": "templates/a"}]})",
         "scenes/test.json: /entities/0/template: templates/a.json: /children/0/template: templates/b.json: "
         "/children/1/template: template cycle templates/a → templates/b → templates/a"},
        {R"({"entities": [{"template": "templates/folder"}]})",
         "scenes/test.json: /entities/0/template: templates/folder.json: is a folder, not a file"},
        {R"({"entities": [{"template": "templates/pipe"}]})",
         "scenes/test.json: /entities/0/template: templates/pipe.json: is not a regular file"},
        {R"({"entities": [{"template": "templates/huge"}]})",
         "scenes/test.json: /entities/0/template: templates/huge.json: is larger than 16777216 bytes"},
        {R"({"entities": [{"template": "templates/deep"}]})",
         "scenes/test.json: /entities/0/template: templates/deep.json: "
         "/children/0/children/0/children/0/children/0/children/0/children/0/…"},
        {R"({"entities": [{"template": "templates/deepEntities"}]})",
         "scenes/test.json: /entities/0/template: templates/deepEntities.json: /children/0/children/0/…"},
        {R"({"entities": [{"template": "templates/chain0"}]})", "scenes/test.json: /entities/0/template: …"},
        {R"({"entities": [{"components": [{"type": "Sling", "steps": )" + deepArray + "}]}]}",
         "scenes/test.json: /entities/0/components/0/steps/0/0/0/…"},
        {R"({"entities": [{"components": [{"type": "Sling", "maxDragDistance": 1e999}]}]})",
         "scenes/test.json: /entities/0/components/0/maxDragDistance: not valid JSON (…"},
        {R"({"entities": [{"components": [{"type": "Sling", "maxDragDistance": 1e308}]}]})",
         "scenes/test.json: /entities/0/components/0/maxDragDistance: number 1e+308 is out of range (game data stays "
         "within ±1000000)"},
        {R"({"entities": [{"components": [{"type": "Sling", "age": 1000000000000}]}]})",
         "scenes/test.json: /entities/0/components/0/age: integer 1000000000000 is out of range (data integers fit in "
         "32 bits)"},
        {R"({"entities": [{"components": [{"type": "Sling", "maxDragDistance": 2000000000}]}]})",
         "scenes/test.json: /entities/0/components/0/maxDragDistance: number 2000000000 is out of range (game data "
         "stays within ±1000000)"},
        {R"({"entities": [{"name": "far", "position": [0, 1e30]}]})",
         "scenes/test.json: /entities/0/position/1: number 1e+30 is out of range (game data stays within ±1000000)"},
        {R"({"entities": [{"components": [{"type": "Sling", "tint": [1, 1, 1e7]}]}]})",
         "scenes/test.json: /entities/0/components/0/tint/2: number 10000000.0 is out of range (game data stays "
         "within ±1000000)"},
        {R"({"entities": [{"name": "a", "children": [{"name": "b", "tag": "x", "name": "c"}]}]})",
         "scenes/test.json: /entities/0/children/0/name: the key \"name\" is given twice"},
        {R"({"entities": [{"name": "flat", "scale": 0}]})", "scenes/test.json: /entities/0/scale: a scale must not be zero"},
        {R"({"entities": [{"name": "flat", "scale": [1, 0]}]})",
         "scenes/test.json: /entities/0/scale: a scale must not be zero"},
        {R"({"entities": [{"name": "x", "layer": "Ghost"}]})",
         "scenes/test.json: /entities/0/layer: unknown layer \"Ghost\" (project.json defines: Default, Player)"},
    };
    for (const Case& c : cases) {
        // Cut to 120 characters because the row built from deepArray is over 200000 long and would
        // flood the output of a failure.
        SCOPED_TRACE(c.json.substr(0, 120));
        std::string e = err(c.json);
        // The mark takes several bytes in UTF-8, so its own size is removed from the end, not one
        // character. What remains must be the start of the error.
        if (c.message.ends_with("…"))
            EXPECT_EQ(e.rfind(c.message.substr(0, c.message.size() - std::string("…").size()), 0), 0u) << e;
        else
            EXPECT_EQ(e, c.message);
        EXPECT_EQ(e.find('\n'), std::string::npos) << "one line";
    }
    // The table compares only the start of these long messages. These lookups check the reason
    // that follows, so each case is known to stop on its intended limit.
    EXPECT_NE(err(R"({"entities": [{"template": "templates/deep"}]})").find("nested deeper than 256 levels"),
              std::string::npos);
    EXPECT_NE(err(R"({"entities": [{"template": "templates/deepEntities"}]})")
                  .find("entities nested deeper than 64 levels"),
              std::string::npos);
    EXPECT_NE(err(R"({"entities": [{"template": "templates/chain0"}]})").find("assets refer to each other more than"),
              std::string::npos);
    EXPECT_EQ(scene.entityCount(), 0u) << "a failed load leaves nothing behind";
}

// Only building a template inside itself is a cycle. These files come close to that in several
// ways and must still load.
TEST_F(LoaderTest, WhatLooksLikeACycleButIsNotLoads) {
    // A template may refer to itself, or to one that copies it, as a value: nothing is built
    // inside itself, so nothing loops.
    write("templates/spawner.json",
          R"({"name": "Spawner", "components": [{"type": "Sling", "anchor": "templates/spawner"}]})");
    // Pair names holder as a value while holder copies pair as a child. Following both kinds of
    // link alike would report a loop that does not exist.
    write("templates/pair.json", R"({"name": "P", "components": [{"type": "Sling", "anchor": "templates/holder"}]})");
    write("templates/holder.json", R"({"name": "H", "children": [{"template": "templates/pair"}]})");
    // The same template twice side by side. A check that remembered every template seen, instead
    // of those still being built, would refuse the second.
    write("templates/twice.json",
          R"({"name": "T", "children": [{"template": "templates/pair"}, {"template": "templates/pair"}]})");
    AssetLibrary lib(dir.string(), types);
    lib.setLayerNames({"Default", "Player"}, {"Default"});
    services.assets = &lib;
    // The negative scale belongs here too: it mirrors the entity and is allowed, while a scale of
    // zero is refused.
    lib.loadSceneText(scene, R"({"entities": [{"template": "templates/spawner"}, {"template": "templates/holder"},
        {"template": "templates/twice", "layer": "Player", "scale": [-1, 1]}]})",
                      "scenes/test.json");
    Entity* spawner = scene.findByName("Spawner");
    ASSERT_NE(spawner, nullptr);
    std::string none;
    EXPECT_EQ(must(spawner->get<Sling>()).anchor, lib.findTemplate("templates/spawner", none));
    ASSERT_NE(scene.findByName("T"), nullptr);
    EXPECT_EQ(scene.findByName("T")->layer(), "Player");
}

// Stands outside the fixture because it needs the platform's own component types, which check
// their values while loading.
TEST(PlatformComponentLimits, ValuesThatCannotWorkAreRefusedAtTheirField) {
    TypeRegistry types;
    registerPhysicsTypes(types);
    registerRenderTypes(types);
    AssetLibrary assets("", types);
    assets.setLayerNames({"Default"}, {"Default", "Front"});
    Services services;
    services.types = &types;
    services.assets = &assets;
    // The template itself is valid, so in the rows that use it the error must point at the
    // override under "set" and not into the template.
    assets.addTemplateText("templates/ball", R"({"name": "Ball", "components": [{"type": "CircleCollider"}]})");
    struct Case {
        // A fragment of JSON placed after the entity's name, so a row can supply either
        // "components" or "template" with "set".
        const char* component;
        const char* message;  // empty: it loads
    } cases[] = {
        {R"("components": [{"type": "BoxCollider", "size": [0, 1]}])",
         "/entities/0/components/0/size: a collider's size must be positive, not [0, 1]"},
        {R"("components": [{"type": "BoxCollider", "size": [2, -1]}])",
         "/entities/0/components/0/size: a collider's size must be positive, not [2, -1]"},
        {R"("components": [{"type": "CircleCollider", "radius": 0}])",
         "/entities/0/components/0/radius: a collider's radius must be positive, not 0"},
        {R"("components": [{"type": "CircleCollider", "radius": -0.5}])",
         "/entities/0/components/0/radius: a collider's radius must be positive, not -0.5"},
        {R"("template": "templates/ball", "set": {"CircleCollider": {"radius": 0}})",
         "/entities/0/set/CircleCollider/radius: a collider's radius must be positive, not 0"},
        {R"("components": [{"type": "Sprite", "sortingLayer": "Back"}])",
         "/entities/0/components/0/sortingLayer: unknown sorting layer \"Back\" (project.json defines: Default, Front)"},
        {R"("components": [{"type": "Polyline", "sortingLayer": "Back"}])",
         "/entities/0/components/0/sortingLayer: unknown sorting layer \"Back\" (project.json defines: Default, Front)"},
        {R"("components": [{"type": "ParticleEffect", "sortingLayer": "Back"}])",
         "/entities/0/components/0/sortingLayer: unknown sorting layer \"Back\" (project.json defines: Default, Front)"},
        {R"("components": [{"type": "BoxCollider", "size": [0.01, 3]}, {"type": "Sprite", "sortingLayer": "Front"}])",
         ""},
        {R"("template": "templates/ball", "set": {"CircleCollider": {"radius": 2}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // A fresh scene for each row, since the rows that succeed leave entities behind.
        Scene scene(services);
        std::string error;
        try {
            assets.loadSceneText(scene, std::string(R"({"entities": [{"name": "e", )") + c.component + "}]}",
                                 "scenes/test.json");
        } catch (const LoadError& e) {
            error = e.what();
        }
        // The error stays empty when nothing was thrown, so one comparison serves both outcomes: a
        // row without a message must load, and the others must match in full after the file name.
        EXPECT_EQ(error, *c.message ? std::string("scenes/test.json: ") + c.message : "");
    }
}

}  // namespace
}  // namespace lh
