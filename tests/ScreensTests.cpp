// The screens over the play field: the start screen and its hint, the settings panel with its
// switches and the launch lock, and the statistics page.
#include <functional>
#include <iterator>

#include "GameFixture.h"
#include "app/RunStats.h"
#include "course/ResetGameScript.h"
#include "frog/AnchorBehavior.h"
#include "frog/PlayerScript.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/review/LocalReviewService.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRoot.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "screens/GivePlayerAimAssistTutorial.h"
#include "screens/OverlayPage.h"
#include "screens/SeasonalPopUp.h"
#include "screens/SettingsBehaviorScript.h"
#include "screens/ShowPlayerData.h"
#include "screens/StartGamePopUp.h"
#include "screens/StartScreenButtonAppear.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

// Plays the real scene through simulated pointer and key input, one frame at a time, and reads the
// outcome from entities, the settings store and the sound log. The accessors look their object up
// on every call, so they answer for the current scene even after a test has restarted or reloaded
// it; a reference taken before a reload has to be fetched again.
class ScreensTest : public GameFixture {
protected:
    void loadPlay() {
        game->load();
        frames(60);  // the frog has come to rest on the bank, the buttons are in
    }
    SessionData& session() { return must(scene().find<SessionData>()); }
    // A bare pointer, unlike its neighbours, because there may be no anchor at the moment of
    // asking: the wait in launchAndLand tests it for null, and the other callers wrap it in must.
    AnchorBehavior* anchor() { return scene().find<AnchorBehavior>(); }
    SettingsBehaviorScript& settings() { return must(scene().find<SettingsBehaviorScript>()); }
    StartScreenButtonAppear& start() { return must(must(scene().findPath("Start")).get<StartScreenButtonAppear>()); }
    Entity& at(const std::string& path) { return must(scene().findPath(path), path); }
    AudioEventLog& sounds() { return *services().audio->eventLog(); }
    SettingsStore& store() { return *services().settings; }

    // Works from the laid-out rectangle, in the coordinates the pointer calls take: a box at (100,
    // 40) of size 60 by 20 gives (130, 50).
    Vec2 centreOf(Entity& element) {
        const ScreenRect r = uiBoxOf(element, *services().canvas).rect;
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    /// A press and release on a canvas element, over two frames.
    void tap(Entity& element) {
        // Read once and captured by copy, so the release lands where the press did even if the
        // press itself sets the element moving.
        const Vec2 c = centreOf(element);
        frameWith([=](Input& in) { in.pointerDown(c); });
        frameWith([=](Input& in) { in.pointerUp(c); });
    }
    // Presses a fixed point instead of an element, for pages that close on a tap wherever it
    // falls.
    void tapAnywhere() {
        frameWith([](Input& in) { in.pointerDown({20, 20}); });
        frameWith([](Input& in) { in.pointerUp({20, 20}); });
    }
    void escape() {
        frameWith([](Input& in) { in.keyDown(Key::Escape); });
    }
    // Only presses. The pointer stays down afterwards, so a test that wants a second grip has to
    // send pointerUp first. Nothing is asserted here, because several tests expect this press to
    // be refused.
    void gripAnchor() {
        const Vec2 grip = screenOf(Vec3(must(anchor()).rb->position()));
        frameWith([=](Input& in) { in.pointerDown(grip); });
    }
    /// Pulls the anchor straight back and lets go; waits until the next anchor stands ready.
    void launchAndLand() {
        // Keeps the identity of the anchor about to be used, so that the wait below can tell the
        // next anchor from this one.
        const EntityRef used(&must(anchor()).entity());
        const Vec2 ball = must(anchor()).rb->position();
        const Vec2 grip = screenOf(Vec3(ball));
        frameWith([=](Input& in) { in.pointerDown(grip); });
        // The view draws back as the ball is taken: the hand follows the picture to its pull.
        Vec2 pull;
        // The pull is fixed in the world, 1.5 units from the ball (1.2 left, 0.9 down), so its
        // screen point is worked out anew on each of the 30 frames while the view changes. The
        // release below reuses the last of these points.
        for (int i = 0; i < 30; ++i) {
            pull = screenOf(Vec3(ball + Vec2{-1.2f, -0.9f}));
            frameWith([=](Input& in) { in.pointerMove(pull); });
        }
        frameWith([=](Input& in) { in.pointerUp(pull); });
        // The launch is over when there is an anchor, it is not the used one, it has not been shot
        // and the player has no target left; dropping a condition could end the wait in
        // mid-flight. The limit of 900 frames is 15 seconds at 60 a second. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_TRUE(runUntil(
            [&] {
                AnchorBehavior* a = anchor();
                return a && !(EntityRef(&a->entity()) == used) && !a->isShot &&
                       must(scene().find<PlayerScript>()).target.isNull();
            },
            900))
            << "frog at " << must(scene().findPath("Frog")).position().x << ", " << must(scene().findPath("Frog")).position().y;
        frames(30);
    }
    float localY(const std::string& path) { return at(path).localPosition().y; }
};

