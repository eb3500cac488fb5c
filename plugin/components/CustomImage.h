// CustomImage: an image item, a right-aligned title in the dialog's left column and the image
// beside it, stretched to _image_width by _total_height.
//
// Ownership: made with std::make_shared and owned by the dialog's component list; it owns its
// title label for its whole life, shares the image and makes a new image view at every build.
// Thread: main thread only.
#pragma once

#include <memory>
#include <string>

#include "store/Value.h"
#include "components/TwoColumnComponent.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace brelka {

class CustomImage final : public TwoColumnComponent {
public:
    // Stores the arguments, sets the frame (x, y, total_width, total_height) and builds.
    CustomImage(std::string title, ImageRef image, double x, double y, double title_width,
                double image_width, double total_width, double title_height, double total_height);
    ~CustomImage() override;

    void addTitle();
    void addImage();
    void updateSize() override;
    double stackingAdvance() const override;
    // Counted, with no value.
    Collected collect() const override;
    // Its class and texts, for readers of the view tree; a display item gives no value.
    ui::Inspection inspect() const override;

    ImageRef _image;  // nullptr: no image
    std::shared_ptr<ui::ImageView> _image_view = std::make_shared<ui::ImageView>();
    double _title_height = 0;
    double _image_width = 0;
    double _total_height = 0;
};

}  // namespace brelka
