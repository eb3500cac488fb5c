/*
 * Single-line editable control: inserted text is appended with line breaks removed, deleteBackward
 * drops the last character, and each change that happens redraws the content and sends
 * editingChanged. Return first asks the delegate. Then, only if the field is first responder and
 * something listens for editingDidEndOnExit, it sends that event and resigns. The delegate can
 * veto the start and end of editing.
 */
#include "ui/TextField.h"

#include "EditingText.h"

namespace ui {

TextField::TextField(Rect frame) : Control(frame) {
    setOpaque(false);
}

std::string TextField::displayText() const {
    if (!secure_) return text_;
    std::string masked;
    // One bullet is added for each unit counted by characterCount, so the mask length follows that
    // count rather than the byte size of text_.
    for (std::size_t i = detail::characterCount(text_); i > 0; --i) masked += "\u2022";
    return masked;
}

void TextField::insertText(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    // Both '\n' and '\r' are dropped, so the text stays one line; input made only of line breaks
    // changes nothing and sends no event.
    for (char c : text)
        if (c != '\n' && c != '\r') clean += c;
    if (clean.empty()) return;
    text_ += clean;
    setNeedsContentDisplay();
    sendActions(ControlEvent::editingChanged);
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    detail::removeLastCharacter(text_);
    setNeedsContentDisplay();
    sendActions(ControlEvent::editingChanged);
}

void TextField::pressReturn() {
    // Holds the field while delegate and action handlers run, since they may release it; this
    // stays null when no shared_ptr owns the field.
    auto keep = weak_from_this().lock();
    if (delegate_ && !delegate_->textFieldShouldReturn(*this)) return;
    if (!isFirstResponder() || !hasActions(ControlEvent::editingDidEndOnExit)) return;
    sendActions(ControlEvent::editingDidEndOnExit);
    resignFirstResponder();
}

void TextField::tapped() {
    becomeFirstResponder();
}

bool TextField::shouldBeginEditing() {
    return !delegate_ || delegate_->textFieldShouldBeginEditing(*this);
}

bool TextField::shouldEndEditing() {
    return !delegate_ || delegate_->textFieldShouldEndEditing(*this);
}

void TextField::didBeginEditing() {
    sendActions(ControlEvent::editingDidBegin);
}

void TextField::didEndEditing() {
    sendActions(ControlEvent::editingDidEnd);
}

}  // namespace ui
