#include "components/LeftColumnComponent.h"

#include "dialog/Constants.h"

namespace brelka {

LeftColumnComponent::LeftColumnComponent(double x, double y, double width_left, double width, double height)
    : CustomComponent(x, y), _width_left(width_left), _width(width), _height(height) {}

LeftColumnComponent::~LeftColumnComponent() = default;

double LeftColumnComponent::relayout(const DialogColumns& columns) {
    _width = columns.width;
    _width_left = columns.width_left;
    updateSize();
    return 0;
}

double LeftColumnComponent::stackingAdvance() const { return _height + __component_spacing; }

void LeftColumnComponent::placeDescription(const std::shared_ptr<ui::Label>& label, const std::string& description,
                                           double mark_width) {
    const double m = __left_right_margin;
    const double hs = __component_horizontal_spacing;
    const double sw = __switch_default_width;
    const double sh = __switch_default_height;
    const double wl = _width_left;
    const double b = bounds().size.width;
    label->setTextAlignment(ui::TextAlignment::left);
    label->setTextColor(ui::Color::black());
    label->setFont(ui::FontSpec{kRegularFontName, __message_default_font_size});
    label->setNumberOfLines(1);
    label->setText(description);
    const double x = wl == 0 ? mark_width + wl + m + hs : mark_width + wl + m + 2 * hs;
    label->setFrame(ui::Rect(x, sh / 2 - _height / 2, b - sw + wl + 2 * m + 2 * hs, wl == 0 ? _height : _height + 1));
    addSubview(label);
}

}  // namespace brelka
