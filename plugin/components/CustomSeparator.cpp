/*
 * Draws a single grey rule inside a strip and makes a new line view on every size change. relayout
 * follows the dialog width and never changes the height.
 */
#include "components/CustomSeparator.h"

#include "dialog/Constants.h"

namespace brelka {

CustomSeparator::CustomSeparator(double x, double y, double width, double height)
    : CustomComponent(x, y), _width(width), _height(height) {
    setFrame(ui::Rect(x, y, width, height));
    addSeparator();
}

CustomSeparator::~CustomSeparator() = default;

void CustomSeparator::addSeparator() {
    // The line is placed from the strip's left edge, not from _x (always 0 in the dialog).
    _separator = std::make_shared<ui::View>(
        ui::Rect(__left_right_margin, 10, _width - 2 * __left_right_margin, 1));
    _separator->setBackgroundColor(ui::Color{0.5, 0.5, 0.5, 1});
    addSubview(_separator);
}

void CustomSeparator::updateSize() {
    _separator->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _width, _height));
    addSeparator();
}

double CustomSeparator::relayout(const DialogColumns& columns) {
    _width = columns.width;
    updateSize();
    // Zero, because the strip's height does not depend on the columns.
    return 0;
}

// Leaves one spacing below the strip, where the message leaves two.
double CustomSeparator::stackingAdvance() const { return _height + __component_spacing; }

CustomComponent::Collected CustomSeparator::collect() const { return {true, std::nullopt, std::nullopt}; }

ui::Inspection CustomSeparator::inspect() const { return inspection("CustomSeparator", {}); }

}  // namespace brelka
