#pragma once
#include <optional>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "state/GhostPath.h"

namespace lh {

class Scene;

/// The daily run's side of the play scene. In a daily run it says which day it is and the
/// day's best where the high score stands, sets the ghost of the day's best on its path,
/// records this run's path, keeps the run as the day's best when the game-over card opens on a
/// better score (or the game is left), shows the day's best on the card instead of the high
/// score, and on the web offers the day's best replay for download. In the endless run it does
/// nothing.
class DailyRun : public Behaviour {
public:
    /// The card's "share" link, shown on the web while the card of a daily run is open.
    EntityRef shareButton;

    /// The "share" link: downloads the day's best replay (in a browser; elsewhere the file is
    /// named on the debug log).
    void Share();
    /// Keeps this run as the day's best when it scored more than the one kept.
    void keepIfBest();
    /// This run's path so far, frame by frame from its first.
    const GhostPath& recorded() const { return recorded_; }
    std::optional<int64_t> keptBest() const { return keptBest_; }

    void start() override;
    void lateUpdate() override;

private:
    void showBanner();
    void showGhost();
    void recordFrame();
    void gameOverOpened();

    GhostPath recorded_;
    std::optional<int64_t> keptBest_;
    // The frog is given the platform it starts on: a run is one once it has jumped.
    int jumpsAtStart_ = 0;
    bool overOpen_ = false;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.field("shareButton", &DailyRun::shareButton);
    }
};

/// Keeps the run of the scene as the day's best if it is a better daily run: for the program
/// ending or going to the background.
void saveDaily(Scene& scene);

}  // namespace lh
