// The dialog controller's assembly: how the dialog and its sections grow as sections are
// added, the shared left column, the message re-wrapping, resetting, the radio group, the
// interface file, hostile input, and the deferred layout against a full re-layout after every
// addition on random sequences of sections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "StoreTestSupport.h"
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
#include "dialog/GetSizeHelper.h"
#include "dialog/InputDialog.h"
#include "store/Config.h"
#include "store/Plugin.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
#include "ui/TextMeasurer.h"

namespace brelka {
namespace {

using testing::StoreTest;

// Measures text on a single line in 15-point Helvetica. The tests use this as the expected width
// of the shared left title column, so a titled field's column is expected to equal exactly this
// measurement of its title.
double width15(const std::string& text) {
    return ui::TextMeasurer::singleLineSize(text, ui::Font("Helvetica", 15)).width;
}

// Builds an RGBA image with four bytes per pixel, every byte 0x80. The width is converted to
// size_t before multiplying, so the byte count is computed in size_t rather than int. For example,
// 32 by 24 pixels gives 3072 bytes.
std::shared_ptr<const ui::Image> solidImage(int width, int height) {
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0x80);
    return ui::Image::fromPixels(width, height, pixels);
}

template <class T>
T* sectionAt(InputDialog& dialog, std::size_t index) {
    // at() throws std::out_of_range for an index past the end. dynamic_cast returns null when the
    // section at that index is of another type, so a wrong index or type shows up as a null
    // dereference in the caller.
    return dynamic_cast<T*>(dialog._view_components().at(index).get());
}

class InputDialogTest : public StoreTest {
protected:
    // Each test starts from the reset state, not just a freshly constructed controller. The run
    // loop is emptied and moved onto a virtual clock, so queued work runs only when a test
    // advances or drains it. The radio-button list is reached through the class rather than an
    // instance, so it is cleared here to keep buttons from an earlier test out of this one.
    void SetUp() override {
        StoreTest::SetUp();
        ui::RunLoop::main().clear();
        ui::RunLoop::main().useVirtualClock();
        InputDialog::_radio_buttons().clear();
        dialog = std::make_shared<InputDialog>();
        dialog->resetUIViewController();
    }
    void TearDown() override {
        // Pending run-loop work is drained first, so work queued by the test runs while its dialog
        // still exists. Only then are the queue and the shared radio list emptied.
        ui::RunLoop::main().runUntilIdle();
        ui::RunLoop::main().clear();
        InputDialog::_radio_buttons().clear();
        StoreTest::TearDown();
    }

