#include "components/TwoColumnComponent.h"

#include "components/ItemTitle.h"
#include "dialog/Constants.h"

namespace brelka {

TwoColumnComponent::TwoColumnComponent(std::string title, double x, double y, double title_width,
                                       double total_width)
    : CustomComponent(x, y), _title(std::move(title)), _title_width(title_width), _total_width(total_width) {}

TwoColumnComponent::~TwoColumnComponent() = default;

double TwoColumnComponent::relayout(const DialogColumns& columns) {
    _title_width = columns.width_left;
    _total_width = columns.width;
    updateSize();
    return 0;
}

void TwoColumnComponent::placeTitle(double top, double height) {
    styleItemTitle(*_title_label, _title);
    _title_label->setFrame(ui::Rect(_x + __left_right_margin, top, _title_width, height));
    addSubview(_title_label);
}

}  // namespace brelka
