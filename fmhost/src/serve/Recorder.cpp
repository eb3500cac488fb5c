#include "serve/Recorder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ScreenReader.h"
#include "ui/AlertController.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/Inspection.h"
#include "ui/Label.h"
#include "ui/Responder.h"
#include "ui/ScrollView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace fmhost {

namespace {

// What a view shows, as the screen reader reads it, and a list row's text too.
std::optional<std::string> shownText(const ui::View& view) {
    if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(&view)) return cell->textLabel().text();
    return ScreenReader::shownText(view);
}

std::string role(const ui::Inspection& inspection, const std::string& name) {
    for (const auto& [r, text] : inspection.texts)
        if (r == name) return text;
    return {};
}

// What a section is to the person tapping it, told from the toolkit views it holds: a text
// input, a switch (a check box), a control named by a label (a radio button: the label's text
// is what a script taps), a list, or a button showing the section's choice (a pop-up menu).
struct SectionKind {
    enum { other, textInput, checkBox, namedControl, list, menu } kind = other;
    std::string name;  // the naming label's text, for a named control
};

SectionKind kindOf(ui::View& section) {
    SectionKind found;
    std::vector<ui::View*> stack{&section};
    bool input = false, toggle = false, table = false, choice = false, named = false;
    while (!stack.empty()) {
        ui::View* v = stack.back();
        stack.pop_back();
        input = input || ScreenReader::isTextInput(*v);
        toggle = toggle || dynamic_cast<ui::Switch*>(v);
        choice = choice || (dynamic_cast<ui::Button*>(v) && ScreenReader::showsChoice(*v));
        if (auto* label = dynamic_cast<ui::Label*>(v); label && label->activationTarget() && !named) {
            named = true;
            found.name = label->text();
        }
        if (dynamic_cast<ui::TableView*>(v)) {
            table = true;
            continue;  // a list's rows are its own
        }
        for (const auto& child : v->subviews()) stack.push_back(child.get());
    }
    if (input)
        found.kind = SectionKind::textInput;
    else if (toggle)
        found.kind = SectionKind::checkBox;
    else if (named)
        found.kind = SectionKind::namedControl;
    else if (table)
        found.kind = SectionKind::list;
    else if (choice)
        found.kind = SectionKind::menu;
    return found;
}

}  // namespace

