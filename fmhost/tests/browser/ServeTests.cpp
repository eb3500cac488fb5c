// The live preview's own parts, without a server: what changed between two drawings of the
// screen, and the bounded queue of calculations typed on the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/CalculationQueue.h"
#include "serve/FrameDiff.h"
#include "serve/Recorder.h"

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

}  // namespace
