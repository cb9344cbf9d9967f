#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/RenderTarget.h"
#include "platform/review/ReviewService.h"

namespace lh {

class Storage;

/// The desktop build's review service: a small rating dialog over the game, five stars and
/// "Not now". The answer is kept in the data directory (`review.txt`) and goes nowhere else. Like
/// a store, it decides for itself: once the player has given stars it never asks again, and a
/// launch then completes without a dialog.
class LocalReviewService final : public ReviewService {
public:
    static constexpr const char* kAnswerFile = "review.txt";

    /// `storage` may be null: answers are then not kept.
    LocalReviewService(Storage* storage, PixelSize screen);
    ~LocalReviewService() override;

    std::unique_ptr<ReviewClient> createClient() override;
    void update(float dt) override;
    bool wantsPointer() const override { return showing_; }
    void handlePointer(const Input& input) override;
    void draw(RenderTarget& target) override;

    bool showing() const { return showing_; }
    /// The stars the player gave (kept across runs), if any.
    std::optional<int> storedStars() const;

    /// Play-area pixels (origin bottom left, y up) of the n-th star, 1..5, and of "Not now".
    ScreenRect starRect(int n) const;
    ScreenRect notNowRect() const;

private:
    class Client;
    struct Look;
    void answer(int stars);  // 0: not now
    ScreenRect canvasRect(float x, float y, float w, float h) const;
    int targetAt(Vec2 screen) const;  // 1..5 a star, 0 "Not now", -1 nothing

    Storage* storage_;
    PixelSize screen_;
    std::unique_ptr<Look> look_;
    std::vector<std::function<void()>> due_;
    bool showing_ = false;
    AsyncOp<bool> launch_;
    int pressed_ = -1;
    uint64_t nextTicket_ = 1;
};

}  // namespace lh
