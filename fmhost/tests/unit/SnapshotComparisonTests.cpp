// Comparing the screen with a reviewed picture: drawings of a small panel with real text that
// differ only by anti-aliasing pass, and a control that moved, changed or went missing fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <unistd.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SnapshotComparison.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/View.h"

namespace {

using fmhost::SnapshotComparison;

// What may change between two drawings of the same small panel.
struct Panel {
    // The defaults are the reviewed drawing, and each case changes one field.
    double labelX = 20;      // the label's left edge, in points
    std::string text = "Name";
    bool withButton = true;
    double width = 240;
};

// Builds a fresh view tree on each call and renders it at `scale` pixels per point. The default
// 240x120-point panel at scale 2 gives 480x240 pixels.
std::shared_ptr<const ui::Image> draw(const Panel& p, double scale = 2) {
    ui::View root(ui::Rect(0, 0, p.width, 120));
    root.setBackgroundColor(ui::Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect(p.labelX, 16, 160, 24));
    label->setText(p.text);
    label->setFont(ui::FontSpec{"Helvetica", 17});
    root.addSubview(label);
    if (p.withButton) {
        auto button = std::make_shared<ui::Button>(ui::Rect(20, 60, 96, 40));
        button->setTitle("OK");
        button->setBackgroundColor(ui::Color::rgb255(0, 122, 255));
        root.addSubview(button);
    }
    return ui::Renderer::render(root, scale);
}

// The same pixels with every channel moved by up to `amount`, as a different rasteriser's
// rounding would.
std::shared_ptr<const ui::Image> withNoise(const ui::Image& image, int amount) {
    std::vector<std::uint8_t> px(image.rgba().begin(), image.rgba().end());
    // A fixed seed makes the same noise on every run, so a pass or failure repeats.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delta(-amount, amount);
    for (size_t i = 0; i < px.size(); ++i) {
        // In RGBA order every fourth byte is alpha, and it is left alone so only the colour
        // changes.
        if (i % 4 == 3) continue;
        // Clamped to the byte range, so for example 250 + 24 stays at 255 instead of wrapping.
        px[i] = static_cast<std::uint8_t>(std::clamp(int(px[i]) + delta(random), 0, 255));
    }
    return ui::Image::fromPixels(image.pixelWidth(), image.pixelHeight(), px);
}

TEST(SnapshotComparison, AntiAliasingNoisePasses) {
    const auto reviewed = draw({});
    struct Case {
        const char* what;
        std::shared_ptr<const ui::Image> screen;
    };
    Panel shifted;
    // 0.3 points at scale 2 is 0.6 pixels, less than one pixel, so only the anti-aliasing of the
    // text edges changes.
    shifted.labelX += 0.3;  // text edges land on other pixels, anti-aliased differently
    const Case cases[] = {
        {"the same drawing", draw({})},
        {"colour noise of up to 24 per channel", withNoise(*reviewed, 24)},
        {"text moved by a third of a point", draw(shifted)},
    };
    for (const Case& c : cases) {
        SnapshotComparison comparison(*reviewed, *c.screen);
        EXPECT_TRUE(comparison.matches()) << c.what << ": " << comparison.summary();
        // A matching comparison has an empty summary, not a report of zero differences.
        EXPECT_EQ(comparison.summary(), "") << c.what;
    }
}

TEST(SnapshotComparison, ChangedControlsFail) {
    const auto reviewed = draw({});
    Panel moved, missing, retitled;
    // 3 points is 6 pixels at scale 2, well beyond anti-aliasing.
    moved.labelX += 3;
    missing.withButton = false;
    retitled.text = "Nome";
    const std::pair<const char*, Panel> cases[] = {
        {"label moved by 3 points", moved},
        {"button missing", missing},
        {"one letter changed", retitled},
    };
    for (const auto& [what, panel] : cases) {
        const auto screen = draw(panel);
        SnapshotComparison comparison(*reviewed, *screen);
        EXPECT_FALSE(comparison.matches()) << what;
        // A failure must come from pixels that differ, not only from a size mismatch.
        EXPECT_GT(comparison.differingPixels(), 0) << what;
        EXPECT_NE(comparison.summary().find("pixels differ"), std::string::npos) << comparison.summary();
        // The difference picture marks the changed pixels in red over the faded picture.
        const auto& diff = comparison.diffRgba();
        // Four bytes per pixel, so the picture has the compared size.
        ASSERT_EQ(diff.size(), size_t(comparison.width()) * comparison.height() * 4);
        size_t red = 0;
        // A pixel counts as marked when red is 255 and green 0. The count can equal
        // differingPixels only if no faded unchanged pixel also reads that way.
        for (size_t i = 0; i < diff.size(); i += 4) red += diff[i] == 255 && diff[i + 1] == 0;
        EXPECT_EQ(std::int64_t(red), comparison.differingPixels()) << what;
    }
}

TEST(SnapshotComparison, PictureOfAnotherSizeFails) {
    Panel wider;
    // 260 points at scale 2 gives 520 pixels, and scale 1 gives the panel's 240x120. The summary
    // names the reviewed picture's size first.
    wider.width = 260;
    const struct {
        const char* what;
        std::shared_ptr<const ui::Image> screen;
        const char* summary;
    } cases[] = {
        {"another width", draw(wider), "the picture is 480x240 pixels, the screen 520x240"},
        {"another scale", draw({}, 1), "the picture is 480x240 pixels, the screen 240x120"},
    };
    const auto reviewed = draw({});
    for (const auto& c : cases) {
        SnapshotComparison comparison(*reviewed, *c.screen);
        EXPECT_FALSE(comparison.matches()) << c.what;
        EXPECT_FALSE(comparison.sameSize());
        EXPECT_EQ(comparison.summary(), c.summary);
        // Pictures of different sizes get no difference picture.
        EXPECT_TRUE(comparison.diffRgba().empty());
    }
}

TEST(SnapshotComparison, WrittenPictureReadsBackTheSame) {
    const auto screen = draw({});
    const std::vector<std::uint8_t> px(screen->rgba().begin(), screen->rgba().end());
    // The process id keeps test runs that happen at once from writing the same file.
    const auto path = std::filesystem::temp_directory_path() / ("fmhost-snapshot-" + std::to_string(::getpid()) + ".png");
    SnapshotComparison::writePng(path, screen->pixelWidth(), screen->pixelHeight(), px);
    const auto back = SnapshotComparison::readPicture(path);
    // Removed before the assertion, so a failed read still leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    SnapshotComparison comparison(*screen, *back);
    // The PNG round trip must be exact: not a single differing pixel.
    EXPECT_TRUE(comparison.matches());
    EXPECT_EQ(comparison.differingPixels(), 0);
    // With the file gone, readPicture answers nothing instead of throwing.
    EXPECT_FALSE(SnapshotComparison::readPicture(path));
}

}  // namespace
