/*
 * Turns touch phases into highlight changes and target-action callbacks. touchBegan highlights and
 * sends touchDown, touchMoved keeps the highlight in step with whether the finger is inside, and
 * touchEnded clears it and sends touchUpInside or touchUpOutside.
 */
#include "ui/Control.h"

namespace ui {

Control::Control(Rect frame) : View(frame) {}

void Control::addTarget(ControlEvent event, Action action) {
    if (action) actions_.emplace_back(event, std::move(action));
}

void Control::removeAllTargets() {
    actions_.clear();
}

void Control::sendActions(ControlEvent event) {
    // An action may add or remove targets, or drop the last reference to this control.
    auto keep = weak_from_this().lock();
    // Iterating a copy means targets added by an action wait for the next event, and targets
    // removed by one still run this time.
    auto actions = actions_;
    for (auto& [e, action] : actions)
        if (e == event) action(*this);
}

bool Control::hasActions(ControlEvent event) const {
    for (const auto& [e, action] : actions_)
        if (e == event) return true;
    return false;
}

// Flags combine, so a highlighted disabled control reports both bits, which Button::lookup then
// resolves bit by bit.
unsigned Control::state() const {
    unsigned s = controlStateNormal;
    if (highlighted_) s |= controlStateHighlighted;
    if (!enabled_) s |= controlStateDisabled;
    if (selected_) s |= controlStateSelected;
    return s;
}

void Control::touchBegan(Point) {
    setHighlighted(true);
    sendActions(ControlEvent::touchDown);
}

void Control::touchMoved(Point p) {
    const bool inside = pointInside(p);
    if (inside != highlighted_) setHighlighted(inside);
}

void Control::touchEnded(Point p) {
    setHighlighted(false);
    // A disabled control released inside sends touchUpOutside; keep holds the control alive across
    // tapped() so sendActions still has an object.
    if (pointInside(p) && enabled_) {
        auto keep = weak_from_this().lock();
        tapped();
        sendActions(ControlEvent::touchUpInside);
    } else {
        sendActions(ControlEvent::touchUpOutside);
    }
}

void Control::touchCancelled() {
    setHighlighted(false);
}

}  // namespace ui
