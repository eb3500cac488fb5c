#include "UserActions.h"

#include <algorithm>
#include <cmath>

#include "Action.h"
#include "ui/AlertController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Responder.h"
#include "ui/RunLoop.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace fmhost {

void UserActions::tap(ui::View& view) {
    if (user_.tap(view)) return;
    const auto shown = ScreenReader::shownText(view);
    throw ActionError((shown && !shown->empty() ? printable(*shown) : std::string("the target")) +
                      " is covered or out of sight, and a tap cannot reach it");
}

void UserActions::pressReturn() {
    if (!user_.pressReturn()) throw ActionError("no input is being edited");
}

void UserActions::tapText(const std::string& text) {
    ui::View* root = reader_.top();
    if (!root) throw ActionError("nothing is on screen");
    const auto views = reader_.visibleViews(*root);
    // A menu's button shows its choice after some spaces; the target is the choice itself.
    const auto shows = [&](ui::View& view) {
        auto shown = ScreenReader::shownText(view);
        return shown && ScreenReader::asTyped(view, *shown) == text;
    };
    // Buttons first (the button bar), then the controls named by a label (a radio button's
    // description beside its circle, which a person aiming at the text means), then whatever
    // else shows the text, in reading order.
    for (const auto& v : views)
        if (dynamic_cast<ui::Button*>(v.view) && shows(*v.view)) return tap(*v.view);
    for (const auto& v : views) {
        auto* label = dynamic_cast<ui::Label*>(v.view);
        if (!label || !shows(*label)) continue;
        if (ui::View* control = label->activationTarget()) return tap(*control);
    }
    for (const auto& v : views)
        if (shows(*v.view)) return tap(*v.view);
    // An entry of an open list may be out of sight: scroll it into view, as a person would.
    for (ui::TableView* table : ScreenReader::tables(*root))
        if (tapRow(*table, text)) return;
    throw ActionError("nothing on screen shows " + printable(text) + "; on screen: " + reader_.targetsOnScreen());
}

void UserActions::scrollIntoView(ui::TableView& table, int row) {
    const ui::Rect r = table.rectForRow(row);
    const double top = table.contentOffset().y;
    const double height = table.bounds().height();
    double dy = 0;
    if (r.minY() < top)
        dy = r.minY() - top;
    else if (r.maxY() > top + height)
        dy = r.maxY() - (top + height);
    if (dy != 0) user_.scroll(table, dy);
}

bool UserActions::tapRow(ui::TableView& table, const std::string& entry, std::vector<std::string>* seen) {
    const int rows = table.numberOfRows();
    for (int row = 0; row < rows; ++row) {
        scrollIntoView(table, row);
        table.layoutIfNeeded();
        ui::TableViewCell* cell = table.cellForRow(row);
        if (!cell) continue;
        const std::string text = ScreenReader::withoutLeadingSpaces(cell->textLabel().text());
        // Separator rows are never targets.
        if (text == "-") continue;
        if (text == entry) {
            tap(*cell);
            return true;
        }
        if (seen && seen->size() < 20) seen->push_back(printable(text));
    }
    return false;
}