// ---- the start screen ---------------------------------------------------------------------

TEST_F(ScreensTest, TheFirstGripCountsOneRunPerRun) {
    loadPlay();
    ASSERT_EQ(session().totalPlaytimes, 0);
    ASSERT_NE(scene().findPath("StartHint"), nullptr);

    launchAndLand();
    EXPECT_EQ(session().totalPlaytimes, 1);
    // The hint is removed only after its fade, hence the half second before looking for it.
    frames(30);
    EXPECT_EQ(scene().findPath("StartHint"), nullptr) << "the hint fades out and is removed";
    launchAndLand();
    EXPECT_EQ(session().totalPlaytimes, 1) << "a second grip in the same run counts nothing";

    // A restart is a new run with a hint of its own; the game over before it saved the count.
    session().SaveSessionData();
    must(scene().find<ResetGameScript>()).ResetGame();
    frames(60);
    // Still 1: the count was saved before the restart and the new run has had no grip yet. The
    // launch that follows makes it 2.
    EXPECT_EQ(session().totalPlaytimes, 1) << "a run in which the slingshot is not pressed counts none";
    launchAndLand();
    EXPECT_EQ(session().totalPlaytimes, 2);
}

TEST_F(ScreensTest, AnIgnoredFirstPressCountsNothingUntilTheGripTakes) {
    loadPlay();
    at("Stats").setActive(true);
    frames(2);  // the lock is written from the next frame on
    gripAnchor();
    frames(2);
    EXPECT_FALSE(must(anchor()).isHeld);
    EXPECT_EQ(session().totalPlaytimes, 0);
    EXPECT_FALSE(must(must(scene().findPath("StartHint")).get<StartGamePopUp>()).isExplained());

    escape();
    ASSERT_TRUE(runUntil([&] { return !at("Stats").activeSelf(); }, 120));
    frames(2);
    // The pointer has been down since the refused press, and the page closed while it was held.
    // The jumps are noted before the release, so a launch wrongly caused by lifting it would show
    // as a higher count.
    const int jumps = session().totalJumps;
    frameWith([](Input& in) { in.pointerUp(in.pointerPosition()); });
    EXPECT_FALSE(must(anchor()).isShot) << "lifting a refused press after the page closed launches nothing";
    EXPECT_EQ(session().totalJumps, jumps);
    gripAnchor();
    frames(1);
    EXPECT_TRUE(must(anchor()).isHeld);
    EXPECT_EQ(session().totalPlaytimes, 1);
}

TEST_F(ScreensTest, AHintWithoutStartOfGameFadesButCountsNothing) {
    game->load();
    // Switched off before the test runs its first frame, so the hint never acts with the flag set.
    // The fade is thus shown to be independent of the counting.
    must(must(scene().findPath("StartHint")).get<StartGamePopUp>()).isStartOfGame = false;
    frames(60);
    gripAnchor();
    frames(20);
    EXPECT_EQ(session().totalPlaytimes, 0);
    EXPECT_EQ(scene().findPath("StartHint"), nullptr);
}

TEST_F(ScreensTest, ButtonsBounceInWithTheirDelaysAndSlideOutWhenTheFrogRises) {
    game->load();
    using S = StartScreenButtonAppear;
    // Converts at 60 frames a second and cuts off the fraction, which is why the checks below keep
    // a few frames away from the exact moments.
    const auto secondsToFrames = [](float s) { return static_cast<int>(s * 60); };
    frames(secondsToFrames(S::kChallengesDelay) - 2);
    EXPECT_FLOAT_EQ(localY("Start/Buttons/Challenges"), S::kHiddenY);
    EXPECT_FLOAT_EQ(localY("Start/Buttons/Stats"), S::kHiddenY);
    // The two waits add up to about two frames less than the statistics delay. With delays of 0.5
    // and 1 second, for example, that is 28 + 30 = 58 frames of 60: the first button is already
    // moving and the second has not started.
    frames(secondsToFrames(S::kStatsDelay - S::kChallengesDelay));
    EXPECT_GT(localY("Start/Buttons/Challenges"), S::kHiddenY) << "challenges leaves first";
    EXPECT_FLOAT_EQ(localY("Start/Buttons/Stats"), S::kHiddenY);
    // The ten extra frames cover the two still missing before the second button starts, plus
    // rounding. The positions must then match the shown height itself, not merely come near it.
    frames(secondsToFrames(S::kSlideSeconds) + 10);
    EXPECT_FLOAT_EQ(localY("Start/Buttons/Challenges"), S::kShownY);
    EXPECT_FLOAT_EQ(localY("Start/Buttons/Stats"), S::kShownY);
    EXPECT_TRUE(must(at("Start/Buttons/Stats").get<Button>()).interactable);
    EXPECT_GT(SessionData::statics(services()).score, 0) << "the bank the frog starts on has counted";
    EXPECT_TRUE(at("Start/Buttons/Stats").activeSelf()) << "that point is not the run under way";

    const Vec2 grip = screenOf(Vec3(must(anchor()).rb->position()));
    const Vec2 pull = screenOf(Vec3(must(anchor()).rb->position() + Vec2{-1.2f, -0.9f}));
    frameWith([=](Input& in) { in.pointerDown(grip); });
    frameWith([=](Input& in) { in.pointerMove(pull); });
    frameWith([=](Input& in) { in.pointerUp(pull); });
    // isUpSfxPlayed serves as the sign that the frog is rising. One frame later the button must
    // already refuse presses, though it stays active until its slide has ended.
    ASSERT_TRUE(runUntil([&] { return must(scene().find<PlayerScript>()).isUpSfxPlayed; }, 120));
    frames(1);
    EXPECT_FALSE(must(at("Start/Buttons/Stats").get<Button>()).interactable) << "not pressable while leaving";
    ASSERT_TRUE(runUntil([&] { return !at("Start/Buttons/Stats").activeSelf(); }, 60));
    EXPECT_FLOAT_EQ(localY("Start/Buttons/Stats"), S::kHiddenY);
    EXPECT_FALSE(at("Start/Buttons/Challenges").activeSelf());
}

