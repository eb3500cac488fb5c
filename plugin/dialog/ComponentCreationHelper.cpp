// Making the dialog: the add-component operations that fill it section by section, and its
// window: the blurred background, the backdrop that catches taps outside the panel, the panel
// sized and placed from the store's settings, the stacked sections and the button bar; and the
// end of a dialog that does not fit on the screen.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/CustomCaption.h"
#include "components/CustomCheckbox.h"
#include "components/CustomIcon.h"
#include "components/CustomImage.h"
#include "components/CustomLinkButton.h"
#include "components/CustomList.h"
#include "components/CustomMenu.h"
#include "components/CustomMessage.h"
#include "components/CustomRadioButton.h"
#include "components/CustomSeparator.h"
#include "components/CustomTextArea.h"
#include "components/CustomTextField.h"
#include "components/CustomTitle.h"
#include "dialog/Constants.h"
#include "dialog/GetSizeHelper.h"
#include "dialog/InputDialog.h"
#include "host/Diagnostics.h"
#include "dialog/InputDialogSession.h"
#include "store/Config.h"
#include "store/Plugin.h"
#include "ui/Application.h"
#include "ui/Keyboard.h"
#include "ui/NotificationCenter.h"
#include "ui/NumberFormatter.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace brelka {

namespace {

// A setting that is a text a number formatter reads as a number.
std::optional<double> numberFromTextSetting(std::string_view key) {
    const std::optional<Value> value = Plugin::value(key);
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) return std::nullopt;
    return ui::NumberFormatter::standard().number(*text);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(PARAMETER_DELIMITER, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + PARAMETER_DELIMITER.size();
    }
}

// One coordinate of "dialog-position": the centred value for "default" or a non-number.
double positionPart(const std::string& part, double centred) {
    if (part == "default") return centred;
    return ui::NumberFormatter::standard().number(part).value_or(centred);
}

}  // namespace

// --- filling

void InputDialog::addSection(std::shared_ptr<CustomComponent> section, const char* kind, double width,
                             double height, double width_left) {
    appendComponent(std::move(section));
    logAddition(kind, width);
    recalculateComponents(width, height, width_left);
}

void InputDialog::logAddition(const char* what, double width) {
    if (view_components_.size() == 1 || width > widest_width_) {
        widest_section_ = what;
        widest_width_ = width;
    }
    if (!Diagnostics::enabled()) return;
    Diagnostics::log(std::string("InputDialog: ") + what + " width " + numberAsText(width));
}

void InputDialog::addIconComponent(ImageRef icon) {
    const auto size = GetSizeHelper::getMinSizeOfIconSection(icon);
    appendComponent(std::make_shared<CustomIcon>(std::move(icon), 0, 0, size.width, size.height));
    logAddition("icon", size.width);
    recalculateComponents(size.width + 2 * __left_right_margin, size.height, 0);
}

void InputDialog::addTitleComponent(const std::string& title) {
    const auto size = GetSizeHelper::getMinSizeOfTitleSection(title);
    addSection(std::make_shared<CustomTitle>(title, 0, 0, size.width, size.height), "title", size.width,
               size.height);
}

void InputDialog::addMessageComponent(const std::string& message) {
    const auto size = GetSizeHelper::getMinSizeOfMessageSection(message);
    addSection(std::make_shared<CustomMessage>(message, 0, 0, size.width, size.height), "message", size.width,
               size.height);
}

void InputDialog::addCaptionComponent(const std::string& title, const std::string& description) {
    const auto size = GetSizeHelper::getMinSizeOfCaptionSection(title, description);
    addSection(std::make_shared<CustomCaption>(title, description, 0, 0, size.title_width, size.total_width,
                                               size.title_height, size.description_height),
               "caption", size.total_width, size.description_height, size.title_width);
}

void InputDialog::addCheckboxComponent(const std::string& description, bool default_value) {
    const auto size = GetSizeHelper::getMinSizeOfCheckboxSection(description);
    addSection(std::make_shared<CustomCheckbox>(description, default_value, 0, 0, width_left_, size.width,
                                                size.height),
               "check box", size.width, __switch_default_height);
}

