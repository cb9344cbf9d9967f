/*
 * Plays a house advertisement drawn from pictures and labels, run as phases: uninitialised,
 * loading, ready, playing, ended. initialize() starts the loading, advance() runs the timers that
 * lead from loading to ready and from playing to ended, show() starts a showing, and a tap taken
 * by handlePointer() finishes it and starts loading again. Events are only posted here; the base
 * class delivers them from update(). draw() and the pointer handling use the same rectangles and
 * skip and close tests, so the button shown agrees with what a tap does.
 */
#include "platform/ads/LocalAdService.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/core/Color.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Picture.h"
#include "platform/render/PictureLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiGraphic.h"

namespace lh {

namespace {

// The layout, in canvas units of the 1080 x 1920 reference (origin bottom left, y up).
constexpr float kRefW = Canvas::kReferenceWidth;
constexpr float kRefH = Canvas::kReferenceHeight;
constexpr float kMargin = 56;

// Countdown badge, top left.
constexpr float kBadgeSize = 150;
constexpr float kBadgeX = kMargin;
// Bottom edge of the badge, as y points up: 1920 - 56 - 150 = 1714.
constexpr float kBadgeY = kRefH - kMargin - kBadgeSize;

// Skip and close share the top right: the thumb waiting to skip finds the close there too.
constexpr float kButtonW = 340;
constexpr float kButtonH = 130;
// One line while the button counts down, two once a tap does something and says what.
constexpr float kCaptionSize = 56;
constexpr float kTwoLineCaptionSize = 34;
constexpr float kButtonX = kRefW - kMargin - kButtonW;
// Centres the lower button on the badge's row: 1714 + (150 - 130) / 2 = 1724.
constexpr float kButtonY = kBadgeY + (kBadgeSize - kButtonH) / 2;

// The panel, and the picture window at its top (the card's art has the same proportions).
constexpr float kCardX = 90, kCardY = 400, kCardW = 900, kCardH = 1250;
// The fixed point of the pop-in: (540, 1025) in canvas units.
constexpr float kCardCentreX = kCardX + kCardW / 2, kCardCentreY = kCardY + kCardH / 2;
constexpr float kFrogSize = 470;
constexpr float kFrogCentreY = 1212;  // its feet on the lily pad of the card's art

// The panel pops in like the game's pop-ups.
constexpr float kPopSeconds = 0.3f;
constexpr float kPopFrom = 0.82f;

constexpr const char* kBackdrop = "art/ui/ad_backdrop";
constexpr const char* kCard = "art/ui/ad_card";
constexpr const char* kBadge = "art/ui/ad_badge";
constexpr const char* kSkipButton = "art/ui/ad_button_skip";
constexpr const char* kCloseButton = "art/ui/ad_button_close";
constexpr const char* kDot = "art/ui/ad_dot";  // white, tinted: the round ends of the progress bar
constexpr const char* kFrog = "art/frog/frog/succesful";

// Edges count as inside.
bool contains(const ScreenRect& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// Runs from 0 at t = 0 to 1 at t = 1 and overshoots on the way: t = 0.5 already gives about 1.09.
float easeOutBack(float t) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

}  // namespace

// What draw() needs and keeps between frames: the labels keep their rendered text, so the
// countdown renders text again only when a number changes.
struct LocalAdService::Look {
    Canvas canvas;
    // Set on the first resolve(), whatever it finds, so a missing picture is logged once and not
    // every frame.
    bool resolved = false;
    const Picture* backdrop = nullptr;
    const Picture* card = nullptr;
    const Picture* badge = nullptr;
    const Picture* skip = nullptr;
    const Picture* close = nullptr;
    const Picture* dot = nullptr;
    const Picture* frog = nullptr;
    // Fallback colours; resolve() replaces those the library's palette has.
    Color sky = Color::rgba8(0x9F, 0xD0, 0xF0);
    Color ink = Color::rgba8(0x24, 0x31, 0x3B);
    Color title = Color::rgba8(0x3E, 0x7F, 0x2C);
    Color accent = Color::rgba8(0xD4, 0x43, 0x2A);
    Color track = Color::rgba8(0xBF, 0xD6, 0xE6);
    Color fill = Color::rgba8(0xF2, 0xB7, 0x2E);

