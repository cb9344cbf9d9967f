// The skin table: a skin added as one row of the table and its art, in a copy of the game's
// assets, is shown by the shop, won by its rule, worn by the frog and its dead body and kept by
// the save; and a table that breaks the rules is refused with one line naming the file and the
// place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Must.h"
#include "TempDir.h"
#include "app/Game.h"
#include "course/ResetGameScript.h"
#include "frog/BodyScript.h"
#include "frog/PlayerScript.h"
#include "frog/SkinTable.h"
#include "objects/CrownLogic.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/physics/Body.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "screens/ShopLogic.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Adds `row` as the last element of the file's last array (both skin files end with theirs).
void appendRow(const fs::path& file, const std::string& row) {
    std::string text = readFile(file);
    const size_t close = text.rfind(']');
    ASSERT_NE(close, std::string::npos) << file;
    const size_t last = text.find_last_not_of(" \n", close - 1);
    text.insert(last + 1, ",\n    " + row);
    writeFile(file, text);
}

// The skin every test here adds: won by jumping three times, kept in the save record's spare
// flag, shedding the king's crown.
constexpr int kMint = 14;
const char* const kMintRow =
    R"({"number": 14, "art": "mint", "title": "MINT FROG", "flag": "unlockAstronaut", "item": "templates/frog/crown",)"
    R"( "rule": "counter", "counter": "totalJumps", "goal": 3,)"
    R"( "text": "Cool as a mint", "lockedText": "Cool as a mint\n Jump 3 times \n"})";
const char* const kMintArt = R"({"name": "mint", "body": "#7FE0B5", "outline": "#2E7D5B"})";

/// A game on a copy of the assets: the real table, or one with the mint skin added.
class SkinTableTest : public ::testing::Test {
protected:
    /// The assets with these rows added to the table and these to the art.
    void start(std::initializer_list<const char*> rows = {}, std::initializer_list<const char*> art = {}) {
        fs::copy(LILYHOP_ASSET_DIR, assets.path(), fs::copy_options::recursive);
        for (const char* row : rows)
            appendRow(assets / "data" / "skins.json", row);
        for (const char* row : art)
            appendRow(assets / "art" / "frog" / "skins.json", row);
        EngineOptions o;
        o.headless = true;
        o.assetDir = assets.string();
        o.dataDir = data.string();
        game = std::make_unique<Game>(o);
        game->loadProject();
    }
    void play() {
        game->load();
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            game->engine().frame();
    }

    Scene& scene() { return game->scene(); }
    const SkinTable& table() { return must(game->services().assets->get<SkinTable>(SkinTable::kName)); }
    SessionData& session() { return must(scene().find<SessionData>()); }
    ResetGameScript& flow() { return must(scene().find<ResetGameScript>()); }
    PlayerScript& frog() { return must(scene().find<PlayerScript>()); }
    ShopLogic& shop() { return must(must(scene().findPath("Game/Shop")).get<ShopLogic>()); }
    Entity& at(const std::string& path) { return must(scene().findPath("Game/Shop/Window/" + path), path); }
    std::string text(const std::string& path) { return must(at(path).get<Label>()).text; }
    std::string frogPicture() { return frog().idle ? frog().idle->name() : ""; }
    void look(int n) {
        shop().ChangeSelectedFrog(n);
        frames(2);
    }

    TempDir assets{"skin-assets"};
    TempDir data{"skin-data"};
    std::unique_ptr<Game> game;
};

