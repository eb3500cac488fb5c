// The simulated user of a scripted run, and the main thread's loop while the run lasts: it
// runs the toolkit's work, moves simulated time on whenever the calculation thread waits for
// the screen, and carries out the queued actions on the dialog shown over the key window
// (UserActions touches it, ScreenPictures draws it, dialogDump describes it).
// Created and run on the main thread; dialogsShown() may be read from any thread.
#pragma once

#include <atomic>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "ActionQueue.h"
#include "ScreenPictures.h"
#include "UserActions.h"

namespace ui {
class Window;
}  // namespace ui

namespace fmhost {

class ScriptedUser {
public:
    struct Settings {
        double thinkSeconds = 0.5;
        std::string snapshotDir;  // empty: no snapshot per dialog
        double scale = 2;         // pixels per point of every picture drawn
        // Where the pictures of @expect-snapshot are looked for when their path is relative:
        // the script's folder, so that a script and its pictures move together.
        std::string pictureFolder;
        // Write the pictures of @expect-snapshot from the screen instead of comparing.
        bool updatePictures = false;
    };

    // `window` may be null (no key window): then no dialog can be shown. `@dump` lines go to
    // `out`, messages to `err`.
    ScriptedUser(ui::Window* window, Settings settings, ActionQueue& actions, std::ostream& out, std::ostream& err);

    // Runs the main loop until `finished` holds and nothing is left to do. Answers 0, or 3
    // when the run cannot go on (an action that cannot be carried out, or a dialog that stays
    // open with nothing left to close it); the message is written then.
    int run(const std::atomic<bool>& finished);

    // How many @expect-snapshot comparisons failed so far.
    int failedExpectations() const { return pictures_.failed(); }
    // How many dialogs have been shown so far.
    int dialogsShown() const { return shown_.load(); }
    // The actions still queued when a dialog closed: they belonged to its call and can no
    // longer be carried out. Taken by the calculation thread once the call has returned.
    std::vector<ActionQueue::Entry> takeLeftOver();

private:
    bool dialogOnScreen() const;
    // Lets `seconds` of simulated time pass, running what falls due in time order, but stops
    // early where a dialog comes or goes. Answers whether the whole time passed.
    bool passTime(double seconds);
    // A dialog left the screen: whatever is still queued was meant for it.
    void dialogClosed();
    void dialogAppeared();
    void perform(const ActionQueue::Entry& entry);

    ui::Window* window_;
    Settings settings_;
    ActionQueue& actions_;
    std::ostream& out_;
    std::ostream& err_;
    ScreenPictures pictures_;
    std::atomic<int> shown_{0};
    std::mutex leftOverMutex_;
    std::vector<ActionQueue::Entry> leftOver_;
};

}  // namespace fmhost
