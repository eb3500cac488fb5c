/*
 * Sets up and grows the dialog's panel. loadView builds the root view from a JSON interface file,
 * and any missing or damaged entry falls back to its default. The panel's layout fields are read
 * and written through accessors that first flush any deferred layout. recalculateComponents folds
 * each new section's size into the panel and either relays every section out at once or, in
 * deferred mode, only marks the layout stale for layoutComponentsIfNeeded. The blur view and the
 * radio-button list are process-wide, and resetUIViewController clears the list for the next
 * dialog.
 */
#include "dialog/InputDialog.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "components/CustomRadioButton.h"
#include "dialog/Constants.h"
#include "dialog/GetSizeHelper.h"
#include "host/Bundle.h"
#include "host/Diagnostics.h"
#include "ui/Screen.h"

namespace brelka {

namespace {

// This is the initial close task; running it only logs, so close_dialog_task_ holds a task from
// construction on.
std::shared_ptr<ui::WorkItem> placeholderCloseTask() {
    return ui::WorkItem::make([] { Diagnostics::log("InputDialog: no close task is pending"); });
}

// What the interface file says about the root view; the defaults are what a missing or
// unreadable file gives: clear, screen-sized, following the screen's size.
struct RootViewDescription {
    ui::Color background = ui::Color::clear();
    std::optional<ui::Rect> frame;  // nothing: the screen's bounds
    unsigned autoresizing = ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight;
};

std::optional<double> finiteNumber(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// Reads "<folder>/<name>.json". Each entry that is missing or malformed keeps its default, so
// a damaged file never keeps the dialog from opening.
RootViewDescription readInterfaceFile(const std::filesystem::path& file) {
    RootViewDescription description;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Diagnostics::log("InputDialog: no interface file at " + file.string() + ", using defaults");
        return description;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Parsing with exceptions turned off yields a discarded value for malformed text instead of
    // throwing, and the check below turns that into the defaults.
    const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("rootView") ||
        !document["rootView"].is_object()) {
        Diagnostics::log("InputDialog: unreadable interface file " + file.string() + ", using defaults");
        return description;
    }
    const nlohmann::json& root = document["rootView"];
    // The colour is all or nothing: four finite channels in 0 to 255, each divided by 255, so
    // [255, 128, 0, 255] gives 1, about 0.502, 0 and 1. One bad channel keeps the clear default.
    if (auto it = root.find("backgroundColor"); it != root.end() && it->is_array() && it->size() == 4) {
        double channels[4];
        bool valid = true;
        for (std::size_t i = 0; i < 4 && valid; ++i) {
            const auto number = finiteNumber((*it)[i]);
            valid = number && *number >= 0 && *number <= 255;
            if (valid) channels[i] = *number / 255.0;
        }
        if (valid) description.background = ui::Color{channels[0], channels[1], channels[2], channels[3]};
    }
    if (auto it = root.find("frame"); it != root.end() && it->is_array() && it->size() == 4) {
        double values[4];
        bool valid = true;
        for (std::size_t i = 0; i < 4 && valid; ++i) {
            const auto number = finiteNumber((*it)[i]);
            // x and y may be any finite number, but width and height must not be negative. One bad
            // value keeps the screen-bounds default.
            valid = number.has_value() && (i < 2 || *number >= 0);
            if (valid) values[i] = *number;
        }
        if (valid) description.frame = ui::Rect(values[0], values[1], values[2], values[3]);
    }
    // A present array replaces the default mask outright, so an empty array means no resizing.
    // Unknown or non-string entries add nothing.
    if (auto it = root.find("autoresizingMask"); it != root.end() && it->is_array()) {
        unsigned mask = ui::autoresizingNone;
        for (const auto& entry : *it) {
            if (entry == "flexibleWidth") mask |= ui::autoresizingFlexibleWidth;
            if (entry == "flexibleHeight") mask |= ui::autoresizingFlexibleHeight;
        }
        description.autoresizing = mask;
    }
    return description;
}

}  // namespace

// last_y_ starts one margin down and height_ at both margins, the empty panel's padding;
// resetUIViewController restores the same values.
InputDialog::InputDialog(std::string nibName, std::optional<std::filesystem::path> bundle)
    : nib_name_(std::move(nibName)),
      bundle_(std::move(bundle)),
      last_y_(__top_bottom_margin),
      height_(2 * __top_bottom_margin),
      view_(std::make_shared<ui::View>()),
      close_dialog_task_(placeholderCloseTask()) {
    // The centre is made before this controller, so it outlives the observers the controller
    // registers when its view loads, also when both end with the process.
    ui::NotificationCenter::defaultCenter();
}

InputDialog::~InputDialog() = default;

void InputDialog::loadView() {
    // A given bundle folder takes precedence over the default one.
    const std::filesystem::path folder = bundle_ ? *bundle_ : Bundle::folder();
    const RootViewDescription description = readInterfaceFile(folder / (nib_name_ + ".json"));
    auto root = std::make_shared<ui::View>(description.frame.value_or(ui::Screen::main().bounds()));
    root->setBackgroundColor(description.background);
    root->setAutoresizingMask(description.autoresizing);
    setView(std::move(root));
}

// --- stored fields: every accessor first brings the sections up to date, so what it reads or
// overwrites is what a full re-layout after each addition would show.

double InputDialog::_last_y() { layoutComponentsIfNeeded(); return last_y_; }
void InputDialog::set_last_y(double y) { layoutComponentsIfNeeded(); last_y_ = y; }
double InputDialog::_x() { layoutComponentsIfNeeded(); return x_; }
void InputDialog::set_x(double x) { layoutComponentsIfNeeded(); x_ = x; }
double InputDialog::_y() { layoutComponentsIfNeeded(); return y_; }
void InputDialog::set_y(double y) { layoutComponentsIfNeeded(); y_ = y; }
double InputDialog::_width() { layoutComponentsIfNeeded(); return width_; }
void InputDialog::set_width(double width) { layoutComponentsIfNeeded(); width_ = width; }
double InputDialog::_width_left() { layoutComponentsIfNeeded(); return width_left_; }
void InputDialog::set_width_left(double width_left) { layoutComponentsIfNeeded(); width_left_ = width_left; }
double InputDialog::_height() { layoutComponentsIfNeeded(); return height_; }
void InputDialog::set_height(double height) { layoutComponentsIfNeeded(); height_ = height; }
const std::shared_ptr<ui::View>& InputDialog::_view() { layoutComponentsIfNeeded(); return view_; }
void InputDialog::set_view(std::shared_ptr<ui::View> view) { layoutComponentsIfNeeded(); view_ = std::move(view); }

const std::vector<std::shared_ptr<CustomComponent>>& InputDialog::_view_components() {
    layoutComponentsIfNeeded();
    return view_components_;
}

void InputDialog::set_view_components(std::vector<std::shared_ptr<CustomComponent>> components) {
    layoutComponentsIfNeeded();
    view_components_ = std::move(components);
    // Both counters take the new count, so in deferred mode every one of these sections counts as
    // older than the latest growth and is relaid with the previous left-column width.
    sections_before_latest_growth_ = sections_at_latest_growth_ = view_components_.size();
}

// --- class-level state

ui::BlurStyle InputDialog::_blur_effect() { return ui::BlurStyle::dark; }

// The class-level state lives until the process ends and is never destroyed: views torn down
// during exit could reach toolkit singletons that are already gone.
const std::shared_ptr<ui::BlurView>& InputDialog::_blur_effect_view() {
    // The view is built on the first call with the style _blur_effect gives, then shared by every
    // dialog.
    static const auto* view = new std::shared_ptr<ui::BlurView>(std::make_shared<ui::BlurView>(_blur_effect()));
    return *view;
}

std::vector<std::shared_ptr<CustomRadioButton>>& InputDialog::_radio_buttons() {
    static auto* buttons = new std::vector<std::shared_ptr<CustomRadioButton>>();
    return *buttons;
}

void InputDialog::selectDefaultRadioButton() {
    const auto& buttons = _radio_buttons();
    // Walking from the back makes the last registered button with a default value the one
    // selected. If there is none, nothing changes.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (!(*it)->_default_value) continue;
        // Held here: selecting walks the list again (deselect-all).
        const std::shared_ptr<CustomRadioButton> chosen = *it;
        const auto sender = std::make_shared<ui::Button>();
        chosen->setSelected(sender.get());
        return;
    }
}

