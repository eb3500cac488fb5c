// TwoColumnComponent: a section with a right-aligned title in the dialog's left column and its
// content beside it (caption, image, text field, text area, menu, list). A re-layout gives the
// title the dialog's left column and the section the dialog's width.
//
// Ownership: as CustomComponent; the title label is made with the section and kept for its
// whole life. Thread: main thread only.
#pragma once

#include <memory>
#include <string>

#include "components/CustomComponent.h"
#include "ui/Label.h"

namespace brelka {

class TwoColumnComponent : public CustomComponent {
public:
    ~TwoColumnComponent() override;

    double relayout(const DialogColumns& columns) override;

    std::string _title;
    const std::shared_ptr<ui::Label> _title_label = std::make_shared<ui::Label>();
    double _title_width = 0;  // 0 when the item has no title
    double _total_width = 0;

protected:
    TwoColumnComponent(std::string title, double x, double y, double title_width, double total_width);

    // Styles the title label and places it in the left column at `top`, `height` high.
    void placeTitle(double top, double height);
};

}  // namespace brelka
