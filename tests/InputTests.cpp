/*
 * Checks the pointer and key state that the game reads each frame, in three layers: Input fed
 * directly, InputScript playing timed actions into it, and handleSdlEvent turning SDL events into
 * the same calls. State is fed after beginFrame and read before the next one, because beginFrame
 * ends the one-frame signals (went down, went up, key presses) while held and position carry over.
 * The script and direct tests compare whole frames in a row, so a signal that lasts too long fails
 * on the following frame. The SDL tests build events by hand and pass them with a fixed window
 * mapping, so no window is opened.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlInput.h"

namespace {

using lh::Input;
using lh::InputScript;
using lh::Key;
using lh::Vec2;

// Filled by position in the tables below, so {true, false, true, {3, 4}} reads as went down, not
// held, went up, at (3, 4). Reordering the three bools would still compile and silently change
// what the tables mean.
struct PointerState {
    bool wentDown, held, wentUp;
    Vec2 position;
};

void expectState(const Input& in, const PointerState& s) {
    EXPECT_EQ(in.pointerWentDown(), s.wentDown);
    EXPECT_EQ(in.pointerHeld(), s.held);
    EXPECT_EQ(in.pointerWentUp(), s.wentUp);
    EXPECT_EQ(in.pointerPosition(), s.position);
}

// One frame: what the backend feeds, then what the frame's handlers must see.
struct FrameCase {
    // Takes the Input by reference, since the feed has to change the same object that is checked
    // afterwards.
    std::function<void(Input&)> feed;
    PointerState expected;
};

// Plays the cases in order on one Input, so each frame starts from what the previous one left: a
// press in frame 2 is why frame 3 expects held without feeding anything.
void runFrames(const std::vector<FrameCase>& frames) {
    Input in;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // Must come before the feed: called after it, it would wipe the press or release just
        // made.
        in.beginFrame();
        frames[i].feed(in);
        expectState(in, frames[i].expected);
    }
}

// Two moves in one frame leave the last position, and a release moves the pointer to its own
// point, which stays after the button is up.
TEST(Input, PressHoldReleaseAcrossFrames) {
    runFrames({
        {[](Input&) {}, {false, false, false, {0, 0}}},
        {[](Input& in) { in.pointerMove({5, 6}); }, {false, false, false, {5, 6}}},
        {[](Input& in) { in.pointerDown({10, 20}); }, {true, true, false, {10, 20}}},
        {[](Input&) {}, {false, true, false, {10, 20}}},
        {[](Input& in) { in.pointerMove({30, 40}); in.pointerMove({35, 45}); }, {false, true, false, {35, 45}}},
        {[](Input& in) { in.pointerUp({50, 60}); }, {false, false, true, {50, 60}}},
        {[](Input&) {}, {false, false, false, {50, 60}}},
    });
}

// A quick click must not vanish because its press and release fall in one frame: both signals are
// set while held is already false. In the reverse order, up then down, both are set again but held
// ends true.
TEST(Input, DownAndUpInOneFrameAreBothReported) {
    runFrames({
        {[](Input& in) { in.pointerDown({1, 2}); in.pointerUp({3, 4}); }, {true, false, true, {3, 4}}},
        {[](Input&) {}, {false, false, false, {3, 4}}},
        // Released and pressed again within one frame: a release and a new press, still held.
        {[](Input& in) { in.pointerDown({5, 5}); }, {true, true, false, {5, 5}}},
        {[](Input& in) { in.pointerUp({6, 6}); in.pointerDown({7, 7}); }, {true, true, true, {7, 7}}},
        {[](Input&) {}, {false, true, false, {7, 7}}},
    });
}

// A stray release or repeated press raises no signal, yet the position still follows the event,
// here to (1, 1) and (3, 3).
TEST(Input, LostEventsDoNotInventPressesOrReleases) {
    runFrames({
        // A release with no press before it (button pressed before the window had focus).
        {[](Input& in) { in.pointerUp({1, 1}); }, {false, false, false, {1, 1}}},
        {[](Input& in) { in.pointerDown({2, 2}); }, {true, true, false, {2, 2}}},
        // A second press while held (its release was lost) is no new press.
        {[](Input& in) { in.pointerDown({3, 3}); }, {false, true, false, {3, 3}}},
    });
}

TEST(Input, KeyPressesLastOneFrame) {
    Input in;
    in.beginFrame();
    in.keyDown(Key::Space);
    in.keyDown(Key::Other);
    EXPECT_TRUE(in.keyWentDown(Key::Space));
    EXPECT_TRUE(in.keyWentDown(Key::Other));
    EXPECT_FALSE(in.keyWentDown(Key::Escape));
    EXPECT_FALSE(in.keyWentDown(Key::E));
    in.beginFrame();
    EXPECT_FALSE(in.keyWentDown(Key::Space));
    EXPECT_FALSE(in.keyWentDown(Key::Other));
    in.keyDown(Key::Down);
    EXPECT_TRUE(in.keyWentDown(Key::Down));
}

// Runs a script through frames 0..last and records what each frame saw.
std::vector<PointerState> play(const InputScript& script, uint64_t lastFrame,
                               std::vector<std::vector<Key>>* keys = nullptr) {
    Input in;
    std::vector<PointerState> seen;
    for (uint64_t f = 0; f <= lastFrame; ++f) {
        in.beginFrame();
        script.apply(f, in);
        seen.push_back({in.pointerWentDown(), in.pointerHeld(), in.pointerWentUp(), in.pointerPosition()});
        // Adds one list per frame, empty when nothing was pressed, so that the index in keys
        // matches the frame number. Keys are listed in the order of the loop below, not of
        // pressing, and a key missing from that loop, such as an arrow, is not recorded.
        if (keys) {
            keys->emplace_back();
            for (Key k : {Key::Space, Key::E, Key::F11, Key::Escape, Key::Enter})
                if (in.keyWentDown(k)) keys->back().push_back(k);
        }
    }
    return seen;
}

void expectStates(const std::vector<PointerState>& seen, const std::vector<PointerState>& expected) {
    // An ASSERT, so a length mismatch leaves this helper before the loop can index past the end of
    // the shorter list.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t f = 0; f < seen.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(seen[f].wentDown, expected[f].wentDown);
        EXPECT_EQ(seen[f].held, expected[f].held);
        EXPECT_EQ(seen[f].wentUp, expected[f].wentUp);
        // Tolerates a few units of float rounding, as the positions along a drag are computed by
        // division.
        EXPECT_FLOAT_EQ(seen[f].position.x, expected[f].position.x);
        EXPECT_FLOAT_EQ(seen[f].position.y, expected[f].position.y);
    }
}

// A drag of 3 frames from frame 2 presses on frame 2, moves on 3 and 4 and releases on 5. Each
// step is a third of the way: (400 - 100) / 3 = 100 across and (300 - 900) / 3 = -200 down.
TEST(InputScript, DragMovesInEvenStepsAndReleasesAtTheEnd) {
    InputScript script;
    script.drag(2, {100, 900}, {400, 300}, 3);
    expectStates(play(script, 6), {
                                      {false, false, false, {0, 0}},
                                      {false, false, false, {0, 0}},
                                      {true, true, false, {100, 900}},
                                      {false, true, false, {200, 700}},
                                      {false, true, false, {300, 500}},
                                      {false, false, true, {400, 300}},
                                      {false, false, false, {400, 300}},
                                  });
}

// These ends do not divide evenly by 7, so adding up rounded steps could stop just beside the
// target. The check uses the == of Vec2 instead of the float tolerance used for the other drags.
TEST(InputScript, DragEndsExactlyOnTarget) {
    InputScript script;
    const Vec2 from{0.1f, 1919.7f}, to{1079.3f, 0.3f};
    script.drag(0, from, to, 7);
    const auto seen = play(script, 7);
    EXPECT_EQ(seen.back().position, to);
    EXPECT_TRUE(seen.back().wentUp);
}

// With no frames to spread the path over, press and release share frame 1 and the pointer ends at
// the target, not at the start.
TEST(InputScript, ZeroFrameDragIsATapOnOneFrame) {
    InputScript script;
    script.drag(1, {10, 10}, {20, 30}, 0);
    expectStates(play(script, 2), {
                                      {false, false, false, {0, 0}},
                                      {true, false, true, {20, 30}},
                                      {false, false, false, {20, 30}},
                                  });
}

TEST(InputScript, ActionsOfAFrameRunInTheOrderAdded) {
    InputScript script;
    script.press(1, {1, 1}).release(1, {2, 2}).key(1, Key::Space).press(3, {3, 3}).move(3, {4, 4}).key(4, Key::Escape)
        .release(4, {5, 5});
    // Counts the actions added, not the frames that have some: seven actions on frames 1, 3 and 4.
    EXPECT_EQ(script.size(), 7u);
    EXPECT_EQ(script.lastFrame(), 4u);
    std::vector<std::vector<Key>> keys;
    expectStates(play(script, 5, &keys), {
                                             {false, false, false, {0, 0}},
                                             {true, false, true, {2, 2}},
                                             {false, false, false, {2, 2}},
                                             {true, true, false, {4, 4}},
                                             {false, false, true, {5, 5}},
                                             {false, false, false, {5, 5}},
                                         });
    EXPECT_EQ(keys, (std::vector<std::vector<Key>>{{}, {Key::Space}, {}, {}, {Key::Escape}, {}}));
}

// A 1000 x 1200 window with a 600 x 1000 play area letterboxed at (200, 100): bars on every side,
// so a swapped or missing offset shows.
const lh::ViewportMapping kMap{200, 100, 600, 1000, 1000, 1200};

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e;
    // SDL_Event is a union, so the whole of it is cleared first; fields not set here then read as
    // zero instead of leftover stack bytes.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    // The same device for each finger, so the tests tell fingers apart by their id alone.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event keyEvent(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// The play area is as large in window pixels as in its own units, so the mapping is a shift and a
// flip: x - 200 and 1100 - y, where 1100 is the viewport's bottom edge (100 + 1000). Window point
// (250, 1000) becomes (50, 100).
TEST(SdlInput, MouseMapsIntoLetterboxedPlayAreaWithYUp) {
    struct Case {
        int x, y;
        Vec2 expected;
    } cases[] = {
        {200, 1100, {0, 0}},       // bottom-left corner of the viewport
        {800, 100, {600, 1000}},   // top-right corner
        {500, 600, {300, 500}},    // centre
        {250, 1000, {50, 100}},    // near the bottom, near the left
        {100, 50, {-100, 1050}},   // in the top-left bar: outside, unclamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window point " + std::to_string(c.x) + "," + std::to_string(c.y));
        Input in;
        in.beginFrame();
        lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONDOWN, c.x, c.y), kMap);
        EXPECT_TRUE(in.pointerWentDown());
        EXPECT_EQ(in.pointerPosition(), c.expected);
        // Motion and release go through the same mapping.
        lh::handleSdlEvent(in, mouseMotion(c.x + 10, c.y - 20), kMap);
        // Going 20 pixels up the window lowers its y by 20 and raises the play area's y by 20.
        EXPECT_EQ(in.pointerPosition(), c.expected + Vec2(10, 20));
        lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONUP, c.x, c.y), kMap);
        EXPECT_TRUE(in.pointerWentUp());
        EXPECT_FALSE(in.pointerHeld());
        EXPECT_EQ(in.pointerPosition(), c.expected);
    }
}

TEST(SdlInput, OnlyTheLeftButtonDrivesThePointer) {
    Input in;
    in.beginFrame();
    for (Uint8 button : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE)})
        lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONDOWN, 500, 600, button), kMap);
    EXPECT_FALSE(in.pointerWentDown());
    EXPECT_FALSE(in.pointerHeld());
}

TEST(SdlInput, TouchIsNormalisedOverTheWindow) {
    Input in;
    in.beginFrame();
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 7, 0.2f, 0.25f), kMap);  // window (200, 300)
    EXPECT_TRUE(in.pointerWentDown());
    EXPECT_FLOAT_EQ(in.pointerPosition().x, 0);
    EXPECT_FLOAT_EQ(in.pointerPosition().y, 800);
    lh::handleSdlEvent(in, finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), kMap);  // window (500, 600)
    EXPECT_FLOAT_EQ(in.pointerPosition().x, 300);
    EXPECT_FLOAT_EQ(in.pointerPosition().y, 500);
    lh::handleSdlEvent(in, finger(SDL_FINGERUP, 7, 0.8f, 1.0f), kMap);  // window (800, 1200)
    EXPECT_TRUE(in.pointerWentUp());
    EXPECT_FLOAT_EQ(in.pointerPosition().x, 600);
    EXPECT_FLOAT_EQ(in.pointerPosition().y, -100);
}

TEST(SdlInput, SecondFingerIsIgnoredUntilTheFirstLifts) {
    Input in;
    in.beginFrame();
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), kMap);
    const Vec2 firstAt = in.pointerPosition();

    // Ends the first finger's press signal, so a press seen below could come only from the second
    // finger.
    in.beginFrame();
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 9, 0.3f, 0.3f), kMap);
    lh::handleSdlEvent(in, finger(SDL_FINGERMOTION, 9, 0.4f, 0.4f), kMap);
    lh::handleSdlEvent(in, finger(SDL_FINGERUP, 9, 0.4f, 0.4f), kMap);
    EXPECT_FALSE(in.pointerWentDown());
    EXPECT_FALSE(in.pointerWentUp());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), firstAt);

    // The second finger is still down when the first lifts; its later moves stay ignored.
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 9, 0.3f, 0.3f), kMap);
    // Lifting the owning finger releases the pointer; it does not pass to the finger still resting
    // on the screen.
    lh::handleSdlEvent(in, finger(SDL_FINGERUP, 7, 0.5f, 0.5f), kMap);
    EXPECT_TRUE(in.pointerWentUp());
    EXPECT_FALSE(in.pointerHeld());
    lh::handleSdlEvent(in, finger(SDL_FINGERMOTION, 9, 0.1f, 0.1f), kMap);
    EXPECT_EQ(in.pointerPosition(), firstAt);

    // Once the pointer is free, a new finger takes it.
    in.beginFrame();
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 11, 0.5f, 0.6f), kMap);
    EXPECT_TRUE(in.pointerWentDown());
    EXPECT_EQ(in.pointerFinger(), std::optional<int64_t>(11));
}

// SDL can report a touch a second time as a mouse event marked SDL_TOUCH_MOUSEID. Taking both
// would let the synthetic button release end a press that the finger still holds.
TEST(SdlInput, MouseEventsSynthesisedFromTouchAreIgnored) {
    Input in;
    in.beginFrame();
    lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONDOWN, 500, 600, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kMap);
    lh::handleSdlEvent(in, mouseMotion(300, 300, SDL_TOUCH_MOUSEID), kMap);
    EXPECT_FALSE(in.pointerWentDown());
    EXPECT_EQ(in.pointerPosition(), Vec2(0, 0));

    // A real finger with its synthetic twin: one press, one release, at the finger's place.
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), kMap);
    lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONDOWN, 500, 600, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kMap);
    lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONUP, 500, 600, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kMap);
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerWentUp());
    lh::handleSdlEvent(in, finger(SDL_FINGERUP, 3, 0.5f, 0.5f), kMap);
    EXPECT_TRUE(in.pointerWentUp());
    EXPECT_EQ(in.pointerPosition(), Vec2(300, 500));
}

// Whichever device pressed first keeps the pointer until its own release. The other's events are
// placed elsewhere, the finger at (0, 800) and the mouse at (0, 0), so the unchanged (300, 500)
// shows that they were dropped.
TEST(SdlInput, MouseAndFingerDoNotTakeThePointerFromEachOther) {
    Input in;
    in.beginFrame();
    lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONDOWN, 500, 600), kMap);
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 3, 0.2f, 0.25f), kMap);
    lh::handleSdlEvent(in, finger(SDL_FINGERUP, 3, 0.2f, 0.25f), kMap);
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerWentUp());
    EXPECT_EQ(in.pointerPosition(), Vec2(300, 500));
    lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONUP, 500, 600), kMap);
    EXPECT_TRUE(in.pointerWentUp());

    in.beginFrame();
    lh::handleSdlEvent(in, finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), kMap);
    lh::handleSdlEvent(in, mouseMotion(200, 1100), kMap);
    lh::handleSdlEvent(in, mouseButton(SDL_MOUSEBUTTONUP, 200, 1100), kMap);
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), Vec2(300, 500));
}

TEST(SdlInput, KeysMapToKeyAndRepeatsAreNoPresses) {
    struct Case {
        SDL_Keycode sym;
        Key key;
    } cases[] = {
        {SDLK_SPACE, Key::Space}, {SDLK_e, Key::E},         {SDLK_F11, Key::F11},      {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape}, {SDLK_RETURN, Key::Enter}, {SDLK_KP_ENTER, Key::Enter}, {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right}, {SDLK_UP, Key::Up},       {SDLK_DOWN, Key::Down},    {SDLK_q, Key::Other},
    };
    const Key all[] = {Key::Space, Key::E,    Key::F11, Key::Escape, Key::Enter,
                       Key::Left,  Key::Right, Key::Up,  Key::Down,   Key::Other};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + SDL_GetKeyName(c.sym));
        Input in;
        in.beginFrame();
        // The repeat goes first: after a real press in the same frame the key would already be
        // set, and a repeat wrongly taken as a press would not show.
        lh::handleSdlEvent(in, keyEvent(c.sym, 1), kMap);
        for (Key k : all) EXPECT_FALSE(in.keyWentDown(k));
        lh::handleSdlEvent(in, keyEvent(c.sym), kMap);
        // Goes through the whole list, so a key that also sets a second one fails; q, which has no
        // entry of its own, must give Other alone.
        for (Key k : all) EXPECT_EQ(in.keyWentDown(k), k == c.key);
    }
}

}  // namespace
