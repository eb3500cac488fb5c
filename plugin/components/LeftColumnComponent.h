// LeftColumnComponent: a section without a title of its own that starts right of the dialog's
// left column (check box, radio button, link). Its view is _width_left + _width wide.
//
// Ownership: as CustomComponent. Thread: main thread only.
#pragma once

#include <memory>
#include <string>

#include "components/CustomComponent.h"
#include "ui/Label.h"

namespace brelka {

class LeftColumnComponent : public CustomComponent {
public:
    ~LeftColumnComponent() override;

    double relayout(const DialogColumns& columns) override;
    double stackingAdvance() const override;

    double _width_left = 0;  // the dialog's left column; 0 when no item has a title
    double _width = 0;
    double _height = 0;

protected:
    LeftColumnComponent(double x, double y, double width_left, double width, double height);

    // Places a one-line description right of a mark (switch or circle) `mark_width` wide that
    // sits right of the left column. The label may reach past the right edge: it is
    // left-aligned on one line, so the surplus stays empty and a text that fits is never cut
    // short; every kind gives it the same width, so descriptions of both kinds line up.
    void placeDescription(const std::shared_ptr<ui::Label>& label, const std::string& description,
                          double mark_width);
};

}  // namespace brelka
