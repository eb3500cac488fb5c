/*
 * Reads the window's view tree as a person would see it. collect() walks the views depth first,
 * cutting each view's rectangle by the ancestors that clip, and visibleViews() puts the result
 * into reading order. sections() finds the views of the presented dialog that describe themselves
 * through inspect(); panel() and sectionShowing() build on that list. shownText(), asTyped() and
 * showsChoice() turn a button or label into the text a script uses to name it, and
 * targetsOnScreen() joins those texts for messages.
 */
#include "ScreenReader.h"

#include <algorithm>
#include <cmath>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace fmhost {

namespace {

using Visible = ScreenReader::Visible;

// When the rectangles do not overlap, the result is a zero-size rectangle at (x0, y0). For
// example, (0,0,10,10) and (20,0,5,5) give x0=20 and x1=10, so the result is empty at (20,0).
ui::Rect intersection(const ui::Rect& a, const ui::Rect& b) {
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return ui::Rect(x0, y0, 0, 0);
    return ui::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool isEmpty(const ui::Rect& r) { return r.width() <= 0 || r.height() <= 0; }

void collect(ui::View& view, ui::Rect clip, std::vector<Visible>& out) {
    // A hidden or almost transparent view is skipped together with its whole subtree, since
    // nothing under it can show.
    if (view.isHidden() || view.alpha() < 0.01) return;
    const ui::Rect rect = view.convert(view.bounds(), nullptr);
    const ui::Rect seen = intersection(rect, clip);
    if (!isEmpty(seen)) out.push_back({&view, seen});
    // Only a view that clips narrows the area left for its children. Children of a non-clipping
    // view are still measured against the outer clip, even where they stick out of their parent.
    if (view.clipsToBounds()) clip = seen;
    // Once nothing of the clip is left, no descendant can be seen, so the walk stops.
    if (isEmpty(clip)) return;
    for (const auto& child : view.subviews()) collect(*child, clip, out);
}

// This uses the same visibility test as collect() but with no clipping, so a table scrolled out of
// sight still counts.
void collectTables(ui::View& view, std::vector<ui::TableView*>& out) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    if (auto* table = dynamic_cast<ui::TableView*>(&view)) out.push_back(table);
    for (const auto& child : view.subviews()) collectTables(*child, out);
}

}  // namespace

bool ScreenReader::showsChoice(const ui::View& view) {
    const auto* button = dynamic_cast<const ui::Button*>(&view);
    if (!button && !dynamic_cast<const ui::Label*>(&view)) return false;
    // A list cell above either kind of view makes it a choice. For a label, only a cell counts.
    // For a button, the nearest ancestor that describes itself decides: "   Red" under a section
    // whose display text is "Red" is a choice.
    for (const ui::View* up = view.superview(); up; up = up->superview()) {
        if (dynamic_cast<const ui::TableViewCell*>(up)) return true;
        if (!button) continue;
        const ui::Inspection about = up->inspect();
        if (about.empty()) continue;
        const auto shown = ScreenReader::shownText(view);
        return about.display && shown &&
               ScreenReader::withoutLeadingSpaces(*shown) == ScreenReader::withoutLeadingSpaces(*about.display);
    }
    return false;
}

bool ScreenReader::dialogOnScreen() const {
    return window_ && window_->rootViewController() && window_->rootViewController()->presentedViewController();
}

ui::View* ScreenReader::top() const {
    if (!window_ || !window_->topViewController()) return nullptr;
    return &window_->topViewController()->view();
}

std::vector<Visible> ScreenReader::visibleViews(ui::View& root) const {
    std::vector<Visible> all;
    if (!window_) return all;
    collect(root, window_->bounds(), all);
    // Tops are rounded, so views at y 9.8 and 10.3 share row 10 and are ordered by x. The stable
    // sort keeps tree order where both are equal.
    std::stable_sort(all.begin(), all.end(), [](const Visible& a, const Visible& b) {
        const double ay = std::round(a.rect.minY()), by = std::round(b.rect.minY());
        return ay != by ? ay < by : a.rect.minX() < b.rect.minX();
    });
    return all;
}

std::vector<ui::View*> ScreenReader::sections() const {
    std::vector<ui::View*> found;
    if (!dialogOnScreen()) return found;
    // Depth first in tree order, which is the order the dialog added them; a section's own
    // inner views are part of it.
    std::vector<ui::View*> stack{&window_->rootViewController()->presentedViewController()->view()};
    while (!stack.empty()) {
        ui::View* view = stack.back();
        stack.pop_back();
        if (!view->inspect().empty()) {
            found.push_back(view);
            continue;
        }
        const auto& children = view->subviews();
        // Children are pushed in reverse, so the first child is popped first. The walk does not go
        // inside a view that describes itself.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
    return found;
}

ui::View* ScreenReader::panel() const {
    const auto all = sections();
    // The parent of the first section stands for the panel. Without a dialog or without sections,
    // there is none.
    return all.empty() ? nullptr : all.front()->superview();
}

ui::View* ScreenReader::sectionShowing(const std::string& text) const {
    for (ui::View* section : sections())
        for (const auto& [role, shown] : section->inspect().texts)
            if (withoutLeadingSpaces(shown) == text) return section;
    return nullptr;
}

std::vector<ui::TableView*> ScreenReader::tables(ui::View& root) {
    std::vector<ui::TableView*> found;
    collectTables(root, found);
    return found;
}

std::optional<std::string> ScreenReader::shownText(const ui::View& view) {
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        // An attributed title, when there is one, wins over the plain title.
        if (auto attributed = button->currentAttributedTitle()) return attributed->string();
        return button->currentTitle();
    }
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text();
    return std::nullopt;
}

std::string ScreenReader::asTyped(const ui::View& view, const std::string& shown) {
    // A choice is shown after some spaces, which are no part of what a user types.
    return showsChoice(view) ? withoutLeadingSpaces(shown) : shown;
}

std::string ScreenReader::withoutLeadingSpaces(const std::string& s) {
    // Only the space character is removed, not tabs; a text of nothing but spaces gives an empty
    // string.
    const size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

bool ScreenReader::isTextInput(const ui::View& view) {
    return dynamic_cast<const ui::TextField*>(&view) || dynamic_cast<const ui::TextView*>(&view);
}

std::string ScreenReader::targetsOnScreen() const {
    ui::View* root = top();
    if (!root) return "nothing";
    std::string list;
    // Views in reading order that show no text, or an empty one, are left out of the list.
    for (const auto& v : visibleViews(*root)) {
        auto text = shownText(*v.view);
        if (!text || text->empty()) continue;
        list += (list.empty() ? "" : ", ") + printable(asTyped(*v.view, *text));
    }
    return list.empty() ? "no texts" : list;
}

std::string printable(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Each of \r and \n is replaced on its own, so a "\r\n" pair shows as two marks.
        if (c == '\r' || c == '\n')
            out += "\xC2\xB6";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

}  // namespace fmhost
