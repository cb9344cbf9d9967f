#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/render/RenderTarget.h"

namespace lh {

class PictureLibrary;

struct LocalAdOptions {
    /// Seconds from initialize(), and from the end of each showing, until the next can start:
    /// a network's SDK is never ready at once, and the game must cope.
    float readyDelay = 0.5f;
    /// Seconds the advertisement runs before it can be closed with its reward.
    float duration = 5;
    /// Seconds before it can be skipped.
    float skipAfter = 3;
    /// The placements named by the ready events. One house advertisement serves every
    /// placement; with none listed a single ready event with an empty name is raised.
    std::vector<std::string> placements;
};

/// The desktop build's advertising: a full-screen advertisement for Lilyhop itself, played on
/// the game's own clock. While it shows it covers the play area, counts down in whole
/// seconds, offers a skip button after `skipAfter` (Skipped) and a close button once the
/// countdown is over (Finished).
///
/// It runs the same with and without a renderer: time passes in update(), the buttons answer
/// handlePointer() at their places on the screen, and draw() only paints what is there.
class LocalAdService final : public AdService {
public:
    enum class Phase {
        Uninitialised,
        Loading,  // not ready yet
        Ready,
        Playing,  // counting down; may be skippable
        Ended,    // the countdown is over: the close button is shown
    };

    /// `pictures` (may be null) supplies the frog and the panel art; `screen` is the play area
    /// in pixels until draw() learns it from its target.
    LocalAdService(PictureLibrary* pictures, PixelSize screen, LocalAdOptions options = {});
    ~LocalAdService() override;

    void initialize(std::string_view gameId, bool testMode) override;
    bool isReady(std::string_view placement) const override;
    void show(std::string_view placement) override;
    bool isShowing() const override { return phase_ == Phase::Playing || phase_ == Phase::Ended; }
    bool wantsPointer() const override { return isShowing(); }
    void handlePointer(const Input& input) override;
    void draw(RenderTarget& target) override;

    void setScreenSize(PixelSize screen);

    Phase phase() const { return phase_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    /// The placement being shown (empty when none is).
    const std::string& placement() const { return placement_; }
    /// Seconds since the showing began.
    float elapsed() const { return elapsed_; }
    /// The whole seconds the countdown shows: the duration at the start, 0 once it is over.
    int secondsLeft() const;
    bool canSkip() const;
    bool canClose() const { return phase_ == Phase::Ended; }

    /// The buttons in play-area pixels (origin bottom left, y up): where a press works. The
    /// skip button and the close button share the top right corner.
    ScreenRect skipButtonRect() const;
    ScreenRect closeButtonRect() const;

protected:
    void advance(float dt) override;

private:
    enum class Button { None, Skip, Close };
    Button buttonAt(Vec2 screen) const;
    void endShowing(ShowResult result);
    ScreenRect canvasRect(float x, float y, float w, float h) const;

    struct Look;
    std::unique_ptr<Look> look_;
    PictureLibrary* pictures_;
    PixelSize screen_;
    LocalAdOptions options_;
    Phase phase_ = Phase::Uninitialised;
    std::string gameId_;
    bool testMode_ = false;
    std::string placement_;
    float loadTimer_ = 0;
    float elapsed_ = 0;
    Button pressed_ = Button::None;
};

}  // namespace lh