void InputDialog::addRadioButtonComponent(const std::string& description, bool default_value) {
    const auto size = GetSizeHelper::getMinSizeOfRadioButtonSection(description);
    auto button = std::make_shared<CustomRadioButton>(description, default_value, 0, 0, width_left_,
                                                      size.width, size.height);
    _radio_buttons().push_back(button);
    addSection(std::move(button), "radio button", size.width, size.height);
}

void InputDialog::addTextFieldComponent(const std::string& title, bool password,
                                        const std::string& placeholder,
                                        const std::string& validation, bool filemaker_validation,
                                        bool focus) {
    const auto size = GetSizeHelper::getMinSizeOfTextFieldSection(title, placeholder);
    auto field = std::make_shared<CustomTextField>(title, placeholder, password, 0, 0, size.title_width,
                                                   size.total_width, size.height, validation,
                                                   filemaker_validation, focus);
    // The input lives as long as its component, which may outlive this controller in a
    // caller's hands; the actions therefore hold the controller weakly.
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    const auto forward = [weak](void (InputDialog::*action)(ui::TextField&)) {
        return [weak, action](ui::Control& sender) {
            const auto self = weak.lock();
            auto* input = dynamic_cast<ui::TextField*>(&sender);
            if (self && input) (static_cast<InputDialog&>(*self).*action)(*input);
        };
    };
    field->_textfield->addTarget(ui::ControlEvent::editingChanged, forward(&InputDialog::textDidChanged));
    field->_textfield->addTarget(ui::ControlEvent::editingDidBegin, forward(&InputDialog::editingDidBegin));
    field->_textfield->addTarget(ui::ControlEvent::editingDidEnd, forward(&InputDialog::editingDidEnd));
    addSection(std::move(field), "text field", size.total_width, size.height, size.title_width);
}

void InputDialog::addTextAreaComponent(const std::string& title, std::int64_t lines,
                                       const std::string& placeholder, bool focus) {
    const auto size = GetSizeHelper::getMinSizeOfTextAreaSection(title, lines);
    addSection(std::make_shared<CustomTextArea>(title, placeholder, 0, 0, size.title_width, size.total_width,
                                                size.title_height, size.height, focus),
               "text area", size.total_width, size.height, size.title_width);
}

void InputDialog::addMenuComponent(const std::string& title, const std::string& placeholder,
                                   const std::vector<std::string>& menu_items,
                                   const std::vector<std::string>& return_ids) {
    const auto size = GetSizeHelper::getMinSizeOfMenuSection(title, placeholder, menu_items);
    addSection(std::make_shared<CustomMenu>(title, placeholder, menu_items, return_ids, 0, 0, size.title_width,
                                            size.total_width, size.height),
               "menu", size.total_width, size.height, size.title_width);
}

void InputDialog::addListComponent(const std::string& title, const std::vector<std::string>& list_items,
                                   const std::vector<std::string>& return_ids,
                                   std::int64_t default_value, std::int64_t lines) {
    const auto size = GetSizeHelper::getMinSizeOfListSection(title, list_items, lines);
    addSection(std::make_shared<CustomList>(title, default_value, list_items, return_ids, 0, 0, size.title_width,
                                            size.total_width, size.height),
               "list", size.total_width, size.height, size.title_width);
}

void InputDialog::addImageComponent(const std::string& title, ImageRef image) {
    const auto size = GetSizeHelper::getMinSizeOfImageSection(title, image);
    addSection(std::make_shared<CustomImage>(title, std::move(image), 0, 0, size.title_width, size.image_width,
                                             size.total_width, size.title_height, size.image_height),
               "image", size.total_width, size.image_height, size.title_width);
}

void InputDialog::addLinkButtonComponent(const std::string& title, const std::string& url) {
    const auto size = GetSizeHelper::getMinSizeOfLinkButtonSection(title);
    addSection(std::make_shared<CustomLinkButton>(title, url, 0, 0, width_left_, size.width, size.height), "link",
               size.width, size.height);
}

void InputDialog::addSeparatorComponent() {
    const double width = width_;
    addSection(std::make_shared<CustomSeparator>(0, 0, width, __separator_default_height), "separator", width,
               __separator_default_height);
}

// --- the window