void InputDialog::deselectAllRadioButtons() {
    // A copy, so that a button's deselection cannot disturb the walk.
    const std::vector<std::shared_ptr<CustomRadioButton>> buttons = _radio_buttons();
    for (const auto& button : buttons) button->deselect();
}

// --- filling

void InputDialog::resetUIViewController() {
    ui::View& root = view();
    // Removal changes the root's subview list, so the loop runs over a copy.
    const std::vector<std::shared_ptr<ui::View>> subviews = root.subviews();
    for (const auto& subview : subviews) subview->removeFromSuperview();
    enable_blur_ = false;
    root.setBackgroundColor(ui::Color::clear());
    last_y_ = __top_bottom_margin;
    x_ = 0;
    y_ = 0;
    width_ = 0;
    width_left_ = 0;
    height_ = 2 * __top_bottom_margin;
    // A fresh, empty panel replaces view_.
    view_ = std::make_shared<ui::View>();
    view_components_.clear();
    _radio_buttons().clear();
    button_names_.clear();
    // A pending close task is cancelled but kept, so close_dialog_task_ still holds a task.
    if (close_dialog_task_) close_dialog_task_->cancel();
    layout_stale_ = false;
    // The growth bookkeeping goes back to zero, so the next dialog's deferred relayout does not
    // use this dialog's columns or section counts.
    width_left_at_previous_growth_ = width_left_at_latest_growth_ = 0;
    sections_before_latest_growth_ = sections_at_latest_growth_ = 0;
    widest_section_.clear();
    widest_width_ = 0;
}