    std::shared_ptr<InputDialog> dialog;
};

// A new controller and a reset one must match: not blurred, next row at 20, no width, a height of
// 40, no sections, an empty panel and a close task already present.
TEST_F(InputDialogTest, StartsAndResetsToAnEmptyDialog) {
    auto fresh = std::make_shared<InputDialog>();
    for (InputDialog* d : {fresh.get(), dialog.get()}) {
        EXPECT_FALSE(d->_enable_blur());
        EXPECT_EQ(d->_last_y(), 20);
        EXPECT_EQ(d->_width(), 0);
        EXPECT_EQ(d->_width_left(), 0);
        EXPECT_EQ(d->_height(), 40);
        EXPECT_TRUE(d->_view_components().empty());
        EXPECT_TRUE(d->_view()->subviews().empty());
        EXPECT_TRUE(d->_close_dialog_task());
    }

    // Puts something into every piece of state that a reset is expected to clear, including a
    // subview and a background on the root view.
    dialog->set_enable_blur(true);
    dialog->set_button_names({"OK", "Cancel"});
    dialog->set_buttons({std::make_shared<ui::Button>()});
    dialog->addTitleComponent("Welcome");
    dialog->addRadioButtonComponent("One", false);
    dialog->addTextFieldComponent("Name", false, "");
    dialog->view().addSubview(dialog->_view());
    dialog->view().setBackgroundColor(ui::Color::black());
    const auto oldPanel = dialog->_view();
    const auto task = ui::WorkItem::make([] {});
    dialog->set_close_dialog_task(task);

    // The reset builds a new panel, empties the shared radio list and cancels the close task that
    // was set before it. It leaves the buttons in place, as the message on the last check states.
    dialog->resetUIViewController();
    EXPECT_FALSE(dialog->_enable_blur());
    EXPECT_EQ(dialog->_width(), 0);
    EXPECT_EQ(dialog->_width_left(), 0);
    EXPECT_EQ(dialog->_height(), 40);
    EXPECT_TRUE(dialog->_view_components().empty());
    EXPECT_TRUE(dialog->_button_names().empty());
    EXPECT_TRUE(InputDialog::_radio_buttons().empty());
    EXPECT_NE(dialog->_view(), oldPanel);
    EXPECT_TRUE(dialog->view().subviews().empty());
    EXPECT_EQ(dialog->view().backgroundColor(), ui::Color::clear());
    EXPECT_TRUE(task->isCancelled());
    EXPECT_EQ(dialog->_buttons().size(), 1u) << "the buttons stay until the next window is built";

    // One dark blur view serves every dialog.
    ASSERT_TRUE(InputDialog::_blur_effect_view());
    // Two calls return the same pointer, so the blur view is built once and shared, not made per
    // call.
    EXPECT_EQ(InputDialog::_blur_effect_view(), InputDialog::_blur_effect_view());
    EXPECT_EQ(InputDialog::_blur_effect_view()->style(), ui::BlurStyle::dark);
}

TEST_F(InputDialogTest, SectionsGrowTheDialogByTheirMeasuredSize) {
    // A 32 by 24 icon widens the dialog to 64, which is 16 points of margin on each side. Its view
    // is placed at x 16, and the dialog's height grows from the empty 40 by the icon's 24.
    const auto icon = solidImage(32, 24);
    dialog->addIconComponent(icon);
    EXPECT_EQ(dialog->_width(), 32 + 32);
    EXPECT_EQ(dialog->_height(), 40 + 24);
    EXPECT_EQ(sectionAt<CustomIcon>(*dialog, 0)->_view_width, 64);
    EXPECT_EQ(sectionAt<CustomIcon>(*dialog, 0)->_icon_view->frame(), ui::Rect(16, 0, 32, 24));

    dialog->addTitleComponent("Account");
    const auto title = GetSizeHelper::getMinSizeOfTitleSection("Account");
    // The dialog's width is the widest section so far, so a title only widens it when its measured
    // minimum exceeds the icon's 64.
    EXPECT_EQ(dialog->_width(), std::max(64.0, title.width));
    EXPECT_EQ(dialog->_height(), 40 + 24 + title.height);

    // A check box adds the switch height, whatever its description measures.
    dialog->addCheckboxComponent("", true);
    // The description is empty here, yet the height still grows by 31.
    EXPECT_EQ(dialog->_height(), 40 + 24 + title.height + 31);

    // A separator takes the dialog's width as it is when it is added.
    const double before = dialog->_width();
    dialog->addSeparatorComponent();
    EXPECT_EQ(dialog->_width(), before);
    // The separator is the fourth section, at index 3. Its frame is fixed at the width it found
    // and a height of 21.
    EXPECT_EQ(sectionAt<CustomSeparator>(*dialog, 3)->frame(), ui::Rect(0, 0, before, 21));
    EXPECT_EQ(dialog->_height(), 40 + 24 + title.height + 31 + 21);

    // Every full-width section follows the widest one.
    dialog->addTextAreaComponent("", 4, "");
    const double wide = dialog->_width();
    // After the text area widens the dialog, the earlier title and icon are stretched to the new
    // width as well. This is the full-width rule being checked.
    EXPECT_EQ(sectionAt<CustomTitle>(*dialog, 1)->frame().width(), wide);
    EXPECT_EQ(sectionAt<CustomIcon>(*dialog, 0)->frame().width(), wide);
    // A four-line text area is expected to come out 83 tall.
    EXPECT_EQ(sectionAt<CustomTextArea>(*dialog, 4)->frame().height(), 83);
}

TEST_F(InputDialogTest, ACheckBoxFollowsTheLeftColumnOfALaterTitledField) {
    // The long description is chosen so that the check box alone sets the dialog's width.
    dialog->addCheckboxComponent("Send me the monthly newsletter and occasional offers", false);
    const double checkboxWidth = dialog->_width();
    const double nameWidth = width15("Name");
    // The check box must be wider than the name plus 150 and 37. Otherwise the text field would
    // set the width, and the sums below would not hold.
    ASSERT_GT(checkboxWidth, nameWidth + 150 + 37) << "the check box must be the widest section";

    dialog->addTextFieldComponent("Name", false, "");
    EXPECT_DOUBLE_EQ(dialog->_width_left(), nameWidth);
    // A left column adds to the width rather than fitting inside it. With a check box 400 wide and
    // a 40-wide column, the dialog becomes 440.
    EXPECT_DOUBLE_EQ(dialog->_width(), checkboxWidth + nameWidth);
    const auto* checkbox = sectionAt<CustomCheckbox>(*dialog, 0);
    EXPECT_DOUBLE_EQ(checkbox->_width_left, nameWidth);
    EXPECT_DOUBLE_EQ(checkbox->_width, dialog->_width());
    EXPECT_DOUBLE_EQ(checkbox->frame().width(), nameWidth + dialog->_width());
    // The switch is pushed right by the column, then by the 16-point margin and a 5-point gap.
    EXPECT_DOUBLE_EQ(checkbox->_checkbox->frame().x(), nameWidth + 16 + 5);
}

TEST_F(InputDialogTest, TitledFieldsShareTheWidestTitleColumn) {
    dialog->addTextFieldComponent("Name", false, "");
    dialog->addTextFieldComponent("Email address", false, "");
    dialog->addMenuComponent("Size", "Pick", {"S", "M", "L"}, {"S", "M", "L"});
    dialog->addLinkButtonComponent("Terms", "https://example.org");
    // The column is set by the widest title among the titled sections. The assert makes sure
    // "Email address" really is wider than "Name", so the test shows the column growing.
    const double column = width15("Email address");
    ASSERT_GT(column, width15("Name"));
    EXPECT_DOUBLE_EQ(dialog->_width_left(), column);

    const auto* name = sectionAt<CustomTextField>(*dialog, 0);
    const auto* email = sectionAt<CustomTextField>(*dialog, 1);
    const auto* menu = sectionAt<CustomMenu>(*dialog, 2);
    const auto* link = sectionAt<CustomLinkButton>(*dialog, 3);
    for (double titleWidth : {name->_title_width, email->_title_width, menu->_title_width}) {
        EXPECT_DOUBLE_EQ(titleWidth, column);
    }
    // Every input starts after the 16-point margin, the shared column and a 5-point gap. This
    // holds for the link button too, although its title width is not checked.
    const double inputX = 16 + column + 5;
    EXPECT_DOUBLE_EQ(name->_textfield->frame().x(), inputX);
    EXPECT_DOUBLE_EQ(email->_textfield->frame().x(), inputX);
    EXPECT_DOUBLE_EQ(menu->_button->frame().x(), inputX);
    EXPECT_DOUBLE_EQ(link->_link_button->frame().x(), inputX);
    EXPECT_DOUBLE_EQ(name->frame().width(), dialog->_width());
}

TEST_F(InputDialogTest, AMessageIsWrappedAgainWhenALeftColumnAppears) {
    // A fixed 600 by 800 screen makes the message wrap at a known width, so the measured heights
    // do not depend on the host.
    ui::ScreenProfile profile = ui::ScreenProfile::ipad();
    profile.size = ui::Size{600, 800};
    ui::Screen::main().setProfile(profile);
    const std::string message =
        "Please fill in the form below. Every field is checked before the dialog closes.";
    const std::string title = "A long title for the first field";

    dialog->addMessageComponent(message);
    // With no left column yet, the dialog holds only the message, so its height is the empty 40
    // plus the message.
    const double alone = GetSizeHelper::getMinSizeOfMessageSection(message).height;
    EXPECT_DOUBLE_EQ(dialog->_height(), 40 + alone);

    dialog->addTextFieldComponent(title, false, "");
    // Once a 15-point title opens a column, the message is measured again against that column. The
    // assert makes sure the column really costs the message extra lines.
    const double rewrapped = GetSizeHelper::recalculateHeight(message, width15(title));
    ASSERT_GT(rewrapped, alone);
    // The field itself adds 30 here.
    EXPECT_DOUBLE_EQ(dialog->_height(), 40 + rewrapped + 30);
    auto* section = sectionAt<CustomMessage>(*dialog, 0);
    EXPECT_DOUBLE_EQ(section->_height, rewrapped);
    // The rebuild that wrapped it again still showed the height it had before; the next
    // one shows the new height.
    EXPECT_DOUBLE_EQ(section->frame().height(), alone);
    // Adding any later section triggers the next rebuild, which is what the comment above
    // describes.
    dialog->addSeparatorComponent();
    EXPECT_DOUBLE_EQ(sectionAt<CustomMessage>(*dialog, 0)->frame().height(), rewrapped);
    EXPECT_DOUBLE_EQ(dialog->_height(), 40 + rewrapped + 30 + 21);
}

TEST_F(InputDialogTest, CaptionDescriptionsFollowTheLeftColumnToo) {
    // A caption's description is re-wrapped in the same way. Both its stored total height and its
    // frame follow the column at once, unlike the message above.
    ui::ScreenProfile profile = ui::ScreenProfile::ipad();
    profile.size = ui::Size{600, 800};
    ui::Screen::main().setProfile(profile);
    const std::string description = "A description long enough to wrap once the column widens a lot.";
    dialog->addCaptionComponent("Hint", description);
    dialog->addTextFieldComponent("A really rather long field title", false, "");
    const double column = width15("A really rather long field title");
    const double wrapped = GetSizeHelper::recalculateHeight(description, column);
    const auto* caption = sectionAt<CustomCaption>(*dialog, 0);
    EXPECT_DOUBLE_EQ(caption->_title_width, column);
    EXPECT_DOUBLE_EQ(caption->_total_height, wrapped);
    EXPECT_DOUBLE_EQ(caption->frame().height(), wrapped);
    EXPECT_DOUBLE_EQ(dialog->_height(), 40 + wrapped + 30);
}

TEST_F(InputDialogTest, TheLastRadioButtonAskingForItIsSelectedByDefault) {
    // Two buttons ask to be the default. The check below expects the later one to win and the
    // earlier request to be dropped.
    dialog->addRadioButtonComponent("A", false);
    dialog->addRadioButtonComponent("B", true);
    dialog->addRadioButtonComponent("C", true);
    ASSERT_EQ(InputDialog::_radio_buttons().size(), 3u);
    InputDialog::selectDefaultRadioButton();
    // Selection goes through the run loop, so the virtual clock is advanced one step before the
    // values are read. The same applies to deselecting below.
    ui::RunLoop::main().advance(1);
    std::vector<bool> selected;
    for (const auto& button : InputDialog::_radio_buttons()) selected.push_back(button->_current_value);
    EXPECT_EQ(selected, (std::vector<bool>{false, false, true}));

    InputDialog::deselectAllRadioButtons();
    ui::RunLoop::main().advance(1);
    for (const auto& button : InputDialog::_radio_buttons()) EXPECT_FALSE(button->_current_value);
}

TEST_F(InputDialogTest, TextFieldEditingIsReportedToTheController) {
    dialog->addTextFieldComponent("Name", false, "Ann");
    // A reference to the section's input. It stays valid only while the section exists.
    const auto& input = sectionAt<CustomTextField>(*dialog, 0)->_textfield;
    input->sendActions(ui::ControlEvent::editingDidBegin);
    // Beginning an edit records the input as the active one, changing it leaves that as it is, and
    // ending the edit clears it back to null.
    EXPECT_EQ(dialog->_currently_active_textfield(), input);
    input->sendActions(ui::ControlEvent::editingChanged);
    input->sendActions(ui::ControlEvent::editingDidEnd);
    EXPECT_EQ(dialog->_currently_active_textfield(), nullptr);

    // The input may outlive the controller; its actions then do nothing.
    const std::shared_ptr<ui::TextField> kept = input;
    dialog.reset();
    // This must not crash and has no effect to check. The controller is gone, so its actions do
    // nothing.
    kept->sendActions(ui::ControlEvent::editingDidBegin);
}

// Every kind of section answers the closing dialog and the view tree's readers alike: the
// numbered value and display text a close stores are what inspect() showed, the icon, title
// and message take no number, and the other display sections count with empty texts.
TEST_F(InputDialogTest, TheStoredResultsAreWhatEachSectionReports) {
    dialog->addIconComponent(solidImage(8, 8));
    dialog->addTitleComponent("Title");
    dialog->addMessageComponent("Message");
    dialog->addCaptionComponent("Caption", "Described");
    dialog->addCheckboxComponent("Check", true);
    dialog->addRadioButtonComponent("Radio", false);
    dialog->addTextFieldComponent("Field", false, "typed");
    dialog->addTextAreaComponent("Area", 2, "written");
    dialog->addMenuComponent("Menu", "Green", {"Red", "-", "Green"}, {"r", "g"});
    dialog->addListComponent("List", {"Apple", "Pear"}, {"a", "p"}, 2, 2);
    dialog->addImageComponent("Image", solidImage(4, 4));
    dialog->addLinkButtonComponent("Link", "https://example.org");
    dialog->addSeparatorComponent();

    // counted marks a section that takes a number in the stored results. value and text are what
    // inspect() reports, and empty means the section reports none.
    struct Expected {
        const char* className;
        bool counted;
        std::optional<std::string> value;
        std::optional<std::string> text;
    };
    // The menu is expected to give "g" for "Green", even though "Green" is the third title and "g"
    // the second value. The "-" title is expected to take no value.
    const std::vector<Expected> expected = {
        {"CustomIcon", false, std::nullopt, std::nullopt},
        {"CustomTitle", false, std::nullopt, std::nullopt},
        {"CustomMessage", false, std::nullopt, std::nullopt},
        {"CustomCaption", true, std::nullopt, std::nullopt},
        {"CustomCheckbox", true, "1", "1"},
        {"CustomRadioButton", true, "0", "0"},
        {"CustomTextField", true, "typed", "typed"},
        {"CustomTextArea", true, "written", "written"},
        {"CustomMenu", true, "g", "Green"},
        {"CustomList", true, "p", "Pear"},
        {"CustomImage", true, std::nullopt, std::nullopt},
        {"CustomLinkButton", true, std::nullopt, std::nullopt},
        {"CustomSeparator", true, std::nullopt, std::nullopt},
    };
    const auto& sections = dialog->_view_components();
    ASSERT_EQ(sections.size(), expected.size());
    // Pairs of value and display text, in section order, for counted sections only. A missing
    // value or text becomes an empty string, which is what the stored entries are compared
    // against.
    std::vector<std::pair<std::string, std::string>> numbered;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const ui::Inspection seen = sections[i]->inspect();
        SCOPED_TRACE(seen.className);
        EXPECT_EQ(seen.className, expected[i].className);
        EXPECT_EQ(seen.value, expected[i].value);
        EXPECT_EQ(seen.display, expected[i].text);
        EXPECT_EQ(sections[i]->collect().counted, expected[i].counted);
        if (expected[i].counted) numbered.emplace_back(seen.value.value_or(""), seen.display.value_or(""));
    }

