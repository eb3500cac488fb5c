/*
 * Shows an Image in a view that takes no touches. Once drawn, it holds the image's pixels so the
 * image's weak cache stays filled while they are shown.
 */
#include "ui/ImageView.h"

#include "ui/Image.h"

namespace ui {

ImageView::ImageView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<const Image> image)
    : View(image ? Rect(Point{}, image->size()) : Rect{}), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
    // Setting the same image again keeps the held pixels; a different image drops them so the next
    // draw fetches fresh ones.
    if (image != image_) pixels_.reset();
    image_ = std::move(image);
    setNeedsContentDisplay();
}

std::shared_ptr<const Image::Pixels> ImageView::pixels() const {
    if (!pixels_ && image_) pixels_ = image_->pixels();
    return pixels_;
}

}  // namespace ui
