/*
 * Builds the check-box section: a switch placed right of the dialog's left column, followed by a
 * description that placeDescription from LeftColumnComponent lays out after the switch width. The
 * constructor and updateSize set the frame and then call addCheckbox and addDescription in that
 * order. updateSize removes both views first. Each call to addCheckbox sets the switch from
 * _default_value again. collect and inspect report the switch as "1" or "0".
 */
#include "components/CustomCheckbox.h"

#include "dialog/Constants.h"

namespace brelka {

CustomCheckbox::CustomCheckbox(std::string description, bool default_value, double x, double y,
                               double width_left, double width, double height)
    : LeftColumnComponent(x, y, width_left, width, height),
      _description(std::move(description)),
      _default_value(default_value) {
    // The frame spans the left column plus the section's own width.
    setFrame(ui::Rect(x, y, width_left + width, height));
    addCheckbox();
    addDescription();
}

CustomCheckbox::~CustomCheckbox() = default;

std::string CustomCheckbox::getValue() const { return _checkbox->isOn() ? "1" : "0"; }

std::string CustomCheckbox::getText() const { return getValue(); }

void CustomCheckbox::addDescription() {
    // The description's position is given relative to the switch width.
    placeDescription(_description_label, _description, __switch_default_width);
}

void CustomCheckbox::addCheckbox() {
    const double m = __left_right_margin;
    _checkbox->setOn(_default_value);
    // With no left column the switch sits at the margin. With a left column of 120 it starts at
    // 120 plus the margin plus the horizontal spacing.
    const double x = _width_left == 0 ? _width_left + m
                                      : _width_left + m + __component_horizontal_spacing;
    _checkbox->setFrame(ui::Rect(x, 0, __switch_default_width, __switch_default_height));
    // The outline keeps a switch that is off visible on the light panel.
    _checkbox->layer().borderWidth = 1;
    _checkbox->layer().borderColor = __separator_default_color;
    _checkbox->layer().cornerRadius = __switch_default_height / 2;
    _checkbox->setOnTintColor(__switch_default_tint_color);
    addSubview(_checkbox);
}

void CustomCheckbox::updateSize() {
    // Removing the views before rebuilding keeps exactly one switch and one label in the view.
    _checkbox->removeFromSuperview();
    _description_label->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _width_left + _width, _height));
    addCheckbox();
    addDescription();
}

// The advance uses the switch height rather than the description's, so stacking is the same
// whatever the description measures.
double CustomCheckbox::stackingAdvance() const { return __switch_default_height + __component_spacing; }

// Counted, with value and display text both "1" or "0".
CustomComponent::Collected CustomCheckbox::collect() const { return {true, getValue(), getText()}; }

ui::Inspection CustomCheckbox::inspect() const {
    return inspection("CustomCheckbox", {{"description", _description}});
}

}  // namespace brelka
