/*
 * Draws a radio item: an outer circle button with an inner dot button over it, and a description
 * label beside them. Each build (constructor, updateSize) makes two new buttons, points their taps
 * at setSelected and shows them not selected. setSelected asks InputDialog to deselect every radio
 * button before marking this one, so one selection holds across the dialog. The look then changes
 * through short animations whose completions check look_generation_ and a weak reference before
 * touching anything, so only the latest change of look wins.
 */
#include "components/CustomRadioButton.h"

#include "dialog/Constants.h"
#include "dialog/InputDialog.h"
#include "ui/Animation.h"

namespace brelka {

namespace {

ui::Point centerOf(const ui::Rect& r) { return ui::Point{r.midX(), r.midY()}; }

}  // namespace

CustomRadioButton::CustomRadioButton(std::string description, bool default_value, double x,
                                     double y, double width_left, double width, double height)
    : LeftColumnComponent(x, y, width_left, width, height),
      _description(std::move(description)),
      _default_value(default_value) {
    setFrame(ui::Rect(x, y, width_left + width, height));
    addRadioButton();
    addDescription();
}

CustomRadioButton::~CustomRadioButton() {
    // The buttons' actions point back at this component; someone may still hold a button.
    _radio_button->removeAllTargets();
    _radio_button_selected->removeAllTargets();
}

std::string CustomRadioButton::getValue() const { return _current_value ? "1" : "0"; }

std::string CustomRadioButton::getText() const { return getValue(); }

void CustomRadioButton::addDescription() {
    placeDescription(_description_label, _description, __radio_default_size);
    // Only the circle takes a tap; the description names it for whoever aims at the text.
    _description_label->setActivationTarget(_radio_button);
}

void CustomRadioButton::addRadioButton() {
    const double rs = __radio_default_size;
    const double irs = __inside_radio_default_size;
    const double h = frame().height();
    // The circle sits after the left column and the side margin, with extra spacing only when
    // there is a left column; with _width_left 0 it starts right at the margin.
    const double x = _width_left + __left_right_margin +
                     (_width_left != 0 ? __component_horizontal_spacing : 0);

    // The buttons of an earlier build may outlive it in other hands; they must not act on
    // this component any more.
    _radio_button->removeAllTargets();
    _radio_button_selected->removeAllTargets();
    // Both buttons are centred vertically in the strip, and the dot is centred inside the circle.
    _radio_button = std::make_shared<ui::Button>(ui::Rect(x, h / 2 - rs / 2, rs, rs));
    _radio_button_selected = std::make_shared<ui::Button>(
        ui::Rect(x + rs / 2 - irs / 2, h / 2 - irs / 2, irs, irs));

    _radio_button_selected->setBackgroundColor(ui::Color::white());
    _radio_button_selected->setClipsToBounds(false);
    _radio_button_selected->layer().cornerRadius = irs / 2;

    // Applies the not-selected look to the new buttons; if this item was selected, it also plays
    // the deselection animation and clears _current_value.
    deselect();

    _radio_button->setClipsToBounds(true);
    _radio_button->layer().cornerRadius = rs / 2;
    // Captures this, which is why the destructor and the next build strip these targets.
    auto tap = [this](ui::Control& sender) { setSelected(&sender); };
    _radio_button->addTarget(ui::ControlEvent::touchUpInside, tap);
    _radio_button_selected->addTarget(ui::ControlEvent::touchUpInside, tap);

    ui::Layer& dot = _radio_button_selected->layer();
    dot.shadowColor = ui::Color::black();
    dot.shadowOpacity = 0.5;
    dot.shadowOffset = ui::Size{0, 0};
    dot.shadowRadius = 2;

    addSubview(_radio_button);
    addSubview(_radio_button_selected);
}

void CustomRadioButton::showNotSelectedLook() {
    // Bumping the generation makes any pending animation step leave this look alone.
    ++look_generation_;
    _radio_button_selected->setAlpha(0);
    _radio_button->setBackgroundColor(ui::Color::white());
    _radio_button->layer().borderWidth = 1;
    _radio_button->layer().borderColor = __separator_default_color;
}

void CustomRadioButton::deselect() {
    if (!_current_value) {
        showNotSelectedLook();
        return;
    }
    animateSelection(true);
    _current_value = false;
}

void CustomRadioButton::setSelected(ui::Control*) {
    if (_current_value) {
        // A tap on the already selected button keeps it selected and only plays the pulse.
        pulse();
        return;
    }
    // The whole dialog is one group: every radio button, this one included, is deselected
    // before this one becomes the selected one.
    InputDialog::deselectAllRadioButtons();
    // Set after the group call: if it were set before, the group call would deselect this button
    // along with the rest.
    _current_value = true;
    animateSelection(false);
}

void CustomRadioButton::animateSelection(bool reverse) {
    const double rs = __radio_default_size;
    // A new generation makes older animation steps stand down; outer and dot are captured so the
    // steps act on this build's buttons even after a rebuild.
    const std::uint64_t generation = ++look_generation_;
    const auto outer = _radio_button;
    const auto dot = _radio_button_selected;
    const ui::Rect outerFrame = outer->frame();

    auto circle = std::make_shared<ui::View>();
    // Deselection starts from a filled circle covering the outer one; selection starts from a
    // 2-point dot at its centre.
    if (reverse) {
        circle->setFrame(outerFrame);
        circle->layer().cornerRadius = rs / 2;
    } else {
        circle->setFrame(ui::Rect(0, 0, 2, 2));
        circle->layer().cornerRadius = 1;
    }
    circle->setCenter(centerOf(outerFrame));
    circle->setBackgroundColor(__switch_default_tint_color);
    // Taps during the animation still reach the buttons beneath.
    circle->setUserInteractionEnabled(false);
    addSubview(circle);
    bringSubviewToFront(dot.get());

    const double firstDuration = reverse ? 0.1 : 0.2;
    // For a 20-point circle, selection scales the 2-point dot by 12, to 24 points, then by 10, to
    // 20, matching the outer circle. Deselection swells the circle by a tenth, then shrinks it to
    // a tenth.
    const double firstScale = reverse ? 1.1 : rs / 2 + 2;
    const double secondDuration = reverse ? 0.2 : 0.1;
    const double secondScale = reverse ? 0.1 : rs / 2;

    // A later change of look (another tap, a rebuild) owns the look from then on: the steps of
    // this animation then only tidy their circle away.
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Yields the component only while it is alive and no later change of look has happened.
    auto current = [weak, generation] {
        auto self = std::static_pointer_cast<CustomRadioButton>(weak.lock());
        return self && self->look_generation_ == generation ? self : nullptr;
    };

    ui::Animation::animate(firstDuration, [&] {
        circle->setTransformScale(firstScale);
        if (!reverse) dot->setAlpha(1);
    }, [=](bool) {
        if (current()) {
            // After the first step the outer circle takes its final look: white with a 1-point
            // border when deselecting, tint with no border when selecting.
            outer->layer().borderWidth = reverse ? 1 : 0;
            outer->layer().borderColor = __separator_default_color;
            outer->setBackgroundColor(reverse ? ui::Color::white() : __switch_default_tint_color);
        }
        // The second step runs once the first ends; its circle is removed in any case, so a
        // superseded animation leaves no view behind.
        ui::Animation::animate(secondDuration, [&] {
            circle->setTransformScale(secondScale);
            if (reverse && current()) dot->setAlpha(0);
        }, [circle](bool) { circle->removeFromSuperview(); });
    });
}

void CustomRadioButton::pulse() {
    const double rs = __radio_default_size;
    const std::uint64_t generation = ++look_generation_;
    const auto outer = _radio_button;
    const auto dot = _radio_button_selected;
    const ui::Rect outerFrame = outer->frame();
    const ui::Point c = centerOf(outerFrame);

    auto ring = std::make_shared<ui::View>(outerFrame);
    ring->setBackgroundColor(__switch_default_tint_color);
    ring->layer().cornerRadius = rs / 2;
    ring->setUserInteractionEnabled(false);
    addSubview(ring);
    bringSubviewToFront(dot.get());

    std::weak_ptr<ui::View> weak = weak_from_this();
    const double w = outerFrame.width();
    const double h = outerFrame.height();
    ui::Animation::animate(0.1, [&] {
        // Grows the ring one point beyond each side while keeping centre c, so a 20 by 20 circle
        // becomes 22 by 22, then it shrinks back.
        ring->setFrame(ui::Rect(c.x - (w + 2) / 2, c.y - (h + 2) / 2, w + 2, h + 2));
    }, [=](bool) {
        ui::Animation::animate(0.1, [&] { ring->setFrame(outerFrame); }, [=](bool) {
            ring->removeFromSuperview();
            auto self = std::static_pointer_cast<CustomRadioButton>(weak.lock());
            if (!self || self->look_generation_ != generation) return;
            outer->setAlpha(1);
            outer->setBackgroundColor(__switch_default_tint_color);
            // A selection step the pulse cut short never took the border off; do it here.
            outer->layer().borderWidth = 0;
            self->bringSubviewToFront(dot.get());
        });
    });
}

void CustomRadioButton::updateSize() {
    _radio_button->removeFromSuperview();
    _radio_button_selected->removeFromSuperview();
    _description_label->removeFromSuperview();
    // The frame spans both columns; the new buttons and label are built inside it.
    setFrame(ui::Rect(_x, _y, _width_left + _width, _height));
    addRadioButton();
    addDescription();
}

// Counted, with "1" or "0" as both value and display text.
CustomComponent::Collected CustomRadioButton::collect() const { return {true, getValue(), getText()}; }

ui::Inspection CustomRadioButton::inspect() const {
    return inspection("CustomRadioButton", {{"description", _description}});
}

}  // namespace brelka
