// The skin shop on the challenges screen of the real play scene: which skins are available,
// stepping through the entries, the progress texts of the unlock rules, choosing a skin, and
// the stored skin worn at the start of a run, whatever number the save file holds.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "course/ResetGameScript.h"
#include "frog/PlayerScript.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/Picture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "screens/SetPlayerSkins.h"
#include "screens/ShopLogic.h"
#include "state/PlayerSpriteTemplate.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

// Every flag that wins a skin, with the skin it wins.
struct Flag {
    // A pointer to member lets one table set the flag on a bare record as well as on the live
    // session, as in `record.*f.flag = true`.
    bool SaveObject::*flag;
    int skin;
};
// The free skins 0, 10 and 11 are absent because no flag wins them, and 9 because it is no skin;
// hence the jump from 8 to 12.
constexpr std::array<Flag, 10> kFlags = {{
    {&SaveObject::unlockBlue, 1},
    {&SaveObject::unlockRed, 2},
    {&SaveObject::unlockBoot, 3},
    {&SaveObject::unlockChocolate, 4},
    {&SaveObject::unlockKing, 5},
    {&SaveObject::unlockSkeleton, 6},
    {&SaveObject::unlockMedal, 7},
    {&SaveObject::unlockGolden, 8},
    {&SaveObject::unlockHalloween, 12},
    {&SaveObject::unlockSanta, 13},
}};

// The shop's entries, in the order they are stepped through.
constexpr std::array<int, 13> kShopEntries = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};

// The skins' names in the art, by skin number.
constexpr std::array<const char*, 14> kSkinNames = {"frog",  "blue",     "red",       "boot", "chocolate",
                                                    "king",  "skeleton", "metal",     "gold", "",
                                                    "felix", "muikku",   "halloween", "santa"};

// Starts with every slot false and opens the given ones. Tests compare the whole table, so a slot
// that is open by mistake fails just like one that is missing. The numbers index the table
// unchecked and must lie inside it.
Availability only(std::initializer_list<int> skins) {
    Availability a{};
    for (int s : skins)
        a[static_cast<size_t>(s)] = true;
    return a;
}

class SkinShopTest : public GameFixture {
protected:
    SkinShopTest() {
        game->load();
        frames(2);
    }

    SessionData& session() { return must(scene().find<SessionData>()); }
    const SkinTable& table() { return must(services().assets->get<SkinTable>(SkinTable::kName)); }
    ResetGameScript& flow() { return must(scene().find<ResetGameScript>()); }
    PlayerScript& frog() { return must(scene().find<PlayerScript>()); }
    Entity& shopScreen() { return must(scene().findPath("Game/Shop")); }
    ShopLogic& shop() { return must(shopScreen().get<ShopLogic>()); }
    Entity& at(const std::string& path) {
        Entity* e = scene().findPath(path.empty() ? "Game/Shop/Window" : "Game/Shop/Window/" + path);
        if (!e) throw std::runtime_error("no shop element " + path);
        return *e;
    }
    std::string text(const std::string& path) { return must(at(path).get<Label>()).text; }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    /// The skin of the frog's resting picture ("frog" of "art/frog/frog/idle").
    std::string frogSkin() {
        const std::string name = frog().idle ? frog().idle->name() : "";
        const size_t from = std::string("art/frog/").size();
        return name.size() > from ? name.substr(from, name.find('/', from) - from) : "";
    }

    /// The challenges screen opened the way the main screen's button does, past both fades.
    void openShop() {
        flow().OpenChallenges();
        frames(40);
    }
    // Presses at the middle of the box the canvas has laid out for the button, so a button that is
    // misplaced or covered shows up too. Down and up go into separate frames, which makes one
    // press cost two frames.
    void press(Entity& button) {
        const ScreenRect r = uiBoxOf(button, *services().canvas).rect;
        const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        frameWith([=](Input& in) { in.pointerDown(c); });
        frameWith([=](Input& in) { in.pointerUp(c); });
    }
    /// Shows entry `n` and lets the refresh reach the labels (the description takes a frame).
    void look(int n) {
        // The same call also plays the button sound, which matters to tests that count sounds.
        shop().ChangeSelectedFrog(n);
        frames(2);
    }
    /// The next run, as a restart makes it: the session is saved, the scene loaded anew.
    void nextRun() {
        // The save has to come before the reset, since the new scene reads its session from the
        // file. References taken before this call belong to the old scene.
        session().SaveSessionData();
        flow().ResetGame();
        frames(2);
    }
};

