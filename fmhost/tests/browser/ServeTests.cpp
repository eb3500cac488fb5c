// The live preview's own parts, without a server: the bounded queue of calculations typed on
// the page and the recorder (against a small real view tree standing for a dialog's sections).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/CalculationQueue.h"
#include "serve/Recorder.h"
#include "ui/Application.h"
#include "ui/Keyboard.h"
#include "ui/Responder.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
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

// A section of a dialog as the recorder reads it: its class name, one text, and the value of
// its input when it has one.
class Section : public ui::View {
public:
    Section(std::string kind, std::string role, std::string text, ui::Rect frame)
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
    auto box = std::make_shared<Section>("CustomCheckbox", "description", "Urgent", ui::Rect(100, 100, 300, 40));
    dialog->view().addSubview(box);
    auto name = std::make_shared<Section>("CustomTextField", "title", "Name:", ui::Rect(100, 200, 300, 40));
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
