#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/FrameImage.h"
#include "platform/render/RenderTarget.h"

namespace lh {

class CacheDir;
class Camera;
class Scene;
class Window;

/// Draws the world and then the canvas. Three backends share this interface:
///  - window: an SDL renderer on the game's window, the play area letterboxed in it;
///  - offscreen: software rendering into memory, no display or video driver needed, so headless
///    runs and tests can look at real frames and write screenshots;
///  - null: draws nothing and reads no pixels, for fast headless runs. Everything else
///    (screen size, cameras) behaves exactly as with the others.
///
/// Animators and particles do not move here: they advance in the frame loop
/// (advanceAnimation), whichever backend draws them.
///
/// The world is every active Sprite, Polyline and ParticleEffect, seen by the first active
/// Camera, ordered by sorting layer, then order in the layer, then depth (farther first: the
/// camera looks along +z), then creation. The canvas hook draws on top.
class Renderer : public RenderTarget {
public:
    enum class Backend { Window, Offscreen, Null };

    /// Throws std::runtime_error when the window gets no renderer at all. Destroy the renderer
    /// before the window.
    static std::unique_ptr<Renderer> makeForWindow(Window& window);
    /// `width` x `height` is the whole output; the play area is its largest 9:16 part.
    static std::unique_ptr<Renderer> makeOffscreen(int width, int height);
    static std::unique_ptr<Renderer> makeNull(int width, int height);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Backend backend() const;
    /// The null backend's whole output from now on (a replay of a window that was resized).
    void setNullSize(PixelSize size);

    /// Gives every camera of the scene the play area's size (render does so too). The frame
    /// loop calls it before lateUpdate, so that behaviours there map the screen as this
    /// frame's render will after a resize.
    void fitCameras(Scene& scene);
    /// Draws the frame and shows it (window backend).
    void render(Scene& scene);

    /// The sorting layers from back to front. A layer not in the list sorts as "Default",
    /// which comes first unless the list places it.
    void setSortingLayers(std::vector<std::string> names);
    const std::vector<std::string>& sortingLayers() const;
    int sortingLayerRank(std::string_view layer) const;

    /// Called at the end of every render, after the world, to draw the canvas (not called by
    /// the null backend).
    void setCanvasHook(std::function<void(RenderTarget&)> hook);

    /// The scene's main camera: its first active Camera, or nullptr.
    static Camera* mainCamera(const Scene& scene);

    /// Writes the last frame's play area as a PNG. The window backend can only do so reliably
    /// when asked to keep its frames (setKeepLastFrame). False (and a debug-log line) on failure
    /// and always with the null backend.
    bool screenshot(const std::string& pngPath);
    /// Writes pixels read back (or cut from them) as a PNG. False (and a debug-log line) on failure.
    static bool writePng(const FrameImage& image, const std::string& pngPath);
    /// The last frame's play area (nothing with the null backend).
    std::optional<FrameImage> capture();
    /// Offscreen backend: the last frame's whole output, the play area and what is drawn beside
    /// it (nothing with the other backends).
    std::optional<FrameImage> captureOutput();
    /// Window backend: copy every frame before showing it, so that screenshot() has it.
    void setKeepLastFrame(bool keep);
    /// The next render keeps its frame for screenshot(): the window backend copies that one frame
    /// back, and an offscreen renderer that draws only kept frames draws it.
    void keepNextFrame();
    /// Window backend: wait for the display's refresh before showing a frame, or not.
    void setVSync(bool on);
    /// Where rasters of vector pictures are kept between runs (null: nowhere). Not owned. The
    /// rasters a frame makes go there once the frame is shown, on a thread of their own.
    void setRasterCache(const CacheDir* cache);
    /// Waits until every raster made so far is in the raster cache (or failed to get there):
    /// for a program about to end without tearing the renderer down.
    void finishRasterCacheWrites();
    /// Offscreen backend: draw only the frames asked for with keepNextFrame. A headless run that
    /// writes one screenshot need not paint in software every frame before it; cameras still get
    /// the screen's size every frame, as with the null backend.
    void setDrawOnlyKeptFrames(bool only);

    /// Vector pictures are rasterised once for the scale they are drawn at and kept; a new
    /// raster is made only when the needed scale drifts by more than this factor.
    /// The draw calls of the frames drawn while logging is on, as text, a line a call: "draw",
    /// the texture's number (in order of first use; -1 for none) and size, the vertex count and
    /// each vertex (x y r g b a u v), the index count and the indices. Benchmarks ask what a frame
    /// asked of SDL so that a bare program can be made to draw the same.
    void setDrawLogging(bool on);
    std::string drawLog() const;

    static constexpr float kRasterTolerance = 1.3f;
    /// How many rasters of pictures were made so far (to watch the cache).
    size_t rasterCount() const;

    /// Pixels of the play area per millimetre of the screen they are shown on: the display's own
    /// density where the platform tells it, else kDefaultPixelsPerMm (also headless).
    float pixelsPerMillimetre() const;
    /// A phone of middling density, 160 dots to the inch.
    static constexpr float kDefaultPixelsPerMm = 160.0f / 25.4f;

    // RenderTarget: the canvas's drawing, in play-area pixels (origin bottom left, y up).
    PixelSize screenSize() const override;
    void drawPicture(const Picture& picture, const ScreenRect& rect, const DrawOptions& options = {}) override;
    void drawTexture(const Texture& texture, const ScreenRect& rect, const DrawOptions& options = {}) override;
    void fillRect(const ScreenRect& rect, Color color, float rotation = 0) override;
    std::unique_ptr<Texture> createTexture(int width, int height, const uint8_t* rgba) override;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace lh
