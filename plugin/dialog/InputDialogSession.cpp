#include "dialog/InputDialogSession.h"

#include <atomic>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>

#include "dialog/GetSizeHelper.h"
#include "dialog/InputDialog.h"
#include "host/Bundle.h"
#include "host/Diagnostics.h"
#include "parser/InputDialogParamParser.h"
#include "store/Config.h"
#include "store/Plugin.h"
#include "ui/Application.h"
#include "ui/MainQueue.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace brelka {

namespace {

// Whether a session is between its start and the caller's return, and whether it has been
// ended (its result written and the caller released).
std::atomic<bool> running{false};
std::atomic<bool> ended{false};
// Counts the sessions started, so that work queued for one session knows whether it is still
// the one waiting.
std::atomic<std::uint64_t> sessions{0};

// The code of Errors::kWrongParameters as a number.
constexpr int kWrongParametersCode = -50;
static_assert(rawValue(Errors::kWrongParameters) == "-50");

// Fills the controller from `parameters` with the wrapped texts (message, caption descriptions)
// wrapped `reduction` points narrower than usual.
bool fill(const Dictionary& parameters, double reduction) {
    GetSizeHelper::setWrapReduction(reduction);
    return InputDialogParamParser::prepareComponents(parameters);
}

// A message or caption is wrapped to the screen's wrap width before the title column is known,
// so a titled section beside it can push the panel off the screen although the dialog would fit
// with those texts wrapped narrower. Such a dialog is filled again with its wrapped texts as
// much narrower as it takes for the panel to fit the screen's width (to the point); wrapping
// narrower only makes it taller, so it is as tall as it must be. One that cannot fit even so is
// left as it was, and answers -5611 when shown. A dialog that fits is never filled again, so
// its layout is the usual one.
void fitWrappedTexts(const Dictionary& parameters) {
    InputDialog& dialog = *InputDialogParamParser::_custom_view_controller();
    const ui::Rect planned = dialog.plannedPanelFrame();
    if (InputDialog::fitsScreenWidth(planned) || !dialog.hasWrappedTexts()) return;
    // A "dialog-width" that the content does not fit in is refused as asked.
    if (planned.width() == InputDialog::kWidthNotMet) return;
    // Narrower wrapping only makes the panel taller: one that is already too tall cannot fit.
    if (!InputDialog::fitsScreenHeight(planned)) return;

    // The search fills the dialog again several times; its diagnostics were said once already.
    const Diagnostics::Quiet quiet;
    const auto fits = [&](double reduction) {
        return fill(parameters, reduction) && InputDialog::fitsScreenWidth(dialog.plannedPanelFrame());
    };
    // At the most, the texts beside the title column wrap one word to a line.
    double tooLittle = 0;
    double enough = std::floor(std::max(0.0, GetSizeHelper::wrapWidth() - dialog._width_left() - 1));
    if (!fits(enough)) {
        fill(parameters, 0);
        return;
    }
    while (enough - tooLittle > 1) {
        const double middle = std::floor((tooLittle + enough) / 2);
        if (middle <= tooLittle) break;
        (fits(middle) ? enough : tooLittle) = middle;
    }
    fill(parameters, enough);
}

void recordError(int code, std::string_view message) {
    Plugin::setValue(CFG::last_error, Value(std::to_string(code)));
    Plugin::setValue(CFG::last_error_message, Value(std::string(message)));
}

}  // namespace

const std::optional<std::filesystem::path>& InputDialogSession::_framework_bundle() {
    static const auto* bundle = new std::optional<std::filesystem::path>([]() -> std::optional<std::filesystem::path> {
        std::error_code error;
        const std::filesystem::path folder = Bundle::folder();
        if (std::filesystem::is_directory(folder, error)) return folder;
        return std::nullopt;
    }());
    return *bundle;
}

ui::Semaphore& InputDialogSession::_semaphore() {
    // Kept through process exit: a caller may still be waiting on it while statics end.
    static auto* semaphore = new ui::Semaphore(0);
    return *semaphore;
}