TEST_F(ScreensTest, StatisticsButtonOpensThePageAndClosingBringsTheButtonsBack) {
    loadPlay();
    // Clicks are compared with this starting count, so sounds played while the scene loaded do not
    // matter. Opening the page adds one and the tap that closes it adds another.
    const int clicks = sounds().playCount("Button");
    tap(at("Start/Buttons/Stats"));
    EXPECT_EQ(sounds().playCount("Button"), clicks + 1);
    EXPECT_TRUE(at("Stats").activeSelf());
    ASSERT_TRUE(runUntil([&] { return !at("Start/Buttons/Stats").activeSelf(); }, 60));
    EXPECT_FALSE(at("Start/Buttons/Challenges").activeSelf());

    // Waits out the page's guard, during which taps are ignored; an earlier tap would leave the
    // page open.
    frames(ShowPlayerData::kGuardFrames + 5);
    tapAnywhere();
    EXPECT_EQ(sounds().playCount("Button"), clicks + 2);
    EXPECT_TRUE(at("Start/Buttons/Stats").activeSelf()) << "back at once, sliding in after its delay";
    frames(40);
    EXPECT_FALSE(at("Stats").activeSelf()) << "the page is gone once its slide is over";
    ASSERT_TRUE(runUntil([&] { return localY("Start/Buttons/Stats") == StartScreenButtonAppear::kShownY; }, 90));
    EXPECT_TRUE(must(at("Start/Buttons/Stats").get<Button>()).interactable);
}

TEST_F(ScreensTest, UnlockNoticeCyclesItsColoursWhileASkinWaitsAndHidesOnceSeen) {
    game->load();
    // The unlock is set by hand after loading, so the colour cycle also has to be started by hand.
    session().isUnlockAquired = true;
    start().TweenColor();
    frames(1);
    Label& notice = must(at("Start/Buttons/Challenges/Notice").get<Label>());
    EXPECT_TRUE(notice.entity().activeSelf());
    // One step a second: white, pink, teal, lime, white, and round again.
    const struct {
        int frame;
        Color colour;
    } marks[] = {{60, {1, 0.4f, 0.6f, 1}},
                 {120, {0, 0.6f, 0.7f, 1}},
                 {180, {0.5f, 1, 0, 1}},
                 {240, {1, 1, 1, 1}},
                 {300, {1, 0.4f, 0.6f, 1}}};
    // Counts the frames since the cycle began, and the single frame run above is the first. The
    // loop therefore runs 59 frames to reach mark 60, then 60 for each later mark. Mark 300
    // repeats the colour of mark 60, which shows that the cycle closes after four steps.
    int done = 1;
    for (const auto& m : marks) {
        frames(m.frame - done);
        done = m.frame;
        SCOPED_TRACE(m.frame);
        // If the blend is even, red falls by 1/60, about 0.017, per frame between pink and teal,
        // so a tolerance of 0.03 forgives a slip of one frame but not of two.
        EXPECT_NEAR(notice.color.r, m.colour.r, 0.03f);
        EXPECT_NEAR(notice.color.g, m.colour.g, 0.03f);
        EXPECT_NEAR(notice.color.b, m.colour.b, 0.03f);
    }
    // The challenges screen fading in is where the new skin is seen.
    must(scene().find<ResetGameScript>()).ChallengeFadeIn();
    frames(1);
    EXPECT_FALSE(notice.entity().activeSelf());
}