TEST_F(SkinTableTest, ASkinAddedAsOneRowIsShownWonWornAndKept) {
    start({kMintRow}, {kMintArt});
    play();
    ASSERT_EQ(table().span(), kMint + 1);
    flow().OpenChallenges();
    frames(40);

    // The shop has a tile for it, after the last one, with its own face and a padlock.
    Entity& tile = at("Entries/Entry 14");
    const UiImage* thumb = &must(must(tile.childAny("Thumb")).get<UiImage>());
    ASSERT_NE(thumb->picture, nullptr);
    EXPECT_EQ(thumb->picture->name(), "art/frog/mint/idle");
    EXPECT_TRUE(must(tile.childAny("Lock")).activeSelf());
    // The third row takes it and stays centred under the full rows.
    EXPECT_EQ(tile.localPosition().y, at("Entries/Entry 13").localPosition().y);
    EXPECT_EQ(tile.localPosition().x, 300);
    EXPECT_EQ(at("Entries/Entry 11").localPosition().x, -300);

    // The arrows reach it and go round from it.
    shop().selectedFrog = 13;
    shop().NextFrog();
    EXPECT_EQ(shop().selectedFrog, kMint);
    shop().NextFrog();
    EXPECT_EQ(shop().selectedFrog, 0);
    shop().PreviousFrog();
    EXPECT_EQ(shop().selectedFrog, kMint);

    // Locked, with the progress of its rule; choosing it changes nothing.
    session().totalJumps = 2;
    look(kMint);
    EXPECT_EQ(text("Card/Title"), "MINT FROG");
    EXPECT_EQ(text("Card/Description"), "Cool as a mint\n Jump 3 times \n2 / 3");
    EXPECT_EQ(text("Card/Select/Label"), "LOCKED");
    shop().ChangeItem();
    EXPECT_EQ(session().currentSkin, 0);

    // Won at the game over that finds the goal reached, and shown as won at once.
    session().totalJumps = 3;
    flow().SetOverScreen();
    frames(2);
    EXPECT_TRUE(session().unlockAstronaut);
    EXPECT_TRUE(session().isUnlockAquired);
    EXPECT_EQ(text("Card/Description"), "Cool as a mint");
    EXPECT_EQ(text("Card/Select/Label"), "SELECT");
    EXPECT_FALSE(must(tile.childAny("Lock")).activeSelf());
    flow().DisableGameOver();

    // Worn at once.
    shop().ChangeItem();
    EXPECT_EQ(session().currentSkin, kMint);
    EXPECT_EQ(frogPicture(), "art/frog/mint/idle");

    // The save keeps it, and the next run starts in it.
    session().SaveSessionData();
    flow().ResetGame();
    frames(2);
    EXPECT_EQ(session().currentSkin, kMint);
    EXPECT_TRUE(session().unlockAstronaut);
    EXPECT_EQ(frogPicture(), "art/frog/mint/idle");

    // Its dead body wears its dead picture and sheds the item of its row.
    ASSERT_EQ(scene().find<CrownLogic>(), nullptr);
    Entity& body = scene().instantiate(game->services().assets->requireTemplate("templates/frog/body"), {0, 0, 0});
    frames(1);
    const Sprite& sprite = must(body.get<Sprite>());
    ASSERT_NE(sprite.picture, nullptr);
    EXPECT_EQ(sprite.picture->name(), "art/frog/mint/dead");
    EXPECT_NE(scene().find<CrownLogic>(), nullptr);
}

// A second added skin, won at the castle gate, kept in the other spare flag.
const char* const kKnightRow =
    R"({"number": 15, "art": "knight", "title": "KNIGHT", "flag": "unlockKnight", "rule": "castle", "text": "k"})";
const char* const kKnightArt = R"({"name": "knight", "body": "#8C9BAA"})";