void InputDialog::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto& center = ui::NotificationCenter::defaultCenter();
    keyboard_observer_ = center.addObserver(ui::Keyboard::kWillChangeFrame, [weak](const ui::Notification& n) {
        if (const auto self = weak.lock()) static_cast<InputDialog&>(*self).keyboardNotification(n);
    });
    calculation_observer_ = center.addObserver("calculationResult", [weak](const ui::Notification& n) {
        if (const auto self = weak.lock()) static_cast<InputDialog&>(*self).closeDialog(n);
    });
}

void InputDialog::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Every section gets its final geometry now, before the user can touch any of them: a
    // later rebuild would reset selections, switches and typed text.
    layoutComponentsIfNeeded();
    closing_ = false;
    shown_ = false;
    awaiting_calculation_ = false;

    if (enable_blur_) addBlurEffect();
    addTapRecognizerView();
    createView();

    if (isTooLarge()) {
        Diagnostics::log("InputDialog: the panel does not fit on the screen");
        Diagnostics::reason(tooLargeReason(ui::Rect(x_, y_, width_, height_)));
        Plugin::saveGetSetDictionary();
        retireViews();
        endEditingQuietly();
        resetUIViewController();
        dismissSelf([] {
            Plugin::setValue(CFG::last_error, Value(std::to_string(kWindowTooLargeCode)));
            Plugin::setValue(CFG::last_error_message, Value(std::string(kWindowTooLargeMessage)));
            InputDialogSession::endSession(std::to_string(kWindowTooLargeCode));
        });
        return;
    }
    shown_ = true;
    scheduleAutomaticCloses();
}

bool InputDialog::isTooLarge() { return !fitsScreen(ui::Rect(x_, y_, width_, height_)); }

bool InputDialog::fitsScreen(const ui::Rect& panel) { return fitsScreenWidth(panel) && fitsScreenHeight(panel); }

// Both written so that a NaN anywhere counts as not fitting.
bool InputDialog::fitsScreenWidth(const ui::Rect& panel) {
    return panel.x() >= 0 && panel.x() + panel.width() <= ui::Screen::main().bounds().width();
}

bool InputDialog::fitsScreenHeight(const ui::Rect& panel) {
    return panel.y() >= 0 && panel.y() + panel.height() <= ui::Screen::main().bounds().height();
}

ui::Rect InputDialog::plannedPanelFrame() {
    layoutComponentsIfNeeded();
    const GetSizeHelper::Size buttons = getMinSizeOfButtonSection();
    double width = std::max(width_, buttons.width);
    double height = height_ + buttons.height;
    if (const auto n = numberFromTextSetting(CFG::dialog_min_width)) width = std::max(width, *n);
    if (const auto n = numberFromTextSetting(CFG::dialog_width)) width = *n < width ? kWidthNotMet : std::max(width, *n);
    height += verticalSpacing();
    // Before it is presented, the root view may still have the size of an earlier screen;
    // presenting gives it the key window's.
    const ui::Window* window = ui::Application::shared().keyWindow();
    const ui::Rect bounds = window ? window->bounds() : ui::Screen::main().bounds();
    return ui::Rect(panelOrigin(bounds, width, height), ui::Size{width, height});
}

bool InputDialog::hasWrappedTexts() const {
    return std::any_of(view_components_.begin(), view_components_.end(), [](const auto& section) {
        return section->wrapsText();
    });
}

