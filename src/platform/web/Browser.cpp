/*
 * Bridges the game and the page under Emscripten. Calls go out through EM_JS bodies, which keep
 * what they must remember on Module, and come back through the exported lh_browser functions,
 * which run the callbacks held in the globals below. Storage has to be mounted before it is
 * persisted: without a mount, persisting does nothing and storageSettled reports true.
 */
#include "platform/web/Browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <map>
#include <utility>

namespace lh::browser {

namespace {

std::function<void()> gStorageReady;
std::function<bool()> gFrame;
std::function<void()> gFramesDone;
std::function<void()> gPageHide;
std::map<std::string, std::function<std::string()>> gExposed;
std::string gExposedText;  // the last value read, alive until the next read

void frameTrampoline() {
    if (gFrame && gFrame()) return;
    // The loop is cancelled and gFrame cleared before `done` runs, so `done` may itself call
    // runFrames: Emscripten allows one main loop at a time, and clearing later would wipe the new
    // callback.
    emscripten_cancel_main_loop();
    gFrame = nullptr;
    if (auto done = std::exchange(gFramesDone, nullptr)) done();
}

}  // namespace

}  // namespace lh::browser

extern "C" {

EMSCRIPTEN_KEEPALIVE void lh_browser_storage_ready() {
    // Emptied before the call, so the callback runs once for each mount.
    if (auto then = std::exchange(lh::browser::gStorageReady, nullptr)) then();
}

EMSCRIPTEN_KEEPALIVE const char* lh_browser_read(const char* name) {
    auto it = lh::browser::gExposed.find(name ? name : "");
    // An unknown name gives a null pointer, which the page's function hands on as null.
    if (it == lh::browser::gExposed.end()) return nullptr;
    lh::browser::gExposedText = it->second();
    return lh::browser::gExposedText.c_str();
}

EMSCRIPTEN_KEEPALIVE void lh_browser_page_hide() {
    // The hook stays in place after running, since a hidden page can come back and be hidden
    // again.
    if (lh::browser::gPageHide) lh::browser::gPageHide();
}

}  // extern "C"

// The storage lives in JavaScript: IDBFS is mounted over the directory, filled from IndexedDB
// once at the start, and written back after each change. Writes never overlap: one that is asked
// for while another runs waits for it, and several such asks make one write.
EM_JS(void, lh_js_mount_storage, (const char* dirsPtr), {
    // The directories come as one text, a line each.
    const dirs = UTF8ToString(dirsPtr).split('\n').filter(function(d) { return d.length > 0; });
    const state = Module.lilyhopStorage = { dir: dirs[0], dirs: dirs, busy: true, again: false, failed: false };
    try {
        dirs.forEach(function(dir) {
            FS.mkdirTree(dir);
            FS.mount(IDBFS, {}, dir);
        });
    } catch (e) {
        console.warn('lilyhop: the browser storage cannot be mounted at ' + dirs.join(', ') + ': ' + e);
        state.failed = true;
        state.busy = false;
        _lh_browser_storage_ready();
        return;
    }
    FS.syncfs(true, function(err) {
        // Storage refused (a private window, a full disk): the game plays on without keeping.
        if (err) {
            console.warn('lilyhop: the saved game cannot be read from the browser storage: ' + err);
            // From here on lh_js_persist_storage returns early, so directories that were not
            // loaded are never written over what the browser holds.
            state.failed = true;
        }
        state.busy = false;
        _lh_browser_storage_ready();
    });
});

EM_JS(void, lh_js_persist_storage, (), {
    const state = Module.lilyhopStorage;
    if (!state || state.failed) return;
    if (state.busy) {
        state.again = true;
        return;
    }
    const write = function() {
        state.busy = true;
        // Cleared before the write starts: a request arriving during it sets the flag again and is
        // seen in the callback. Clearing it afterwards would lose that request.
        state.again = false;
        FS.syncfs(false, function(err) {
            // A failed write does not set `failed`, so a later request tries again.
            if (err) console.warn('lilyhop: the game could not be kept in the browser storage: ' + err);
            state.busy = false;
            if (state.again) write();
        });
    };
    write();
});