TEST_F(SkinTableTest, TheCastleAndTheMonthsWinTheSkinsTheirRowsName) {
    start({kMintRow, kKnightRow}, {kMintArt, kKnightArt});
    game->services().assets->loadSceneText(scene(), R"({"entities": [
      {"name": "Main Camera", "position": [5, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "SessionData", "components": [{"type": "SessionData"}]},
      {"name": "Floor", "position": [-20, -3, 0], "components": [{"type": "BoxCollider", "size": [4, 1]}]},
      {"template": "templates/frog", "name": "Frog", "position": [-20, -2.25, 0]},
      {"template": "chunks/castle/gate", "name": "Castle"}
    ]})",
                                           "castle.json");
    frames(3);
    Entity& gate = must(scene().findPath("Castle/Castle Trigger"));
    Body& body = must(must(scene().findPath("Frog")).get<Body>());
    body.setPosition({gate.position().x, gate.position().y});
    body.setVelocity({0, 0});
    frames(2);
    EXPECT_TRUE(session().unlockKnight) << "the added castle skin";
    EXPECT_TRUE(session().unlockKing);
    EXPECT_FALSE(session().unlockAstronaut) << "a counter skin is not won at the castle";

    // The months: October's pop-up wins October's skins and no others.
    SaveObject record;
    EXPECT_FALSE(table().monthWon(10, record));
    EXPECT_TRUE(table().monthWon(5, record)) << "no skin to win in May";
    table().winMonth(10, record);
    EXPECT_TRUE(record.unlockHalloween);
    EXPECT_FALSE(record.unlockSanta);
    EXPECT_TRUE(table().monthWon(10, record));
    EXPECT_FALSE(table().monthWon(12, record));
    EXPECT_EQ(table().unlocked(&record)[15], false);
    EXPECT_EQ(table().unlocked(&record)[16], false) << "one past the largest number is never a skin";
}

TEST_F(SkinTableTest, EveryTemplateThatNamesASpriteSetSharesTheTablesOwn) {
    start();
    play();
    for (const SkinRow& row : table().rows()) {
        SCOPED_TRACE(row.art);
        const auto* set = game->services().assets->get<PlayerSpriteTemplate>("data/skins/" + row.art);
        EXPECT_EQ(set, &row.sprites());
        ASSERT_NE(row.sprites().idle, nullptr);
        EXPECT_EQ(row.sprites().idle->name(), "art/frog/" + row.art + "/idle");
        EXPECT_EQ(row.sprites().idleOhno->name(), "art/frog/" + row.art + "/idleOhno");
    }
    EXPECT_EQ(frog().sprTemp, &table().plain().sprites()) << "the frog template's set is the plain frog's row";
    EXPECT_EQ(game->services().assets->get<PlayerSpriteTemplate>("data/skins/nobody"), nullptr);
}

// ---- a table that breaks the rules ----------------------------------------------------------

const char* const kPlainRow = R"({"number": 0, "art": "frog", "title": "FROG", "rule": "always", "text": "t"})";

std::string tableOf(const std::string& rows) {
    return R"({"type": "SkinTable", "skins": [)" + rows + "]}";
}