void InputDialog::appendComponent(std::shared_ptr<CustomComponent> component) {
    // Appending neither grows the panel nor lays it out again; that waits for
    // recalculateComponents.
    view_components_.push_back(std::move(component));
}

// --- growing

void InputDialog::recalculateComponents(double width, double height, double width_left) {
    // Example: width_ 300 and width_left_ 80, growing by width 250, height 40 and left 100.
    // height_ gains 40, width_ stays 300 because 250 is narrower, then widens by 20 to 320, and
    // width_left_ becomes 100.
    height_ += height;
    if (width_ < width) width_ = width;
    if (width_left > width_left_) {
        // The left column widens; the room for the inputs stays as wide as before.
        width_ += width_left - width_left_;
        width_left_ = width_left;
    }
    // The left widths and section counts of the two latest growths are kept, so updateComponents
    // can tell which sections were wrapped for the previous left column.
    width_left_at_previous_growth_ = width_left_at_latest_growth_;
    width_left_at_latest_growth_ = width_left_;
    sections_before_latest_growth_ = sections_at_latest_growth_;
    sections_at_latest_growth_ = view_components_.size();
    // Deferred mode only marks the layout stale, so a later accessor or layoutComponentsIfNeeded
    // pays for one pass instead of one per addition.
    if (deferred_) {
        layout_stale_ = true;
    } else {
        updateComponents();
    }
}

void InputDialog::layoutComponentsIfNeeded() {
    if (!layout_stale_) return;
    // The flag is cleared before the pass, so an accessor reached during updateComponents does not
    // start a second pass.
    layout_stale_ = false;
    updateComponents();
}

void InputDialog::setLayoutDeferred(bool deferred) {
    // Pending layout is flushed under the old mode before the mode changes, because
    // updateComponents reads deferred_.
    layoutComponentsIfNeeded();
    deferred_ = deferred;
}

void InputDialog::updateComponents() {
    CustomComponent::DialogColumns columns{width_, width_left_, std::nullopt};
    for (std::size_t index = 0; index < view_components_.size(); ++index) {
        // A section that came with the latest growth was wrapped with the current column.
        const bool arrivedLast = index >= sections_before_latest_growth_;
        // Example: with sections_before_latest_growth_ at 3, deferred sections 0 to 2 get
        // width_left_at_previous_growth_, while section 3 onward gets nothing. Outside deferred
        // mode, every section gets nothing.
        columns.previous_width_left =
            arrivedLast || !deferred_ ? std::nullopt : std::optional<double>(width_left_at_previous_growth_);
        // Each relayout's return value is added to height_, so the panel's height takes in
        // whatever every section reports for this pass.
        height_ += view_components_[index]->relayout(columns);
    }
}

GetSizeHelper::Size InputDialog::getMinSizeOfButtonSection() const {
    // The button row is measured from the names collected in button_names_; with no names it
    // measures 0 by 0.
    return GetSizeHelper::getMinSizeOfButtonSection(button_names_);
}

void InputDialog::menuClosed(CustomMenuHelper&) {}

}  // namespace brelka
