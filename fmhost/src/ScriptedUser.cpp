#include "ScriptedUser.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <utility>

#include "DialogDump.h"
#include "ScreenReader.h"
#include "ui/RunLoop.h"
#include "ui/ViewController.h"
#include "ui/VirtualClock.h"
#include "ui/Window.h"

namespace fmhost {

ScriptedUser::ScriptedUser(ui::Window* window, Settings settings, ActionQueue& actions, std::ostream& out,
                           std::ostream& err)
    : window_(window),
      settings_(std::move(settings)),
      actions_(actions),
      out_(out),
      err_(err),
      pictures_(window, ScreenPictures::Settings{settings_.scale, settings_.pictureFolder, settings_.updatePictures},
                err) {}

bool ScriptedUser::dialogOnScreen() const { return ScreenReader(window_).dialogOnScreen(); }

int ScriptedUser::run(const std::atomic<bool>& finished) {
    ui::RunLoop& loop = ui::RunLoop::main();
    bool dialogSeen = false;
    while (true) {
        // A dialog may have left the screen during the last step (an action closes it at
        // once); note it before anything else runs, as the next dialog may follow at once.
        if (dialogSeen && !dialogOnScreen()) {
            dialogClosed();
            dialogSeen = false;
        }
        // Run what is due, but stop where a dialog comes or goes, so that a dialog closed and
        // the next one opened in quick succession are seen as two.
        const bool wasOnScreen = dialogOnScreen();
        loop.run([&] { return dialogOnScreen() != wasOnScreen; }, 0.0);
        if (!dialogOnScreen()) {
            if (dialogSeen) dialogClosed();
            dialogSeen = false;
            if (finished.load() && loop.isIdle()) return 0;
            // The calculation thread is working, or waits for work still to come here (a
            // dialog's closing transition): give it a moment, then let simulated time move
            // on to the next timer, since nobody is looking at the screen.
            if (loop.waitForWork(0.01) || finished.load()) continue;
            if (auto due = loop.nextDueTime()) passTime(std::max(0.0, *due - loop.now()));
            continue;
        }
        if (!dialogSeen) {
            dialogSeen = true;
            dialogAppeared();
            continue;
        }
        if (auto entry = actions_.take()) {
            // A person takes a moment before each action; what is due meanwhile happens first.
            passTime(settings_.thinkSeconds);
            if (!dialogOnScreen()) {
                // The dialog closed by itself meanwhile; the action is left over from its call,
                // which the calculation thread reports when the call returns.
                actions_.putBack();
                continue;
            }
            try {
                perform(*entry);
                // Done before the loop runs what the action set off, such as the closing that
                // lets the call return.
                actions_.done();
            } catch (const std::exception& e) {
                err_ << "fmhost: " << entry->origin << ": " << entry->action.source() << " cannot be carried out: "
                     << e.what() << std::endl;
                return 3;
            }
            continue;
        }
        // Nothing left for the user to do: time runs on to whatever closes the dialog.
        if (auto due = loop.nextDueTime()) {
            passTime(std::max(0.0, *due - loop.now()));
            continue;
        }
        for (const auto& entry : takeLeftOver())
            err_ << "fmhost: " << entry.origin << ": " << entry.action.source()
                 << " was left over when the previous dialog closed" << std::endl;
        err_ << "fmhost: a dialog is still open, with no user action and no automatic close left; on screen: "
             << ScreenReader(window_).targetsOnScreen() << std::endl;
        return 3;
    }
}

bool ScriptedUser::passTime(double seconds) {
    ui::RunLoop& loop = ui::RunLoop::main();
    const bool wasOnScreen = dialogOnScreen();
    const auto changed = [&] { return dialogOnScreen() != wasOnScreen; };
    auto* clock = dynamic_cast<ui::VirtualClock*>(&loop.clock());
    if (!clock) {
        // On the real clock time passes by itself.
        loop.run(changed, seconds);
        return !changed();
    }
    const double target = loop.now() + seconds;
    // Step from one due time to the next, running what falls due at each, rather than
    // advancing in one go: a closing dialog lets the calculation thread open the next one at
    // once, and the loop must see the screen between the two.
    while (true) {
        loop.run(changed, 0.0);
        if (changed()) return false;
        const auto next = loop.nextDueTime();
        if (!next || *next > target) {
            clock->advanceTo(target);
            loop.run(changed, 0.0);
            return !changed();
        }
        clock->advanceTo(*next);
    }
}

void ScriptedUser::dialogClosed() {
    auto rest = actions_.drain();
    if (rest.empty()) return;
    std::lock_guard lock(leftOverMutex_);
    leftOver_.insert(leftOver_.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
}

std::vector<ActionQueue::Entry> ScriptedUser::takeLeftOver() {
    std::lock_guard lock(leftOverMutex_);
    return std::exchange(leftOver_, {});
}

void ScriptedUser::dialogAppeared() {
    // The presentation takes its transition; the dialog has appeared when that is over.
    passTime(ui::ViewController::kTransitionDuration);
    const int n = ++shown_;
    if (settings_.snapshotDir.empty() || !dialogOnScreen()) return;
    const auto path = std::filesystem::path(settings_.snapshotDir) / ("dialog-" + std::to_string(n) + ".png");
    try {
        pictures_.snapshot(path.string());
    } catch (const std::exception& e) {
        err_ << "fmhost: cannot write the snapshot " << path.string() << ": " << e.what() << std::endl;
    }
}

void ScriptedUser::perform(const ActionQueue::Entry& entry) {
    const Action& action = entry.action;
    const auto& args = action.arguments();
    // Only called while a dialog is on screen, so there is a window.
    UserActions user(*window_);
    switch (action.kind()) {
    case Action::Kind::tap:
        user.tapText(args[0]);
        break;
    case Action::Kind::type:
        user.typeInto(action);
        break;
    case Action::Kind::returnKey:
        user.pressReturn();
        break;
    case Action::Kind::toggle:
        user.toggle(args[0]);
        break;
    case Action::Kind::alert:
        user.alert(args[0]);
        break;
    case Action::Kind::wait:
        // Waiting is carried out as soon as it starts: a dialog that closes meanwhile does
        // not leave it over.
        actions_.done();
        passTime(action.seconds());
        break;
    case Action::Kind::snapshot:
        pictures_.snapshot(args[0]);
        break;
    case Action::Kind::expectSnapshot:
        pictures_.expect(args[0], entry.origin);
        break;
    case Action::Kind::tapOutside:
        user.tapOutside();
        break;
    case Action::Kind::select:
        user.select(args[0], args[1]);
        break;
    case Action::Kind::tapPanel:
        user.tapPanel();
        break;
    case Action::Kind::dump:
        out_ << dialogDump(*window_) << std::endl;
        break;
    }
}

}  // namespace fmhost
