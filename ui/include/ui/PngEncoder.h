// A PNG writer tuned for speed rather than size, for pictures sent on at once (the live
// preview's frames): no row filter and the fastest zlib level, where Cairo's writer tries
// every filter at level 6. An opaque region is written as RGB, one with any transparency as
// RGBA with its colours un-premultiplied. Stateless; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "ui/Renderer.h"

namespace ui {

class PngEncoder {
public:
    // The region (x, y, width, height), in pixels, of `canvas` as PNG bytes. The region must
    // lie within the canvas and not be empty; throws RenderError otherwise.
    static std::vector<std::uint8_t> encode(const Canvas& canvas, int x, int y, int width, int height);
    static std::vector<std::uint8_t> encode(const Canvas& canvas) {
        return encode(canvas, 0, 0, canvas.width, canvas.height);
    }
};

}  // namespace ui
