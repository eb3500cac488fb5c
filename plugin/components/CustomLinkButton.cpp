/*
 * Builds a link component whose button is underlined, left-aligned and drawn in the link colour. A
 * tap goes through scheduleOpening, which opens the link later on the main queue. The constructor
 * and updateSize both end in addButton; updateSize first detaches the previous button. openUrl
 * reaches the same helper directly, and collect counts the item without a value.
 */
#include "components/CustomLinkButton.h"

#include "dialog/Constants.h"
#include "ui/Application.h"
#include "ui/MainQueue.h"

namespace brelka {

namespace {

// Opaque pure blue in RGBA, used both for the attributed text and for the title colour.
constexpr ui::Color kLinkColor{0, 0, 1, 1};

void scheduleOpening(const std::optional<std::string>& link) {
    // An unset link opens nothing and schedules nothing.
    if (!link) return;
    // The URL is copied into the block, so the block does not depend on the optional or the
    // component when it runs.
    ui::MainQueue::async([url = *link] { ui::Application::shared().openURL(url); });
}

}  // namespace

CustomLinkButton::CustomLinkButton(std::string title, std::string link, double x, double y,
                                   double width_left, double width, double height)
    : LeftColumnComponent(x, y, width_left, width, height),
      _title(std::move(title)),
      _link(std::move(link)) {
    setFrame(ui::Rect(x, y, width_left + width, height));
    addButton();
}

CustomLinkButton::~CustomLinkButton() = default;

void CustomLinkButton::addButton() {
    // With no left column, the button spans _width starting at the margin.
    ui::Rect frame(__left_right_margin, 0, _width, _height);
    if (_width_left != 0) {
        // With a left column, the button starts after it and the spacing and loses that column's
        // width; e.g. _width 300 and _width_left 100 give a 200-wide button.
        frame = ui::Rect(__left_right_margin + _width_left + __component_horizontal_spacing, 0,
                         _width - _width_left, _height);
    }
    _link_button = std::make_shared<ui::Button>(frame);
    ui::TextRun run;
    // If _title has been cleared, value_or gives an empty title.
    run.text = _title.value_or(std::string());
    run.font = ui::FontSpec::system(__link_button_default_font_size);
    run.color = kLinkColor;
    run.underline = true;
    _link_button->setAttributedTitle(ui::AttributedText{{run}});
    _link_button->setTitleColor(kLinkColor);
    _link_button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
    // The action holds the link itself rather than the component, so a button that someone
    // keeps beyond the component's life still opens its link and touches nothing freed. Every
    // build makes a new button, so it always carries the current link.
    _link_button->addTarget(ui::ControlEvent::touchUpInside,
                            [link = _link](ui::Control&) { scheduleOpening(link); });
    addSubview(_link_button);
}

void CustomLinkButton::openUrl(ui::Control&) { scheduleOpening(_link); }

void CustomLinkButton::updateSize() {
    _link_button->removeFromSuperview();
    setFrame(ui::Rect(_x, _y, _width_left + _width, _height));
    addButton();
}

CustomComponent::Collected CustomLinkButton::collect() const { return {true, std::nullopt, std::nullopt}; }

ui::Inspection CustomLinkButton::inspect() const {
    // An unset title or link shows as an empty string.
    return inspection("CustomLinkButton",
                      {{"title", _title.value_or(std::string())}, {"link", _link.value_or(std::string())}});
}

}  // namespace brelka
