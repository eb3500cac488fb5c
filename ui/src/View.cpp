#include "ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace ui {

// How many views collect damage: while none does (snapshots, scripted runs, the plug-in's own
// sessions), marking a change costs nothing, not even the walk to the root.
static std::atomic<int> damageCollectors{0};

namespace {
// Geometry that is not a number (a division by zero upstream) would spread through every
// conversion and drawing below it; such values count as 0, so the view stays usable.
double finite(double v) {
    return std::isfinite(v) ? v : 0;
}
Point finite(Point p) {
    return Point{finite(p.x), finite(p.y)};
}
Rect finite(Rect r) {
    return Rect(finite(r.origin), Size{finite(r.size.width), finite(r.size.height)});
}

// Room around a view's bounds for what antialiasing and glyphs reach beyond them.
constexpr double kDrawingMargin = 4;
// A root keeps at most this many separate damaged rectangles; beyond, they become one.
constexpr std::size_t kMaxDamageRects = 8;

bool isEmpty(const Rect& r) {
    return !(r.size.width > 0) || !(r.size.height > 0);
}

Rect unite(const Rect& a, const Rect& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const double x0 = std::min(a.minX(), b.minX());
    const double y0 = std::min(a.minY(), b.minY());
    return Rect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

Rect intersect(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect inset(const Rect& r, double d) {
    return Rect(r.minX() - d, r.minY() - d, std::abs(r.width()) + 2 * d, std::abs(r.height()) + 2 * d);
}
}  // namespace

View::View(Rect frame) {
    setFrame(frame);
}

View::~View() {
    if (collectsDamage_) damageCollectors.fetch_sub(1, std::memory_order_relaxed);
    for (auto& child : subviews_) {
        child->superview_ = nullptr;
        // A subtree that outlives its window is off screen from now on; nothing is told, as
        // nothing was told before a window's end.
        if (window_) child->forgetWindow();
    }
    for (auto& r : recognizers_) r->view_ = nullptr;
}

Rect View::frame() const {
    const double w = bounds_.size.width * scale_;
    const double h = bounds_.size.height * scale_;
    return Rect(center_.x - w / 2, center_.y - h / 2, w, h);
}

void View::setFrame(Rect frame) {
    frame = finite(frame);
    if (frame == this->frame()) return;
    const double s = scale_ == 0 ? 1 : scale_;
    const Point center{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    if (!(center == center_)) {
        setNeedsDisplay();
        center_ = center;
        setNeedsDisplay();
    }
    setBounds(Rect(bounds_.origin, Size{frame.size.width / s, frame.size.height / s}));
}

void View::setBounds(Rect bounds) {
    bounds = finite(bounds);
    if (bounds == bounds_) return;
    const Size old = bounds_.size;
    setNeedsDisplay();
    bounds_ = bounds;
    setNeedsDisplay();
    if (old == bounds.size) return;
    needsLayout_ = true;
    boundsSizeChanged(old);
    const double dw = bounds.size.width - old.width;
    const double dh = bounds.size.height - old.height;
    for (auto& child : subviews_) {
        const unsigned mask = child->autoresizing_;
        if ((mask & (autoresizingFlexibleWidth | autoresizingFlexibleHeight)) == 0) continue;
        Rect f = child->frame();
        if (mask & autoresizingFlexibleWidth) f.size.width += dw;
        if (mask & autoresizingFlexibleHeight) f.size.height += dh;
        child->setFrame(f);
    }
}

void View::setCenter(Point center) {
    center = finite(center);
    if (center == center_) return;
    setNeedsDisplay();
    center_ = center;
    setNeedsDisplay();
}

void View::setTransformScale(double scale) {
    if (!std::isfinite(scale) || scale == scale_) return;
    setNeedsDisplay();
    scale_ = scale;
    setNeedsDisplay();
}

void View::setAlpha(double a) {
    if (std::isnan(a)) return;
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_) return;
    alpha_ = a;
    setNeedsDisplay();
}

void View::setHidden(bool h) {
    if (h == hidden_) return;
    hidden_ = h;
    setNeedsDisplay();
}

void View::setBackgroundColor(Color c) {
    if (c == backgroundColor_) return;
    backgroundColor_ = c;
    setNeedsContentDisplay();
}

void View::setClipsToBounds(bool c) {
    if (c == layer_.masksToBounds) return;
    setNeedsDisplay();
    layer_.masksToBounds = c;
    setNeedsDisplay();
}

Layer& View::layer() {
    setNeedsDisplay();
    // The caller changes the layer after this returns: the view is marked again, with what it
    // then draws, when its root's damage is taken.
    if (View* root = collectingRoot()) root->layerChanges_.push_back(weak_from_this());
    return layer_;
}

// --- damage

Rect View::drawingExtent() const {
    Rect extent = inset(bounds_, kDrawingMargin);
    if (layer_.shadowOpacity > 0 && !layer_.masksToBounds) {
        const double radius = std::isfinite(layer_.shadowRadius) ? std::clamp(layer_.shadowRadius, 0.0, 1000.0) : 0;
        const double pad = std::ceil(radius * 2) + 1 + kDrawingMargin;
        const double dx = std::isfinite(layer_.shadowOffset.width) ? layer_.shadowOffset.width : 0;
        const double dy = std::isfinite(layer_.shadowOffset.height) ? layer_.shadowOffset.height : 0;
        extent = unite(extent, Rect(bounds_.x() + dx - pad, bounds_.y() + dy - pad, bounds_.width() + 2 * pad,
                                    bounds_.height() + 2 * pad));
    }
    if (!isEmpty(overflow_)) extent = unite(extent, inset(overflow_, kDrawingMargin));
    return extent;
}

Rect View::rectToParent(Rect r) const {
    const Point a = toParent(r.origin);
    const Point b = toParent(Point{r.origin.x + r.size.width, r.origin.y + r.size.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect View::subtreeExtent() const {
    Rect children;
    for (const auto& child : subviews_) children = unite(children, child->rectToParent(child->subtreeExtent()));
    if (layer_.masksToBounds) children = intersect(children, inset(bounds_, kDrawingMargin));
    return unite(drawingExtent(), children);
}

// The extents are measured only for a tree whose root collects damage: elsewhere (snapshots,
// scripted runs) marking costs the walk to the root alone.
void View::setNeedsDisplay() {
    if (View* root = collectingRoot()) root->addDamage(toRoot(subtreeExtent()));
}

void View::setNeedsContentDisplay() {
    if (View* root = collectingRoot()) root->addDamage(toRoot(drawingExtent()));
}

View* View::collectingRoot() {
    if (damageCollectors.load(std::memory_order_relaxed) == 0) return nullptr;
    View* root = this;
    while (root->superview_) root = root->superview_;
    return root->collectsDamage_ ? root : nullptr;
}

Rect View::toRoot(Rect r) const {
    for (const View* v = this; v->superview_; v = v->superview_) r = v->rectToParent(r);
    return r;
}

void View::addDamage(Rect r) {
    r = finite(r);
    if (isEmpty(r)) return;
    // Join with every rectangle it touches, until it touches none.
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = damage_.begin(); it != damage_.end(); ++it) {
            if (it->intersects(r)) {
                r = unite(r, *it);
                damage_.erase(it);
                joined = true;
                break;
            }
        }
    }
    damage_.push_back(r);
    if (damage_.size() > kMaxDamageRects) {
        Rect all;
        for (const Rect& d : damage_) all = unite(all, d);
        damage_.assign(1, all);
    }
}

void View::collectDamage() {
    if (!collectsDamage_) damageCollectors.fetch_add(1, std::memory_order_relaxed);
    collectsDamage_ = true;
}

std::vector<Rect> View::takeDamage() {
    auto changed = std::move(layerChanges_);
    layerChanges_.clear();
    for (const auto& weak : changed)
        if (const auto view = weak.lock()) view->setNeedsDisplay();
    std::vector<Rect> out = std::move(damage_);
    damage_.clear();
    return out;
}

Point View::toParent(Point p) const {
    return Point{(p.x - bounds_.origin.x - bounds_.size.width / 2) * scale_ + center_.x,
                 (p.y - bounds_.origin.y - bounds_.size.height / 2) * scale_ + center_.y};
}

Point View::fromParent(Point p) const {
    // A view scaled to nothing has no inside; map everything far away.
    if (scale_ == 0) return Point{-1e300, -1e300};
    return Point{(p.x - center_.x) / scale_ + bounds_.origin.x + bounds_.size.width / 2,
                 (p.y - center_.y) / scale_ + bounds_.origin.y + bounds_.size.height / 2};
}

Point View::convert(Point p, const View* to) const {
    for (const View* v = this; v && v->superview_; v = v->superview_) {
        if (v == to) return p;
        p = v->toParent(p);
    }
    // p is now in the root's coordinates.
    return to ? to->convertFrom(p, nullptr) : p;
}

Point View::convertFrom(Point p, const View* from) const {
    if (from) p = from->convert(p, nullptr);
    std::vector<const View*> chain;
    for (const View* v = this; v && v->superview_; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromParent(p);
    return p;
}

Rect View::convert(Rect r, const View* to) const {
    const Point a = convert(r.origin, to);
    const Point b = convert(Point{r.origin.x + r.size.width, r.origin.y + r.size.height}, to);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void View::addSubview(std::shared_ptr<View> view) {
    attach(std::move(view), subviews_.size() + 1);
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    attach(std::move(view), index);
}

void View::attach(std::shared_ptr<View> view, std::size_t index) {
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    Window* oldWindow = view->window_;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
    } else if (view->superview_) {
        view->superview_->detachChild(view.get());
    }
    index = std::min(index, subviews_.size());
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->damage_.clear();
    view->layerChanges_.clear();
    view->setNeedsDisplay();
    Window* newWindow = window_;
    if (newWindow != oldWindow) view->notifyWindowChange(newWindow);
}

void View::detachChild(View* child) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == child; });
    if (it == subviews_.end()) return;
    // Keep the child alive through the detachment even if we held the last reference.
    std::shared_ptr<View> keep = *it;
    child->setNeedsDisplay();
    subviews_.erase(it);
    child->superview_ = nullptr;
}

void View::bringSubviewToFront(View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    std::shared_ptr<View> keep = *it;
    subviews_.erase(it);
    subviews_.push_back(std::move(keep));
    view->setNeedsDisplay();
}

void View::removeFromSuperview() {
    if (!superview_) return;
    std::shared_ptr<View> keep = weak_from_this().lock();
    Window* oldWindow = window_;
    // The first responder leaves the screen with this subtree: it stops editing first, so
    // its end-of-editing handlers still see it in place.
    if (auto* r = dynamic_cast<View*>(Responder::current()); r && (r == this || r->isDescendantOf(this))) {
        r->resignFirstResponder();
        if (!superview_) return;  // a handler removed it already
    }
    superview_->detachChild(this);
    // A window taken out of another tree is the root of its own again.
    Window* newWindow = isWindow_ ? static_cast<Window*>(this) : nullptr;
    if (oldWindow != newWindow) notifyWindowChange(newWindow);
}

void View::forgetWindow() {
    window_ = isWindow_ ? static_cast<Window*>(this) : nullptr;
    for (auto& c : subviews_) c->forgetWindow();
}

void View::notifyWindowChange(Window* window) {
    window_ = window;
    movedToWindow(window);
    // By index, each child held while it is told: a handler may change the list, and a
    // copy of the list for every view of a large tree cost more than the walk itself.
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        const std::shared_ptr<View> child = subviews_[i];
        child->notifyWindowChange(window);
    }
}

bool View::isDescendantOf(const View* ancestor) const {
    if (!ancestor) return false;
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& c : subviews_)
        if (View* v = c->viewWithTag(tag)) return v;
    return nullptr;
}

void View::addGestureRecognizer(std::shared_ptr<TapGestureRecognizer> recognizer) {
    if (!recognizer) return;
    if (recognizer->view_ == this) return;
    if (recognizer->view_) recognizer->view_->removeGestureRecognizer(recognizer.get());
    recognizer->view_ = this;
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const TapGestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    (*it)->view_ = nullptr;
    recognizers_.erase(it);
}

bool View::pointInside(Point p) const {
    return bounds_.contains(p);
}

View* View::hitTest(Point p) {
    if (hidden_ || alpha_ < 0.01 || !interaction_) return nullptr;
    if (!pointInside(p)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (View* hit = (*it)->hitTest((*it)->fromParent(p))) return hit;
    }
    return this;
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        const std::shared_ptr<View> child = subviews_[i];
        child->layoutIfNeeded();
    }
}

}  // namespace ui
