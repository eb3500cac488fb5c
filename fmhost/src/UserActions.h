// The scripted user's hands: the actions that touch the dialog (@tap, @type, @return,
// @toggle, @select, @alert, @tapOutside, @tapPanel), found by their visible text and played
// through the toolkit's event synthesiser, so that every tap, keystroke and scroll takes the
// path of real input, hit testing and clipping included. Main thread only.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "ScreenReader.h"
#include "ui/EventSynthesizer.h"

namespace ui {
class TableView;
class View;
class Window;
}  // namespace ui

namespace fmhost {

class Action;

// An action that cannot be carried out; the message says why and what is on screen.
class ActionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UserActions {
public:
    explicit UserActions(ui::Window& window) : window_(window), reader_(&window), user_(window) {}

    // Each throws ActionError when it cannot be carried out.
    void tapText(const std::string& text);
    void typeInto(const Action& action);
    void pressReturn();
    void toggle(const std::string& description);
    void select(const std::string& title, const std::string& entry);
    void alert(const std::string& button);
    void tapOutside();
    void tapPanel();

private:
    // Taps the view where a person would, or says why it cannot be reached.
    void tap(ui::View& view);
    // Scrolls to and taps the row showing `entry`; answers false when there is none (and lists
    // the rows it saw in `seen`).
    bool tapRow(ui::TableView& table, const std::string& entry, std::vector<std::string>* seen = nullptr);
    // Scrolls the list with the wheel, as little as shows the whole row.
    void scrollIntoView(ui::TableView& table, int row);

    ui::Window& window_;
    ScreenReader reader_;
    ui::EventSynthesizer user_;
};

}  // namespace fmhost
