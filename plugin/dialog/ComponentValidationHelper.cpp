// The dialog while the user works in it: editing and the return key, the initial focus,
// keyboard avoidance, and the validation of text fields against their rules.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialog/InputDialog.h"
#include "dialog/PatternMatcher.h"
#include "host/Diagnostics.h"
#include "store/Config.h"
#include "store/Plugin.h"
#include "ui/Animation.h"
#include "ui/Keyboard.h"
#include "ui/MainQueue.h"
#include "ui/Responder.h"

namespace brelka {

namespace {

// A store value as a whole number: a number's integer part, or a text read as a decimal
// integer; nothing otherwise.
std::optional<std::int64_t> wholeNumber(const Value& value) {
    // A finite number below 9e18 in magnitude fits std::int64_t, whose range ends near 9.22e18, so
    // the cast below truncates toward zero without overflowing. For example, 2.9 gives 2 and -2.9
    // gives -2, while NaN, infinities and larger values give nothing.
    if (const auto* number = std::get_if<double>(&value)) {
        if (!std::isfinite(*number) || std::fabs(*number) >= 9e18) return std::nullopt;
        return static_cast<std::int64_t>(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::int64_t parsed = 0;
        const char* end = text->data() + text->size();
        // from_chars must consume the whole text: "12" gives 12, while "12a", " 12" and "+12"
        // fail. An empty text is refused by the explicit check.
        const auto [ptr, ec] = std::from_chars(text->data(), end, parsed);
        if (ec == std::errc() && ptr == end && !text->empty()) return parsed;
    }
    return std::nullopt;
}

template <class T>
std::shared_ptr<T> sharedOf(T& view) {
    // shared_from_this needs the view to be owned by a shared_ptr already. The cast only restores
    // the static type T, so the caller gets a pointer that shares that ownership.
    return std::static_pointer_cast<T>(view.shared_from_this());
}

}  // namespace

// --- editing

void InputDialog::attachKeyboardRecognizer() {
    if (!keyboard_recognizer_ || !view_) return;
    // Removing before adding keeps the recognizer attached at most once when editing begins again
    // and again.
    view_->removeGestureRecognizer(keyboard_recognizer_.get());
    view_->addGestureRecognizer(keyboard_recognizer_);
}

void InputDialog::detachKeyboardRecognizer() {
    if (!keyboard_recognizer_ || !view_) return;
    view_->removeGestureRecognizer(keyboard_recognizer_.get());
}

void InputDialog::textDidChanged(ui::TextField&) {}

void InputDialog::editingDidBegin(ui::TextField& textfield) {
    if (closing_) return;
    attachKeyboardRecognizer();
    // The return key reads done in the last section and next elsewhere, which matches what
    // findNextResponder does when return is pressed.
    textfield.setReturnKeyType(chechIfLast(textfield) ? ui::ReturnKeyType::done : ui::ReturnKeyType::next);
    // editingDidEnd returns early when active_textfield_ is empty, so this record is what lets it
    // act on the end of this edit.
    active_textfield_ = sharedOf(textfield);
}

bool InputDialog::textFieldShouldReturn(ui::TextField& textfield) {
    if (closing_ || !shown_) return true;
    detachKeyboardRecognizer();
    // The record is set before resigning, so that editingDidEnd, if it runs during the resign,
    // passes its null check, clears the record and moves the focus on through findNextResponder.
    active_textfield_ = sharedOf(textfield);
    textfield.resignFirstResponder();
    // The focus may have moved to the next field, which stays recorded as edited.
    if (active_textfield_.get() == &textfield) active_textfield_.reset();
    return true;
}

void InputDialog::editingDidEnd(ui::TextField& textfield) {
    // Detaching comes before the closing check, so the recognizer is removed even while the dialog
    // closes.
    detachKeyboardRecognizer();
    if (closing_) return;
    // An empty record means the end was already handled (hideKeyboardIfNeeded clears it before
    // resigning), so the focus does not advance.
    if (!active_textfield_) return;
    active_textfield_.reset();
    // Another input taking the focus (a tap on it, an initial-focus request) keeps it.
    if (ui::Responder::pendingFirstResponder() != nullptr) return;
    findNextResponder(textfield);
}

bool InputDialog::textViewShouldBeginEditing(ui::TextView& textview) {
    if (closing_) return true;
    attachKeyboardRecognizer();
    if (active_textarea_ && active_textarea_.get() != &textview) {
        // The copy keeps the previous text view alive and reachable even if its resign reaches
        // textViewShouldEndEditing, which may reset active_textarea_.
        const std::shared_ptr<ui::TextView> previous = active_textarea_;
        previous->resignFirstResponder();
    }
    active_textarea_ = sharedOf(textview);
    return true;
}

bool InputDialog::textViewShouldEndEditing(ui::TextView& textview) {
    detachKeyboardRecognizer();
    if (closing_) return true;
    if (active_textarea_.get() == &textview) active_textarea_.reset();
    const ui::Responder* taking = ui::Responder::pendingFirstResponder();
    // The focus advances only when no other view is about to take it, or when the view about to
    // take it is this one.
    if (taking == nullptr || taking == &textview) findNextResponder(textview);
    return true;
}

void InputDialog::hideKeyboardIfNeeded() {
    detachKeyboardRecognizer();
    if (active_textfield_) {
        // Clearing the record before resigning makes editingDidEnd return early, so dismissing the
        // keyboard does not move the focus on to the next field.
        const std::shared_ptr<ui::TextField> field = std::move(active_textfield_);
        active_textfield_.reset();
        field->resignFirstResponder();
    } else if (active_textarea_) {
        // The local copy outlives a reset made during the resign. The record is cleared only if it
        // still names this area and not one that took the focus meanwhile.
        const std::shared_ptr<ui::TextView> area = active_textarea_;
        area->resignFirstResponder();
        if (active_textarea_ == area) active_textarea_.reset();
    }
}

// A linear search over the sections for the one whose line or area input is this exact view. An
// unknown view yields 0, the same as the first section, so findNextResponder then moves to section
// 1.
std::size_t InputDialog::getCurrentIndex(const ui::View& current_component) {
    for (std::size_t i = 0; i < view_components_.size(); ++i) {
        const CustomComponent& section = *view_components_[i];
        if (const ui::View* input = section.lineInput(); input && input == &current_component) return i;
        if (const ui::View* input = section.areaInput(); input && input == &current_component) return i;
    }
    return 0;
}

bool InputDialog::chechIfLast(const ui::TextField& textfield) {
    // With 3 sections, a field in section 2 gives 2 + 1 >= 3, so it counts as last. With no
    // sections, every field counts as last.
    return getCurrentIndex(textfield) + 1 >= view_components_.size();
}

void InputDialog::findNextResponder(ui::View& current_component) {
    if (closing_ || !shown_) return;
    const std::size_t next = getCurrentIndex(current_component) + 1;
    if (next >= view_components_.size()) {
        // Only a text field's return presses the default button; leaving the last text view ends
        // without any press.
        if (!dynamic_cast<ui::TextField*>(&current_component)) return;
        // The return key in the last section presses the default button.
        std::int64_t tag = 0;
        if (const std::optional<Value> value = Plugin::value(CFG::default_button)) {
            if (const auto number = wholeNumber(*value)) {
                // default-button counts from 1 while the tag counts from 0, so a stored 3 or "3"
                // gives tag 2. An absent or non-integer value leaves tag 0, and the clamp keeps
                // the narrowing to int in range.
                tag = std::clamp<std::int64_t>(*number - 1, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max());
            }
        }
        // Action is handed a new zero-frame button that carries only this tag.
        auto button = std::make_shared<ui::Button>(ui::Rect{});
        button->setTag(static_cast<int>(tag));
        Action(*button);
        return;
    }
    const std::shared_ptr<CustomComponent> section = view_components_[next];
    // The next section's line input is preferred over its text area. A section with neither input
    // gets no focus, and the chain stops there.
    if (ui::TextField* field = section->lineInput()) {
        active_textfield_ = sharedOf(*field);
        field->becomeFirstResponder();
    } else if (ui::TextView* area = section->areaInput()) {
        active_textarea_ = sharedOf(*area);
        area->becomeFirstResponder();
    }
}

void InputDialog::checkForFocus() {
    for (const auto& section : view_components_) {
        if (!section->wantsFocus()) continue;
        ui::View* focused = section->areaInput();
        if (!focused) focused = section->lineInput();
        if (!focused) continue;
        // Each section that asks for focus schedules its own request 0.1 s later, preferring its
        // text area over its line input. The weak pointer lets a view removed in the meantime be
        // skipped rather than kept alive or focused.
        const std::weak_ptr<ui::View> input = focused->weak_from_this();
        ui::MainQueue::asyncAfter(0.1, [input] {
            if (const auto view = input.lock()) view->becomeFirstResponder();
        });
    }
}

// --- the keyboard

double InputDialog::getFistRespoderPosition() {
    // The text area takes precedence when both records are set.
    ui::View* input = active_textarea_ ? static_cast<ui::View*>(active_textarea_.get())
                                       : static_cast<ui::View*>(active_textfield_.get());
    if (!input || !view_) return 0;
    const ui::View* section = input->superview();
    if (!section) return 0;
    // This is the bottom of the input's section in the coordinates of the panel's superview: panel
    // y 100, section y 40 and height 30 give 170. A result of 0 means no input or no panel, which
    // movePanelForKeyboard reads as nothing to uncover.
    return view_->frame().y() + section->frame().y() + section->frame().height();
}

void InputDialog::keyboardNotification(const ui::Notification& notification) {
    if (!shown_ || closing_) return;
    const auto end = notification.userInfo.find(ui::Keyboard::kFrameEndKey);
    // Without a usable end frame the notification is ignored. A missing or mistyped duration or
    // curve falls back to 0.
    if (end == notification.userInfo.end()) return;
    const auto* frame = std::any_cast<ui::Rect>(&end->second);
    if (!frame) return;
    double duration = 0;
    int curve = 0;
    if (const auto it = notification.userInfo.find(ui::Keyboard::kDurationKey); it != notification.userInfo.end()) {
        if (const auto* d = std::any_cast<double>(&it->second)) duration = *d;
    }
    if (const auto it = notification.userInfo.find(ui::Keyboard::kCurveKey); it != notification.userInfo.end()) {
        if (const auto* c = std::any_cast<int>(&it->second)) curve = *c;
    }
    movePanelForKeyboard(frame->y(), duration, curve);
}

void InputDialog::movePanelForKeyboard(double keyboard_top, double duration, int curve) {
    const std::shared_ptr<ui::View> panel = view_;
    if (!panel) return;
    // The edited section's bottom as it would be with the panel at its resting place: when
    // the focus moves on while the panel is already raised, measuring from the raised panel
    // would raise it by too little (or lower it) and leave the new field under the keyboard.
    const auto restingBottom = [this, panel] { return getFistRespoderPosition() - (panel->frame().y() - y_); };
    // Example: resting y_ 200, panel already raised to 150, measured bottom 400. The resting
    // bottom is then 450, and with the keyboard top at 420 the input counts as covered.
    const bool covered = getFistRespoderPosition() != 0 && restingBottom() > keyboard_top;
    // The curve value is shifted 16 bits left into the animation option bits.
    const auto options = static_cast<ui::AnimationOptions>(static_cast<unsigned>(curve) << 16);
    ui::Animation::animate(duration, 0, options, [this, panel, covered, keyboard_top, restingBottom] {
        const ui::Rect frame = panel->frame();
        // Continuing the example, y = 200 - (450 - 420) - 5 = 165, which leaves 5 points between
        // the field and the keyboard. An uncovered or absent input returns the panel to y_.
        const double y = covered ? y_ - (restingBottom() - keyboard_top) - 5 : y_;
        panel->setFrame(ui::Rect(frame.x(), y, frame.width(), frame.height()));
    });
}

// --- validation

std::pair<bool, bool> InputDialog::checkValidations() {
    // The result is {true, false} when every rule passes and {false, false} when the dialog must
    // stay open, because a text fails its pattern or a calculation is awaited. It is {true, true}
    // when a pattern cannot be checked at all.
    PatternMatcher matcher;
    std::size_t index = 0;
    for (const auto& section : view_components_) {
        const ui::TextField* input = section->lineInput();
        // index counts the sections that have any input, starting from 1, so messages number
        // inputs as they appear. Text areas are counted but never validated, because only line
        // inputs with a rule are checked.
        if (input || section->areaInput()) ++index;
        const std::optional<CustomComponent::ValidationRule> field = section->validationRule();
        if (!input || !field) continue;
        const std::string text = input->text();
        const std::string pattern(field->pattern);
        if (field->calculation) {
            // A calculation rule hands the text and formula off by notification and stops at once,
            // leaving later sections unchecked. The awaiting_ fields keep what the answer must be
            // reported against.
            awaiting_calculation_ = true;
            awaiting_field_ = describeField(*field, index);
            awaiting_password_ = field->password;
            ui::NotificationCenter::defaultCenter().post("evaluateCalculation",
                                                         Dictionary{{"x", Value(text)}, {"calc", Value(pattern)}});
            return {false, false};
        }
        // An empty pattern places no constraint on the text.
        if (pattern.empty()) continue;
        const PatternMatcher::Result result = matcher.firstMatch(pattern, text);
        switch (result.outcome) {
        case PatternMatcher::Outcome::matched:
            continue;
        case PatternMatcher::Outcome::invalid:
        case PatternMatcher::Outcome::tooLong: {
            const bool invalid = result.outcome == PatternMatcher::Outcome::invalid;
            if (invalid) Diagnostics::log("invalid regex: " + result.error);
            Diagnostics::reason(describeField(*field, index) + ": its pattern " + Diagnostics::quoted(pattern) +
                                (invalid ? " does not compile (" : " took too long to check (") + result.error +
                                "); the dialog ends with 2400");
            return {true, true};
        }
        case PatternMatcher::Outcome::noMatch:
            Diagnostics::reason(describeField(*field, index) + " does not match its pattern " +
                                Diagnostics::quoted(pattern) +
                                (field->password ? std::string() : "; the text is " + Diagnostics::quoted(text)) +
                                "; the dialog stays open");
            return {false, false};
        }
    }
    return {true, false};
}

std::pair<bool, std::vector<std::string>> InputDialog::matches(const std::string& pattern, const std::string& text) {
    PatternMatcher matcher;
    PatternMatcher::Result result = matcher.allMatches(pattern, text);
    if (result.outcome == PatternMatcher::Outcome::invalid) {
        Diagnostics::log("invalid regex: " + result.error);
        return {false, {}};
    }
    return {true, std::move(result.found)};
}

std::string InputDialog::describeField(const CustomComponent::ValidationRule& field, std::size_t index) {
    std::string out = field.password ? "the password field" : "the text field";
    if (!field.title.empty()) out += " " + Diagnostics::quoted(field.title);
    out += " (input #" + std::to_string(index) + ")";
    return out;
}

}  // namespace brelka
