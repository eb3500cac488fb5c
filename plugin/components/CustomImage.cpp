/*
 * Builds an image component: a title in the left column and the image to its right. The
 * constructor and updateSize both call addTitle and then addImage, and each call makes new
 * subviews; updateSize first detaches the old label and image view. collect counts the item but
 * gives no value or text.
 */
#include "components/CustomImage.h"

#include "dialog/Constants.h"

namespace brelka {

CustomImage::CustomImage(std::string title, ImageRef image, double x, double y,
                         double title_width, double image_width, double total_width,
                         double title_height, double total_height)
    : TwoColumnComponent(std::move(title), x, y, title_width, total_width),
      _image(std::move(image)),
      _title_height(title_height),
      _image_width(image_width),
      _total_height(total_height) {
    setFrame(ui::Rect(x, y, total_width, total_height));
    addTitle();
    addImage();
}

CustomImage::~CustomImage() = default;

void CustomImage::addTitle() { placeTitle(0, _title_height); }

void CustomImage::addImage() {
    // The image starts after the margin and the title column, plus horizontal spacing only when
    // there is a title; a zero title width leaves it right after the margin.
    double x = _x + __left_right_margin + _title_width;
    if (_title_width != 0) x += __component_horizontal_spacing;
    // The image takes _total_height, not _title_height, so it fills the item while the title keeps
    // its own row height.
    _image_view = std::make_shared<ui::ImageView>(ui::Rect(x, 0, _image_width, _total_height));
    _image_view->setImage(_image);
    addSubview(_image_view);
}

void CustomImage::updateSize() {
    _title_label->removeFromSuperview();
    _image_view->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _total_width, _total_height));
    addTitle();
    addImage();
}

// Only one spacing is added below, where the icon adds two.
double CustomImage::stackingAdvance() const { return _total_height + __component_spacing; }

CustomComponent::Collected CustomImage::collect() const { return {true, std::nullopt, std::nullopt}; }

ui::Inspection CustomImage::inspect() const { return inspection("CustomImage", {{"title", _title}}); }

}  // namespace brelka
