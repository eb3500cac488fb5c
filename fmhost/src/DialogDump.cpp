/*
 * Describes the dialog on screen as a single-line JSON object. A ScreenReader over the window
 * finds the panel and its sections, each section reports its class, texts, value and display
 * through inspect(), and the buttons outside every section form the button bar. Frames are [x, y,
 * width, height] arrays: the panel's is in window coordinates and the sections' are relative to
 * the panel. ordered_json keeps keys in the order they are set, so this code fixes the output's
 * key order.
 */
#include "DialogDump.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScreenReader.h"
#include "ui/AlertController.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace fmhost {

namespace {

using nlohmann::ordered_json;

ordered_json frameOf(const ui::Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// A button with an attributed title counts as bold when any of its runs uses a font whose name
// contains "Bold". Its plain title font is consulted only when there is no attributed title.
bool isBold(const ui::Button& button) {
    if (auto attributed = button.currentAttributedTitle()) {
        for (const auto& run : attributed->runs)
            if (run.font.name.find("Bold") != std::string::npos) return true;
        return false;
    }
    return button.titleFont().name.find("Bold") != std::string::npos;
}

// The button bar: the panel's buttons that belong to no section, in tree order.
ordered_json buttonBar(ui::View* box, const std::vector<ui::View*>& sections) {
    ordered_json buttons = ordered_json::array();
    if (!box) return buttons;
    // Depth-first walk with an explicit stack. Children are pushed last-first so the first child
    // is popped first, which gives tree order.
    std::vector<ui::View*> stack{box};
    std::vector<ui::Button*> found;
    while (!stack.empty()) {
        ui::View* view = stack.back();
        stack.pop_back();
        // A section is skipped before its children are pushed, so buttons inside a section never
        // reach the bar.
        if (std::find(sections.begin(), sections.end(), view) != sections.end()) continue;
        if (auto* button = dynamic_cast<ui::Button*>(view)) found.push_back(button);
        const auto& children = view->subviews();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
    for (ui::Button* button : found) {
        ordered_json b;
        b["title"] = ScreenReader::shownText(*button).value_or("");
        b["frame"] = frameOf(button->frame());
        b["tag"] = button->tag();
        b["bold"] = isBold(*button);
        buttons.push_back(b);
    }
    return buttons;
}

}  // namespace

std::string dialogDump(ui::Window& window) {
    const ScreenReader reader(&window);
    const ui::Rect screen = window.bounds();
    ordered_json d;
    d["screen"] = {screen.width(), screen.height()};
    ui::View* box = reader.panel();
    d["panel"] = box ? frameOf(box->convert(box->bounds(), nullptr)) : ordered_json(nullptr);
    const auto keyboard = ui::Keyboard::shared().frame();
    d["keyboard"] = keyboard ? frameOf(*keyboard) : ordered_json(nullptr);

    const auto parts = reader.sections();
    ordered_json list = ordered_json::array();
    auto* editingView = dynamic_cast<ui::View*>(ui::Responder::current());
    ordered_json editing = nullptr;
    for (size_t i = 0; i < parts.size(); ++i) {
        ui::View* section = parts[i];
        const ui::Inspection inspection = section->inspect();
        ordered_json entry;
        entry["class"] = inspection.className;
        entry["frame"] = frameOf(box ? section->convert(section->bounds(), box) : section->frame());
        ordered_json texts = ordered_json::object();
        for (const auto& [role, text] : inspection.texts) texts[role] = text;
        entry["texts"] = texts;
        if (inspection.value) entry["value"] = *inspection.value;
        if (inspection.display) entry["display"] = *inspection.display;
        list.push_back(entry);
        // Should sections nest, the last one that holds the responder wins. With no responder, or
        // one outside every section, editing stays null.
        if (editingView && (editingView == section || editingView->isDescendantOf(section))) editing = i;
    }
    d["sections"] = list;
    d["buttons"] = buttonBar(box, parts);
    d["editing"] = editing;
    if (auto* alert = dynamic_cast<ui::AlertController*>(window.topViewController()))
        d["alert"] = {{"title", alert->title()}, {"message", alert->message()}};
    else
        d["alert"] = nullptr;
    ordered_json line;
    line["dump"] = d;
    // An indent of -1 keeps the output on one line. Text that is not valid UTF-8 is replaced
    // instead of making dump throw.
    return line.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace fmhost