    // After this call, each counted section n is expected under value_n and text_n, starting from
    // 1. For example, the caption is 1 with empty texts and the check box is 2 with "1".
    dialog->prepareGetSetDirectory();
    std::string allValues;
    std::string allText;
    for (std::size_t n = 1; n <= numbered.size(); ++n) {
        SCOPED_TRACE(n);
        const std::optional<Value> value = Plugin::value("value_" + std::to_string(n));
        const std::optional<Value> text = Plugin::value("text_" + std::to_string(n));
        ASSERT_TRUE(value && text);
        EXPECT_EQ(valueAsText(*value), numbered[n - 1].first);
        EXPECT_EQ(valueAsText(*text), numbered[n - 1].second);
        // The combined entries join the numbered ones with a carriage return. The first two
        // sections give "" and then "\r1", so the combined values begin "\r1\r0".
        allValues += (n > 1 ? "\r" : "") + numbered[n - 1].first;
        allText += (n > 1 ? "\r" : "") + numbered[n - 1].second;
    }
    // With ten counted sections, value_11 must not exist, so nothing is numbered past the last
    // counted section.
    EXPECT_FALSE(Plugin::value("value_" + std::to_string(numbered.size() + 1)).has_value());
    EXPECT_EQ(valueAsText(*Plugin::value(CFG::dialog_all_values)), allValues);
    EXPECT_EQ(valueAsText(*Plugin::value(CFG::dialog_all_text)), allText);
}

