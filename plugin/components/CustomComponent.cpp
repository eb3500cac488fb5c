/*
 * Holds the state every dialog section shares: the stored origin, which placeAt keeps in step with
 * the frame, and the inspection helper, which builds a section's view-tree description from its
 * collect() answer.
 */
#include "components/CustomComponent.h"

namespace brelka {

CustomComponent::CustomComponent(double x, double y) : _x(x), _y(y) {}

CustomComponent::~CustomComponent() = default;

// Updating _y with the frame matters because updateSize rebuilds from the stored origin; a stale
// _y would move the section back on the next rebuild.
void CustomComponent::placeAt(double y) {
    _y = y;
    const ui::Rect current = frame();
    // Only the vertical position changes; x, width and height are kept from the current frame.
    setFrame(ui::Rect(current.x(), y, current.width(), current.height()));
}

ui::Inspection CustomComponent::inspection(std::string className,
                                           std::vector<std::pair<std::string, std::string>> texts) const {
    // Taking the value and text from collect() keeps the inspection identical to what a closing
    // dialog would collect.
    Collected collected = collect();
    return ui::Inspection{std::move(className), std::move(texts), std::move(collected.value),
                          std::move(collected.text)};
}

}  // namespace brelka