std::optional<std::string>& InputDialogSession::_result() {
    static auto* result = new std::optional<std::string>(std::to_string(kNoResultCode));
    return *result;
}

bool InputDialogSession::isRunning() { return running.load() && !ended.load(); }

std::string InputDialogSession::createInputDialog(
    const Dictionary& parameters, const std::function<ui::NotificationCenter::Observer()>& serveRequests) {
    // The parse and the dialog run on the main queue; waiting for them on the main thread
    // would wait for ever.
    if (ui::MainQueue::isMainThread()) {
        Diagnostics::reason("refused: Brelka_InputDialog was called on the main thread, where it would wait for ever");
        recordError(kCalledOnMainThreadCode, kCalledOnMainThreadMessage);
        return std::to_string(kCalledOnMainThreadCode);
    }
    // One controller serves every dialog: a second session would empty the one on screen.
    bool idle = false;
    if (!running.compare_exchange_strong(idle, true)) {
        Diagnostics::reason("refused: another dialog is open; one dialog at a time");
        recordError(kDialogAlreadyOpenCode, kDialogAlreadyOpenMessage);
        return std::to_string(kDialogAlreadyOpenCode);
    }
    ended.store(false);
    const std::uint64_t session = ++sessions;
    ui::NotificationCenter::Observer requests;
    if (serveRequests) requests = serveRequests();

    // The parse borrows the description: this thread waits below until the session ends,
    // and a session that ended before its parse ran (or was followed by another) is not
    // parsed at all, so the description outlives every use.
    ui::MainQueue::async([&parameters, session] {
        if (sessions.load() != session || ended.load()) return;
        if (fill(parameters, 0)) {
            fitWrappedTexts(parameters);
            openInputDialog();
        } else {
            endSessionWithError(kWrongParametersCode, kWrongParametersMessage);
        }
    });

    _semaphore().wait();
    if (!_result().has_value()) _result() = std::to_string(kNoResultCode);
    std::string result = *_result();
    requests.remove();
    running.store(false);
    return result;
}

void InputDialogSession::openInputDialog() {
    // A later turn of the main loop than the parse, as the presentation of a freshly filled
    // controller should be.
    ui::MainQueue::async([] {
        ui::Window* window = ui::Application::shared().keyWindow();
        const std::shared_ptr<ui::ViewController> root = window ? window->rootViewController() : nullptr;
        if (!root) {
            Diagnostics::reason("refused: there is no window to show the dialog over");
            endSessionWithError(kNoWindowCode, kNoWindowMessage);
            return;
        }
        const std::shared_ptr<InputDialog>& controller = InputDialogParamParser::_custom_view_controller();
        controller->view().setOpaque(false);
        controller->view().setBackgroundColor(ui::Color::clear());
        controller->setModalPresentationStyle(ui::ModalPresentationStyle::overCurrentContext);
        if (!root->present(controller, false, {})) {
            // The root is not on screen or already presents something: nothing would ever
            // show the dialog, so nothing would end the session either.
            Diagnostics::reason("refused: the window already shows something else over its content, or is not on screen");
            endSessionWithError(kNoWindowCode, kNoWindowMessage);
        }
    });
}

void InputDialogSession::endSession(std::string_view result) {
    if (!running.load()) {
        Diagnostics::log("InputDialog: a dialog ended with no session waiting for it");
        return;
    }
    bool open = false;
    if (!ended.compare_exchange_strong(open, true)) {
        Diagnostics::log("InputDialog: the session had already ended; the later end is ignored");
        return;
    }
    _result() = std::string(result);
    _semaphore().signal();
}

void InputDialogSession::endSessionWithError(int code, std::string_view message) {
    if (!isRunning()) {
        endSession(std::to_string(code));
        return;
    }
    recordError(code, message);
    endSession(std::to_string(code));
}

}  // namespace brelka
