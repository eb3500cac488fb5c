/*
 * Builds a titled single-line input, masked when _password is set. Unlike the text area, it keeps
 * one field object for its whole life. Each build restyles that field, resets its text to the
 * initial text and re-adds it, while the title is rebuilt beside it. Value, display text and
 * collect all read the field live.
 */
#include "components/CustomTextField.h"

#include "dialog/Constants.h"

namespace brelka {

CustomTextField::CustomTextField(std::string title, std::string placeholder, bool password,
                                 double x, double y, double title_width, double total_width,
                                 double height, std::string validation, bool filemaker_validation,
                                 bool focus)
    : TwoColumnComponent(std::move(title), x, y, title_width, total_width),
      _placeholder(std::move(placeholder)),
      _password(password),
      _height(height),
      _validation(std::move(validation)),
      _filemaker_validation(filemaker_validation),
      _focus(focus) {
    setFrame(ui::Rect(x, y, total_width, height));
    addTitle();
    addTextField();
}

std::string CustomTextField::getValue() const { return _textfield->text(); }

std::string CustomTextField::getText() const { return _textfield->text(); }

void CustomTextField::addTextField() {
    const double m = __left_right_margin;
    const double hs = __component_horizontal_spacing;
    _textfield->setBorderStyle(ui::TextBorderStyle::roundedRect);
    _textfield->setTextAlignment(ui::TextAlignment::left);
    _textfield->setTextColor(ui::Color::black());
    _textfield->layer().borderWidth = 1;
    _textfield->layer().borderColor = __separator_default_color;
    _textfield->layer().cornerRadius = 5;
    _textfield->setFont(ui::FontSpec{kRegularFontName, __message_default_font_size});
    // The initial text is real, editable text, not a hint.
    _textfield->setText(_placeholder);
    // Same split as the text area: full width between the margins without a title, otherwise after
    // the title column and the spacing. The field takes the whole strip height.
    if (_title_width == 0) {
        _textfield->setFrame(ui::Rect(_x + m, 0, _total_width - 2 * m, _height));
    } else {
        _textfield->setFrame(ui::Rect(_x + m + _title_width + hs, 0,
                                      _total_width - 2 * m - hs - _title_width, _height));
    }
    // Masks typed characters only for password items.
    _textfield->setSecureTextEntry(_password);
    addSubview(_textfield);
}

void CustomTextField::addTitle() {
    // As tall as the component, so a one-line title sits centred beside the input.
    placeTitle(0, _height);
}

void CustomTextField::updateSize() {
    _title_label->removeFromSuperview();
    // The field object itself is kept; addTextField re-adds it with its text set back to
    // _placeholder.
    _textfield->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _total_width, _height));
    addTitle();
    addTextField();
}

double CustomTextField::stackingAdvance() const { return _height + __component_spacing; }

void CustomTextField::connect(const DialogHandlers& handlers) { _textfield->setDelegate(handlers.text_field); }

CustomComponent::Collected CustomTextField::collect() const {
    std::string text = _textfield->text();
    return {true, text, std::move(text)};
}

std::optional<CustomComponent::ValidationRule> CustomTextField::validationRule() const {
    // Always present; it carries the title, the password flag and both validation settings as
    // stored.
    return ValidationRule{_title, _password, _validation, _filemaker_validation};
}

ui::Inspection CustomTextField::inspect() const {
    return inspection("CustomTextField", {{"title", _title}, {"placeholder", _placeholder}});
}

}  // namespace brelka
