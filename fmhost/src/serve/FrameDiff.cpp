/*
 * Finds the parts of a frame that changed since the previous frame, as pixel rectangles. The frame
 * is cut into bands kTile rows high and columns kTile pixels wide; a tile is dirty when any of its
 * pixels differs. Adjacent dirty tiles in a band merge into one horizontal run, and a run joins
 * the rectangle directly above it when both have the same left edge and width. When the total
 * dirty area exceeds kWholeShare of the frame, or the frame size changed, the whole frame is
 * answered as one rectangle; an empty frame yields no rectangles.
 */
#include "serve/FrameDiff.h"

#include <algorithm>
#include <cstring>

namespace fmhost {

std::vector<PixelRect> FrameDiff::changes(const ui::Canvas& before, const ui::Canvas& after) {
    const PixelRect whole{0, 0, after.width, after.height};
    if (after.width <= 0 || after.height <= 0) return {};
    if (before.width != after.width || before.height != after.height) return {whole};
    const int w = after.width;
    const int h = after.height;
    // Rounds up so a partial column at the right edge counts: if kTile were 16, a width of 100
    // would give 7 columns, the last only 4 pixels wide.
    const int columns = (w + kTile - 1) / kTile;
    std::vector<PixelRect> out;
    std::vector<PixelRect> previous;  // rectangles ending at the row of tiles above
    std::vector<char> dirty(static_cast<std::size_t>(columns));
    long long area = 0;
    for (int top = 0; top < h; top += kTile) {
        const int bottom = std::min(top + kTile, h);
        std::fill(dirty.begin(), dirty.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* a = &before.pixels[static_cast<std::size_t>(y) * w];
            const std::uint32_t* b = &after.pixels[static_cast<std::size_t>(y) * w];
            for (int c = 0; c < columns; ++c) {
                // A column already known to be dirty in this band is not compared again in the
                // rows below.
                if (dirty[c]) continue;
                const int x = c * kTile;
                const int n = std::min(kTile, w - x);
                // Each pixel is 32 bits, so n pixels take n * 4 bytes.
                if (std::memcmp(a + x, b + x, static_cast<std::size_t>(n) * 4) != 0) dirty[c] = 1;
            }
        }
        std::vector<PixelRect> current;
        for (int c = 0; c < columns;) {
            if (!dirty[c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < columns && dirty[end]) ++end;
            const int x = c * kTile;
            // The run's right edge is clipped to the frame width and its bottom to the frame
            // height, so edge tiles never reach outside the canvas.
            const PixelRect rect{x, top, std::min(end * kTile, w) - x, bottom - top};
            // Area is summed per band before joining, so it counts every dirty tile exactly once.
            area += static_cast<long long>(rect.width) * rect.height;
            current.push_back(rect);
            c = end;
        }
        // Join each rectangle to the one above it with the same edges.
        std::vector<PixelRect> next;
        for (PixelRect rect : current) {
            const auto above = std::find_if(previous.begin(), previous.end(), [&](const PixelRect& p) {
                return p.x == rect.x && p.width == rect.width && p.y + p.height == rect.y;
            });
            if (above != previous.end()) {
                rect.y = above->y;
                rect.height += above->height;
                // Removing the matched rectangle lets it be extended by at most one run below.
                previous.erase(above);
            }
            next.push_back(rect);
        }
        // Rectangles from the band above that no run continued are finished here.
        out.insert(out.end(), previous.begin(), previous.end());
        previous = std::move(next);
    }
    out.insert(out.end(), previous.begin(), previous.end());
    if (static_cast<double>(area) > kWholeShare * w * h) return {whole};
    return out;
}

}  // namespace fmhost
