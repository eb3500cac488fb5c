// Draws a view tree into pixels and PNG files with Cairo: backgrounds, borders, rounded
// corners, shadows, labels, buttons, switches, text inputs with their caret, tables, images
// and blur views, with the same faces and unhinted metrics that TextMeasurer measures with.
// A blur view blurs what was drawn behind it (downsampled, three box-blur passes, scaled back)
// and tints it in its style; the last blur is kept with the pixels it was made from and reused
// while they are unchanged, so that redrawing a screen under an open dialog does not blur it
// again (the picture is the same either way). Shadows follow the view's rounded rectangle.
// Call it on the main thread, as it reads the view tree.
//
// FrameRenderer keeps one tree's picture up to date by drawing again only the rectangles its
// views marked as damaged: it clips the drawing to them and skips views that lie outside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ui {

class View;
class Image;

// A drawing that cannot be made: a scale out of range, a canvas too large, a file that cannot
// be written.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A drawing kept as pixels, for callers that compare or encode parts of it themselves:
// premultiplied 0xAARRGGBB words, row after row, `width` words a row.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// A rectangle of pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

class Renderer {
public:
    // Largest canvas, in pixels, and largest side.
    static constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;
    static constexpr int kMaxSide = 16384;

    // The tree rooted at `root` drawn at `scale` pixels per point (1, 2 or 3; 1 to 4 accepted)
    // over black, the root at the canvas's top left and the canvas the root's bounds size.
    // Lays out the tree first. Throws RenderError.
    static std::shared_ptr<const Image> render(View& root, double scale = 1);
    // The same drawing as PNG bytes.
    static std::vector<std::uint8_t> renderPng(View& root, double scale = 1);
    // The same drawing as pixels.
    static Canvas renderCanvas(View& root, double scale = 1);
    // The same drawing on `into`, whose storage is reused (a caller drawing many frames of the
    // same size allocates none).
    static void renderCanvas(View& root, double scale, Canvas& into);
    // The same drawing written to a PNG file.
    static void writePng(View& root, const std::filesystem::path& path, double scale = 1);
};

// The picture of one view tree at one scale, brought up to date by drawing again only what the
// tree's views marked as changed; the picture is always the one a whole drawing would make.
// Makes the root collect damage. Main thread; the root must outlive it.
class FrameRenderer {
public:
    FrameRenderer(View& root, double scale);

    // Brings the picture up to date and answers the rectangles drawn again: none when nothing
    // changed; the whole picture the first time, after the root's size changed, after
    // invalidate(), when what lies under a blur changed, or when most of it changed.
    // Throws RenderError.
    std::vector<PixelRect> update();
    const Canvas& canvas() const { return canvas_; }
    // Draws the whole picture at the next update.
    void invalidate() { whole_ = true; }
    // Damage beyond this share of the picture draws it whole.
    static constexpr double kWholeShare = 0.6;

private:
    std::vector<PixelRect> drawWhole();

    View& root_;
    double scale_;
    Canvas canvas_;
    bool whole_ = true;
    double drawnX_ = 0, drawnY_ = 0, drawnWidth_ = -1, drawnHeight_ = -1;
};

}  // namespace ui
