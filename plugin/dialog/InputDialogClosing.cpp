// How a dialog ends: button presses and taps outside the panel, the automatic closes, the
// answer of a calculation validation, and the one closing sequence they all lead to.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/GetSizeHelper.h"
#include "dialog/InputDialog.h"
#include "host/Diagnostics.h"
#include "dialog/InputDialogSession.h"
#include "store/Config.h"
#include "store/Plugin.h"
#include "ui/AlertController.h"
#include "ui/MainQueue.h"
#include "ui/NumberFormatter.h"
#include "ui/Responder.h"

namespace brelka {

namespace {

// "dialog-timeout": a number, or a text a number formatter reads; seconds.
std::optional<double> timeoutSetting() {
    const std::optional<Value> value = Plugin::value(CFG::dialog_timeout);
    if (!value) return std::nullopt;
    if (const auto* number = std::get_if<double>(&*value)) {
        if (std::isfinite(*number)) return *number;
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) return ui::NumberFormatter::standard().number(*text);
    return std::nullopt;
}

}  // namespace

// --- actions

void InputDialog::Action(ui::Button& sender) { handleAction(&sender, false); }

void InputDialog::Action(ui::TapGestureRecognizer&) { handleAction(nullptr, false); }

void InputDialog::Action(const Dictionary&) { handleAction(nullptr, true); }

void InputDialog::handleAction(ui::Button* button, bool automatic) {
    if (!shown_ || closing_) return;
    if (!automatic) {
        // A press or tap while an input is edited only ends the editing.
        if (active_textfield_) {
            const std::shared_ptr<ui::TextField> field = std::move(active_textfield_);
            active_textfield_.reset();
            field->resignFirstResponder();
            return;
        }
        if (active_textarea_) {
            const std::shared_ptr<ui::TextView> area = active_textarea_;
            area->resignFirstResponder();
            // The area's end may have moved the focus to the next text area; that one stays
            // recorded as edited.
            if (active_textarea_ == area) active_textarea_.reset();
            return;
        }
    }
    if (button) {
        const std::int64_t number = static_cast<std::int64_t>(button->tag()) + 1;
        if (GetSizeHelper::isDefaultButton(number)) {
            const auto [passed, error] = checkValidations();
            if (error) {
                closeWith(Ending::validationError);
                return;
            }
            if (!passed) return;
        }
        closeWith(Ending::button, number);
        return;
    }
    closeWith(Ending::cancel);
}

void InputDialog::closeWith(Ending ending, std::int64_t button_number) {
    if (!shown_ || closing_) return;
    closing_ = true;
    shown_ = false;

    // What the ending writes is read now: the result collection below restores the store's
    // per-dialog settings, "cancel-button" and "default-button" among them.
    std::optional<Value> pressed;
    switch (ending) {
    case Ending::button:
        pressed = Value(static_cast<double>(button_number));
        break;
    case Ending::cancel: {
        const std::optional<Value> cancel = Plugin::value(CFG::cancel_button);
        pressed = Value(cancel ? valueAsText(*cancel) : std::string("0"));
        break;
    }
    case Ending::calculationPassed: {
        const std::optional<Value> fallback = Plugin::value(CFG::default_button);
        pressed = Value(fallback ? valueAsText(*fallback) : std::string("1"));
        break;
    }
    case Ending::validationError:
        break;
    }

    prepareGetSetDirectory();
    retireViews();
    endEditingQuietly();
    resetUIViewController();
    closing_ = false;

    dismissSelf([pressed, ending] {
        if (pressed) Plugin::setValue(CFG::dialog_button, *pressed);
        if (ending == Ending::validationError) {
            Plugin::setValue(CFG::last_error, Value(std::string(rawValue(Errors::kUnknownError))));
            Plugin::setValue(CFG::last_error_message, Value(std::string(kUnknownErrorMessage)));
            InputDialogSession::endSession(rawValue(Errors::kUnknownError));
        } else {
            InputDialogSession::endSession(rawValue(Errors::kNoError));
        }
    });
}

void InputDialog::retireViews() {
    std::vector<std::shared_ptr<ui::View>> retired(view_components_.begin(), view_components_.end());
    for (const auto& subview : view().subviews()) retired.push_back(subview);
    retired.push_back(view_);
    for (const auto& button : buttons_) retired.push_back(button);
    ui::MainQueue::async([retired = std::move(retired)] {});
}

void InputDialog::dismissSelf(std::function<void()> done) {
    // Dismissing from the presenter takes an alert shown over the dialog along.
    if (ui::ViewController* presenter = presentingViewController()) {
        presenter->dismiss(false, std::move(done));
    } else {
        dismiss(false, std::move(done));
    }
}

void InputDialog::endEditingQuietly() {
    const bool was = closing_;
    closing_ = true;
    active_textfield_.reset();
    active_textarea_.reset();
    if (auto* responder = dynamic_cast<ui::View*>(ui::Responder::current())) {
        if (responder->isDescendantOf(&view())) responder->resignFirstResponder();
    }
    detachKeyboardRecognizer();
    active_textfield_.reset();
    active_textarea_.reset();
    closing_ = was;
}

void InputDialog::scheduleAutomaticCloses() {
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    const auto closeTask = [weak] {
        return ui::WorkItem::make([weak] {
            if (const auto self = weak.lock()) static_cast<InputDialog&>(*self).Action(Dictionary{});
        });
    };
    if (button_names_.empty()) {
        close_dialog_task_ = closeTask();
        ui::MainQueue::asyncAfter(5.0, close_dialog_task_);
    }
    if (const auto seconds = timeoutSetting()) {
        if (close_dialog_task_) close_dialog_task_->cancel();
        close_dialog_task_ = closeTask();
        ui::MainQueue::asyncAfter(*seconds, close_dialog_task_);
    }
}

void InputDialog::closeDialog(const ui::Notification& notification) {
    // Only the answer to this dialog's own request counts; one that arrives after the dialog
    // closed (or that nobody asked for) must not touch the next dialog.
    if (!shown_ || closing_ || !awaiting_calculation_) return;
    awaiting_calculation_ = false;
    if (const auto* text = std::any_cast<std::string>(&notification.object)) {
        if (text->empty()) {
            Diagnostics::reason("the calculation that validates " + awaiting_field_ +
                                " answered false, empty or an error; the dialog stays open");
            return;
        }
        if (*text != "0") {
            // The answer may repeat a password's text.
            Diagnostics::reason("the calculation that validates " + awaiting_field_ + " answered " +
                                (awaiting_password_ ? std::string("a text") : Diagnostics::quoted(*text)) +
                                "; the dialog shows it in the \"Validation failed\" alert and stays open");
            const std::weak_ptr<ui::ViewController> weak = weak_from_this();
            const std::string message = *text;
            ui::MainQueue::async([weak, message] {
                const auto self = weak.lock();
                if (!self) return;
                auto& dialog = static_cast<InputDialog&>(*self);
                if (!dialog.shown_) return;
                auto alert = std::make_shared<ui::AlertController>("Validation failed", message);
                alert->addAction(ui::AlertAction{"OK", ui::AlertActionStyle::cancel, {}});
                dialog.present(std::move(alert), true);
            });
            return;
        }
    }
    // A passed calculation presses the default button, which is button 1 when the store
    // names none.
    closeWith(Ending::calculationPassed);
}

}  // namespace brelka