TEST_F(InputDialogTest, TheInterfaceFileDescribesTheRootView) {
    // The controller is built below from this folder with the interface name. The file's name is
    // fixed, and each case writes or removes that one file.
    const auto folder = std::filesystem::temp_directory_path() / "brelka-dialog-interface";
    std::filesystem::create_directories(folder);
    // Each write opens a new stream, which truncates the file, so no earlier case's text can
    // remain in it.
    const auto write = [&](const std::string& text) { std::ofstream(folder / "InputDialog.json") << text; };
    const ui::Rect screen = ui::Screen::main().bounds();
    const unsigned flexible = ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight;

    struct Case {
        std::string file;  // empty: no file at all
        ui::Color background;
        ui::Rect frame;
        unsigned mask;
    };
    // The expected defaults for a root view are a clear background, the screen's bounds and
    // flexible width and height. A missing file, broken JSON and a top level that is not an object
    // must all give those defaults. A valid colour on a 0 to 255 scale becomes 0 to 1, so 255
    // gives 1. The last case mixes a component out of range, a string, a short colour, a negative
    // width and an exponent too large for a double. It expects both colour and frame to fall back,
    // and the mask stays flexible because that key is absent.
    const std::vector<Case> cases = {
        {"", ui::Color::clear(), screen, flexible},
        {"{ not json", ui::Color::clear(), screen, flexible},
        {"[1, 2]", ui::Color::clear(), screen, flexible},
        {R"({"rootView": {"backgroundColor": [255, 0, 0, 255], "frame": [0, 0, 100, 50],
             "autoresizingMask": ["flexibleWidth"]}})",
         ui::Color{1, 0, 0, 1}, ui::Rect(0, 0, 100, 50), ui::autoresizingFlexibleWidth},
        {R"({"rootView": {"backgroundColor": [300, "x", 0], "frame": [0, 0, -5, 1e999]}})",
         ui::Color::clear(), screen, flexible},
    };
    for (const auto& c : cases) {
        // Removing the file first makes the empty-text case really mean "no file". Without it, the
        // previous case's file would still be there.
        std::filesystem::remove(folder / "InputDialog.json");
        if (!c.file.empty()) write(c.file);
        auto controller = std::make_shared<InputDialog>(InputDialog::kInterfaceName, folder);
        EXPECT_EQ(controller->view().backgroundColor(), c.background) << c.file;
        EXPECT_EQ(controller->view().frame(), c.frame) << c.file;
        EXPECT_EQ(controller->view().autoresizingMask(), c.mask) << c.file;
    }
    std::filesystem::remove_all(folder);

    // The shipped file gives the same root view as no file.
    auto shipped = std::make_shared<InputDialog>();
    EXPECT_EQ(shipped->view().backgroundColor(), ui::Color::clear());
    EXPECT_EQ(shipped->view().frame(), screen);
    EXPECT_FALSE(shipped->shouldAutorotate());
}

