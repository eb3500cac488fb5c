/*
 * A tap flips the state, redraws and sends valueChanged; setOn changes the state without sending
 * actions.
 */
#include "ui/Switch.h"

namespace ui {

Switch::Switch(Rect frame)
    : Control(frame.size == Size{} ? Rect(frame.origin, kSize) : frame) {
    setOpaque(false);
}

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsContentDisplay();
}

void Switch::tapped() {
    on_ = !on_;
    setNeedsContentDisplay();
    sendActions(ControlEvent::valueChanged);
}

}  // namespace ui