TEST_F(ScreensTest, ChallengesButtonSwapsTheStartScreenForTheChallengesScreen) {
    loadPlay();
    ResetGameScript& flow = must(scene().find<ResetGameScript>());
    Entity* shop = flow.challengeScreen.get();
    ASSERT_NE(shop, nullptr) << "the play scene names its challenges screen";
    {
        // Empties the reference to try the button with nothing to open. The pointer taken above is
        // what allows it to be restored at the end of the block; without that the second tap would
        // find no screen either.
        flow.challengeScreen = {};
        LogCapture lines;
        tap(at("Start/Buttons/Challenges"));
        EXPECT_TRUE(lines.contains("Start screen: no challenges screen to open"));
        EXPECT_TRUE(at("Start").activeSelf()) << "without a challenges screen the start screen stays";
        flow.challengeScreen = shop->ref();
    }
    ASSERT_FALSE(shop->activeSelf());
    tap(at("Start/Buttons/Challenges"));
    EXPECT_TRUE(shop->activeSelf());
    EXPECT_FALSE(at("Start").activeSelf());

    flow.ExitChallengesSwitch();
    frames(1);
    EXPECT_FALSE(shop->activeSelf());
    EXPECT_TRUE(at("Start/Buttons/Stats").activeSelf()) << "the start screen comes back with its buttons";
}

// ---- the settings panel -------------------------------------------------------------------

TEST_F(ScreensTest, SwitchesStoreTheirValueAndShowIt) {
    loadPlay();
    const SettingsBehaviorScript& s = settings();
    // The stored values run against intuition: 0 means on and 1 means off, and a missing key also
    // counts as on. Each row pairs a key with its button, its two pictures and the icon that shows
    // them.
    struct Case {
        const char* key;
        const char* button;
        const Picture* on;
        const Picture* off;
        Ref<UiImage> icon;
    } cases[] = {{"isSFX", "Settings/Panel/SFX", s.sfxOn, s.sfxOff, s.sfxImg},
                 {"isMUSIC", "Settings/Panel/Music", s.musicOn, s.musicOff, s.musicImg}};
    // The switches sit inside the panel, so it is opened and given 20 frames before anything in it
    // is tapped.
    tap(at("Settings/Gear"));
    frames(20);
    for (Case& c : cases) {
        SCOPED_TRACE(c.key);
        // For the second row this also proves that working the effects switch has not written the
        // music key.
        ASSERT_FALSE(store().has(c.key)) << "a fresh install has neither key: both on";
        tap(at(c.button));
        // The fallback of -1 tells a key that was never written from a stored 0, which is a valid
        // value.
        EXPECT_EQ(store().getInt(c.key, -1), 1);
        EXPECT_EQ(c.icon->picture, c.off);
        tap(at(c.button));
        EXPECT_EQ(store().getInt(c.key, -1), 0);
        EXPECT_EQ(c.icon->picture, c.on);

        // Created after the two ordinary taps, so it sees only the tap made on the odd value. That
        // tap still logs its line once, although neither the store nor the icon changes.
        LogCapture lines;
        store().setInt(c.key, 5);
        tap(at(c.button));
        EXPECT_EQ(store().getInt(c.key, -1), 5) << "a value that is neither 0 nor 1 is left alone";
        EXPECT_EQ(c.icon->picture, c.on);
        EXPECT_EQ(lines.count(std::string(c.key) == "isSFX" ? "Toggled SFX" : "Toggled MUSIC"), 1);
        // Puts the switch back to on, so the next row does not start with an odd value in the
        // store.
        store().setInt(c.key, 0);
    }
}

TEST_F(ScreensTest, IconsShowTheStoredSwitchesFromTheStart) {
    // Both are stored as off before the scene loads, so the icons can only be right if they are
    // set from the store at the start and not just on a toggle.
    store().setInt("isSFX", 1);
    store().setInt("isMUSIC", 1);
    game->load();
    frames(1);
    EXPECT_EQ(settings().sfxImg->picture, settings().sfxOff);
    EXPECT_EQ(settings().musicImg->picture, settings().musicOff);
}

TEST_F(ScreensTest, EffectsOffSilencesEverythingAndOnBringsTheThemeBack) {
    loadPlay();
    ASSERT_EQ(sounds().playCount("Theme"), 1);
    settings().SFXToggle();
    frames(1);
    EXPECT_EQ(sounds().stopCount("Theme"), 1) << "off means silence, the theme included";
    // Neither a whole launch nor the two music toggles may add a play to the log. Toggling twice
    // also leaves the music setting on, which the return of the theme below depends on.
    const size_t before = sounds().playedNames().size();
    launchAndLand();
    settings().MUSICToggle();
    settings().MUSICToggle();
    EXPECT_EQ(sounds().playedNames().size(), before) << "no sound at all while effects are off";

    settings().SFXToggle();
    frames(1);
    EXPECT_EQ(sounds().playCount("Theme"), 2) << "sound back on, the music on: the theme again";
    launchAndLand();
    EXPECT_GE(sounds().playCount("Jump"), 1);

    // With the music off, sound coming back leaves the theme off.
    settings().MUSICToggle();
    // Off and then on again. The music was switched off just before, so the theme's count has to
    // stay at 2.
    settings().SFXToggle();
    settings().SFXToggle();
    frames(1);
    EXPECT_EQ(sounds().playCount("Theme"), 2);
}