void UserActions::typeInto(const Action& action) {
    ui::View* root = reader_.top();
    if (!root) throw ActionError("nothing is on screen");
    const auto views = reader_.visibleViews(*root);
    ui::View* input = nullptr;
    if (auto index = action.inputIndex()) {
        int n = 0;
        for (const auto& v : views)
            if (!input && ScreenReader::isTextInput(*v.view) && ++n == *index) input = v.view;
        if (!input)
            throw ActionError("there " + std::string(n == 1 ? "is " : "are ") + std::to_string(n) +
                              " text input" + (n == 1 ? "" : "s") + " on screen, not " + std::to_string(*index));
    } else {
        // The input titled T: the text input of the section that shows T, or else the first
        // input after a label that shows T.
        const std::string& title = action.arguments()[0];
        if (ui::View* section = reader_.sectionShowing(title)) {
            for (const auto& v : reader_.visibleViews(*section))
                if (!input && ScreenReader::isTextInput(*v.view)) input = v.view;
        }
        bool afterTitle = false;
        for (const auto& v : views) {
            if (input) break;
            if (afterTitle && ScreenReader::isTextInput(*v.view)) input = v.view;
            if (dynamic_cast<ui::Label*>(v.view) && ScreenReader::shownText(*v.view) == title) afterTitle = true;
            if (auto* field = dynamic_cast<ui::TextField*>(v.view); field && field->placeholder() == title)
                input = field;
        }
        if (!input)
            throw ActionError("no text input titled " + printable(title) + "; on screen: " + reader_.targetsOnScreen());
    }
    tap(*input);
    ui::RunLoop::main().runUntilIdle();
    auto* responder = dynamic_cast<ui::Responder*>(input);
    if (!responder || !responder->isFirstResponder()) throw ActionError("the input does not take the focus");
    // Replacing the content as a person does: delete it, then type.
    std::string text = action.arguments()[1];
    if (dynamic_cast<ui::TextView*>(input)) std::replace(text.begin(), text.end(), '\r', '\n');
    if (!user_.replaceText(text)) throw ActionError("the input does not take text");
}

void UserActions::toggle(const std::string& description) {
    // A check box section: its switch, else the control that draws its box.
    if (ui::View* section = reader_.sectionShowing(description)) {
        const auto inside = reader_.visibleViews(*section);
        for (const auto& v : inside)
            if (dynamic_cast<ui::Switch*>(v.view)) return tap(*v.view);
        for (const auto& v : inside)
            if (dynamic_cast<ui::Control*>(v.view)) return tap(*v.view);
        throw ActionError(printable(description) + " is not a check box");
    }
    ui::View* root = reader_.top();
    if (!root) throw ActionError("nothing is on screen");
    const auto views = reader_.visibleViews(*root);
    for (const auto& v : views) {
        if (!dynamic_cast<ui::Label*>(v.view) || ScreenReader::shownText(*v.view) != description) continue;
        // The check box is the switch beside its description.
        ui::View* best = nullptr;
        double bestDistance = 0;
        for (const auto& s : views) {
            if (!dynamic_cast<ui::Switch*>(s.view) || s.view->superview() != v.view->superview()) continue;
            const double d = std::hypot(s.rect.midX() - v.rect.midX(), s.rect.midY() - v.rect.midY());
            if (!best || d < bestDistance) best = s.view, bestDistance = d;
        }
        if (!best) throw ActionError("no check box beside " + printable(description));
        return tap(*best);
    }
    throw ActionError("no check box described " + printable(description) + "; on screen: " + reader_.targetsOnScreen());
}

void UserActions::select(const std::string& title, const std::string& entry) {
    ui::View* root = reader_.top();
    if (!root) throw ActionError("nothing is on screen");
    ui::View* section = reader_.sectionShowing(title);
    if (!section) {
        // A component that does not describe itself: the view holding a label that shows T.
        for (const auto& v : reader_.visibleViews(*root))
            if (!section && dynamic_cast<ui::Label*>(v.view) && ScreenReader::shownText(*v.view) == title)
                section = v.view->superview();
    }
    if (!section)
        throw ActionError("no pop-up menu or list titled " + printable(title) + "; on screen: " + reader_.targetsOnScreen());

    std::vector<ui::TableView*> tables = ScreenReader::tables(*section);
    if (tables.empty()) {
        // A pop-up menu: its button opens the list of entries.
        ui::Button* opener = nullptr;
        std::vector<ui::View*> stack{section};
        while (!stack.empty() && !opener) {
            ui::View* view = stack.back();
            stack.pop_back();
            opener = dynamic_cast<ui::Button*>(view);
            for (const auto& child : view->subviews()) stack.push_back(child.get());
        }
        if (!opener) throw ActionError(printable(title) + " is neither a pop-up menu nor a list");
        // The opened menu is the list that was not on screen before the tap: the dialog may
        // hold lists of its own that come earlier in the tree.
        const auto before = ScreenReader::tables(*reader_.top());
        tap(*opener);
        ui::RunLoop::main().runUntilIdle();
        for (ui::TableView* table : ScreenReader::tables(*reader_.top()))
            if (std::find(before.begin(), before.end(), table) == before.end()) tables.push_back(table);
        if (tables.empty()) throw ActionError("the menu " + printable(title) + " did not open");
    }
    std::vector<std::string> entries;
    if (tapRow(*tables.front(), entry, &entries)) return;
    std::string list;
    for (const auto& e : entries) list += (list.empty() ? "" : ", ") + e;
    throw ActionError(printable(title) + " has no entry " + printable(entry) + "; its entries: " + list);
}