// ---- availability -------------------------------------------------------------------------

TEST_F(SkinShopTest, AvailabilityHasTheFreeSkinsFreshAndEverySkinOnceAllAreWon) {
    EXPECT_EQ(table().unlocked(nullptr), only({0, 10, 11})) << "no session reads as a fresh one";
    EXPECT_EQ(shop().GetUnlockedFrogs(), only({0, 10, 11}));
    EXPECT_EQ(must(scene().find<SetPlayerSkins>()).GetUnlockedFrogs(), only({0, 10, 11}));

    // Each flag opens its own slot and no other.
    for (const Flag& f : kFlags) {
        SCOPED_TRACE(f.skin);
        SaveObject record;
        record.*f.flag = true;
        EXPECT_EQ(table().unlocked(&record), only({0, 10, 11, f.skin}));
    }

    for (const Flag& f : kFlags)
        session().*f.flag = true;
    const Availability all = only({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13});
    EXPECT_EQ(shop().GetUnlockedFrogs(), all) << "9 and 14 are never skins";
    EXPECT_EQ(must(scene().find<SetPlayerSkins>()).GetUnlockedFrogs(), all);
}

// ---- the screen ---------------------------------------------------------------------------

TEST_F(SkinShopTest, TheChallengesScreenOpensOnTheShopAndTheBackButtonReturns) {
    session().isUnlockAquired = true;
    EXPECT_FALSE(shopScreen().activeSelf());
    openShop();
    ASSERT_TRUE(shopScreen().activeSelf());
    EXPECT_TRUE(at("").activeSelf()) << "the window shows once the fade covers the switch";
    EXPECT_FALSE(session().isUnlockAquired) << "the news of a won skin has been seen";
    EXPECT_EQ(text("Card/Title"), "FROG");
    EXPECT_EQ(text("Card/Description"), "Also known as Davud!");
    EXPECT_EQ(text("Card/Select/Label"), "SELECT");

    press(at("Entries/Entry 3"));
    frames(1);
    EXPECT_EQ(shop().selectedFrog, 3);
    EXPECT_EQ(text("Card/Title"), "BOOT");
    EXPECT_EQ(must(at("Card/Preview").get<UiImage>()).picture->name(), "art/frog/boot/preview");
    EXPECT_EQ(text("Card/Select/Label"), "LOCKED");

    press(at("Back"));
    frames(40);
    EXPECT_FALSE(shopScreen().activeSelf());
    EXPECT_FLOAT_EQ(flow().screenTransitions->entity().opacity(), 0) << "faded back in on the game";
}

