// Where two drawings of the same screen differ, as a few rectangles of pixels, so that only
// those parts are encoded and sent to the page. The screen is compared in tiles; changed tiles
// next to each other on a row of tiles become one rectangle, and a rectangle that continues
// one of the row above with the same left and right edges is joined to it. Stateless; any
// thread.
#pragma once

#include <vector>

#include "ui/Renderer.h"

namespace fmhost {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

class FrameDiff {
public:
    static constexpr int kTile = 32;
    // Beyond this share of the screen changed, the whole screen is one rectangle.
    static constexpr double kWholeShare = 0.6;

    // The changed rectangles of `after` against `before`: none when they are the same, the
    // whole of `after` when their sizes differ.
    static std::vector<PixelRect> changes(const ui::Canvas& before, const ui::Canvas& after);
};

}  // namespace fmhost