// Gives 1 as well when storage was never mounted or has failed, so a caller waiting on it is not
// held up for ever. It means nothing is pending, not that the data was kept.
EM_JS(int, lh_js_storage_settled, (), {
    const state = Module.lilyhopStorage;
    return !state || state.failed || (!state.busy && !state.again) ? 1 : 0;
});

// The result is allocated with _malloc and belongs to the caller, which must free it. The extra
// byte holds the terminator, which lengthBytesUTF8 does not count. A parameter present without a
// value gives an empty string, not null.
EM_JS(char*, lh_js_query_parameter, (const char* namePtr), {
    if (typeof location === 'undefined') return 0;
    const value = new URLSearchParams(location.search).get(UTF8ToString(namePtr));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// The name is copied into a JavaScript string because the function made here outlives the C++
// pointer. Each read allocates its own C string of the name and frees it after the call.
EM_JS(void, lh_js_expose, (const char* namePtr), {
    const name = UTF8ToString(namePtr);
    Module.lilyhop = Module.lilyhop || {};
    Module.lilyhop[name] = function() {
        const namePtr = allocateUTF8(name);
        const text = _lh_browser_read(namePtr);
        _free(namePtr);
        return text ? UTF8ToString(text) : null;
    };
});

EM_JS(void, lh_js_resume_audio_on_gesture, (), {
    // Chrome counts only some events as a gesture (a tap's end, a click, a key); listening to
    // all of them, on every occurrence, costs nothing once the contexts run.
    const resume = function() {
        // There may be no OpenAL context yet; the listeners stay, so one made later is resumed at
        // the next gesture.
        if (typeof AL === 'undefined' || !AL.contexts) return;
        for (const id in AL.contexts) {
            const ctx = AL.contexts[id];
            if (ctx && ctx.audioCtx && ctx.audioCtx.state === 'suspended') ctx.audioCtx.resume();
        }
    };
    ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'click', 'keydown'].forEach(function(type) {
        // Capturing lets the gesture be seen even when an element's own handler stops it from
        // bubbling.
        document.addEventListener(type, resume, { capture: true, passive: true });
    });
});

EM_JS(int, lh_js_canvas_page_rect, (double* out), {
    const canvas = Module.canvas || document.getElementById('canvas');
    if (!canvas) return 0;
    const r = canvas.getBoundingClientRect();
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
    return 1;
});

EM_JS(void, lh_js_safe_area, (float* out), {
    // CSS gives the insets only through a style: a probe element holds them as its padding.
    let probe = Module.lilyhopSafeProbe;
    if (!probe) {
        probe = Module.lilyhopSafeProbe = document.createElement('div');
        probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;left:0;top:0;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
    }
    const st = getComputedStyle(probe);
    const canvas = Module.canvas;
    const scale = canvas && canvas.clientWidth > 0 ? canvas.width / canvas.clientWidth : (window.devicePixelRatio || 1);
    HEAPF32[(out >> 2) + 0] = (parseFloat(st.paddingLeft) || 0) * scale;
    HEAPF32[(out >> 2) + 1] = (parseFloat(st.paddingRight) || 0) * scale;
    HEAPF32[(out >> 2) + 2] = (parseFloat(st.paddingTop) || 0) * scale;
    HEAPF32[(out >> 2) + 3] = (parseFloat(st.paddingBottom) || 0) * scale;
});

EM_JS(double, lh_js_device_pixel_ratio, (), { return window.devicePixelRatio || 1; });

EM_JS(void, lh_js_vibrate, (int ms), {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms);
});