// What the shop says of each entry: the skin worn is ticked on its tile and its button looks
// chosen; a locked skin's button is greyed with a padlock; an available one looks pressable.
TEST_F(SkinShopTest, TheWornSkinIsTickedAndALockedButtonIsGreyedWithAPadlock) {
    session().unlockBoot = true;
    session().currentSkin = 3;
    openShop();
    const Picture* choose = shop().selectPicture;
    const Picture* worn = shop().wornPicture;
    const Picture* locked = shop().lockedPicture;
    ASSERT_TRUE(choose && worn && locked);
    ASSERT_TRUE(choose != worn && worn != locked && locked != choose) << "three looks";
    enum Look { Choose, Worn, Locked };
    const struct Case {
        int skin;
        Look look;
    } cases[] = {{3, Worn}, {0, Choose}, {10, Choose}, {1, Locked}, {5, Locked}, {13, Locked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        look(c.skin);
        const Picture* expected = c.look == Worn ? worn : c.look == Locked ? locked : choose;
        EXPECT_EQ(must(at("Card/Select").get<UiImage>()).picture, expected);
        EXPECT_EQ(at("Card/Select/Worn").activeSelf(), c.look == Worn);
        EXPECT_EQ(at("Card/Select/Locked").activeSelf(), c.look == Locked);
        EXPECT_EQ(text("Card/Select/Label"), c.look == Locked ? "LOCKED" : "SELECT");
    }
    for (int n : kShopEntries)
        EXPECT_EQ(at("Entries/Entry " + std::to_string(n) + "/Worn").activeSelf(), n == 3) << "tile " << n;

    // Choosing another skin moves the tick there at once.
    look(10);
    press(at("Card/Select"));
    frames(1);
    EXPECT_EQ(session().currentSkin, 10);
    EXPECT_EQ(must(at("Card/Select").get<UiImage>()).picture, worn);
    EXPECT_TRUE(at("Entries/Entry 10/Worn").activeSelf());
    EXPECT_FALSE(at("Entries/Entry 3/Worn").activeSelf());
}

// Skins won since the shop was last open are marked new for that visit, and only for it; the
// visits are remembered across runs.
TEST_F(SkinShopTest, SkinsWonSinceTheLastVisitAreMarkedNewOnce) {
    auto newTiles = [&] {
        std::vector<int> out;
        for (int n : kShopEntries)
            if (at("Entries/Entry " + std::to_string(n) + "/New").activeSelf()) out.push_back(n);
        return out;
    };
    auto visit = [&] {
        openShop();
        std::vector<int> marked = newTiles();
        press(at("Back"));
        frames(40);
        return marked;
    };
    EXPECT_EQ(visit(), std::vector<int>{}) << "a new player's free skins are no news";
    session().unlockBlue = session().unlockSanta = true;
    session().isUnlockAquired = true;
    EXPECT_EQ(visit(), (std::vector<int>{1, 13}));
    EXPECT_EQ(visit(), std::vector<int>{}) << "seen";

    session().unlockGolden = true;
    nextRun();
    session().unlockGolden = true;  // as the game over that won it saved
    EXPECT_EQ(visit(), std::vector<int>{8});
}

TEST_F(SkinShopTest, AFreshSaveShowsTheFreeEntriesSelectableAndTheRestLockedWithTheirCounters) {
    session().totalJumps = 57;
    openShop();
    for (int n : kShopEntries) {
        SCOPED_TRACE(n);
        look(n);
        const bool free = n == 0 || n == 10 || n == 11;
        EXPECT_EQ(text("Card/Select/Label"), free ? "SELECT" : "LOCKED");
        const UiImage& preview = must(at("Card/Preview").get<UiImage>());
        ASSERT_NE(preview.picture, nullptr);
        EXPECT_EQ(preview.picture->name(), "art/frog/" + std::string(kSkinNames[static_cast<size_t>(n)]) + "/preview");
    }
    look(3);
    EXPECT_EQ(text("Card/Description"),
              "Familiar and comfortable boot \n <color=orange> Jump 1988 times </color>\n\n57 / 1988");

    // Lock marks: only the plain frog's goes at once; 10 and 11 never had one.
    EXPECT_FALSE(at("Entries/Entry 0/Lock").activeSelf());
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 12, 13})
        EXPECT_TRUE(at("Entries/Entry " + std::to_string(n) + "/Lock").activeSelf()) << n;
    EXPECT_FALSE(at("Entries/Entry 12/Thumb").activeSelf()) << "the seasonal skins show as silhouettes";
    for (int n : {12, 13}) {
        const Entity& silhouette = at("Entries/Entry " + std::to_string(n) + "/Silhouette");
        EXPECT_TRUE(silhouette.activeInHierarchy()) << n;
        const UiImage& image = must(silhouette.get<UiImage>());
        ASSERT_NE(image.picture, nullptr) << n;
        EXPECT_EQ(image.picture->name(), "art/frog/" + std::string(kSkinNames[static_cast<size_t>(n)]) + "/idle");
    }
}