// --- hostile input

void expectFiniteTree(const ui::View& view, const std::string& where) {
    // An ASSERT inside a void helper ends only this helper, so the calling test goes on to the
    // next section. The path label grows by "/child" per level, which shows where the first bad
    // frame sits.
    const ui::Rect f = view.frame();
    for (double v : {f.x(), f.y(), f.width(), f.height()}) {
        ASSERT_TRUE(std::isfinite(v)) << where;
    }
    for (const auto& child : view.subviews()) expectFiniteTree(*child, where + "/child");
}

TEST_F(InputDialogTest, HostileInputKeepsEveryFrameFinite) {
    // Ten thousand wide letters make one very long string. The largest and smallest 64-bit counts
    // stand in for line and row numbers, alongside null images, empty menus and value lists that
    // do not match their titles.
    const std::string huge(10000, 'W');
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    dialog->addIconComponent(solidImage(1, 1));
    dialog->addIconComponent(nullptr);
    dialog->addTitleComponent(huge);
    dialog->addMessageComponent("");
    dialog->addMessageComponent(huge);
    dialog->addCaptionComponent(huge, huge);
    dialog->addCaptionComponent("", "");
    dialog->addCheckboxComponent("", false);
    dialog->addRadioButtonComponent(huge, false);
    dialog->addTextFieldComponent(huge, true, huge, "", false, false);
    dialog->addTextFieldComponent("", false, "");
    dialog->addTextAreaComponent("", most, "");
    dialog->addTextAreaComponent(huge, std::numeric_limits<std::int64_t>::min(), huge);
    dialog->addMenuComponent("", "", {}, {});
    dialog->addMenuComponent(huge, huge, {huge, "-", ""}, {huge, "-", ""});
    dialog->addListComponent("", {""}, {""}, most, most);
    dialog->addListComponent(huge, {huge}, {"x"}, -most, 0);
    dialog->addImageComponent("", solidImage(1, 1));
    dialog->addImageComponent(huge, solidImage(8000, 8000));
    dialog->addImageComponent("", nullptr);
    dialog->addLinkButtonComponent("", "");
    dialog->addLinkButtonComponent(huge, huge);
    dialog->addSeparatorComponent();

    for (double v : {dialog->_width(), dialog->_width_left(), dialog->_height()}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_GE(dialog->_width(), width15(huge));
    const auto& sections = dialog->_view_components();
    // There are 23 calls above and 23 sections, so each call is expected to add a section,
    // including those given a null image or empty lists.
    ASSERT_EQ(sections.size(), 23u);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        expectFiniteTree(*sections[i], "section " + std::to_string(i));
    }
}

