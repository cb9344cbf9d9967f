#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdService.h"

namespace lh {

/// An advertising service whose every answer a test decides, placement by placement, and
/// which remembers what it was asked.
///
/// A showing's start is delivered by the first update() after show(); its end by the
/// `updates`-th update (1: in the same delivery, after the start). Readiness does not change
/// by itself: a placement stays as ready as it was scripted, also after a showing.
class ScriptedAdService final : public AdService {
public:
    enum class Outcome {
        Finish,  // start, then finish Finished
        Skip,    // start, then finish Skipped
        Fail,    // start, then finish Failed (the video broke off)
        Error,   // no start: an error with `errorMessage`, then finish Failed
    };

    struct Placement {
        bool ready = true;
        Outcome outcome = Outcome::Finish;
        int updates = 1;
        std::string errorMessage = "scripted error";
    };

    struct InitializeCall {
        std::string gameId;
        bool testMode = false;
    };

    /// Sets what `placement` does from now on. A placement never scripted is not ready, and
    /// showing it reports an error and Failed.
    void script(std::string placement, Placement behaviour);
    /// Changes only its readiness; becoming ready after initialize() raises a ready event.
    void setReady(std::string_view placement, bool ready);

    void initialize(std::string_view gameId, bool testMode) override;
    bool isReady(std::string_view placement) const override;
    void show(std::string_view placement) override;
    bool isShowing() const override { return current_.has_value(); }
    /// Like a real full-screen showing, it takes the pointer while it lasts.
    bool wantsPointer() const override { return isShowing(); }
    void handlePointer(const Input& input) override;

    // What was asked, in order.
    const std::vector<InitializeCall>& initializeCalls() const { return initializeCalls_; }
    /// The placement of every show() call, also those that could not start.
    const std::vector<std::string>& shows() const { return shows_; }
    /// The placement of every isReady() question.
    const std::vector<std::string>& readyQueries() const { return readyQueries_; }
    /// Frames whose pointer the showing took.
    int pointerFramesTaken() const { return pointerFrames_; }

protected:
    void advance(float dt) override;

private:
    struct Showing {
        std::string placement;
        Placement behaviour;
        int updatesLeft = 0;
    };

    bool readyNow(std::string_view placement) const;

    std::map<std::string, Placement, std::less<>> placements_;
    std::optional<Showing> current_;
    bool initialized_ = false;
    std::vector<InitializeCall> initializeCalls_;
    std::vector<std::string> shows_;
    mutable std::vector<std::string> readyQueries_;
    int pointerFrames_ = 0;
};

}  // namespace lh
