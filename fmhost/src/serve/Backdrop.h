// What the live preview shows behind a dialog, as an app would on the device, so that the
// dialog's blur and dimming look as they will: a neutral app screen (a navigation bar and a
// list of records), or the person's own picture of their layout, scaled to the screen.
// Main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace fmhost {

// A backdrop picture that cannot be used; the message says why.
class BackdropError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Backdrop {
public:
    // Reads and decodes a picture (PNG, JPEG, GIF, BMP). Throws BackdropError.
    static std::shared_ptr<const ui::Image> load(const std::filesystem::path& file);
    // A view of `size` that shows `picture`, or the neutral app screen when there is none.
    static std::shared_ptr<ui::View> make(ui::Size size, const std::shared_ptr<const ui::Image>& picture);
};

}  // namespace fmhost