// --- deferred layout against a full re-layout after every addition

using Step = std::function<void(InputDialog&)>;

// Builds a list of additions from the generator. Every draw happens in the same order on each pass
// whatever kind is chosen, so a seed always gives the same steps. Each step captures its strings
// and numbers by value, so replaying it on two dialogs gives both the same input.
std::vector<Step> randomSections(std::mt19937& random, std::size_t count,
                                 const std::shared_ptr<const ui::Image>& image) {
    const std::vector<std::string> words = {
        "",      "OK",   "Name",        "Email address", "Notes",
        "A somewhat longer title here", "x", "Postal code",
        "This description is long enough that it has to wrap over several lines in a dialog."};
    // The empty string and the long sentence are in the pool, so both empty titles and
    // descriptions that wrap over several lines come up.
    const auto word = [&] { return words[random() % words.size()]; };
    std::vector<Step> steps;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string a = word();
        const std::string b = word();
        // Counts run from 0 to 5, so zero-line text areas and lists appear too.
        const auto n = static_cast<std::int64_t>(random() % 6);
        const bool flag = random() % 2 == 0;
        // The thirteen kinds are numbered as the tags in describe(); the default case is the
        // separator, kind 12.
        switch (random() % 13) {
        case 0: steps.push_back([image](InputDialog& d) { d.addIconComponent(image); }); break;
        case 1: steps.push_back([a](InputDialog& d) { d.addTitleComponent(a); }); break;
        case 2: steps.push_back([a, b](InputDialog& d) { d.addMessageComponent(a + " " + b + " " + a); }); break;
        case 3: steps.push_back([a, b](InputDialog& d) { d.addCaptionComponent(a, b + " " + b); }); break;
        case 4: steps.push_back([a, flag](InputDialog& d) { d.addCheckboxComponent(a, flag); }); break;
        case 5: steps.push_back([a, flag](InputDialog& d) { d.addRadioButtonComponent(a, flag); }); break;
        case 6: steps.push_back([a, b, flag](InputDialog& d) { d.addTextFieldComponent(a, flag, b); }); break;
        case 7: steps.push_back([a, b, n](InputDialog& d) { d.addTextAreaComponent(a, n, b); }); break;
        case 8:
            steps.push_back([a, b](InputDialog& d) { d.addMenuComponent(a, b, {"Red", "-", b}, {"Red", "-", b}); });
            break;
        case 9:
            steps.push_back([a, b, n](InputDialog& d) { d.addListComponent(a, {b, "Pear"}, {"b", "p"}, n, n); });
            break;
        case 10: steps.push_back([a, image](InputDialog& d) { d.addImageComponent(a, image); }); break;
        case 11: steps.push_back([a](InputDialog& d) { d.addLinkButtonComponent(a, "https://example.org"); }); break;
        default: steps.push_back([](InputDialog& d) { d.addSeparatorComponent(); }); break;
        }
    }
    return steps;
}