TEST_F(ScreensTest, MusicSwitchStopsTheThemeAndStartsItAgainAtOnce) {
    loadPlay();
    settings().MUSICToggle();
    frames(1);
    EXPECT_EQ(sounds().stopCount("Theme"), 1);
    settings().MUSICToggle();
    frames(1);
    // The log counts starts: one from loading the scene and one from switching the music back on.
    EXPECT_EQ(sounds().playCount("Theme"), 2);
    EXPECT_EQ(sounds().events().back().name, "Theme") << "started from the beginning in that frame";
}

TEST_F(ScreensTest, FlipMirrorsThePictureAndThePointerAndTwiceRestoresBoth) {
    loadPlay();
    const Vec3 ball(must(anchor()).rb->position());
    const Vec2 plain = screenOf(ball);
    const float width = static_cast<float>(services().canvas->screenSize().width);
    settings().FLIPToggle();
    EXPECT_TRUE(session().flipGame);
    const Vec2 mirrored = screenOf(ball);
    // The view is mirrored about the middle of the screen: on a screen 1080 wide, a ball drawn at
    // x = 300 moves to 780. The height stays as it was.
    EXPECT_NEAR(mirrored.x, width - plain.x, 0.5f);
    EXPECT_NEAR(mirrored.y, plain.y, 0.01f);

    // The pointer follows the picture: the ball is gripped where it is now drawn.
    frameWith([=](Input& in) { in.pointerDown(mirrored); });
    EXPECT_TRUE(must(anchor()).isHeld);
    frameWith([=](Input& in) { in.pointerMove(mirrored); });

    settings().FLIPToggle();
    EXPECT_FALSE(session().flipGame);
    // Compared exactly, not nearly: the second flip must drop the custom projection altogether, as
    // checked below, instead of mirroring a mirrored one and collecting rounding errors.
    EXPECT_EQ(screenOf(ball).x, plain.x);
    EXPECT_EQ(screenOf(ball).y, plain.y);
    EXPECT_FALSE(must(scene().find<Camera>()).hasCustomProjection()) << "the plain view follows the screen again";
}

TEST_F(ScreensTest, ARunThatStartsMirroredKeepsTheFlagWithTheView) {
    game->load();
    frames(1);
    // Measured in the plain scene first, as the reference for both the mirrored position and the
    // restored one.
    const float plainX = screenOf(Vec3(must(anchor()).rb->position())).x;
    // The scene's value of the flag set, as screen data can.
    AssetLibrary* assets = services().assets;
    // The builder sets the flag after the scene's data is loaded and before its first frame, so
    // the run starts mirrored without any toggle. It captures the library pointer by value, since
    // it is run later, by reloadNow.
    scene().setBuilder([assets](Scene& sc) {
        assets->loadScene(sc, "scenes/play");
        must(sc.find<SessionData>()).flipGame = true;
    });
    scene().reloadNow();
    frames(1);
    const float width = static_cast<float>(services().canvas->screenSize().width);
    EXPECT_NEAR(screenOf(Vec3(must(anchor()).rb->position())).x, width - plainX, 0.5f);
    EXPECT_TRUE(session().flipGame) << "the flag tells the view as it is";
    settings().FLIPToggle();
    EXPECT_FALSE(session().flipGame);
    EXPECT_EQ(screenOf(Vec3(must(anchor()).rb->position())).x, plainX);
}

