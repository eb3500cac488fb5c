/*
 * Builds a caption section: a title, laid out by the TwoColumnComponent base through placeTitle,
 * and a word-wrapped description label beside it. The constructor and updateSize both set the
 * frame and then call addTitle and addDescription. updateSize first takes both labels off the
 * view, so each label is present exactly once. relayout stores the dialog's new columns, measures
 * the description again, rebuilds, and returns the change in height for the dialog to add to its
 * own.
 */
#include "components/CustomCaption.h"

#include "dialog/GetSizeHelper.h"
#include "dialog/Constants.h"

namespace brelka {

CustomCaption::CustomCaption(std::string title, std::string description, double x, double y,
                             double title_width, double total_width, double title_height,
                             double total_height)
    : TwoColumnComponent(std::move(title), x, y, title_width, total_width),
      _description(std::move(description)),
      _title_height(title_height),
      _total_height(total_height) {
    setFrame(ui::Rect(x, y, total_width, total_height));
    addTitle();
    addDescription();
}

CustomCaption::~CustomCaption() = default;

void CustomCaption::addTitle() { placeTitle(0, _title_height); }

void CustomCaption::addDescription() {
    // Zero lines with word wrap lets the label take as many lines as its text needs within the
    // frame.
    _description_label->setTextAlignment(ui::TextAlignment::left);
    _description_label->setLineBreakMode(ui::LineBreakMode::wordWrap);
    _description_label->setNumberOfLines(0);
    _description_label->setTextColor(ui::Color::black());
    _description_label->setFont(ui::FontSpec{kRegularFontName, __message_default_font_size});
    _description_label->setText(_description);
    // Without a title the description takes the title column's place too.
    double x = _x + __left_right_margin;
    double width = _total_width - 2 * __left_right_margin;
    // A title width of 0 means no item has a title, so the description keeps the whole width
    // between the two margins.
    if (_title_width != 0) {
        x += _title_width + __component_horizontal_spacing;
        width -= __component_horizontal_spacing + _title_width;
    }
    _description_label->setFrame(ui::Rect(x, 0, width, _total_height));
    addSubview(_description_label);
}

void CustomCaption::updateSize() {
    // Both labels are removed before being added again; otherwise each rebuild would add another
    // copy as a subview.
    _title_label->removeFromSuperview();
    _description_label->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _total_width, _total_height));
    addTitle();
    addDescription();
}

double CustomCaption::relayout(const DialogColumns& columns) {
    _title_width = columns.width_left;
    _total_width = columns.width;
    // The new height comes from GetSizeHelper for the description. If the old height was 40 and
    // the measured one is 60, the method returns 20.
    const double wrapped = GetSizeHelper::recalculateHeight(_description, columns.width_left);
    const double change = wrapped - _total_height;
    _total_height = wrapped;
    updateSize();
    return change;
}

// The stacking moves past the caption's full current height plus the standard gap between
// components.
double CustomCaption::stackingAdvance() const { return _total_height + __component_spacing; }

// The caption takes a number among the collected values but supplies neither a value nor a text.
CustomComponent::Collected CustomCaption::collect() const { return {true, std::nullopt, std::nullopt}; }

ui::Inspection CustomCaption::inspect() const {
    return inspection("CustomCaption", {{"title", _title}, {"description", _description}});
}

}  // namespace brelka