    Label titleLabel, taglineLabel, bodyLabel, hintLabel, countLabel, tagLabel, buttonLabel;

    // Looks the art up on the first draw. A null library or a missing picture leaves the pointers
    // null, and draw() then uses plain rectangles for the card, badge, button and bar ends, and
    // leaves the backdrop and frog out.
    void resolve(PictureLibrary* pictures) {
        if (resolved) return;
        resolved = true;
        if (!pictures) return;
        auto picture = [&](const char* name) {
            std::string error;
            const Picture* p = pictures->find(name, error);
            if (!p) debugLog::line("house advertisement: " + error);
            return p;
        };
        backdrop = picture(kBackdrop);
        card = picture(kCard);
        badge = picture(kBadge);
        skip = picture(kSkipButton);
        close = picture(kCloseButton);
        dot = picture(kDot);
        frog = picture(kFrog);
        auto colour = [&](const char* name, Color& into) {
            if (auto c = pictures->paletteColor(name)) into = *c;
        };
        colour("skyTop", sky);
        colour("ink", ink);
        colour("frogDark", title);
        colour("ballShade", accent);
        colour("cloudLine", track);
        colour("starShade", fill);
    }
};

// Sets the texts that stay the same for the service's whole life; draw() writes the hint, count
// and button texts, which depend on the phase and the time.
LocalAdService::LocalAdService(PictureLibrary* pictures, PixelSize screen, LocalAdOptions options)
    : look_(std::make_unique<Look>()), pictures_(pictures), screen_(screen), options_(std::move(options)) {
    Look& l = *look_;
    l.canvas.setScreenSize(screen_);

    l.titleLabel.text = "Lilyhop";
    l.titleLabel.fontSize = 156;
    l.titleLabel.bold = true;
    l.taglineLabel.text = "hop further!";
    l.taglineLabel.fontSize = 80;
    l.taglineLabel.bold = true;
    l.bodyLabel.text = "Pull the sling, let go and land on\nevery lily pad. How far can you hop?";
    l.bodyLabel.fontSize = 44;
    l.bodyLabel.lineSpacing = 1.15f;
    l.hintLabel.fontSize = 50;
    l.hintLabel.bold = true;
    l.countLabel.fontSize = 84;
    l.countLabel.bold = true;
    l.tagLabel.text = "Advertisement";
    l.tagLabel.fontSize = 40;
    l.tagLabel.bold = true;
    l.tagLabel.alignment = TextAlignment::MiddleLeft;
    l.buttonLabel.fontSize = kCaptionSize;
    l.buttonLabel.bold = true;
}

LocalAdService::~LocalAdService() = default;

// Ignores empty sizes, which would scale every rectangle to nothing. screen_ places the rectangles
// and the canvas goes to the labels, so both must change together.
void LocalAdService::setScreenSize(PixelSize screen) {
    if (screen.width <= 0 || screen.height <= 0 || screen == screen_) return;
    screen_ = screen;
    look_->canvas.setScreenSize(screen);
}

void LocalAdService::initialize(std::string_view gameId, bool testMode) {
    if (phase_ != Phase::Uninitialised) {
        // Every scene reload initialises again; the service carries on as it is.
        if (gameId != gameId_) debugLog::line("house advertisement: already initialised as " + gameId_);
        return;
    }
    // The phase stays Uninitialised, so a later call with an identifier can still succeed.
    if (gameId.empty()) {
        postError("", "no game identifier");
        return;
    }
    gameId_ = std::string(gameId);
    testMode_ = testMode;
    phase_ = Phase::Loading;
    loadTimer_ = 0;
}

// Any non-empty name will do once an advertisement has loaded; the placements in the options are
// not consulted here.
bool LocalAdService::isReady(std::string_view placement) const {
    return phase_ == Phase::Ready && !placement.empty();
}

// Both outcomes only queue events. A refused showing posts its error and then a Failed finish, so
// the caller still gets the one finish event it waits for.
void LocalAdService::show(std::string_view placement) {
    std::string name(placement);
    if (!isReady(placement)) {
        const char* why = phase_ == Phase::Uninitialised ? "the advertising service is not initialised"
                          : isShowing()                  ? "another advertisement is showing"
                          : placement.empty()            ? "no placement given"
                                                         : "no advertisement is ready yet";
        postError(name, why);
        postFinish(std::move(name), ShowResult::Failed);
        return;
    }
    // Copied before name is moved into the start event below, because endShowing() needs it for
    // the finish event.
    placement_ = name;
    phase_ = Phase::Playing;
    elapsed_ = 0;
    pressed_ = Button::None;
    postStart(std::move(name));
}

void LocalAdService::advance(float dt) {
    switch (phase_) {
        case Phase::Loading:
            loadTimer_ += dt;
            // The small tolerance keeps rounding in the summed frame times from delaying readiness
            // by a frame.
            if (loadTimer_ + 1e-6f >= options_.readyDelay) {
                phase_ = Phase::Ready;
                // With no placements listed, a single ready event with an empty name goes out.
                if (options_.placements.empty()) postReady("");
                for (const std::string& p : options_.placements)
                    postReady(p);
            }
            break;
        // Reaching the end posts nothing: the finish event waits until the player taps close.
        case Phase::Playing:
            elapsed_ += dt;
            // A tolerance so that 300 frames of 1/60 s are exactly five seconds.
            if (elapsed_ + 1e-4f >= options_.duration) phase_ = Phase::Ended;
            break;
        case Phase::Ended:
            // Time runs on after the end so that the frog keeps hopping while the close button
            // waits.
            elapsed_ += dt;
            break;
        default:
            break;
    }
}

// Rounds up, so 5 s with 3.2 s elapsed shows 2. The tolerance stops rounding from adding a second:
// 3.00001 s left shows 3, not 4.
int LocalAdService::secondsLeft() const {
    if (phase_ == Phase::Ended) return 0;
    if (phase_ != Phase::Playing) return static_cast<int>(std::ceil(options_.duration - 1e-4f));
    return std::max(0, static_cast<int>(std::ceil(options_.duration - elapsed_ - 1e-4f)));
}

// False again once the advertisement has ended, when the shared button spot belongs to close.
bool LocalAdService::canSkip() const {
    return phase_ == Phase::Playing && elapsed_ + 1e-4f >= options_.skipAfter;
}

// Canvas units to play-area pixels, scaled by height alone: at 960 pixels high the factor is 0.5,
// and the 340 x 130 button becomes 170 x 65.
ScreenRect LocalAdService::canvasRect(float x, float y, float w, float h) const {
    float s = screen_.height / kRefH;
    return {x * s, y * s, w * s, h * s};
}

ScreenRect LocalAdService::skipButtonRect() const {
    return canvasRect(kButtonX, kButtonY, kButtonW, kButtonH);
}
ScreenRect LocalAdService::closeButtonRect() const {
    return canvasRect(kButtonX, kButtonY, kButtonW, kButtonH);
}

// Skip and close share one rectangle, so the phase and not the position tells them apart.
LocalAdService::Button LocalAdService::buttonAt(Vec2 screen) const {
    if (canClose() && contains(closeButtonRect(), screen)) return Button::Close;
    if (canSkip() && contains(skipButtonRect(), screen)) return Button::Skip;
    return Button::None;
}

void LocalAdService::handlePointer(const Input& input) {
    if (!isShowing()) return;
    // A button acts on release over itself, like every button of the game, and only when it
    // was already on offer when the finger came down.
    if (input.pointerWentDown()) pressed_ = buttonAt(input.pointerPosition());
    // Tested apart from the press, so a press and release reported in one frame still count as a
    // tap. If the advertisement ends while skip is held down, the release no longer finds Skip and
    // nothing happens, so the reward is not lost by accident.
    if (input.pointerWentUp()) {
        Button b = pressed_;
        pressed_ = Button::None;
        if (b != Button::None && buttonAt(input.pointerPosition()) == b)
            endShowing(b == Button::Close ? ShowResult::Finished : ShowResult::Skipped);
    } else if (!input.pointerHeld()) {
        // Neither held nor released this frame: forget a press whose release was not seen.
        pressed_ = Button::None;
    }
}

// Goes back to Loading, so the next advertisement needs the full ready delay and is announced
// again. The state is reset before the finish event is posted.
void LocalAdService::endShowing(ShowResult result) {
    std::string placement = std::move(placement_);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    placement_.clear();
    phase_ = Phase::Loading;
    loadTimer_ = 0;
    pressed_ = Button::None;
    postFinish(std::move(placement), result);
}

void LocalAdService::draw(RenderTarget& target) {
    if (!isShowing()) return;
    // Takes the size from the target each time, so the button rectangles handlePointer() tests
    // follow a resized play area.
    setScreenSize(target.screenSize());
    Look& l = *look_;
    l.resolve(pictures_);

    // The whole play area, whatever the art: nothing of the game shows through.
    target.fillRect({0, 0, static_cast<float>(screen_.width), static_cast<float>(screen_.height)}, l.sky);
    if (l.backdrop) target.drawPicture(*l.backdrop, canvasRect(0, 0, kRefW, kRefH));

    // The rectangle passed in is already scaled; scale does the same for the text inside it. alpha
    // fades the whole label.
    auto label = [&](Label& text, const ScreenRect& r, Color colour, float alpha = 1, Vec2 scale = {1, 1}) {
        text.color = colour;
        UiBox box{r, {r.x + r.w / 2, r.y + r.h / 2}, scale};
        text.draw(UiDrawContext{target, l.canvas, box, Color::white().withAlpha(alpha)});
    };

    // The panel and what is on it scale together about the panel's centre.
    float pop = std::min(1.0f, elapsed_ / kPopSeconds);
    // Starts at 0.82, passes 1 and settles there: at 0.15 s pop is 0.5 and k is about 1.016.
    float k = kPopFrom + (1 - kPopFrom) * easeOutBack(pop);
    // Scales a canvas rectangle by k about the panel's centre, then converts it to pixels. At k =
    // 0.82 the card is 738 wide and starts at x = 171 instead of 90.
    auto onCard = [&](float x, float y, float w, float h) {
        float cx = kCardCentreX + (x + w / 2 - kCardCentreX) * k;
        float cy = kCardCentreY + (y + h / 2 - kCardCentreY) * k;
        return canvasRect(cx - w * k / 2, cy - h * k / 2, w * k, h * k);
    };
    if (l.card)
        target.drawPicture(*l.card, onCard(kCardX, kCardY, kCardW, kCardH));
    else
        target.fillRect(onCard(kCardX, kCardY, kCardW, kCardH), Color::white());
    if (l.frog) {
        // A happy little hop every 0.7 s.
        float bob = 14 * std::fabs(std::sin(elapsed_ * std::numbers::pi_v<float> * 1.4f));
        // bob lies between 0 and 14 canvas units and is only added, so the frog rises from its
        // resting place and never sinks below it.
        target.drawPicture(
            *l.frog, onCard(kCardCentreX - kFrogSize / 2, kFrogCentreY - kFrogSize / 2 + bob, kFrogSize, kFrogSize));
    }
    label(l.titleLabel, onCard(kCardX, 800, kCardW, 180), l.title, 1, {k, k});
    label(l.taglineLabel, onCard(kCardX, 700, kCardW, 100), l.accent, 1, {k, k});
    label(l.bodyLabel, onCard(kCardX + 40, 545, kCardW - 80, 140), l.ink, 1, {k, k});

    // How much of the advertisement has run, as a rounded bar.
    constexpr float kBarX = kCardX + 90, kBarY = 466, kBarW = kCardW - 180, kBarH = 28;
    // A dot at each end and a rectangle between their centres. When the width equals the height
    // the rectangle has no width and the two dots coincide.
    auto roundBar = [&](float w, Color colour) {
        ScreenRect r = onCard(kBarX, kBarY, w, kBarH);
        if (!l.dot) return target.fillRect(r, colour);
        DrawOptions tinted;
        tinted.tint = colour;
        target.fillRect({r.x + r.h / 2, r.y, std::max(0.0f, r.w - r.h), r.h}, colour);
        target.drawPicture(*l.dot, {r.x, r.y, r.h, r.h}, tinted);
        target.drawPicture(*l.dot, {r.x + r.w - r.h, r.y, r.h, r.h}, tinted);
    };
    // The lower bound on the duration avoids dividing by zero; the clamp holds the bar full while
    // time runs on after the end.
    float done = std::clamp(elapsed_ / std::max(options_.duration, 1e-3f), 0.0f, 1.0f);
    roundBar(kBarW, l.track);
    // Never narrower than its height, so the round ends keep their shape. Halfway, the fill is 28
    // + (720 - 28) * 0.5 = 374 wide.
    if (done > 0) roundBar(kBarH + (kBarW - kBarH) * done, l.fill);

    // The countdown.
    ScreenRect badge = canvasRect(kBadgeX, kBadgeY, kBadgeSize, kBadgeSize);
    if (l.badge)
        target.drawPicture(*l.badge, badge);
    else
        target.fillRect(badge, l.fill);
    l.countLabel.text = canClose() ? "\u2713" : std::to_string(secondsLeft());
    label(l.countLabel, badge, l.ink);
    label(l.tagLabel, canvasRect(kBadgeX + kBadgeSize + 24, kBadgeY, 420, kBadgeSize), l.ink);

    // Skip, then close.
    ScreenRect button = skipButtonRect();
    bool live = canSkip() || canClose();
    // Follows pressed_ and not the pointer's position, so the button stays dark until release even
    // if the finger slides off it.
    float shade = pressed_ != Button::None ? 0.8f : 1.0f;
    DrawOptions look;
    look.tint = Color{shade, shade, shade, live ? 1.0f : 0.55f};
    if (const Picture* art = canClose() ? l.close : l.skip)
        target.drawPicture(*art, button, look);
    else
        target.fillRect(button, canClose() ? l.title : l.ink);
    // The caption says what a tap does now: nothing yet, give the reward up, or take it.
    l.buttonLabel.fontSize = live ? kTwoLineCaptionSize : kCaptionSize;
    // While skipping is not yet possible the caption rounds up and stops at 1: with skipAfter at 5
    // and 2.3 s elapsed it reads 3.
    if (canClose())
        l.buttonLabel.text = "Close \u2715\nreward earned";
    else if (canSkip())
        l.buttonLabel.text = "Skip \u25B6\nno reward";
    else
        l.buttonLabel.text = "Skip in " + std::to_string(std::max(
                                              1, static_cast<int>(std::ceil(options_.skipAfter - elapsed_ - 1e-4f))));
    label(l.buttonLabel, button, Color::white(), live ? 1.0f : 0.7f);

    l.hintLabel.text = canClose() ? "Reward earned! Close to go on" : "Watch to the end for your reward";
    // Placed with canvasRect() and not onCard(), so the hint stays still while the panel pops in.
    label(l.hintLabel, canvasRect(0, 118, kRefW, 110), Color::white());
}

}  // namespace lh
