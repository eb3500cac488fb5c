/*
 * Root view that holds the root view controller and routes touches and scroll-wheel events. When a
 * touch begins, the deepest hit view is found and the nearest ancestor that accepts touches
 * becomes the owner. The owner gets every later phase in its own coordinates. If no view accepts,
 * the enabled tap recognisers on the path that their delegates allow are collected, deepest first.
 * When the touch ends without a far drag, the first one still attached to this window fires.
 * Scrolls climb from the hit view until one handles them.
 */
#include "ui/Window.h"

#include <algorithm>
#include <cmath>

#include "ui/Application.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"

namespace ui {

Window::Window(Rect frame) : View(frame) {
    window_ = this;
    isWindow_ = true;
    setBackgroundColor(Color::white());
}

Window::~Window() {
    // Clears the controller's back pointer so it does not point at a destroyed window.
    if (root_) root_->rootOf_ = nullptr;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_ == controller) return;
    if (root_) {
        root_->rootOf_ = nullptr;
        // The old view is only removed if it is loaded, so an unloaded controller is never asked
        // for its view.
        if (root_->isViewLoaded()) root_->view().removeFromSuperview();
    }
    root_ = std::move(controller);
    if (!root_) return;
    root_->rootOf_ = this;
    auto& view = root_->view();
    view.setFrame(bounds());
    view.setAutoresizingMask(autoresizingFlexibleWidth | autoresizingFlexibleHeight);
    // Index 0 puts the root view behind all other subviews. The flexible mask makes it follow the
    // window's size when the window's bounds change.
    insertSubview(root_->viewPointer(), 0);
}

void Window::makeKeyAndVisible() {
    // Only a window held by shared_ptr can be the key window (the application keeps a weak
    // reference to it).
    if (auto self = weak_from_this().lock()) Application::shared().setKeyWindow(std::static_pointer_cast<Window>(self));
    setHidden(false);
}

ViewController* Window::topViewController() const {
    ViewController* vc = root_.get();
    while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
    return vc;
}

void Window::sendTouch(TouchPhase phase, Point p) {
    // Keeps the window alive while handlers run; this is null when no shared_ptr owns the window.
    auto self = weak_from_this().lock();
    switch (phase) {
    case TouchPhase::began: {
        // A new touch while one is active cancels the old one first, so its owner gets
        // touchCancelled.
        if (touchActive_) sendTouch(TouchPhase::cancelled, p);
        layoutIfNeeded();
        View* hit = hitTest(p);
        touchActive_ = true;
        touchStart_ = p;
        touchMovedFar_ = false;
        touchOwner_.reset();
        touchRecognizers_.clear();
        // The touch is still marked active with no owner or recognisers, so its moves and end do
        // nothing.
        if (!hit) return;
        View* owner = hit;
        while (owner && !owner->acceptsTouches()) owner = owner->superview();
        if (owner) {
            touchOwner_ = owner->weak_from_this();
            owner->touchBegan(owner->convertFrom(p, nullptr));
            return;
        }
        // No view takes the touch: it is for the tap recognisers on the path, deepest first,
        // each asked through its delegate now, as the finger goes down.
        for (View* v = hit; v; v = v->superview()) {
            for (auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                if (auto* d = r->delegate();
                    d && !d->gestureRecognizerShouldReceiveTouch(*r, *hit, v->convertFrom(p, nullptr)))
                    continue;
                touchRecognizers_.push_back(r);
            }
        }
        return;
    }
    case TouchPhase::moved:
        if (!touchActive_) return;
        // The flag stays set once any sample gets far enough from the start. For example, a move
        // of (6, 8) is 10 points away.
        if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) >= ScrollView::kDragThreshold)
            touchMovedFar_ = true;
        if (auto owner = touchOwner_.lock()) owner->touchMoved(owner->convertFrom(p, nullptr));
        return;
    case TouchPhase::ended: {
        if (!touchActive_) return;
        // The end point is first treated as a move, so the distance check and the owner both see
        // it.
        sendTouch(TouchPhase::moved, p);
        touchActive_ = false;
        if (auto owner = touchOwner_.lock()) {
            touchOwner_.reset();
            owner->touchEnded(owner->convertFrom(p, nullptr));
            return;
        }
        // The list is moved out before firing, so a handler that starts a new touch begins with an
        // empty one.
        auto recognizers = std::move(touchRecognizers_);
        touchRecognizers_.clear();
        if (touchMovedFar_) return;
        for (auto& weak : recognizers) {
            auto r = weak.lock();
            // A recogniser detached meanwhile (or whose view left this window) does not fire.
            if (!r || !r->view() || r->view()->window() != this) continue;
            r->fire(r->view()->convertFrom(p, nullptr));
            // Only the first recogniser that is still attached fires, and it is the deepest one on
            // the path.
            return;  // one recogniser per tap
        }
        return;
    }
    case TouchPhase::cancelled:
        if (!touchActive_) return;
        touchActive_ = false;
        touchRecognizers_.clear();
        if (auto owner = touchOwner_.lock()) owner->touchCancelled();
        touchOwner_.reset();
        return;
    }
}

void Window::sendScroll(Point p, double dx, double dy) {
    auto self = weak_from_this().lock();
    layoutIfNeeded();
    for (View* v = hitTest(p); v; v = v->superview()) {
        if (v->scrollWheel(v->convertFrom(p, nullptr), dx, dy)) return;
    }
}

}  // namespace ui
