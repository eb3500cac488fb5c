/*
 * Multi-line text area: inserted text is appended unchanged, line breaks included, and
 * deleteBackward drops the last character. Each change redraws the content and calls the
 * delegate's textViewDidChange. Return inserts "\n", and a touch that ends inside the bounds makes
 * the view first responder. The delegate, if set, can veto the start and end of editing and is
 * told of both.
 */
#include "ui/TextView.h"

#include "EditingText.h"

namespace ui {

TextView::TextView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

void TextView::insertText(std::string_view text) {
    // Empty input returns early, so the delegate hears of no change.
    if (text.empty()) return;
    text_ += text;
    setNeedsContentDisplay();
    if (delegate_) delegate_->textViewDidChange(*this);
}

void TextView::deleteBackward() {
    if (text_.empty()) return;
    detail::removeLastCharacter(text_);
    setNeedsContentDisplay();
    if (delegate_) delegate_->textViewDidChange(*this);
}

void TextView::pressReturn() {
    insertText("\n");
}

void TextView::touchEnded(Point p) {
    if (pointInside(p)) becomeFirstResponder();
}

bool TextView::shouldBeginEditing() {
    return !delegate_ || delegate_->textViewShouldBeginEditing(*this);
}

bool TextView::shouldEndEditing() {
    return !delegate_ || delegate_->textViewShouldEndEditing(*this);
}

void TextView::didBeginEditing() {
    if (delegate_) delegate_->textViewDidBeginEditing(*this);
}

void TextView::didEndEditing() {
    if (delegate_) delegate_->textViewDidEndEditing(*this);
}

}  // namespace ui
