// The live preview's own parts, without a server: the bounded queue of calculations typed on
// the page, and the recording of what a person does (against small real view trees standing
// for a dialog's sections).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/CalculationQueue.h"
#include "serve/Recorder.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Responder.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

fmhost::Statement statement(std::string source) {
    fmhost::Statement s;
    s.source = std::move(source);
    return s;
}

TEST(CalculationQueueTest, ABoundedPushTakesAllOrNothing) {
    using Admission = fmhost::CalculationQueue::Admission;
    fmhost::CalculationQueue queue;
    EXPECT_EQ(queue.pushBounded({statement("1"), statement("2")}, 3, 100), Admission::queued);
    // Two more would make four: neither is queued.
    EXPECT_EQ(queue.pushBounded({statement("3"), statement("4")}, 3, 100), Admission::full);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.pushBounded({statement(std::string(99, 'x'))}, 3, 100), Admission::full);  // bytes
    EXPECT_EQ(queue.pushBounded({statement("5")}, 3, 100), Admission::queued);
    // What is taken frees its room.
    EXPECT_EQ(queue.take()->source, "1");
    EXPECT_EQ(queue.pushBounded({statement(std::string(97, 'y'))}, 3, 100), Admission::queued);
    EXPECT_EQ(queue.close(), 3u);
    EXPECT_EQ(queue.pushBounded({statement("6")}, 3, 100), Admission::closed);
}

TEST(RecorderTest, TextsAreWrittenAsTheScriptsLiteralsReadThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann", "\"Ann\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"two\rlines", "\"two¶lines\""},
        {"a ¶ sign", "\"a \\¶ sign\""},
        {"", "\"\""},
    };
    for (const auto& [text, literal] : cases) EXPECT_EQ(fmhost::Recorder::literal(text), literal) << text;
}

// A dialog section as the recorder meets it: it describes itself under a class name the host
// does not know, so that what is recorded can only come from the toolkit views it holds.
class Section : public ui::View {
public:
    Section(ui::Rect frame, std::vector<std::pair<std::string, std::string>> texts, std::string value)
        : ui::View(frame), texts_(std::move(texts)), value_(std::move(value)) {}
    ui::Inspection inspect() const override { return ui::Inspection{"Anything", texts_, value_, value_}; }

private:
    std::vector<std::pair<std::string, std::string>> texts_;
    std::string value_;
};

struct OneRow : ui::TableViewDataSource {
    int numberOfRows(ui::TableView&) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, int) override {
        auto cell = std::make_shared<ui::TableViewCell>("row");
        cell->textLabel().setText("Pear");
        return cell;
    }
};

TEST(RecorderTest, TheActionComesFromTheToolkitViewsOfTheSectionTapped) {
    OneRow rows;  // outlives the tables that read it
    ui::RunLoop::main().clear();
    ui::RunLoop::main().useVirtualClock();
    ui::Screen::main().setProfile(ui::ScreenProfile::ipad());
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto dialog = std::make_shared<ui::ViewController>();
    ASSERT_TRUE(root->present(dialog, false, {}));
    ui::View& panel = dialog->view();

    // A switch: a check box. A round button named by its description: a script taps that text.
    auto box = std::make_shared<Section>(ui::Rect(0, 0, 300, 40), std::vector<std::pair<std::string, std::string>>{{"description", "Urgent"}}, "0");
    box->addSubview(std::make_shared<ui::Switch>(ui::Rect(0, 0, 50, 30)));
    auto radio = std::make_shared<Section>(ui::Rect(0, 50, 300, 40), std::vector<std::pair<std::string, std::string>>{{"description", "Tea"}}, "0");
    auto circle = std::make_shared<ui::Button>(ui::Rect(0, 0, 30, 30));
    auto description = std::make_shared<ui::Label>(ui::Rect(40, 0, 200, 30));
    description->setText("Tea");
    description->setActivationTarget(circle);
    radio->addSubview(circle);
    radio->addSubview(description);
    // A button showing the section's choice after some spaces: a pop-up menu.
    auto menu = std::make_shared<Section>(ui::Rect(0, 100, 300, 40), std::vector<std::pair<std::string, std::string>>{{"title", "Size"}}, "Small");
    auto opener = std::make_shared<ui::Button>(ui::Rect(0, 0, 200, 30));
    opener->setTitle("   Small");
    menu->addSubview(opener);
    // A list, and a text input.
    auto list = std::make_shared<Section>(ui::Rect(0, 150, 300, 100), std::vector<std::pair<std::string, std::string>>{{"title", "Fruit"}}, "");
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 300, 100));
    table->setDataSource(&rows);
    list->addSubview(table);
    auto input = std::make_shared<Section>(ui::Rect(0, 260, 300, 40), std::vector<std::pair<std::string, std::string>>{{"title", "Name:"}}, "");
    input->addSubview(std::make_shared<ui::TextField>(ui::Rect(0, 0, 300, 40)));
    for (const auto& section : {box, radio, menu, list, input}) panel.addSubview(section);
    // An open menu's list, outside every section.
    auto entries = std::make_shared<ui::TableView>(ui::Rect(400, 100, 200, 100));
    entries->setDataSource(&rows);
    panel.addSubview(entries);
    window->layoutIfNeeded();

    fmhost::Recorder recorder;
    recorder.start();
    const auto tapAt = [&](ui::View& view, double dx = 5, double dy = 5) {
        recorder.tapping(*window, view.convert(ui::Point{dx, dy}, nullptr));
    };
    tapAt(*input);  // editing starts; nothing is typed
    tapAt(*box);
    tapAt(*box, 150, 15);  // beside the switch: nothing flips
    tapAt(*description);   // the text is no control either
    tapAt(*circle);
    tapAt(*opener);
    tapAt(*entries);
    tapAt(*table);
    recorder.finished("1", "{}");
    EXPECT_EQ(recorder.stop().script,
              "# Recorded in fmhost serve\n@toggle \"Urgent\"\n@tapPanel\n@tapPanel\n@tap \"Tea\"\n"
              "@select \"Size\" \"Pear\"\n@select \"Fruit\" \"Pear\"\n1\n");
    dialog->dismiss(false, {});
    ui::Application::shared().setKeyWindow(nullptr);
    ui::RunLoop::main().clear();
}

