// Plays a user against a window: taps, drags, wheel scrolls and typing, delivered through
// the same hit testing and event paths as real input. For tests and scripted runs.
// Main thread only.
#pragma once

#include <optional>
#include <string_view>

#include "ui/Geometry.h"

namespace ui {

class View;
class Window;

class EventSynthesizer {
public:
    explicit EventSynthesizer(Window& window) : window_(window) {}

    // A tap at a point in window coordinates.
    void tap(Point p);
    // A tap on the view where a person aims: the centre of its visible part, or when something
    // covers the centre, the point of the visible part nearest to it that the tap reaches.
    // A tap reaches the view when it lands on the view or a descendant; for a view that lets
    // taps through (a label), also when it lands on an ancestor, the view that takes it.
    // Answers false (and taps nothing) when no point reaches the view (hidden, covered,
    // scrolled away, not in this window).
    bool tap(View& view);
    // A touch pressed at `from`, moved in `steps` steps to `to`, and lifted.
    void drag(Point from, Point to, int steps = 5);
    void scroll(Point p, double dy, double dx = 0);
    // A wheel scroll over the view where a tap on it would land; false (and nothing scrolls)
    // when no point reaches it.
    bool scroll(View& view, double dy, double dx = 0);
    // Typing into the first responder (see Keyboard); false when nothing takes text.
    bool type(std::string_view text);
    // Replaces the whole text of the first responder with `text`.
    bool replaceText(std::string_view text);
    bool pressReturn();

private:
    // Where a tap on the view lands, as tap(View&) chooses it.
    std::optional<Point> aimAt(View& view);

    Window& window_;
};

}  // namespace ui