TEST_F(ScreensTest, PagesThatForbidTheLaunch) {
    loadPlay();
    SettingsBehaviorScript& s = settings();
    PlayerScript& frog = must(scene().find<PlayerScript>());
    // The play scene names the real pages of the other screens.
    EXPECT_EQ(s.challengePage.get(), scene().findPath("Game/Shop"));
    EXPECT_EQ(s.aimAssistPage.get(), scene().findPath("Game/AimAssist/Offer"));
    EXPECT_EQ(s.tutorialAssist.get(), scene().findPath("Game/AimAssist/Tutorial"));
    EXPECT_EQ(s.halloweenPopUp.get(), scene().findPath("Seasonal/Halloween"));
    // Two null pointers would also compare equal in the line above, so the page is checked to
    // exist as well.
    EXPECT_NE(s.halloweenPopUp.get(), nullptr);
    struct Case {
        const char* name;
        EntityRef* field;
        bool forbids;
    } cases[] = {{"Challenges", &s.challengePage, true},
                 {"Aim assist", &s.aimAssistPage, true},
                 {"Tutorial", &s.tutorialAssist, true},
                 {"Halloween", &s.halloweenPopUp, true},
                 {"Christmas", nullptr, false}};
    // Each row makes an active blank page and, if it has a field, points that field at it. The
    // lock must come with the page and go when the page is switched off, which also leaves the
    // next row undisturbed. The Christmas page is active but named by no field, so it must not
    // lock anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity& page = scene().createEntity(c.name);
        if (c.field) *c.field = page.ref();
        frames(1);
        EXPECT_EQ(frog.isMovementAllowed, !c.forbids);
        page.setActive(false);
        frames(1);
        EXPECT_TRUE(frog.isMovementAllowed);
    }

    // Any page of another screen that carries an OverlayPage locks it too, unless it says not to.
    Entity& offer = scene().createEntity("Offer");
    // This page is known to none of the settings fields, so the lock can only come from the
    // component, and it has to follow locksLaunch while the page stays open.
    auto& lock = offer.add<OverlayPage>();
    frames(1);
    EXPECT_FALSE(frog.isMovementAllowed);
    lock.locksLaunch = false;
    frames(1);
    EXPECT_TRUE(frog.isMovementAllowed);
    scene().destroy(&offer);

    // The real pages: the statistics page forbids it, the settings panel does not.
    at("Stats").setActive(true);
    frames(2);
    gripAnchor();
    EXPECT_FALSE(must(anchor()).isHeld);
    // Lifts the refused press, so that the grip further down is a new press and not the old one
    // still held.
    frameWith([](Input& in) { in.pointerUp(in.pointerPosition()); });
    escape();
    ASSERT_TRUE(runUntil([&] { return !at("Stats").activeSelf(); }, 120));

    tap(at("Settings/Gear"));
    frames(2);
    EXPECT_TRUE(at("Settings/Panel").activeSelf());
    gripAnchor();
    EXPECT_TRUE(must(anchor()).isHeld) << "the slingshot can be pulled with the panel open";
}

TEST_F(ScreensTest, APressOnAButtonOverTheSlingshotIsTheButtonsAlone) {
    loadPlay();
    frames(2);
    Entity& canvas = scene().createEntity("Over");
    // A high sort order puts this canvas above the scene's own, so the button is the one that
    // receives the press.
    canvas.add<CanvasRoot>().sortOrder = 50;
    Entity& cover = scene().createEntity("Cover", &canvas);
    cover.add<UiRect>().size = {5000, 5000};  // over the whole screen, the slingshot included
    Button& button = cover.add<Button>();
    frames(1);
    gripAnchor();
    EXPECT_EQ(services().canvas->pressedButton(), &button);
    EXPECT_FALSE(must(anchor()).isHeld) << "the slingshot under the button was gripped too";
    frameWith([](Input& in) { in.pointerUp(in.pointerPosition()); });

    cover.setActive(false);
    frames(1);
    gripAnchor();
    EXPECT_TRUE(must(anchor()).isHeld) << "with the button gone the slingshot takes the press";
}

TEST_F(ScreensTest, TheFourthRunsTutorialClosesWithEscapeAfterItsGuardAndTheAutoplayerGetsPast) {
    game->load();
    AssetLibrary* assets = services().assets;
    scene().setBuilder([assets](Scene& sc) {
        assets->loadScene(sc, "scenes/play");
        must(sc.find<SessionData>()).totalPlaytimes = 3;  // three runs played: this is the fourth
    });
    scene().reloadNow();
    frames(2);
    Entity& tutorial = at("Game/AimAssist/Tutorial");
    ASSERT_TRUE(tutorial.activeSelf());
    // With the two frames above, Escape comes 32 frames into the run. The 30 frames after it would
    // give a wrongly started close time to finish, so a page that is still active shows the key
    // was ignored.
    frames(30);
    escape();
    frames(30);
    EXPECT_TRUE(tutorial.activeSelf()) << "closed within its guard time";

    game->enableAutoplay(true);
    ASSERT_TRUE(runUntil([&] { return !tutorial.activeSelf(); }, 300)) << "the autoplayer is stuck behind it";
    EXPECT_TRUE(must(scene().find<PlayerScript>()).isAimAssist) << "closing it grants the power-up";
    EXPECT_TRUE(runUntil([&] { return game->stats().jumps > 0; }, 600));
}