// A section holding a text input: it gives the input's text as its value.
class TypedSection : public ui::View {
public:
    TypedSection(std::string kind, std::string role, std::string text, ui::Rect frame)
        : ui::View(frame), kind_(std::move(kind)), role_(std::move(role)), text_(std::move(text)) {}
    std::shared_ptr<ui::TextField> input;
    ui::Inspection inspect() const override {
        ui::Inspection about{kind_, {{role_, text_}}, std::nullopt, std::nullopt};
        if (input) about.value = input->text();
        return about;
    }

private:
    std::string kind_, role_, text_;
};

TEST(RecorderTest, DragsAreNoTapsAndTypingIsKeptWhenTheDialogClosesByItself) {
    ui::RunLoop::main().clear();
    ui::RunLoop::main().useVirtualClock();
    ui::Screen::main().setProfile(ui::ScreenProfile::ipad());
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto app = std::make_shared<ui::ViewController>();
    window->setRootViewController(app);
    window->makeKeyAndVisible();
    auto dialog = std::make_shared<ui::ViewController>();
    ASSERT_TRUE(app->present(dialog, false));
    auto box = std::make_shared<Section>(ui::Rect(100, 100, 300, 40), std::vector<std::pair<std::string, std::string>>{{"description", "Urgent"}}, "0");
    box->addSubview(std::make_shared<ui::Switch>(ui::Rect(0, 0, 100, 40)));
    dialog->view().addSubview(box);
    auto name = std::make_shared<TypedSection>("Field", "title", "Name:", ui::Rect(100, 200, 300, 40));
    name->input = std::make_shared<ui::TextField>(ui::Rect(100, 0, 200, 40));
    name->addSubview(name->input);
    dialog->view().addSubview(name);

    fmhost::Recorder recorder;
    recorder.start();
    recorder.dialogShown();
    // A drag that ends over the check box scrolled something: no action. A tap is one.
    recorder.touching({150, 60});
    recorder.moving({150, 90});
    recorder.tapping(*window, {150, 120});
    recorder.touching({150, 120});
    recorder.tapping(*window, {150, 120});
    // The field takes the focus without a tap, the person types, and the dialog closes by itself.
    ASSERT_TRUE(name->input->becomeFirstResponder());
    ui::Keyboard::shared().type("Bo");
    recorder.typed();
    recorder.finished("Brelka_InputDialog ( \"Check\" )", "{}");
    EXPECT_EQ(recorder.stop().script,
              "# Recorded in fmhost serve\n@toggle \"Urgent\"\n@type \"Name:\" \"Bo\"\nBrelka_InputDialog ( \"Check\" )\n");

    name->input->resignFirstResponder();
    ui::RunLoop::main().runUntilIdle();
    ui::RunLoop::main().clear();
    ui::Application::shared().setKeyWindow(nullptr);
}

}  // namespace
