/*
 * Compares each frame's running totals with those of the frame before and turns a rise into a
 * buzz, while two flags, a run in play and a pause, together decide whether the screen stays on.
 */
#include "app/HandFeedback.h"

#include "app/RunStats.h"
#include "platform/Engine.h"
#include "platform/device/Device.h"
#include "platform/storage/SettingsStore.h"

namespace lh {

namespace {
// The sound switch of the settings panel: 1 is off.
bool effectsOn(Engine& engine) {
    const SettingsStore* settings = engine.services().settings;
    return !settings || settings->getInt("isSFX", 0) != 1;
}
}  // namespace

void HandFeedback::observe(Engine& engine, const RunStats& stats) {
    Device* device = engine.services().device;
    const bool launched = stats.jumps > jumps_;
    const bool died = stats.deaths > deaths_;
    // Stored before the device check, so a device that turns up later doesn't buzz for old counts.
    jumps_ = stats.jumps;
    deaths_ = stats.deaths;
    if (!device) return;
    if (launched && effectsOn(engine)) device->buzz(Device::Buzz::Launch);
    if (died && effectsOn(engine)) device->buzz(Device::Buzz::Death);
    if (launched) playing_ = true;
    // Comes after the launch, so a frame with both ends as not playing.
    if (died) playing_ = false;
    applyScreen(engine);
}

void HandFeedback::paused(Engine& engine, bool paused) {
    paused_ = paused;
    applyScreen(engine);
}

void HandFeedback::applyScreen(Engine& engine) {
    if (Device* device = engine.services().device) device->keepScreenOn(playing_ && !paused_);
}

}  // namespace lh