TEST_F(SkinTableTest, ABadTableIsRefusedWithOneLineNamingTheFileAndThePlace) {
    start();
    const std::string plain = kPlainRow;
    const std::string blue = R"("art": "blue", "title": "B", "text": "t", "flag": "unlockBlue", )";
    struct Case {
        const char* what;
        std::string text;
        const char* line;  // the start of the message
    } cases[] = {
        {"not JSON", "{\"type\": \"SkinTable\", \"skins\": [", "data/skins.json:"},
        {"no rows", tableOf(""), "data/skins.json: /skins: no skins"},
        {"a field no row has", tableOf(plain + R"(, {"number": 1, "colour": "red"})"), "data/skins.json: /skins/1"},
        {"a number past the bits the shop keeps",
         tableOf(plain + R"(, {"number": 31, )" + blue + R"("rule": "castle"})"), "data/skins.json: /skins/1/number"},
        {"no number", tableOf(plain + ", {" + blue + R"("rule": "castle"})"), "data/skins.json: /skins/1/number"},
        {"a number twice", tableOf(plain + R"(, {"number": 0, )" + blue + R"("rule": "castle"})"),
         "data/skins.json: /skins/1/number: a second skin numbered 0"},
        {"rows out of order",
         tableOf(plain + R"(, {"number": 5, )" + blue + R"("rule": "castle"}, )" +
                 R"({"number": 3, "art": "red", "flag": "unlockRed", "rule": "castle"})"),
         "data/skins.json: /skins/2/number"},
        {"art without pictures",
         tableOf(plain + R"(, {"number": 1, "art": "purple", "flag": "unlockBlue", "rule": "castle"})"),
         "data/skins.json: /skins/1/art: no picture \"art/frog/purple/preview\""},
        {"art that is a path",
         tableOf(plain + R"(, {"number": 1, "art": "../frog", "flag": "unlockBlue", "rule": "castle"})"),
         "data/skins.json: /skins/1/art"},
        {"the same art twice",
         tableOf(plain + R"(, {"number": 1, "art": "frog", "flag": "unlockBlue", "rule": "castle"})"),
         "data/skins.json: /skins/1/art"},
        {"an unknown rule", tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "sometimes"})"),
         "data/skins.json: /skins/1/rule"},
        {"a flag the save does not have",
         tableOf(plain + R"(, {"number": 1, "art": "blue", "flag": "unlockPurple", "rule": "castle"})"),
         "data/skins.json: /skins/1/flag"},
        {"a counter for a flag",
         tableOf(plain + R"(, {"number": 1, "art": "blue", "flag": "totalJumps", "rule": "castle"})"),
         "data/skins.json: /skins/1/flag"},
        {"the new-skin notice for a flag",
         tableOf(plain + R"(, {"number": 1, "art": "blue", "flag": "isUnlockAquired", "rule": "castle"})"),
         "data/skins.json: /skins/1/flag"},
        {"a won skin without a flag", tableOf(plain + R"(, {"number": 1, "art": "blue", "rule": "castle"})"),
         "data/skins.json: /skins/1/flag"},
        {"a free skin with a flag", tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "always"})"),
         "data/skins.json: /skins/1/flag"},
        {"two skins in one flag",
         tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "castle"}, )" +
                 R"({"number": 2, "art": "red", "flag": "unlockBlue", "rule": "castle"})"),
         "data/skins.json: /skins/2/flag"},
        {"a counter the save does not have",
         tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "counter", "counter": "totalHops", "goal": 5})"),
         "data/skins.json: /skins/1/counter"},
        {"a counter rule without a goal",
         tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "counter", "counter": "totalJumps"})"),
         "data/skins.json: /skins/1/goal"},
        {"a goal without a counter rule",
         tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "castle", "goal": 5})"),
         "data/skins.json: /skins/1/goal"},
        {"a month past December", tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "month", "month": 13})"),
         "data/skins.json: /skins/1/month"},
        {"an item that is no template",
         tableOf(plain + R"(, {"number": 1, )" + blue + R"("rule": "castle", "item": "templates/frog/cape"})"),
         "data/skins.json: /skins/1/item"},
        {"a first row that is not the plain frog",
         tableOf(R"({"number": 1, )" + blue + R"("rule": "castle"}, )" +
                 R"({"number": 2, "art": "frog", "rule": "always"})"),
         "data/skins.json: /skins/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(assets / "data" / "skins.json", c.text);
        try {
            SkinTable::load(*game->services().assets);
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            const std::string line = e.what();
            EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
        }
    }
    // The table of the running game was read once and stays what it was.
    EXPECT_EQ(table().rows().size(), 13u);
}

TEST_F(SkinTableTest, AGameWhoseTableDoesNotReadDoesNotStart) {
    fs::copy(LILYHOP_ASSET_DIR, assets.path(), fs::copy_options::recursive);
    writeFile(assets / "data" / "skins.json", tableOf(std::string(kPlainRow) + R"(, {"number": 40})"));
    EngineOptions o;
    o.headless = true;
    o.assetDir = assets.string();
    o.dataDir = data.string();
    Game refused(o);
    try {
        refused.loadProject();
        ADD_FAILURE() << "started";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("data/skins.json: /skins/1/number", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace lh::test