TEST_F(SkinShopTest, TheArrowsStepThroughEveryEntryRoundBothEnds) {
    openShop();
    std::vector<int> forward;
    // As many presses as there are entries makes one full circle: 13 steps that start from 0 and
    // end on 0 again.
    for (size_t i = 0; i < kShopEntries.size(); ++i) {
        press(at("Card/Next"));
        forward.push_back(shop().selectedFrog);
    }
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 0}))
        << "past 13 comes 0, 9 is skipped";
    // One sound for each press. Opening the shop through the flow object adds none, so the count
    // is exact.
    EXPECT_EQ(sounds().playCount("Button"), static_cast<int>(kShopEntries.size()));

    press(at("Card/Previous"));
    EXPECT_EQ(shop().selectedFrog, 13) << "before 0 comes 13";

    // From a number that is no entry (screen data may hold one) the arrows land on a real one.
    struct Case {
        // The number to start from and where each arrow leads. 9 lies between two entries, so the
        // arrows go to its neighbours 10 and 8. 14, 99 and -1 lie outside the entries and go to
        // the first or the last, 0 or 13. 10 is an ordinary entry for comparison.
        int from, next, previous;
    } cases[] = {{9, 10, 8}, {14, 0, 13}, {99, 0, 13}, {-1, 0, 13}, {10, 11, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        shop().selectedFrog = c.from;
        shop().NextFrog();
        EXPECT_EQ(shop().selectedFrog, c.next);
        // Set again because NextFrog has already moved the selection.
        shop().selectedFrog = c.from;
        shop().PreviousFrog();
        EXPECT_EQ(shop().selectedFrog, c.previous);
    }
}

// ---- progress texts -----------------------------------------------------------------------