std::string InputDialog::tooLargeReason(const ui::Rect& panel) const {
    const ui::Rect screen = ui::Screen::main().bounds();
    const auto number = [](double value) { return numberAsText(std::round(value * 10) / 10); };
    std::string line = "the dialog does not fit on the screen (" + number(screen.width()) + " \xC3\x97 " +
                       number(screen.height()) + "): its panel is " + number(panel.width()) + " \xC3\x97 " +
                       number(panel.height()) + " at x " + number(panel.x()) + ", y " + number(panel.y());
    if (const auto requested = numberFromTextSetting(CFG::dialog_width); requested && panel.width() == kWidthNotMet) {
        return line + "; \"dialog-width\" asks for " + number(*requested) +
               " but the content needs " + number(unmet_width_);
    }
    const bool offX = !fitsScreenWidth(panel);
    const bool offY = !fitsScreenHeight(panel);
    if ((offX && panel.width() <= screen.width()) || (offY && panel.height() <= screen.height())) {
        line += "; \"dialog-position\" puts it partly off the screen";
    }
    if (offX && panel.width() > screen.width() && !widest_section_.empty()) {
        line += "; the widest section is the " + widest_section_ + ", " + number(widest_width_) + " wide";
        if (width_left_ > 0) line += ", beside a title column of " + number(width_left_);
    }
    if (offY && panel.height() > screen.height()) {
        double tallest = 0;
        std::string name;
        for (const auto& section : view_components_) {
            if (section->frame().height() > tallest) {
                tallest = section->frame().height();
                name = section->inspect().className;
                if (name.rfind("Custom", 0) == 0) name.erase(0, 6);
            }
        }
        line += "; its " + std::to_string(view_components_.size()) + " sections are too tall";
        if (!name.empty()) line += ", the tallest a " + name + " " + number(tallest) + " high";
    }
    return line;
}

void InputDialog::addBlurEffect() {
    ui::View& root = view();
    if (ui::Screen::main().reduceTransparency()) {
        root.setBackgroundColor(ui::Color::black());
        return;
    }
    root.setBackgroundColor(ui::Color::clear());
    const std::shared_ptr<ui::BlurView>& blur = _blur_effect_view();
    blur->setFrame(root.bounds());
    blur->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    root.addSubview(blur);
}

void InputDialog::addTapRecognizerView() {
    ui::View& root = view();
    auto backdrop = std::make_shared<ui::View>(root.frame());
    backdrop->setBackgroundColor(ui::Color::clear());
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto recognizer = std::make_shared<ui::TapGestureRecognizer>([weak](ui::TapGestureRecognizer& sender) {
        if (const auto self = weak.lock()) static_cast<InputDialog&>(*self).Action(sender);
    });
    recognizer->setNumberOfTapsRequired(1);
    recognizer->setNumberOfTouchesRequired(1);
    recognizer->setDelegate(this);
    backdrop->addGestureRecognizer(std::move(recognizer));
    root.addSubview(std::move(backdrop));
}

void InputDialog::createView() {
    // Buttons of an earlier dialog are gone from the screen; forget them.
    buttons_.clear();

    // Growing by a section without a title column. A growth that leaves the width as it is
    // changes no section, so it only adds its height instead of re-laying out every section.
    const auto grow = [this](double width, double height) {
        if (width > width_) {
            recalculateComponents(width, height, 0);
        } else {
            height_ += height;
        }
    };

    // 1. The button row.
    const GetSizeHelper::Size buttons = getMinSizeOfButtonSection();
    grow(buttons.width, buttons.height);

    // 2. The least width.
    if (const auto n = numberFromTextSetting(CFG::dialog_min_width)) grow(*n, 0);

    // 3. The requested width; content that does not fit makes the dialog fail the size check.
    if (const auto n = numberFromTextSetting(CFG::dialog_width)) {
        layoutComponentsIfNeeded();
        if (*n < width_) {
            unmet_width_ = width_;
            width_ = kWidthNotMet;
        } else {
            grow(*n, 0);
        }
    }
    layoutComponentsIfNeeded();

    // 4. Vertical spacing.
    height_ += verticalSpacing();

    // 5. Position.
    const ui::Point origin = panelOrigin(view().bounds(), width_, height_);
    x_ = origin.x;
    y_ = origin.y;

    // 6. The panel.
    auto panel = std::make_shared<ui::View>(ui::Rect(x_, y_, width_, height_));
    panel->setBackgroundColor(__view_color);
    panel->layer().cornerRadius = 8;
    panel->setClipsToBounds(true);
    view_ = panel;
    view().addSubview(std::move(panel));

    // 7. The recogniser that ends editing on a tap on the panel; attached while editing.
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    keyboard_recognizer_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::TapGestureRecognizer&) {
        if (const auto self = weak.lock()) static_cast<InputDialog&>(*self).hideKeyboardIfNeeded();
    });
    keyboard_recognizer_->setNumberOfTapsRequired(1);
    keyboard_recognizer_->setNumberOfTouchesRequired(1);

    // 8. Contents, then the initial focus.
    addComponents();
    addButtons();
    checkForFocus();
}