TEST_F(ScreensTest, APausedWindowShowsThePausedPageAndComingBackHidesIt) {
    loadPlay();
    Entity* page = nullptr;
    // Looks through the scene's roots by name; if two carried it, the last would be taken.
    for (Entity* root : scene().roots())
        if (root->name() == Game::kPausedScreen) page = root;
    ASSERT_NE(page, nullptr) << "the play scene has the page";
    EXPECT_FALSE(page->activeSelf());
    game->showPaused(true);
    EXPECT_TRUE(page->activeInHierarchy());
    ASSERT_NE(page->child("Title"), nullptr);
    EXPECT_EQ(must(page->child("Title")->get<Label>()).text, "PAUSED");
    game->showPaused(false);
    EXPECT_FALSE(page->activeSelf());
    gripAnchor();
    EXPECT_TRUE(must(anchor()).isHeld) << "nothing of the page is left over the slingshot";
}

TEST_F(ScreensTest, TheAutoplayerAnswersTheRatingDialogNotNowAndPlaysOn) {
    // The test needs to see whether the dialog is showing, which is asked of the local service.
    // With any other review service it is skipped, not failed.
    auto* review = dynamic_cast<LocalReviewService*>(services().review);
    if (!review) GTEST_SKIP() << "the engine has no rating dialog of its own here";
    game->load();
    AssetLibrary* assets = services().assets;
    scene().setBuilder([assets](Scene& sc) {
        assets->loadScene(sc, "scenes/play");
        must(sc.find<SessionData>()).totalPlaytimes = 10;  // the dialog asks after the tenth run
    });
    scene().reloadNow();
    game->enableAutoplay(true);
    bool asked = false;
    ASSERT_TRUE(runUntil(
        [&] {
            // Remembers that the dialog has been seen. Without this the wait would already succeed
            // on the first frame, before the dialog had appeared.
            asked = asked || review->showing();
            return asked && !review->showing();
        },
        900))
        << "the dialog never came, or stayed";
    EXPECT_FALSE(review->storedStars().has_value()) << "not now gives no stars";
    EXPECT_TRUE(runUntil([&] { return game->stats().jumps > 0; }, 900));
}

TEST_F(ScreensTest, EscapeClosesTheOpenPageAndNothingElse) {
    loadPlay();
    escape();
    frames(2);
    EXPECT_TRUE(must(scene().find<PlayerScript>()).isMovementAllowed) << "the bare play field: nothing happens";
    EXPECT_FALSE(at("Settings/Panel").activeSelf());
    EXPECT_TRUE(at("Start/Buttons/Stats").activeSelf());

    tap(at("Settings/Gear"));
    EXPECT_TRUE(at("Settings/Panel").activeSelf());
    escape();
    frames(1);
    EXPECT_FALSE(at("Settings/Panel").activeSelf());
    EXPECT_FALSE(settings().menuOn());

    tap(at("Start/Buttons/Stats"));
    // Escape is not held back by the guard that makes the page ignore taps. It comes about six
    // frames after opening, and the page must be gone 40 frames later, still short of the 60
    // frames of that guard.
    frames(5);
    escape();
    frames(40);
    EXPECT_FALSE(at("Stats").activeSelf());
    EXPECT_TRUE(at("Start/Buttons/Stats").activeSelf());
}

// Escape is the pop-up's own close, at every moment: it takes effect exactly when the close
// button (or the seasonal pop-up's hold) would, and grants exactly what that close grants.
TEST_F(ScreensTest, EscapeClosesEachPopUpAsItsOwnCloseDoesUnderTheSameGuard) {
    // These look the flag up when called instead of keeping a reference, because the scene is
    // reloaded for every row.
    auto aimAssist = [this] { return must(scene().find<PlayerScript>()).isAimAssist; };
    auto halloween = [this] { return session().unlockHalloween; };
    auto santa = [this] { return session().unlockSanta; };
    const struct Case {
        const char* page;
        int guardFrames;  // Escape within these frames of opening does nothing
        std::function<bool()> granted;
        // Whether closing gives the reward. Closing the offer is not accepting it, so that row
        // expects nothing.
        bool grants;
    } cases[] = {
        {"Game/AimAssist/Tutorial", GivePlayerAimAssistTutorial::kCloseGuardFrames, aimAssist, true},
        {"Game/AimAssist/Offer", 0, aimAssist, false},
        {"Seasonal/Halloween", static_cast<int>(SeasonalPopUp::kTapGuardFrames), halloween, true},
        {"Seasonal/Santa", static_cast<int>(SeasonalPopUp::kTapGuardFrames), santa, true},
    };
    loadPlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        scene().reloadNow();  // each pop-up in a run of its own
        frames(60);
        Entity& page = at(c.page);
        page.setActive(true);
        // Activating the tutorial is not enough to open it: its frame counter must start from zero
        // and its entrance must be started, or the guard would not be measured from this opening.
        if (page.name() == "Tutorial") {
            auto& tutorial = must(at("Game/AimAssist").get<GivePlayerAimAssistTutorial>());
            tutorial.buffer = 0;  // as at the start of the run that shows it
            tutorial.TweenPopUp();
        }
        frames(1);
        if (c.guardFrames > 0) {
            // With a guard of 60 frames, for example, Escape comes after 1 + 20 frames and the
            // check after 52, still inside the guard. The full guard length waited afterwards puts
            // the next Escape beyond it.
            frames(c.guardFrames / 3);  // for the seasonal pop-ups, 0.3 s into their second
            escape();
            frames(30);
            EXPECT_TRUE(page.activeSelf()) << "closed within its guard";
            EXPECT_FALSE(c.granted()) << "granted within its guard";
            frames(c.guardFrames);
        }
        escape();
        frames(30);
        EXPECT_FALSE(page.activeSelf()) << "Escape closes it once its close can";
        EXPECT_EQ(c.granted(), c.grants) << "and grants what its close grants";
        // One more Escape with no page open must change nothing: the start buttons stay and the
        // launch stays allowed.
        escape();
        frames(2);
        EXPECT_TRUE(at("Start/Buttons/Stats").activeSelf()) << "and nothing else";
        EXPECT_TRUE(must(scene().find<PlayerScript>()).isMovementAllowed);
    }
}

