// Turns what the person does on the live page into the scripted user's actions, so that a
// session can be kept as a script for `fmhost test`: taps on buttons, links and radio
// buttons become @tap, check boxes @toggle, a menu opened and an entry picked or a list row
// tapped @select, typing into an input @type with the text it ended with, Return @return,
// alert buttons @alert, other taps @tapPanel or @tapOutside. A drag (scrolling a list) is no
// tap: the replay scrolls a row into view itself. A pause longer than the scripted user's
// thinking time, before an action or before a dialog closes by itself, becomes @wait, and
// text typed into a dialog that then closes by itself is kept. Each calculation that finishes
// while recording is written after the actions made during its dialog, and its result line
// (as `fmhost --json` prints it) goes to the expected output.
// The touch and key hooks run on the main thread, finished() on the calculation thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace ui {
class View;
class Window;
}  // namespace ui

namespace fmhost {

class Recorder {
public:
    struct Recording {
        std::string script;    // NAME.fmscript
        std::string expected;  // NAME.expected.jsonl
    };

    void start();
    // Ends the recording and answers it.
    Recording stop();
    bool recording() const;

    // Main thread, before the window gets a touch beginning and moving at `point`.
    void touching(ui::Point point);
    void moving(ui::Point point);
    // Main thread, before the window gets the end of a tap at `point` (screen points).
    void tapping(ui::Window& window, ui::Point point);
    // Main thread, after text was typed or deleted in the input being edited.
    void typed();
    // Main thread, when a dialog has appeared.
    void dialogShown();
    // Main thread, before Return reaches the input being edited.
    void returning();
    // Calculation thread: a calculation finished with this `fmhost --json` line.
    void finished(const std::string& source, const std::string& jsonLine);

    // A FileMaker text literal of `text`, as action arguments are written.
    static std::string literal(const std::string& text);
    // The scripted user's thinking time before each action (fmhost's default --think), and
    // the shortest pause beyond it that is written as @wait.
    static constexpr double kThink = 0.5;
    static constexpr double kShortestWait = 1.0;

private:
    // Writes the @type for the input being edited, when its text changed. Holds mutex_;
    // reads no view, so that it may run on the calculation thread.
    void flushTyping();
    void add(std::string action);
    // The @wait for the pause since the last action, or nothing; the pause starts again.
    std::string pause();
    // Adds `action` after the pause that preceded it.
    void addTimed(std::string action);
    static double now();

    mutable std::mutex mutex_;
    bool recording_ = false;
    std::vector<std::string> actions_;  // since the last calculation finished
    std::string script_;
    std::string expected_;
    // The input being typed into: its title and its text when editing began.
    ui::View* editing_ = nullptr;
    std::string editingTitle_;
    std::string editingStart_;
    // A menu opened by the last tap, waiting for its entry.
    std::string openMenu_;
    // The @type for the input being edited while its text differs from editingStart_, and the
    // @wait before its first key.
    std::string pendingType_;
    std::string typingWait_;
    // When the last action was made (or the dialog appeared), on the steady clock; negative
    // while no dialog is open.
    double lastActionAt_ = -1;
    // The touch in progress, and whether it moved far enough to be a drag.
    ui::Point touchStart_;
    bool dragged_ = false;
};

}  // namespace fmhost
