// A view that shows an image stretched to fill its bounds (or nothing when it has none).
// Image views do not take touches by default. Main thread only.
#pragma once

#include <memory>

#include "ui/Image.h"
#include "ui/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    explicit ImageView(std::shared_ptr<const Image> image);

    const std::shared_ptr<const Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image);
    // The image's pixels, decoded on the first call and kept for as long as the view shows
    // this image, so that redrawing never decodes again; nullptr without an image.
    std::shared_ptr<const Image::Pixels> pixels() const;

private:
    std::shared_ptr<const Image> image_;
    mutable std::shared_ptr<const Image::Pixels> pixels_;
};

}  // namespace ui