EM_JS(void, lh_js_keep_screen_on, (int on), {
    let s = Module.lilyhopWake;
    if (!s) {
        s = Module.lilyhopWake = { want: false, lock: null, asking: false };
        // A hidden page loses its lock; back in sight it is taken again if still wanted.
        s.take = function() {
            if (!s.want || s.lock || s.asking || !navigator.wakeLock || document.visibilityState !== 'visible') return;
            // Blocks a second request while one is pending; otherwise two locks could be granted
            // and only one remembered.
            s.asking = true;
            navigator.wakeLock.request('screen').then(function(lock) {
                s.asking = false;
                // Switched off while the request was pending: there was no lock to release then,
                // so it is released on arrival.
                if (!s.want) { lock.release(); return; }
                s.lock = lock;
                // The comparison keeps a late event from an old lock from clearing a newer one.
                lock.addEventListener('release', function() { if (s.lock === lock) s.lock = null; });
            }, function() { s.asking = false; });
        };
        document.addEventListener('visibilitychange', s.take);
    }
    s.want = on !== 0;
    if (s.want) s.take();
    else if (s.lock) {
        const lock = s.lock;
        s.lock = null;
        lock.release();
    }
});

// Leaving the page can raise both events, so the hook may run more than once for one departure.
EM_JS(void, lh_js_on_page_hide, (), {
    const hide = function() { _lh_browser_page_hide(); };
    document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') hide();
    });
    window.addEventListener('pagehide', hide);
});

namespace lh::browser {

void mountStorage(const std::vector<std::string>& dirs, std::function<void()> then) {
    // Stored before the JavaScript call, because a failed mount reports back within that call.
    gStorageReady = std::move(then);
    std::string lines;
    // A newline separates the directories, so a name containing one is dropped, as is an empty
    // name.
    for (const std::string& dir : dirs)
        if (!dir.empty() && dir.find('\n') == std::string::npos) lines += dir + "\n";
    lh_js_mount_storage(lines.c_str());
}

void persistStorage() { lh_js_persist_storage(); }

bool storageSettled() { return lh_js_storage_settled() != 0; }

std::optional<std::string> queryParameter(const std::string& name) {
    char* value = lh_js_query_parameter(name.c_str());
    if (!value) return std::nullopt;
    std::string out = value;
    std::free(value);
    return out;
}

void runFrames(std::function<bool()> frame, std::function<void()> done) {
    gFrame = std::move(frame);
    gFramesDone = std::move(done);
    // 0: the browser's animation frames pace the loop; false: return now, the frames come later.
    emscripten_set_main_loop(frameTrampoline, 0, false);
}

void expose(const std::string& name, std::function<std::string()> read) {
    gExposed[name] = std::move(read);
    lh_js_expose(name.c_str());
}

void resumeAudioOnGesture() { lh_js_resume_audio_on_gesture(); }

std::optional<std::pair<int, int>> canvasCssSize() {
    double w = 0, h = 0;
    // A side under one pixel would truncate to 0 below, so it counts as no size.
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1)
        return std::nullopt;
    return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}

std::optional<PageRect> canvasPageRect() {
    double r[4] = {0, 0, 0, 0};
    if (!lh_js_canvas_page_rect(r) || r[2] <= 0 || r[3] <= 0) return std::nullopt;
    return PageRect{r[0], r[1], r[2], r[3]};
}

SafeArea safeArea() {
    float a[4] = {0, 0, 0, 0};
    lh_js_safe_area(a);
    return {a[0], a[1], a[2], a[3]};
}

float devicePixelRatio() { return static_cast<float>(lh_js_device_pixel_ratio()); }

void vibrate(int ms) { lh_js_vibrate(ms); }

void keepScreenOn(bool on) { lh_js_keep_screen_on(on ? 1 : 0); }

void onPageHide(std::function<void()> hook) {
    // The listeners are added only when no hook was set; a replacement reuses them, as a second
    // set would run the hook twice for each event.
    const bool first = !gPageHide;
    gPageHide = std::move(hook);
    if (first) lh_js_on_page_hide();
}

}  // namespace lh::browser
