/*
 * Shows a rating dialog with five stars and a button to decline, and keeps the answer in a small
 * storage file. A client's launch request opens it, handlePointer turns a press and release on one
 * target into an answer, and draw paints the same rectangles that are hit-tested. Operations are
 * completed through the due_ queue, which update empties, so nothing finishes unless update is
 * called. A stored star rating stops later launches from opening the dialog; a stored refusal does
 * not.
 */
#include "platform/review/LocalReviewService.h"

#include <charconv>
#include <string>
#include <utility>

#include "platform/core/Color.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiGraphic.h"

namespace lh {

namespace {

// Canvas units of the 1080 x 1920 reference, origin bottom left.
constexpr float kRefW = Canvas::kReferenceWidth;
constexpr float kRefH = Canvas::kReferenceHeight;
constexpr float kPanelW = 860, kPanelH = 620;
constexpr float kPanelX = (kRefW - kPanelW) / 2, kPanelY = (kRefH - kPanelH) / 2;
constexpr float kStar = 130, kStarGap = 16;
constexpr float kStarsY = kPanelY + 250;
// Five stars and four gaps take 5 * 130 + 4 * 16 = 714 units, which leaves 183 on either side of
// the 1080.
constexpr float kStarsX = (kRefW - (5 * kStar + 4 * kStarGap)) / 2;
constexpr float kButtonW = 360, kButtonH = 120;
constexpr float kButtonX = (kRefW - kButtonW) / 2, kButtonY = kPanelY + 70;
// The answer file is one short line.
constexpr size_t kAnswerLimit = 64;

bool inside(const ScreenRect& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace

struct LocalReviewService::Look {
    Canvas canvas;
    Label title, hint, star, notNow;
    Color dim = Color::rgba8(0x13, 0x4A, 0x60, 0x8C);
    Color panel = Color::rgba8(0xFF, 0xF8, 0xE8);
    Color edge = Color::rgba8(0x1D, 0x6A, 0x86);
    Color ink = Color::rgba8(0x24, 0x31, 0x3B);
    Color gold = Color::rgba8(0xF2, 0xB7, 0x2E);
    Color button = Color::rgba8(0x5B, 0x6A, 0x7C);

    Look() {
        title.text = "Enjoying Lilyhop?";
        title.bold = true;
        title.fontSize = 70;
        hint.text = "Tap a star to rate it.";
        hint.fontSize = 46;
        star.text = "\u2605";
        star.fontSize = 120;
        notNow.text = "Not now";
        notNow.bold = true;
        notNow.fontSize = 54;
    }
};

class LocalReviewService::Client final : public ReviewClient {
public:
    explicit Client(LocalReviewService& s) : s_(s) {}

    AsyncOp<ReviewFlowAnswer> requestReviewFlow() override {
        AsyncOp<ReviewFlowAnswer> op;
        ReviewFlowAnswer answer;
        answer.ticket.id = s_.nextTicket_++;
        // The queued copy completes the operation the caller was given, so this relies on copies
        // of an AsyncOp sharing their state.
        s_.due_.push_back([op, answer]() mutable { op.complete(answer); });
        return op;
    }

    // The result is true whether the player rated, declined or saw no dialog, so a caller cannot
    // tell these apart. The ticket is not checked.
    AsyncOp<bool> launchReviewFlow(const ReviewTicket&) override {
        AsyncOp<bool> op;
        if (s_.showing_ || s_.storedStars()) {
            // One dialog at a time, and none once the player has rated.
            s_.due_.push_back([op]() mutable { op.complete(true); });
            return op;
        }
        s_.showing_ = true;
        s_.pressed_ = -1;
        s_.launch_ = op;
        return op;
    }

private:
    // A plain reference, so the service has to outlive its clients.
    LocalReviewService& s_;
};

LocalReviewService::LocalReviewService(Storage* storage, PixelSize screen)
    : storage_(storage), screen_(screen), look_(std::make_unique<Look>()) {
    look_->canvas.setScreenSize(screen);
}

// Defined here because destroying look_ needs the complete Look.
LocalReviewService::~LocalReviewService() = default;

std::unique_ptr<ReviewClient> LocalReviewService::createClient() {
    return std::make_unique<Client>(*this);
}

void LocalReviewService::update(float) {
    // The queue is taken out before it runs: a completion that queues another one adds to the
    // fresh due_, not to the list being walked, and that one waits for the next update.
    for (auto& complete : std::exchange(due_, {}))
        complete();
}

std::optional<int> LocalReviewService::storedStars() const {
    if (!storage_) return std::nullopt;
    std::string error;
    ReadFault fault = ReadFault::None;
    auto text = storage_->readText(kAnswerFile, &error, &fault, kAnswerLimit);
    if (!text) {
        // A missing file just means no answer yet and is not logged.
        if (fault != ReadFault::Missing) debugLog::line(std::string("review: ") + kAnswerFile + ": " + error);
        return std::nullopt;
    }
    constexpr std::string_view prefix = "stars ";
    if (text->rfind(prefix, 0) != 0) return std::nullopt;
    int stars = 0;
    const char* begin = text->data() + prefix.size();
    auto [end, ec] = std::from_chars(begin, text->data() + text->size(), stars);
    // Parsing stops at the first non-digit, so the newline that answer writes is ignored: "stars
    // 4" gives 4, while "stars 9" counts as no rating.
    if (ec != std::errc() || stars < 1 || stars > 5) return std::nullopt;
    return stars;
}

// Takes 1 to 5 for a rating and 0 for a refusal. The launch completes even when the answer could
// not be saved, but then nothing stops the next launch from asking again.
void LocalReviewService::answer(int stars) {
    showing_ = false;
    if (storage_ && !storage_->heldElsewhere()) {
        std::string error;
        const std::string line = stars > 0 ? "stars " + std::to_string(stars) + "\n" : "not now\n";
        if (!storage_->writeAtomic(kAnswerFile, line, &error))
            debugLog::line(std::string("review: ") + kAnswerFile + ": " + error);
    }
    AsyncOp<bool> done = launch_;
    due_.push_back([done]() mutable { done.complete(true); });
}

// Scale comes from the height alone. A 1440 x 1920 screen has s = 1 and offset 180; at 900 x 1920
// the offset is -90, which puts the panel's left edge at 110 - 90 = 20.
ScreenRect LocalReviewService::canvasRect(float x, float y, float w, float h) const {
    const float s = static_cast<float>(screen_.height) / kRefH;
    // The reference is centred on a screen wider or narrower than 9:16.
    const float offset = (static_cast<float>(screen_.width) - kRefW * s) / 2;
    return {offset + x * s, y * s, w * s, h * s};
}

// Stars count from 1, matching the rating they stand for.
ScreenRect LocalReviewService::starRect(int n) const {
    return canvasRect(kStarsX + static_cast<float>(n - 1) * (kStar + kStarGap), kStarsY, kStar, kStar);
}

ScreenRect LocalReviewService::notNowRect() const {
    return canvasRect(kButtonX, kButtonY, kButtonW, kButtonH);
}

// Returns the star number, 0 for the decline button or -1 for neither, the same values pressed_
// holds.
int LocalReviewService::targetAt(Vec2 p) const {
    for (int n = 1; n <= 5; ++n)
        if (inside(starRect(n), p)) return n;
    return inside(notNowRect(), p) ? 0 : -1;
}

void LocalReviewService::handlePointer(const Input& input) {
    if (!showing_) return;
    // Acts on release over what the finger went down on, like the game's buttons.
    if (input.pointerWentDown()) pressed_ = targetAt(input.pointerPosition());
    // Checked after the press in the same call, so a tap that starts and ends within one frame
    // still counts.
    if (input.pointerWentUp()) {
        const int hit = targetAt(input.pointerPosition());
        // Without the test for hit >= 0, a press and release both outside the targets would match
        // as -1 and be saved as a refusal.
        if (hit >= 0 && hit == pressed_) answer(hit);
        pressed_ = -1;
    }
}

void LocalReviewService::draw(RenderTarget& target) {
    if (!showing_) return;
    const PixelSize size = target.screenSize();
    // Hit-testing uses screen_ too, so the targets move along with the picture. An empty size is
    // ignored and the last one stays.
    if (size.width > 0 && size.height > 0 && !(size == screen_)) {
        screen_ = size;
        look_->canvas.setScreenSize(size);
    }
    Look& l = *look_;
    target.fillRect({0, 0, static_cast<float>(screen_.width), static_cast<float>(screen_.height)}, l.dim);
    // Drawn before the panel, which covers all but a border 8 units wide.
    target.fillRect(canvasRect(kPanelX - 8, kPanelY - 8, kPanelW + 16, kPanelH + 16), l.edge);
    target.fillRect(canvasRect(kPanelX, kPanelY, kPanelW, kPanelH), l.panel);
    auto label = [&](Label& text, const ScreenRect& r, Color colour) {
        text.color = colour;
        UiBox box{r, {r.x + r.w / 2, r.y + r.h / 2}, {1, 1}};
        text.draw(UiDrawContext{target, l.canvas, box, Color::white()});
    };
    label(l.title, canvasRect(kPanelX, kPanelY + 480, kPanelW, 100), l.ink);
    label(l.hint, canvasRect(kPanelX, kPanelY + 400, kPanelW, 70), l.ink);
    for (int n = 1; n <= 5; ++n) {
        // The stars up to the one under the finger light up.
        const bool lit = pressed_ >= n;
        // With pressed_ at 3, stars 1 to 3 are full gold and 4 and 5 faint; at 0 or -1 all five
        // are faint.
        label(l.star, starRect(n), lit ? l.gold : l.gold.withAlpha(0.45f));
    }
    const float shade = pressed_ == 0 ? 0.8f : 1.0f;
    target.fillRect(notNowRect(), Color{l.button.r * shade, l.button.g * shade, l.button.b * shade, 1});
    label(l.notNow, notNowRect(), Color::white());
}

}  // namespace lh