// ---- the statistics page ------------------------------------------------------------------

TEST(StatisticsText, SevenLabelledLinesInOrder) {
    // The text is made from a plain record, so no scene is needed. The seven values all differ, so
    // two swapped fields would show, and the zero must be printed too. Deaths appear under the
    // label "Total Fails", and no line break follows the last line.
    SaveObject r;
    r.totalJumps = 1988;
    r.totalSuccesfulJumps = 1500;
    r.totalPlaytimes = 20;
    r.totalRespawns = 3;
    r.totalCombos = 41;
    r.totalFliesCollected = 0;
    r.totalDeaths = 17;
    EXPECT_EQ(ShowPlayerData::statisticsText(r),
              "Total Jumps: 1988\nTotal Succesful Jumps: 1500\nTotal Playtimes: 20\nTotal Respawns: 3\n"
              "Total Combos: 41\nTotal Flies Collected: 0\nTotal Fails: 17");
}

TEST_F(ScreensTest, ThePageFollowsTheCountersAndIgnoresTapsDuringItsGuard) {
    loadPlay();
    Entity& page = at("Stats");
    ShowPlayerData& data = must(page.get<ShowPlayerData>());
    page.setActive(true);
    // Stops one frame short, so the press falls exactly on the last guarded frame and its release
    // on the first free one. Such a tap must not close the page: the press has to come after the
    // guard as well.
    frames(ShowPlayerData::kGuardFrames - 1);
    session().totalDeaths = 12;
    frameWith([](Input& in) { in.pointerDown({20, 20}); });  // the 60th frame of the page
    EXPECT_EQ(data.buffer, ShowPlayerData::kGuardFrames);
    EXPECT_NE(data.dataText->text.find("Total Fails: 12"), std::string::npos) << "counters show at once";
    frameWith([](Input& in) { in.pointerUp({20, 20}); });  // the 61st, no tap
    frames(40);
    EXPECT_TRUE(page.activeSelf()) << "a tap in the guard is ignored";
    EXPECT_FLOAT_EQ(data.group->localPosition().y, ShowPlayerData::kShownY);

    tapAnywhere();
    frames(40);
    EXPECT_FALSE(page.activeSelf());
    // Closing resets the frame counter, which gives the next opening a full guard of its own.
    EXPECT_EQ(data.buffer, 0);

    // Opened again: the first frame that takes a tap is the 61st.
    page.setActive(true);
    frames(ShowPlayerData::kGuardFrames);
    frameWith([](Input& in) { in.pointerDown({20, 20}); });
    frameWith([](Input& in) { in.pointerUp({20, 20}); });
    frames(40);
    EXPECT_FALSE(page.activeSelf());
}

TEST_F(ScreensTest, EveryOpeningHasItsGuardAndAStayingPageNeverCloses) {
    loadPlay();
    Entity& page = at("Stats");
    ShowPlayerData& data = must(page.get<ShowPlayerData>());
    page.setActive(true);
    // Runs well past the guard first. If switching the page off and on kept the old count, the tap
    // after ten frames would close it.
    frames(80);
    page.setActive(false);  // switched off by something other than its slide
    page.setActive(true);
    frames(10);
    tapAnywhere();
    frames(40);
    EXPECT_TRUE(page.activeSelf()) << "the tap that opens a page never closes it";

    page.setActive(false);
    // Set while the page is off, so it holds from the first frame of the new opening. After 120
    // frames the guard is over, and only this flag can keep the tap from closing the page; the
    // text must still follow the counters.
    data.debugToggle = true;
    page.setActive(true);
    frames(120);
    tapAnywhere();
    session().totalJumps = 4321;
    frames(40);
    EXPECT_TRUE(page.activeSelf());
    EXPECT_NE(data.dataText->text.find("Total Jumps: 4321"), std::string::npos);
}

}  // namespace
}  // namespace lh::test
