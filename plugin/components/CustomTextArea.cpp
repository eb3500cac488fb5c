/*
 * Builds a titled multi-line input. placeTitle lays out the title, addTextArea makes a fresh
 * bordered text view filled with the initial text, and updateSize tears both down and repeats
 * those steps at the stored geometry. Value and display text are read live from the current text
 * view, and connect hands its delegate to the dialog's handlers.
 */
#include "components/CustomTextArea.h"

#include "dialog/Constants.h"

namespace brelka {

CustomTextArea::CustomTextArea(std::string title, std::string placeholder, double x, double y,
                               double title_width, double total_width, double title_height,
                               double total_height, bool focus)
    : TwoColumnComponent(std::move(title), x, y, title_width, total_width),
      _placeholder(std::move(placeholder)),
      _title_height(title_height),
      _total_height(total_height),
      _focus(focus) {
    setFrame(ui::Rect(x, y, total_width, total_height));
    addTitle();
    addTextArea();
}

std::string CustomTextArea::getValue() const { return _text_area->text(); }

std::string CustomTextArea::getText() const { return _text_area->text(); }

void CustomTextArea::addTextArea() {
    const double m = __left_right_margin;
    const double hs = __component_horizontal_spacing;
    const ui::Rect frame =
        _title_width == 0
            ? ui::Rect(_x + m, 0, _total_width - 2 * m, _total_height)
            : ui::Rect(_x + m + _title_width + hs, 0, _total_width - 2 * m - hs - _title_width,
                       _total_height);
    _text_area = std::make_shared<ui::TextView>(frame);
    _text_area->setFont(ui::FontSpec{kRegularFontName, __message_default_font_size});
    _text_area->setTextAlignment(ui::TextAlignment::left);
    _text_area->setTextColor(ui::Color::black());
    _text_area->layer().borderWidth = 1;
    _text_area->layer().borderColor = __separator_default_color;
    // Shown as real text, so collect returns it unless the user edits it.
    _text_area->setText(_placeholder);
    addSubview(_text_area);
}

void CustomTextArea::addTitle() {
    // Level with the text view's first line (its top inset), not centred over the whole area.
    placeTitle(8, _title_height);
}

void CustomTextArea::updateSize() {
    _title_label->removeFromSuperview();
    _text_area->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _total_width, _total_height));
    addTitle();
    addTextArea();
}

double CustomTextArea::stackingAdvance() const { return _total_height + __component_spacing; }

void CustomTextArea::connect(const DialogHandlers& handlers) { _text_area->setDelegate(handlers.text_view); }

CustomComponent::Collected CustomTextArea::collect() const {
    // One read of the text fills both slots.
    std::string text = _text_area->text();
    return {true, text, std::move(text)};
}

ui::Inspection CustomTextArea::inspect() const {
    return inspection("CustomTextArea", {{"title", _title}, {"placeholder", _placeholder}});
}

}  // namespace brelka
