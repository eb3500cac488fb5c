// Reads the screen as the scripted user sees it: which views show, in reading order, what
// text each shows and how a script names it, the dialog's sections and panel, and the list of
// targets for messages. Knows the toolkit's views, never the plug-in's classes: a section is a
// view that describes itself (ui::View::inspect). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace ui {
class TableView;
class View;
class Window;
}  // namespace ui

namespace fmhost {

class ScreenReader {
public:
    // A view as the user sees it: its rectangle in window coordinates, cut by the ancestors
    // that clip (a list row scrolled out of sight has nothing left).
    struct Visible {
        ui::View* view;
        ui::Rect rect;
    };

    // `window` may be null: then nothing is on screen.
    explicit ScreenReader(ui::Window* window) : window_(window) {}

    // Whether a dialog (a presented controller) is on screen.
    bool dialogOnScreen() const;
    // The view of what is on top: the alert, else the dialog, else the root controller's.
    ui::View* top() const;
    // Everything visible under `root`, top to bottom and left to right.
    std::vector<Visible> visibleViews(ui::View& root) const;
    // The dialog's sections (the views that describe themselves) in the order the dialog added
    // them, and its panel, the view that holds them.
    std::vector<ui::View*> sections() const;
    ui::View* panel() const;
    // The section that shows `text` among its own texts (as typed), or nullptr.
    ui::View* sectionShowing(const std::string& text) const;
    // The visible tables under `root`, in tree order.
    static std::vector<ui::TableView*> tables(ui::View& root);

    // The text a view shows, for matching targets: a button's title or a label's text.
    static std::optional<std::string> shownText(const ui::View& view);
    // The shown text as a script names it: a choice shown on a button or a list row without
    // the spaces put before it, anything else exactly as shown.
    static std::string asTyped(const ui::View& view, const std::string& shown);
    // Whether the view shows a choice: the label of a list row, or a button that shows the
    // display text of its section (a pop-up menu's choice, or its prompt before one is made).
    static bool showsChoice(const ui::View& view);
    static std::string withoutLeadingSpaces(const std::string& s);
    static bool isTextInput(const ui::View& view);
    // The visible texts that actions can aim at, for messages: "nothing" without a screen.
    std::string targetsOnScreen() const;

private:
    ui::Window* window_;
};

// A text as a script writes it, for messages: in double quotes, with \" and \\, and ¶ for
// a line break.
std::string printable(const std::string& s);

}  // namespace fmhost
