#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// What only the browser build has: its lasting storage, the page's address, its frame clock and
/// a few read-only values the page may ask for. Compiled into the web build alone; callers keep
/// their uses behind `#ifdef __EMSCRIPTEN__`.
namespace lh::browser {

/// Mounts the browser's lasting storage (IndexedDB) at each of `dirs` and loads what it holds
/// into them; `then` runs once that is done, from the browser's event loop. The game must not
/// read its save before then.
void mountStorage(const std::vector<std::string>& dirs, std::function<void()> then);
/// Writes what changed under the mounted directories back to the browser's storage. A call while a
/// write is under way is not lost: one more write follows when it ends.
void persistStorage();
/// True while nothing written is waiting to reach the browser's storage.
bool storageSettled();

/// The value of `name` in the page address's query (`?autoplay=1&seed=3`), decoded; nothing when
/// the query does not name it.
std::optional<std::string> queryParameter(const std::string& name);

/// Runs `frame` once per animation frame of the browser until it returns false, then `done`.
/// Returns at once: the frames run after the caller has returned to the browser.
void runFrames(std::function<bool()> frame, std::function<void()> done);

/// Lets the page read `read()` as `Module.lilyhop.NAME()` (a string), for the page's own tests.
void expose(const std::string& name, std::function<std::string()> read);

/// Browsers keep sound suspended until the player touches, clicks or types: resumes the audio
/// contexts on each such gesture (the first that the browser accepts wins).
void resumeAudioOnGesture();

/// The page's canvas's size in CSS pixels (what the window should be made), or nothing.
std::optional<std::pair<int, int>> canvasCssSize();

/// Where the page's canvas sits, in CSS pixels from the page's top left corner.
struct PageRect {
    double left = 0, top = 0, width = 0, height = 0;
};
std::optional<PageRect> canvasPageRect();

/// The page's safe area (`env(safe-area-inset-*)`) in the canvas's pixels, and the device's
/// pixels per CSS pixel.
struct SafeArea {
    float left = 0, right = 0, top = 0, bottom = 0;
};
SafeArea safeArea();
float devicePixelRatio();

/// Buzzes the phone for `ms` milliseconds where the browser can (`navigator.vibrate`).
void vibrate(int ms);
/// Holds the Screen Wake Lock while `on` (taken again when the page comes back into sight),
/// where the browser has one.
void keepScreenOn(bool on);

/// Calls `hook` when the page is being hidden or left (tab switched, page closed or reloaded),
/// the browser's last word before the game may be gone.
void onPageHide(std::function<void()> hook);

}  // namespace lh::browser
