// CustomMessage: the dialog's prompt, a left-aligned text wrapped over as many lines as it
// needs, across the whole dialog width.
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

class CustomMessage final : public CustomComponent {
public:
    // Stores the arguments, sets the frame (x, y, width, height) and builds.
    CustomMessage(std::string message, double x, double y, double width, double height);
    ~CustomMessage() override;

    void addMessage();
    void updateSize() override;
    // Re-wraps the message for the new left column; answers the change of height. The
    // rebuild shows the height of the previous wrap; the new one is stored for the next.
    double relayout(const DialogColumns& columns) override;
    // Rebuilds at `y`: the frame still shows the wrap before the latest re-wrap.
    void placeAt(double y) override;
    double stackingAdvance() const override;
    bool wrapsText() const override { return true; }
    // Its class and texts, for readers of the view tree; a display item gives no value.
    ui::Inspection inspect() const override;

    std::string _message;
    const std::shared_ptr<ui::Label> _message_label = std::make_shared<ui::Label>();
    double _width = 0;
    double _height = 0;
};

}  // namespace brelka