// Every geometry field of a section, its frame and its direct inner views' frames.
std::vector<double> describe(ui::View& section) {
    // A tag from 0 to 12 comes before each section's own fields. As a result, two sections of
    // different kinds at the same index give different numbers even when their sizes agree.
    std::vector<double> out;
    const auto add = [&](std::initializer_list<double> values) { out.insert(out.end(), values); };
    if (auto* s = dynamic_cast<CustomIcon*>(&section)) add({0, s->_width, s->_view_width, s->_height});
    if (auto* s = dynamic_cast<CustomTitle*>(&section)) add({1, s->_width, s->_height});
    if (auto* s = dynamic_cast<CustomMessage*>(&section)) add({2, s->_width, s->_height});
    if (auto* s = dynamic_cast<CustomCaption*>(&section))
        add({3, s->_title_width, s->_total_width, s->_title_height, s->_total_height});
    if (auto* s = dynamic_cast<CustomCheckbox*>(&section)) add({4, s->_width_left, s->_width, s->_height});
    if (auto* s = dynamic_cast<CustomRadioButton*>(&section)) add({5, s->_width_left, s->_width, s->_height});
    if (auto* s = dynamic_cast<CustomTextField*>(&section)) add({6, s->_title_width, s->_total_width, s->_height});
    if (auto* s = dynamic_cast<CustomTextArea*>(&section))
        add({7, s->_title_width, s->_total_width, s->_title_height, s->_total_height});
    if (auto* s = dynamic_cast<CustomMenu*>(&section)) add({8, s->_title_width, s->_total_width, s->_height});
    if (auto* s = dynamic_cast<CustomList*>(&section)) add({9, s->_title_width, s->_total_width, s->_height});
    if (auto* s = dynamic_cast<CustomImage*>(&section))
        add({10, s->_title_width, s->_total_width, s->_image_width, s->_total_height});
    if (auto* s = dynamic_cast<CustomLinkButton*>(&section)) add({11, s->_width_left, s->_width, s->_height});
    if (auto* s = dynamic_cast<CustomSeparator*>(&section)) add({12, s->_width, s->_height});
    const auto addFrame = [&](const ui::Rect& r) { add({r.x(), r.y(), r.width(), r.height()}); };
    addFrame(section.frame());
    // The number of inner views is written before their frames. If one tree has an extra view, the
    // lengths differ instead of the frames shifting silently.
    out.push_back(static_cast<double>(section.subviews().size()));
    for (const auto& inner : section.subviews()) addFrame(inner->frame());
    return out;
}

