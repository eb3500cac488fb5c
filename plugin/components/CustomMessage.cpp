/*
 * Shows a word-wrapped message label inside a strip as wide as the dialog. The constructor and
 * every rebuild (updateSize) go through addMessage, which makes the label as tall as the stored
 * _height. relayout takes new columns, rebuilds, and reports how much the height changed. placeAt
 * moves the strip and rebuilds.
 */
#include "components/CustomMessage.h"

#include "dialog/Constants.h"
#include "dialog/GetSizeHelper.h"

namespace brelka {

CustomMessage::CustomMessage(std::string message, double x, double y, double width, double height)
    : CustomComponent(x, y), _message(std::move(message)), _width(width), _height(height) {
    setFrame(ui::Rect(x, y, width, height));
    addMessage();
}

CustomMessage::~CustomMessage() = default;

void CustomMessage::addMessage() {
    _message_label->setTextAlignment(ui::TextAlignment::left);
    _message_label->setLineBreakMode(ui::LineBreakMode::wordWrap);
    _message_label->setNumberOfLines(0);
    _message_label->setTextColor(ui::Color::black());
    _message_label->setFont(ui::FontSpec{kRegularFontName, __message_default_font_size});
    _message_label->setText(_message);
    // Inset by the side margin on both sides; the label gets the full stored height, so what it
    // shows depends on _height at the moment of the build.
    _message_label->setFrame(
        ui::Rect(_x + __left_right_margin, 0, _width - 2 * __left_right_margin, _height));
    addSubview(_message_label);
}

void CustomMessage::updateSize() {
    _message_label->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _width, _height));
    addMessage();
}

double CustomMessage::relayout(const DialogColumns& columns) {
    // When growths were skipped, the shown wrap is the one made with the left column before
    // the latest growth.
    const double accounted = _height;
    _width = columns.width;
    // Example: stored height 40, previous wrap 40 tall, new wrap 60. The rebuild uses 40, 60 is
    // stored for the next build, and 20 is returned.
    if (columns.previous_width_left) _height = GetSizeHelper::recalculateHeight(_message, *columns.previous_width_left);
    updateSize();
    const double wrapped = GetSizeHelper::recalculateHeight(_message, columns.width_left);
    _height = wrapped;
    return wrapped - accounted;
}

void CustomMessage::placeAt(double y) {
    _y = y;
    updateSize();
}

double CustomMessage::stackingAdvance() const { return _height + 2 * __component_spacing; }

ui::Inspection CustomMessage::inspect() const { return inspection("CustomMessage", {{"message", _message}}); }

}  // namespace brelka