double InputDialog::verticalSpacing() const {
    const std::size_t sections = view_components_.size();
    double height = __component_spacing * static_cast<double>(sections);
    if (Plugin::value(CFG::dialog_title)) height += __component_spacing;
    if (Plugin::value(CFG::dialog_icon)) height += __component_spacing;
    if (sections == 1) height -= __component_spacing;
    return height;
}

ui::Point InputDialog::panelOrigin(const ui::Rect& bounds, double width, double height) {
    const double centredX = bounds.width() / 2 - width / 2;
    const double centredY = bounds.height() / 2 - height / 2 - __button_default_height;
    ui::Point origin{centredX, centredY};
    if (const std::optional<Value> position = Plugin::value(CFG::dialog_position)) {
        if (const auto* text = std::get_if<std::string>(&*position)) {
            const std::vector<std::string> parts = splitLines(*text);
            if (parts.size() == 2) {
                origin.x = positionPart(parts[0], centredX);
                origin.y = positionPart(parts[1], centredY);
            }
        }
    }
    if (origin.y < 0) origin.y += __button_default_height;
    return origin;
}

void InputDialog::addComponents() {
    // Every section has been built with the dialog's final widths by the layout pass below
    // (or an earlier one after which no width changed); stacking only moves it down, which is
    // what a rebuild at the new y would show, at a fraction of the cost.
    layoutComponentsIfNeeded();
    last_y_ = __top_bottom_margin;
    const CustomComponent::DialogHandlers handlers{this, this, this};
    const std::vector<std::shared_ptr<CustomComponent>> sections = view_components_;
    for (const auto& section : sections) {
        section->placeAt(last_y_);
        section->connect(handlers);
        last_y_ += section->stackingAdvance();
        view_->addSubview(section);
    }
    selectDefaultRadioButton();
}

void InputDialog::addButtons() {
    const std::size_t n = button_names_.size();
    if (n == 0) return;
    const ui::Rect bounds = view_->bounds();
    const double W = bounds.width();
    const double H = bounds.height();

    auto line = std::make_shared<ui::View>(ui::Rect(0, H - __button_default_height, W, 1));
    line->setBackgroundColor(__separator_default_color);
    view_->addSubview(std::move(line));

    // Whole points, as the platform's button geometry; a width beyond the integers (a
    // failed requested width) is clamped rather than overflowing.
    const auto whole = [](double v) -> long long {
        if (!std::isfinite(v)) return 0;
        return static_cast<long long>(std::clamp(v, -1e15, 1e15));
    };
    const long long bw = whole(W) / static_cast<long long>(n);
    const long long y = whole(H - __button_default_height);
    const long long bh = whole(__button_default_height);
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    for (std::size_t p = 0; p < n; ++p) {
        const long long x = bw * static_cast<long long>(p);
        auto button = std::make_shared<ui::Button>(ui::Rect(static_cast<double>(x), static_cast<double>(y),
                                                            static_cast<double>(bw), static_cast<double>(bh)));
        const std::size_t index = n - 1 - p;
        button->setTitle(button_names_[index]);
        if (GetSizeHelper::isDefaultButton(static_cast<std::int64_t>(n - p))) {
            button->setTitleFont(ui::FontSpec{"Helvetica Bold", button->titleFont().size});
        }
        button->setTitleColor(__button_default_title_color);
        button->addTarget(ui::ControlEvent::touchUpInside, [weak](ui::Control& sender) {
            const auto self = weak.lock();
            auto* pressed = dynamic_cast<ui::Button*>(&sender);
            if (self && pressed) static_cast<InputDialog&>(*self).Action(*pressed);
        });
        button->setTag(static_cast<int>(index));
        view_->addSubview(button);
        buttons_.push_back(button);
        if (p > 0) {
            auto divider = std::make_shared<ui::View>(
                ui::Rect(static_cast<double>(x), H - __button_default_height, 1, __button_default_height));
            divider->setBackgroundColor(__separator_default_color);
            view_->addSubview(std::move(divider));
        }
    }
}

}  // namespace brelka