std::vector<double> describe(InputDialog& dialog) {
    // The dialog's width, left column, height and section count come first, followed by each
    // section's numbers in order.
    std::vector<double> out = {dialog._width(), dialog._width_left(), dialog._height(),
                               static_cast<double>(dialog._view_components().size())};
    for (const auto& section : dialog._view_components()) {
        const auto part = describe(*section);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST_F(InputDialogTest, DeferredLayoutEndsWhereAFullReLayoutAfterEveryAdditionEnds) {
    // A fixed 700 by 900 screen keeps the wrapping the same on every run.
    ui::ScreenProfile profile = ui::ScreenProfile::ipad();
    profile.size = ui::Size{700, 900};
    ui::Screen::main().setProfile(profile);
    const auto image = solidImage(40, 30);
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Each seed gives between 1 and 24 additions.
        const auto steps = randomSections(random, 1 + random() % 24, image);

        auto reference = std::make_shared<InputDialog>();
        reference->resetUIViewController();
        // The reference lays everything out again after each addition. The other controller keeps
        // the deferred default, which the assert below confirms.
        reference->setLayoutDeferred(false);
        auto deferred = std::make_shared<InputDialog>();
        deferred->resetUIViewController();
        ASSERT_TRUE(deferred->isLayoutDeferred());

        for (const auto& step : steps) {
            step(*reference);
            step(*deferred);
            // Now and then somebody looks in the middle of filling.
            if (random() % 5 == 0) {
                EXPECT_NEAR(deferred->_height(), reference->_height(), 1e-6) << "seed " << seed;
            }
        }
        const auto expected = describe(*reference);
        const auto actual = describe(*deferred);
        // The lengths must agree before comparing value by value, or the indexes would line up the
        // wrong fields.
        ASSERT_EQ(actual.size(), expected.size()) << "seed " << seed;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_NEAR(actual[i], expected[i], 1e-6) << "seed " << seed << ", value " << i;
        }
        // Both dialogs and all seeds add to the same shared radio list, so it is emptied before
        // the next seed.
        InputDialog::_radio_buttons().clear();
    }
}

}  // namespace
}  // namespace brelka
