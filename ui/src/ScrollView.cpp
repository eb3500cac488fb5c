/*
 * Scrolls a clipped view over larger content by moving its bounds origin, which is the content
 * offset. Every offset change goes through setContentOffset, which clamps it and, when it actually
 * changes, shows the scroll indicator and calls didScroll; drags and wheel events both feed it.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "ui/RunLoop.h"

namespace ui {

ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
}

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    setNeedsContentDisplay();
    // Re-clamps the current offset so that shrinking content pulls it back into range.
    setContentOffset(contentOffset());
}

Point ScrollView::maxContentOffset() const {
    // Content 500 high in bounds 200 high allows y up to 300; content smaller than the bounds
    // allows 0.
    return Point{std::max(0.0, contentSize_.width - bounds().size.width),
                 std::max(0.0, contentSize_.height - bounds().size.height)};
}

void ScrollView::setContentOffset(Point offset, bool) {
    const Point max = maxContentOffset();
    offset.x = std::clamp(offset.x, 0.0, max.x);
    offset.y = std::clamp(offset.y, 0.0, max.y);
    // An unchanged offset, such as a drag pressing against an edge, neither shows the indicator
    // nor calls didScroll.
    if (offset == contentOffset()) return;
    setBounds(Rect(offset, bounds().size));
    showIndicator();
    didScroll();
}

void ScrollView::flashScrollIndicators() {
    ++flashes_;
    showIndicator();
}

void ScrollView::showIndicator() {
    indicatorShown_ = true;
    indicatorShownAt_ = RunLoop::main().now();
    setNeedsContentDisplay();
}

double ScrollView::scrollIndicatorOpacity() const {
    if (!indicatorShown_) return 0;
    const double since = RunLoop::main().now() - indicatorShownAt_;
    if (since <= kIndicatorHold) return 1;
    // After full opacity for kIndicatorHold, the indicator fades linearly to 0 over
    // kIndicatorFade.
    return std::clamp(1 - (since - kIndicatorHold) / kIndicatorFade, 0.0, 1.0);
}

// Touch points arrive in content coordinates, which move as we scroll; the drag is measured
// in the parent's coordinates instead, which stay put.
void ScrollView::touchBegan(Point p) {
    dragging_ = false;
    touchStart_ = convert(p, superview());
    offsetAtStart_ = contentOffset();
}

void ScrollView::touchMoved(Point p) {
    const Point now = convert(p, superview());
    const double dx = now.x - touchStart_.x;
    const double dy = now.y - touchStart_.y;
    // Once past the threshold, the drag stays active even if the finger comes back near the start.
    if (!dragging_ && std::hypot(dx, dy) < kDragThreshold) return;
    dragging_ = true;
    if (!scrollEnabled_) return;
    // Dividing by the scale keeps content under the finger; a zero scale counts as 1.
    const double s = transformScale() == 0 ? 1 : transformScale();
    setContentOffset(Point{offsetAtStart_.x - dx / s, offsetAtStart_.y - dy / s});
}

void ScrollView::touchEnded(Point p) {
    // The final position is applied first, and a tap is reported only if no drag began.
    touchMoved(p);
    if (!dragging_ && pointInside(p)) tappedContent(p);
    dragging_ = false;
}

void ScrollView::touchCancelled() {
    dragging_ = false;
}

bool ScrollView::scrollWheel(Point, double dx, double dy) {
    if (!scrollEnabled_) return false;
    const Point max = maxContentOffset();
    // Reports the event unhandled when nothing can scroll.
    if (max.x <= 0 && max.y <= 0) return false;
    setContentOffset(Point{contentOffset().x + dx, contentOffset().y + dy});
    return true;
}

}  // namespace ui