TEST_F(SkinShopTest, EachRuleShowsItsProgressUntilTheGameOverThatWinsIt) {
    struct Rule {
        // The skin's number, the session counter its rule watches, and the value at which a game
        // over wins it.
        int skin;
        int SaveObject::*counter;
        int goal;
        const char* locked;  // the text before the counter
        const char* won;
    } rules[] = {
        {1, &SaveObject::totalPlaytimes, 20, "Sky blue Davud \n <color=orange> Play 20 Times to Unlock </color>\n\n",
         "Sky blue Davud"},
        {2, &SaveObject::totalPlaytimes, 50,
         "Raspberry red Davud \n <color=orange> Play 50 Times to Unlock </color>\n\n", "Raspberry red Davud"},
        {3, &SaveObject::totalJumps, 1988,
         "Familiar and comfortable boot \n <color=orange> Jump 1988 times </color>\n\n",
         "Familiar and comfortable boot"},
        {4, &SaveObject::totalFliesCollected, 50,
         "Tasty snack enjoyed by Witches and Wizards \n <color=orange> Collect 50 flies </color>\n\n",
         "Tasty snack enjoyed by Witches and Wizards"},
        {6, &SaveObject::totalDeaths, 50, "Risen from the grave \n <color=orange> Fail 50 times </color>\n\n",
         "Risen from the grave"},
        {7, &SaveObject::highscore, 75, "Great as a paperweight! \n <color=orange> Get to 75 Highscore </color>\n\n",
         "Great as a paperweight!"},
        {8, &SaveObject::highscore, 150,
         "Hand-carved from solid block of gold.\nIt's told to bring fortune to beholder. \n <color=orange> Get to 150 "
         "Highscore </color>\n\n",
         "Hand-carved from solid block of gold.\nIt's told to bring fortune to beholder."},
    };
    openShop();
    // The order of the table matters. Counters are left at their goal, so of two rules on one
    // counter the smaller goal comes first: 20 plays wins skin 1 and leaves skin 2, which needs
    // 50, locked. The other way round, the game over at 50 would win both, and skin 1 would no
    // longer read as locked. The same holds for the high scores 75 and 150.
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.skin);
        // For skin 1 the texts end in "0 / 20", "19 / 20" and "20 / 20". The last is the edge
        // case: the goal is met, but the skin stays locked until a game over has checked it.
        for (int value : {0, r.goal - 1, r.goal}) {
            session().*r.counter = value;
            look(r.skin);
            EXPECT_EQ(text("Card/Description"), r.locked + std::to_string(value) + " / " + std::to_string(r.goal));
            EXPECT_EQ(text("Card/Select/Label"), "LOCKED") << "won only at a game over";
        }
        // The game over's challenge check grants it; the open shop shows it at once.
        flow().SetOverScreen();
        // The entry is not selected again, so these frames show that the open shop refreshes by
        // itself.
        frames(2);
        EXPECT_EQ(text("Card/Description"), r.won);
        EXPECT_EQ(text("Card/Select/Label"), "SELECT");
        EXPECT_FALSE(at("Entries/Entry " + std::to_string(r.skin) + "/Lock").activeSelf());
        // Takes the game over back before the next rule is tried on the same open shop.
        flow().DisableGameOver();
    }

    // The rules that are not counted read the same at any time until they are won.
    struct Plain {
        // These rules show no numbers, so the whole text is compared. The won text is a line of
        // its own and not a cut of the locked one: for 12 and 13 it also lacks the full stop.
        int skin;
        bool SaveObject::*flag;
        const char* locked;
        const char* won;
    } plain[] = {
        {5, &SaveObject::unlockKing,
         "Prince turned to frog by witch, now searching for love \n <color=orange> Reach to the Castle </color>",
         "Prince turned to frog by witch, now searching for love"},
        {12, &SaveObject::unlockHalloween,
         "Rises every october to wreack havoc among mortals.\n<color=orange> Launch game in October</color>",
         "Rises every october to wreack havoc among mortals"},
        {13, &SaveObject::unlockSanta,
         "Gives toys and coal to frogs all over the world.\n<color=orange> Launch game in December</color>",
         "Gives toys and coal to frogs all over the world"},
    };
    for (const Plain& p : plain) {
        SCOPED_TRACE(p.skin);
        look(p.skin);
        EXPECT_EQ(text("Card/Description"), p.locked);
        // Setting the flag stands for the event that grants the skin; no game over is needed here.
        session().*p.flag = true;
        frames(2);
        EXPECT_EQ(text("Card/Description"), p.won);
    }
    // Once won, the seasonal skins show their thumbnails in place of the silhouettes.
    EXPECT_TRUE(at("Entries/Entry 12/Thumb").activeSelf());
    EXPECT_TRUE(at("Entries/Entry 13/Thumb").activeSelf());
    EXPECT_FALSE(at("Entries/Entry 13/Lock").activeSelf());
}

// ---- choosing -----------------------------------------------------------------------------

TEST_F(SkinShopTest, ChoosingALockedSkinChangesNothingAndAnAvailableOneIsWornAtOnce) {
    openShop();
    LogCapture log;
    look(5);
    press(at("Card/Select"));
    EXPECT_EQ(sounds().playCount("Button"), 2) << "the entry and the select button";
    EXPECT_TRUE(log.contains("Changing if possible!"));
    EXPECT_EQ(session().currentSkin, 0);
    EXPECT_EQ(frogSkin(), "frog");

    look(10);
    press(at("Card/Select"));
    EXPECT_EQ(session().currentSkin, 10);
    EXPECT_EQ(frog().sprTemp, &must(table().find(10)).sprites());
    EXPECT_EQ(frogSkin(), "felix");

    // Skin 12 once the October pop-up granted it: worn at once, and by the next run.
    session().unlockHalloween = true;
    look(12);
    press(at("Card/Select"));
    EXPECT_EQ(frogSkin(), "halloween");
    nextRun();
    EXPECT_EQ(session().currentSkin, 12);
    EXPECT_EQ(frogSkin(), "halloween");

    // Back to the plain frog, through the select button's own branch.
    openShop();
    look(0);
    press(at("Card/Select"));
    EXPECT_EQ(session().currentSkin, 0);
    EXPECT_EQ(frogSkin(), "frog");

    // A number the screen data may hold but no entry uses.
    log.clear();
    for (int n : {9, 14, -1}) {
        shop().selectedFrog = n;
        shop().ChangeItem();
        EXPECT_EQ(session().currentSkin, 0) << n;
    }
    EXPECT_FALSE(log.contains("Invalid selected frog ID 9 IN CHANGE ITEM")) << "9 is in the table, only not available";
    EXPECT_TRUE(log.contains("Invalid selected frog ID 14 IN CHANGE ITEM"));
    EXPECT_TRUE(log.contains("Invalid selected frog ID -1 IN CHANGE ITEM"));
}