std::string Recorder::literal(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += "¶";
        } else if (text.compare(i, 2, "¶") == 0) {
            out += "\\¶";
            ++i;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void Recorder::start() {
    std::lock_guard lock(mutex_);
    recording_ = true;
    actions_.clear();
    script_ = "# Recorded in fmhost serve\n";
    expected_.clear();
    editing_ = nullptr;
    openMenu_.clear();
    pendingType_.clear();
    typingWait_.clear();
}

Recorder::Recording Recorder::stop() {
    std::lock_guard lock(mutex_);
    recording_ = false;
    return {script_, expected_};
}

bool Recorder::recording() const {
    std::lock_guard lock(mutex_);
    return recording_;
}

void Recorder::add(std::string action) { actions_.push_back(std::move(action)); }

double Recorder::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Recorder::pause() {
    if (lastActionAt_ < 0) return {};
    const double at = now();
    const double beyond = at - lastActionAt_ - kThink;
    lastActionAt_ = at;
    if (beyond < kShortestWait) return {};
    // Rounded down, so that a replay acts before a time-out the person beat.
    char text[32];
    std::snprintf(text, sizeof text, "@wait %.1f", std::floor(beyond * 10) / 10);
    return text;
}

void Recorder::addTimed(std::string action) {
    if (std::string wait = pause(); !wait.empty()) add(std::move(wait));
    add(std::move(action));
}

void Recorder::flushTyping() {
    if (pendingType_.empty()) return;
    if (!typingWait_.empty()) add(std::move(typingWait_));
    add(std::move(pendingType_));
    pendingType_.clear();
    typingWait_.clear();
}

void Recorder::touching(ui::Point point) {
    std::lock_guard lock(mutex_);
    touchStart_ = point;
    dragged_ = false;
}

void Recorder::moving(ui::Point point) {
    std::lock_guard lock(mutex_);
    if (std::hypot(point.x - touchStart_.x, point.y - touchStart_.y) >= ui::ScrollView::kDragThreshold) dragged_ = true;
}

void Recorder::dialogShown() {
    std::lock_guard lock(mutex_);
    lastActionAt_ = now();
}

void Recorder::typed() {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    // The input being edited may have taken the focus without a tap (the first input of a
    // dialog, or the next one after Return): its section is the nearest that describes itself.
    ui::View* section = nullptr;
    ui::Inspection about;
    for (auto* v = dynamic_cast<ui::View*>(ui::Responder::current()); v; v = v->superview()) {
        about = v->inspect();
        if (!about.empty()) {
            section = v;
            break;
        }
    }
    if (!section || kindOf(*section).kind != SectionKind::textInput) return;
    if (section != editing_) {
        flushTyping();
        editing_ = section;
        editingTitle_ = role(about, "title");
        editingStart_.clear();
    }
    // The section of a text field or area gives its input's text as its value.
    const std::string text = about.value.value_or("");
    if (text == editingStart_) {
        pendingType_.clear();
        return;
    }
    if (pendingType_.empty()) typingWait_ = pause();
    else lastActionAt_ = now();
    pendingType_ = "@type " + literal(editingTitle_) + " " + literal(text);
}

void Recorder::tapping(ui::Window& window, ui::Point point) {
    std::lock_guard lock(mutex_);
    if (!recording_ || dragged_) return;
    ui::ViewController* top = window.topViewController();
    // Only what the person does to a dialog (or its alert) is an action.
    if (!top || top == window.rootViewController().get()) return;
    ui::View* hit = window.hitTest(point);
    if (auto* alert = dynamic_cast<ui::AlertController*>(top)) {
        for (ui::View* v = hit; v; v = v->superview())
            if (dynamic_cast<ui::Button*>(v)) {
                flushTyping();
                addTimed("@alert " + literal(shownText(*v).value_or("")));
                return;
            }
        (void)alert;
        return;
    }
    // The section under the tap (the nearest view that describes itself) and the button or
    // row on the way to it.
    ui::View* section = nullptr;
    ui::Inspection about;
    ui::View* target = nullptr;
    bool onControl = false;
    for (ui::View* v = hit; v; v = v->superview()) {
        if (!target && (dynamic_cast<ui::Button*>(v) || dynamic_cast<ui::TableViewCell*>(v))) target = v;
        onControl = onControl || dynamic_cast<ui::Control*>(v);
        about = v->inspect();
        if (!about.empty()) {
            section = v;
            break;
        }
    }
    const SectionKind kind = section ? kindOf(*section) : SectionKind{};
    if (kind.kind == SectionKind::textInput) {
        if (editing_ != section) {
            flushTyping();
            editing_ = section;
            editingTitle_ = role(about, "title");
            editingStart_ = about.value.value_or("");
        }
        return;
    }
    flushTyping();
    editing_ = nullptr;
    // Beside its switch or circle, a check box or radio button takes no tap: its text is no
    // control, and a tap there only ends the typing, as a tap on the panel does.
    if (kind.kind == SectionKind::checkBox && onControl) {
        addTimed("@toggle " + literal(role(about, "description")));
    } else if (kind.kind == SectionKind::namedControl && onControl) {
        addTimed("@tap " + literal(kind.name));
    } else if (kind.kind == SectionKind::menu) {
        openMenu_ = role(about, "title");
        return;
    } else if (kind.kind == SectionKind::list) {
        if (target) addTimed("@select " + literal(role(about, "title")) + " " + literal(shownText(*target).value_or("")));
    } else if (target) {
        const std::string text = ScreenReader::withoutLeadingSpaces(shownText(*target).value_or(""));
        if (!openMenu_.empty()) addTimed("@select " + literal(openMenu_) + " " + literal(text));
        else addTimed("@tap " + literal(text));
    } else if (section || hit != &top->view()) {
        addTimed("@tapPanel");
    } else {
        addTimed("@tapOutside");
    }
    openMenu_.clear();
}

void Recorder::returning() {
    std::lock_guard lock(mutex_);
    if (!recording_ || !editing_) return;
    flushTyping();
    addTimed("@return");
}

void Recorder::finished(const std::string& source, const std::string& jsonLine) {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    // Text typed into a dialog that closed by itself, and the pause before it closed.
    flushTyping();
    if (std::string wait = pause(); !wait.empty()) add(std::move(wait));
    lastActionAt_ = -1;
    for (const std::string& action : actions_) script_ += action + "\n";
    actions_.clear();
    editing_ = nullptr;
    openMenu_.clear();
    script_ += source + "\n";
    expected_ += jsonLine + "\n";
}

}  // namespace fmhost
