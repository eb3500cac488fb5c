// The live preview's own parts, without a server: what changed between two drawings of the
// screen, the bounded queue of calculations typed on the page, and the recording of taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/CalculationQueue.h"
#include "serve/FrameDiff.h"
#include "serve/Recorder.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

using fmhost::FrameDiff;
using fmhost::PixelRect;

ui::Canvas blank(int w, int h) { return ui::Canvas{w, h, std::vector<std::uint32_t>(static_cast<size_t>(w) * h, 0xFF000000u)}; }

void set(ui::Canvas& c, int x, int y) { c.pixels[static_cast<size_t>(y) * c.width + x] = 0xFFFFFFFFu; }

TEST(FrameDiffTest, FindsTheChangedTilesAndNothingElse) {
    constexpr int T = FrameDiff::kTile;
    const ui::Canvas before = blank(10 * T + 5, 8 * T + 3);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;
        std::vector<PixelRect> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"one pixel", {{T + 1, 2 * T + 5}}, {{T, 2 * T, T, T}}},
        // Two tiles side by side become one rectangle; a column of tiles one tall one.
        {"a run", {{3 * T, 0}, {4 * T + 9, T - 1}}, {{3 * T, 0, 2 * T, T}}},
        {"a column", {{0, 0}, {5, T}, {7, 2 * T + 1}}, {{0, 0, T, 3 * T}}},
        // The ragged right and bottom edges are cut to the canvas.
        {"the corner", {{10 * T + 4, 8 * T + 2}}, {{10 * T, 8 * T, 5, 3}}},
        {"two apart", {{0, 0}, {9 * T, 7 * T}}, {{0, 0, T, T}, {9 * T, 7 * T, T, T}}},
    };
    for (const Case& c : cases) {
        ui::Canvas after = before;
        for (const auto& [x, y] : c.changed) set(after, x, y);
        auto got = FrameDiff::changes(before, after);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(FrameDiffTest, AScreenOfAnotherSizeOrMostlyChangedIsSentWhole) {
    const ui::Canvas before = blank(100, 80);
    EXPECT_EQ(FrameDiff::changes(ui::Canvas{}, before), (std::vector<PixelRect>{{0, 0, 100, 80}}));
    EXPECT_EQ(FrameDiff::changes(blank(80, 100), before), (std::vector<PixelRect>{{0, 0, 100, 80}}));
    ui::Canvas after = before;
    for (int y = 0; y < 80; y += 10)
        for (int x = 0; x < 100; x += 10) set(after, x, y);
    EXPECT_EQ(FrameDiff::changes(before, after), (std::vector<PixelRect>{{0, 0, 100, 80}}));
    EXPECT_TRUE(FrameDiff::changes(before, ui::Canvas{}).empty());
}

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

}  // namespace