TEST_F(SkinShopTest, ANumberOutsideTheTablesIsReportedOncePerStepAndChangesNothing) {
    openShop();
    look(4);
    // The text of entry 4, which must still stand after the number has become 20.
    const std::string before = text("Card/Description");
    LogCapture log;
    // The field is written without ChangeSelectedFrog, so the shop has to notice the change
    // itself. It does its checks when the number changes and not in every frame: 30 frames give
    // one line from each of the three places.
    shop().selectedFrog = 20;
    frames(30);
    EXPECT_EQ(log.count("Invalid selected frog ID 20 IN CHANGE FROG PREVIEW"), 1);
    EXPECT_EQ(log.count("Invalid selected frog ID 20 IN DESCRIPTIONS"), 1);
    EXPECT_EQ(log.count("Invalid selected frog ID 20 IN BUTTON CHANGES"), 1);
    EXPECT_EQ(text("Card/Select/Label"), "LOCKED");
    EXPECT_EQ(text("Card/Description"), before) << "no entry 20 to show";
    // The limits differ by place: the descriptions have nothing for 14, while the button looks in
    // the availability table, finds slot 14 closed and shows the skin as locked without a log
    // line.
    shop().selectedFrog = 14;
    frames(2);
    EXPECT_EQ(log.count("Invalid selected frog ID 14 IN DESCRIPTIONS"), 1);
    EXPECT_EQ(log.count("Invalid selected frog ID 14 IN BUTTON CHANGES"), 0) << "slot 14 exists and reads locked";
}

// ---- the start of a run -------------------------------------------------------------------

TEST_F(SkinShopTest, TheStoredSkinIsWornFromTheStartOfTheNextRunWhateverTheFileNames) {
    struct Case {
        int stored;
        bool won;  // the skin's flag (every flag) is set
        const char* skin;
        const char* logged;  // nullptr: no line
    } cases[] = {
        {10, false, "felix", nullptr},
        {5, true, "king", nullptr},
        {5, false, "frog", nullptr},
        {0, true, "frog", nullptr},
        {9, true, "frog", nullptr},
        {14, true, "frog", "Invalid selected frog ID 14"},
        {-1, true, "frog", "Invalid selected frog ID -1"},
        {99, true, "frog", "Invalid selected frog ID 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        for (const Flag& f : kFlags)
            session().*f.flag = c.won;
        session().currentSkin = c.stored;
        LogCapture log;
        nextRun();
        EXPECT_EQ(session().currentSkin, c.stored) << "the file is read as it is";
        EXPECT_EQ(frogSkin(), c.skin);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        if (c.stored == 0) {
            EXPECT_EQ(frog().sprTemp, &table().plain().sprites());
        }

        // The shop stands on a real entry and nothing won is lost.
        openShop();
        EXPECT_EQ(shop().selectedFrog, 0);
        EXPECT_EQ(text("Card/Title"), "FROG");
        EXPECT_EQ(shop().GetUnlockedFrogs()[5], c.won);
        flow().ExitChallengesSwitch();
    }
}

}  // namespace
}  // namespace lh::test