void UserActions::alert(const std::string& button) {
    auto* alert = dynamic_cast<ui::AlertController*>(window_.topViewController());
    if (!alert) throw ActionError("no alert is shown");
    std::string titles;
    for (size_t i = 0; i < alert->actions().size(); ++i) {
        if (alert->actions()[i].title == button) {
            ui::Button* b = alert->buttonForAction(i);
            if (!b) throw ActionError("the alert's button " + printable(button) + " is not drawn");
            return tap(*b);
        }
        titles += (titles.empty() ? "" : ", ") + printable(alert->actions()[i].title);
    }
    throw ActionError("the alert " + printable(alert->title()) + " has no button " + printable(button) +
                      "; its buttons: " + titles);
}

void UserActions::tapOutside() {
    // Outside the panel is where a tap lands on something that spans the screen (the
    // dialog's backdrop or its root view) rather than on the panel or what it holds. Try the
    // corners and the middles of the edges, as a person reaches for an empty part of the screen.
    const ui::Rect screen = window_.bounds();
    const double inset = 2;
    const std::vector<ui::Point> candidates = {
        {screen.minX() + inset, screen.minY() + inset}, {screen.maxX() - inset, screen.minY() + inset},
        {screen.minX() + inset, screen.maxY() - inset}, {screen.maxX() - inset, screen.maxY() - inset},
        {screen.midX(), screen.minY() + inset},         {screen.midX(), screen.maxY() - inset},
        {screen.minX() + inset, screen.midY()},         {screen.maxX() - inset, screen.midY()},
    };
    for (const ui::Point& p : candidates) {
        ui::View* hit = window_.hitTest(p);
        if (!hit) continue;
        const ui::Rect rect = hit->convert(hit->bounds(), nullptr);
        if (rect.width() * rect.height() < 0.9 * screen.width() * screen.height()) continue;
        user_.tap(p);
        return;
    }
    throw ActionError("the dialog covers the whole screen; there is no place outside it to tap");
}

void UserActions::tapPanel() {
    ui::View* box = reader_.panel();
    if (!box) throw ActionError("the dialog shows no panel with sections");
    const ui::Rect rect = box->convert(box->bounds(), nullptr);
    const auto parts = reader_.sections();
    // An empty spot: a point of the panel that no section and no control covers.
    for (double y = rect.minY() + 2; y < rect.maxY() - 1; y += 4) {
        for (double x = rect.minX() + 2; x < rect.maxX() - 1; x += 4) {
            const ui::Point p{x, y};
            ui::View* hit = window_.hitTest(p);
            if (!hit || !(hit == box || hit->isDescendantOf(box))) continue;
            if (dynamic_cast<ui::Control*>(hit) || hit->acceptsTouches()) continue;
            bool inSection = false;
            for (ui::View* section : parts)
                if (hit == section || hit->isDescendantOf(section)) inSection = true;
            if (inSection) continue;
            user_.tap(p);
            return;
        }
    }
    throw ActionError("the panel has no empty spot to tap");
}

}  // namespace fmhost
