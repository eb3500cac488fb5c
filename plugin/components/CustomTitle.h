// CustomTitle: the dialog's title, one bold centred line across the whole dialog width.
//
// Ownership: made with std::make_shared and owned by the dialog's component list; it owns its
// label for its whole life. Thread: main thread only.
#pragma once

#include <memory>
#include <string>

#include "components/CustomComponent.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace brelka {

class CustomTitle final : public CustomComponent {
public:
    // Stores the arguments, sets the frame (x, y, width, height) and builds.
    CustomTitle(std::string title, double x, double y, double width, double height);
    ~CustomTitle() override;

    void addTitle();
    void updateSize() override;
    double relayout(const DialogColumns& columns) override;
    double stackingAdvance() const override;
    // Its class and texts, for readers of the view tree; a display item gives no value.
    ui::Inspection inspect() const override;

    std::string _title;
    const std::shared_ptr<ui::Label> _title_label = std::make_shared<ui::Label>();
    double _width = 0;
    double _height = 0;
};

}  // namespace brelka
