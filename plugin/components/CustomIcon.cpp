/*
 * Builds an icon component centred over the dialog's width. The constructor and updateSize both
 * end in addIcon, which makes a fresh image view. relayout stores the column width as _view_width,
 * rebuilds through updateSize and reports no extra height.
 */
#include "components/CustomIcon.h"

#include "dialog/Constants.h"

namespace brelka {

CustomIcon::CustomIcon(ImageRef icon, double x, double y, double width, double height)
    : CustomComponent(x, y), _icon(std::move(icon)), _width(width), _height(height) {
    setFrame(ui::Rect(x, y, width, height));
    addIcon();
}

CustomIcon::~CustomIcon() = default;

void CustomIcon::addIcon() {
    // The icon is centred on _view_width / 2; e.g. _view_width 300 and _width 40 put its left edge
    // at x 130.
    _icon_view = std::make_shared<ui::ImageView>(
        ui::Rect(_view_width / 2 - _width / 2, 0, _width, _height));
    _icon_view->setImage(_icon);
    addSubview(_icon_view);
}

void CustomIcon::updateSize() {
    // The old view is detached before addIcon adds a new one, so rebuilds never stack icons.
    _icon_view->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _view_width, _height));
    addIcon();
}

double CustomIcon::relayout(const DialogColumns& columns) {
    _view_width = columns.width;
    updateSize();
    return 0;
}

// Spacing is counted both above and below the icon.
double CustomIcon::stackingAdvance() const { return _height + 2 * __component_spacing; }

ui::Inspection CustomIcon::inspect() const { return inspection("CustomIcon", {}); }

}  // namespace brelka
