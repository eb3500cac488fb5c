// Rendering the view tree: a small dialog of real controls compared with reviewed reference
// images at 1x and 2x, text drawn exactly where it is measured, the dark blur really blurring
// what is behind it, and clear errors for drawings that cannot be made.
//
// To review a change in the drawing on purpose, run the tests with BRELKA_UPDATE_REFERENCES=1:
// the references are rewritten; look at them before committing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ui/BlurView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Switch.h"
#include "ui/TextField.h"
#include "ui/TextMeasurer.h"
#include "ui/TextView.h"
#include "ui/RunLoop.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace {

using namespace ui;

// Title colour of the Cancel and OK buttons in both dialogs below, so the references show one
// shared tint.
const Color kBlue = Color::rgb255(0, 122, 255);

// Builds a Label from a frame, text, font and alignment, with left alignment by default; text and
// font are taken by value and moved in, so callers may pass temporaries.
std::shared_ptr<Label> label(Rect frame, std::string text, FontSpec font, TextAlignment alignment = TextAlignment::left) {
    auto l = std::make_shared<Label>(frame);
    l->setText(std::move(text));
    l->setFont(std::move(font));
    l->setTextAlignment(alignment);
    return l;
}

// A 24 x 24 icon: a blue disc with a white bar, made pixel by pixel.
std::shared_ptr<const Image> icon() {
    // RGBA bytes in row-major order, 24 * 24 * 4 = 2304 of them, all zero to start.
    std::vector<std::uint8_t> px(24 * 24 * 4);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            std::uint8_t* p = &px[(y * 24 + x) * 4];
            // Distance from the pixel's centre to the icon's centre at (12, 12); the 0.5 samples
            // the pixel centre, so pixel (0, 12) gives 11.5 and falls outside the disc.
            const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
            // A 4-wide, 14-high band covering columns 10 to 13 and rows 5 to 18; its farthest
            // corner is about 7 from the centre, so the whole bar lies inside the disc.
            const bool bar = x >= 10 && x < 14 && y >= 5 && y < 19;
            // Bar pixels are white; the rest are (0, 122, 255), the same blue as kBlue, and alpha
            // alone decides which of them show.
            p[0] = bar ? 255 : 0;
            p[1] = bar ? 255 : 122;
            p[2] = 255;
            // A hard edge with no anti-aliasing: fully opaque below radius 11 and fully
            // transparent beyond it, so the square's corners draw nothing.
            p[3] = d < 11 ? 255 : 0;
        }
    }
    return Image::fromPixels(24, 24, px);
}

// A sign-in dialog over a busy background, dimmed by a dark blur: the controls a dialog uses.
struct Scene {
    // The whole scene is 400 x 320 points, so references are 400 x 320 pixels at 1x and 800 x 640
    // at 2x.
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 400, 320));
    // Kept as a member so the destructor can resign the field that the constructor made first
    // responder.
    std::shared_ptr<TextField> name;

    // Subviews draw in the order they are added, so this order matters: header, title and stripes
    // first, then the blur over all of them, then the panel, which stays sharp above the blur.
    Scene() {
        window->setBackgroundColor(Color::white());
        auto header = std::make_shared<View>(Rect(0, 0, 400, 44));
        header->setBackgroundColor(Color::rgb255(247, 247, 247));
        window->addSubview(header);
        window->addSubview(label(Rect(0, 0, 400, 44), "Customers", FontSpec{"Helvetica Bold", 17}, TextAlignment::center));
        // Six 20-point stripes at y = 60, 100, ..., 260, green for even i and orange for odd i,
        // give the blur strong edges to soften.
        for (int i = 0; i < 6; ++i) {
            auto stripe = std::make_shared<View>(Rect(0, 60 + 40 * i, 400, 20));
            stripe->setBackgroundColor(i % 2 ? Color::rgb255(255, 149, 0) : Color::rgb255(52, 199, 89));
            window->addSubview(stripe);
        }
        // Covers the whole window and is added after the header and stripes, so only they are
        // blurred; any view added after it is drawn on top, unblurred.
        window->addSubview(std::make_shared<BlurView>(BlurStyle::dark, Rect(0, 0, 400, 320)));

        // Child frames below are in the panel's own coordinates; most controls span 16 to 304, a
        // 16-point margin inside its 320-point width.
        auto panel = std::make_shared<View>(Rect(40, 20, 320, 280));
        panel->setBackgroundColor(Color::rgb255(237, 237, 237));
        panel->layer().cornerRadius = 13;
        panel->layer().shadowOpacity = 0.4;
        panel->layer().shadowRadius = 8;
        panel->layer().shadowOffset = {0, 4};
        window->addSubview(panel);

        // At x = 148 the 24-point icon ends at 172, centring it on 160, half the panel's width.
        auto iconView = std::make_shared<ImageView>(icon());
        iconView->setFrame(Rect(148, 12, 24, 24));
        panel->addSubview(iconView);
        panel->addSubview(label(Rect(16, 40, 288, 24), "Sign in", FontSpec{"Helvetica Bold", 20}, TextAlignment::center));
        auto message = label(Rect(16, 66, 288, 36), "Enter your name and password to open the customer file.",
                             FontSpec{"Helvetica", 15}, TextAlignment::center);
        // Zero lets the message wrap within its 36-point-high box instead of staying on one line.
        message->setNumberOfLines(0);
        panel->addSubview(message);

        panel->addSubview(label(Rect(16, 110, 80, 30), "Name", FontSpec{"Helvetica", 15}));
        // Starts 5 points right of the 80-wide title label, which ends at 96, and ends at 101 +
        // 203 = 304, on the right margin.
        name = std::make_shared<TextField>(Rect(101, 110, 203, 30));
        name->setBorderStyle(TextBorderStyle::roundedRect);
        name->setFont(FontSpec{"Helvetica", 15});
        name->setText("Ada Lovelace");
        panel->addSubview(name);

        panel->addSubview(label(Rect(16, 146, 80, 30), "Password", FontSpec{"Helvetica", 15}));
        auto password = std::make_shared<TextField>(Rect(101, 146, 203, 30));
        password->setBorderStyle(TextBorderStyle::roundedRect);
        password->setFont(FontSpec{"Helvetica", 15});
        // No text, so the field draws its placeholder instead.
        password->setPlaceholder("Required");
        panel->addSubview(password);

        panel->addSubview(label(Rect(16, 182, 200, 31), "Remember me", FontSpec{"Helvetica", 15}));
        // 253 + 51 = 304: switches align with the text fields' right edge.
        auto on = std::make_shared<Switch>(Rect(253, 182, 51, 31));
        on->setOn(true);
        on->setOnTintColor(Color::rgb255(64, 155, 249));
        panel->addSubview(on);

        // A radio button built from plain views: a corner radius of 11, half of the 22-point side,
        // makes it a circle.
        auto radio = std::make_shared<View>(Rect(16, 218, 22, 22));
        radio->layer().cornerRadius = 11;
        radio->layer().borderWidth = 1;
        radio->layer().borderColor = Color::rgb255(199, 199, 199);
        radio->setBackgroundColor(Color::white());
        // The 10-point dot at (6, 6) has its centre at 11, the middle of the 22-point circle, and
        // radius 5 rounds it fully.
        auto dot = std::make_shared<View>(Rect(6, 6, 10, 10));
        dot->layer().cornerRadius = 5;
        dot->setBackgroundColor(Color::rgb255(64, 155, 249));
        radio->addSubview(dot);
        panel->addSubview(radio);
        panel->addSubview(label(Rect(43, 218, 150, 22), "Read only", FontSpec{"Helvetica", 15}));
        // Left in its default state, so the picture shows a switch next to the one set on.
        auto off = std::make_shared<Switch>(Rect(253, 214, 51, 31));
        panel->addSubview(off);

        // A 1-point line at y = 250 and a divider at x = 160 split the bottom 30 points; the
        // buttons start at y = 251 and x = 0 and 161, so they never cover the lines.
        auto line = std::make_shared<View>(Rect(0, 250, 320, 1));
        line->setBackgroundColor(Color::rgb255(199, 199, 199));
        panel->addSubview(line);
        auto divider = std::make_shared<View>(Rect(160, 250, 1, 30));
        divider->setBackgroundColor(Color::rgb255(199, 199, 199));
        panel->addSubview(divider);
        auto cancel = std::make_shared<Button>(Rect(0, 251, 160, 29));
        cancel->setTitle("Cancel");
        cancel->setTitleFont(FontSpec{"Helvetica", 18});
        cancel->setTitleColor(kBlue);
        panel->addSubview(cancel);
        auto ok = std::make_shared<Button>(Rect(161, 251, 159, 29));
        ok->setTitle("OK");
        ok->setTitleFont(FontSpec{"Helvetica Bold", 18});
        ok->setTitleColor(kBlue);
        panel->addSubview(ok);

        // The window is made key and visible before the field becomes first responder, so the
        // rendering shows the name field being edited.
        window->makeKeyAndVisible();
        name->becomeFirstResponder();
    }
    // Undoes the constructor's becomeFirstResponder before the scene is destroyed.
    ~Scene() { name->resignFirstResponder(); }
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
// caller reports as a missing reference.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Compares a rendering with a reference PNG: same size, few differing pixels and a small mean
// difference, so that font rasteriser updates pass and real drawing changes do not.
void expectMatchesReference(View& root, double scale, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(UI_TEST_DATA) / name;
    // Only the exact value "1" rewrites the reference before it is read back, so that run compares
    // against the fresh file; any other value leaves the files alone.
    if (const char* update = std::getenv("BRELKA_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        Renderer::writePng(root, path, scale);
    }
    const auto bytes = readFile(path);
    // ASSERT returns from this helper only; the calling test goes on to its next reference.
    ASSERT_FALSE(bytes.empty()) << "missing reference " << path;
    const auto reference = Image::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(reference);
    const auto actual = Renderer::render(root, scale);
    // Sizes must match exactly; scale multiplies the points, so a 400 x 320 root at scale 2 must
    // give 800 x 640.
    ASSERT_EQ(actual->pixelWidth(), reference->pixelWidth());
    ASSERT_EQ(actual->pixelHeight(), reference->pixelHeight());
    const auto actualPixels = actual->pixels();
    const auto referencePixels = reference->pixels();
    const auto a = actualPixels->rgba();
    const auto b = referencePixels->rgba();
    size_t differing = 0;
    double total = 0;
    // For each pixel, the worst of its four channel differences, alpha included, decides whether
    // it counts as differing; every channel's difference also adds to the running total.
    for (size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int d = std::abs(int(a[i + c]) - int(b[i + c]));
            worst = std::max(worst, d);
            total += d;
        }
        // More than 48 out of 255 in any channel marks a real change; smaller shifts only add to
        // the mean.
        if (worst > 48) ++differing;
    }
    // For an 800 x 640 picture there are 512000 pixels, so at most 1536 may differ strongly, and
    // the mean difference over all 2048000 channel values must stay at or below 1.
    const double pixels = static_cast<double>(a.size() / 4);
    EXPECT_LE(differing / pixels, 0.003) << name;
    EXPECT_LE(total / a.size(), 1.0) << name;
}

// The same scene is checked against two separate references, at 1x and at 2x.
TEST(RendererTest, ControlsMatchTheReviewedReferences) {
    Scene scene;
    expectMatchesReference(*scene.window, 1, "controls@1x.png");
    expectMatchesReference(*scene.window, 2, "controls@2x.png");
}

// A dialog in the shape the plug-in builds: a title, a wrapped message, a titled text field
// being typed in, and two buttons. Every text is the caller's.
struct TextDialog {
    // A 320 x 250 window with a title from y 16 to 40, the message from 46 to 136, the field row
    // from 150 to 180 and the buttons from 200 to 250.
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 250));
    std::shared_ptr<TextField> field;

    // Arguments are used in the order title, message, field title, value, cancel title, OK title,
    // which is the order of each case's texts below.
    TextDialog(const std::string& title, const std::string& message, const std::string& fieldTitle,
               const std::string& value, const std::string& cancelTitle, const std::string& okTitle) {
        window->setBackgroundColor(Color::rgb255(237, 237, 237));
        window->addSubview(label(Rect(16, 16, 288, 24), title, FontSpec{"Helvetica Bold", 20}, TextAlignment::center));
        auto text = label(Rect(16, 46, 288, 90), message, FontSpec{"Helvetica", 15});
        text->setNumberOfLines(0);
        window->addSubview(text);
        // Right-aligned, so the field title ends next to the field at x = 101, whatever its
        // length.
        window->addSubview(label(Rect(16, 150, 80, 30), fieldTitle, FontSpec{"Helvetica", 15}, TextAlignment::right));
        field = std::make_shared<TextField>(Rect(101, 150, 203, 30));
        field->setBorderStyle(TextBorderStyle::roundedRect);
        field->setFont(FontSpec{"Helvetica", 15});
        field->setText(value);
        window->addSubview(field);
        // The 1-point line sits at y = 199, just above the buttons and the divider, which start at
        // 200.
        auto line = std::make_shared<View>(Rect(0, 199, 320, 1));
        line->setBackgroundColor(Color::rgb255(199, 199, 199));
        window->addSubview(line);
        auto divider = std::make_shared<View>(Rect(160, 200, 1, 50));
        divider->setBackgroundColor(Color::rgb255(199, 199, 199));
        window->addSubview(divider);
        auto cancel = std::make_shared<Button>(Rect(0, 200, 160, 50));
        cancel->setTitle(cancelTitle);
        cancel->setTitleFont(FontSpec{"Helvetica", 18});
        cancel->setTitleColor(kBlue);
        window->addSubview(cancel);
        auto ok = std::make_shared<Button>(Rect(161, 200, 159, 50));
        ok->setTitle(okTitle);
        ok->setTitleFont(FontSpec{"Helvetica Bold", 18});
        ok->setTitleColor(kBlue);
        window->addSubview(ok);
        window->makeKeyAndVisible();
        field->becomeFirstResponder();
    }
    // Resigns the field made first responder in the constructor.
    ~TextDialog() { field->resignFirstResponder(); }
};

TEST(RendererTest, ScriptsAndEmojiMatchTheReviewedReferences) {
    struct Case {
        const char* reference;
        std::vector<std::string> texts;  // title, message, field title, value, cancel, OK
    };
    // Arabic and Hebrew paragraphs run right to left with their numbers left to right; the
    // mixed one starts in English, so it runs left to right with the Hebrew reversed inside;
    // emoji are in colour, the family and the flag one picture each.
    const std::string arabicMessage =
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83. \xD8\xA3\xD8\xAF\xD8\xAE\xD9\x84 "
        "\xD8\xB1\xD9\x82\xD9\x85 \xD8\xA7\xD9\x84\xD8\xB7\xD9\x84\xD8\xA8 2024 \xD9\x84\xD9\x84\xD9\x85\xD8\xAA\xD8\xA7\xD8\xA8\xD8\xB9\xD8\xA9. "
        "\xD8\xB4\xD9\x83\xD8\xB1\xD8\xA7 \xD9\x84\xD9\x83!";
    const std::string hebrewMessage =
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D. \xD7\x94\xD7\x96\xD7\x9F \xD7\x90\xD7\xAA \xD7\x9E\xD7\xA1\xD7\xA4\xD7\xA8 "
        "\xD7\x94\xD7\x94\xD7\x96\xD7\x9E\xD7\xA0\xD7\x94 (12345) \xD7\x95\xD7\x9C\xD7\x97\xD7\xA5 \xD7\xA2\xD7\x9C "
        "\xD7\x90\xD7\x99\xD7\xA9\xD7\x95\xD7\xA8.";
    // Each case names its reference and gives the dialog's six texts; all are drawn at 2x only.
    const Case cases[] = {
        {"dialog-arabic@2x.png",
         {"\xD8\xAA\xD8\xA3\xD9\x83\xD9\x8A\xD8\xAF \xD8\xA7\xD9\x84\xD8\xB7\xD9\x84\xD8\xA8",
                    arabicMessage, "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD9\x85",
                    "\xD8\xB3\xD8\xA7\xD8\xB1\xD8\xA9 \xD8\xB9\xD9\x84\xD9\x8A",
                    "\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1", "\xD9\x85\xD9\x88\xD8\xA7\xD9\x81\xD9\x82"}},
        {"dialog-hebrew@2x.png",
         {"\xD7\x90\xD7\x99\xD7\xA9\xD7\x95\xD7\xA8 \xD7\x94\xD7\x96\xD7\x9E\xD7\xA0\xD7\x94", hebrewMessage,
                    "\xD7\xA9\xD7\x9D", "\xD7\x93\xD7\x95\xD7\x93 \xD7\x9B\xD7\x94\xD7\x9F",
                    "\xD7\x91\xD7\x99\xD7\x98\xD7\x95\xD7\x9C", "\xD7\x90\xD7\x99\xD7\xA9\xD7\x95\xD7\xA8"}},
        {"dialog-mixed@2x.png",
         {"Order \xD7\x94\xD7\x96\xD7\x9E\xD7\xA0\xD7\x94 42",
                    "Ship order 42 to \xD7\xAA\xD7\x9C \xD7\x90\xD7\x91\xD7\x99\xD7\x91 and "
                    "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9 by 3 May; "
                    "\xD7\x94\xD7\x9E\xD7\x97\xD7\x99\xD7\xA8 120 \xE2\x82\xAA \xD7\x9B\xD7\x95\xD7\x9C\xD7\x9C "
                    "\xD7\x9E\xD7\xA2\xD7\x9E.",
                    "Name", "Ada \xD7\x9C\xD7\x95\xD7\x99", "Cancel", "OK"}},
        {"dialog-emoji@2x.png",
         {"Delivery \xF0\x9F\x9A\x9A \xF0\x9F\x8E\x89",
                    "Your parcel \xF0\x9F\x93\xA6 is on its way \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD to the family "
                    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 in \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA. "
                    "Rate us: \xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90 \xE2\x98\xBA\xEF\xB8\x8F",
                    "Note", "Thanks \xF0\x9F\x99\x8F", "Later \xE2\x8F\xB0", "OK \xE2\x9C\x85"}},
    };
    // A fresh dialog per case, destroyed at the end of each pass; SCOPED_TRACE labels any failure
    // with the reference name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const auto& t = c.texts;
        TextDialog dialog(t[0], t[1], t[2], t[3], t[4], t[5]);
        expectMatchesReference(*dialog.window, 2, c.reference);
    }
}

// Rows as the dialog's lists and menus make them: white rows of text with the selected row
// highlighted; "-" rows of a menu are 2-point bars in the separator grey.
struct Choices : TableViewDataSource, TableViewDelegate {
    // Row texts; a row whose text is exactly "-" is drawn as a bar.
    std::vector<std::string> items;
    // Index of the row drawn with white text; -1 matches no row.
    int selected = -1;

    int numberOfRows(TableView&) override { return static_cast<int>(items.size()); }
    // Bars are 2 high and rows 40, so the menu's height of 5 * 40 + 2 * 2 fits five rows and two
    // bars.
    double heightForRow(TableView&, int row) override { return isBar(row) ? 2 : 40; }
    // row must be within the items: the table asks only for rows below numberOfRows.
    bool isBar(int row) const { return items[static_cast<size_t>(row)] == "-"; }
    // A dequeued cell keeps the settings of the row it last showed, so both branches set the text,
    // background and selected background; a cell used for a bar can then serve a text row, and the
    // reverse.
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, int row) override {
        auto cell = table.dequeueReusableCell("cell");
        if (!cell) cell = std::make_shared<TableViewCell>("cell");
        cell->textLabel().setFont(FontSpec{"Helvetica", 15});
        if (isBar(row)) {
            cell->textLabel().setText("");
            cell->setBackgroundColor(Color::rgb255(199, 199, 199));
            // With no selected background view, a bar shows no highlight.
            cell->setSelectedBackgroundView(nullptr);
            return cell;
        }
        cell->textLabel().setText(items[static_cast<size_t>(row)]);
        // White text is chosen from `selected`, not from the cell's selection state, so it reads
        // on the blue highlight.
        cell->textLabel().setTextColor(row == selected ? Color::white() : Color::black());
        cell->setBackgroundColor(Color::white());
        // A new highlight view is made for every call, not shared between cells.
        auto highlight = std::make_shared<View>();
        highlight->setBackgroundColor(Color::rgb255(17, 108, 214));
        cell->setSelectedBackgroundView(std::move(highlight));
        return cell;
    }
};

TEST(RendererTest, ListsAndMenusMatchTheReviewedReferences) {
    // Cleared and switched to a virtual clock, so the scroll indicator's opacity depends only on
    // the advance calls made here.
    RunLoop::main().clear();
    RunLoop::main().useVirtualClock();
    // A list of six colours, three in sight, scrolled to its selected last row: the indicator
    // shows that there is more above.
    {
        Choices colours;
        // Six 40-point rows make 240 points of content in a 120-point table.
        colours.items = {"Red", "Green", "Blue", "Yellow", "Violet", "Black"};
        colours.selected = 5;
        auto root = std::make_shared<View>(Rect(0, 0, 240, 140));
        root->setBackgroundColor(Color::rgb255(237, 237, 237));
        auto table = std::make_shared<TableView>(Rect(20, 10, 200, 120));
        table->setRowHeight(40);
        table->setDataSource(&colours);
        table->setDelegate(&colours);
        table->layer().borderWidth = 1;
        table->layer().borderColor = Color::rgb255(199, 199, 199);
        root->addSubview(table);
        // Scrolls so that row 5, at 200 to 240, ends at the table's bottom edge: content offset
        // 240 - 120 = 120.
        table->selectRow(5, false, ScrollPosition::bottom);
        // The reference is taken 0.5 seconds of virtual time after the scroll, so the picture
        // holds the indicator at the opacity that time gives.
        RunLoop::main().advance(0.5);
        expectMatchesReference(*root, 2, "list-scrolled@2x.png");
        // Once it has faded, the picture differs only where the indicator was.
        RunLoop::main().advance(ScrollView::kIndicatorHold + ScrollView::kIndicatorFade);
        const auto faded = Renderer::render(*root, 2);
        // Clearing the run loop drops pending timers, so the flash is rendered at full opacity
        // without any fade running.
        RunLoop::main().clear();
        table->flashScrollIndicators();
        const auto shown = Renderer::render(*root, 2);
        const auto fadedPixels = faded->pixels();
        const auto shownPixels = shown->pixels();
        const auto a = fadedPixels->rgba();
        const auto b = shownPixels->rgba();
        int differing = 0;
        int outside = 0;
        // Only RGB is compared; alpha differences are ignored.
        for (int y = 0; y < faded->pixelHeight(); ++y) {
            for (int x = 0; x < faded->pixelWidth(); ++x) {
                const size_t i = (static_cast<size_t>(y) * faded->pixelWidth() + x) * 4;
                if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
                    ++differing;
                    // At 2x, x = 424 is 8 points left of the table's right edge at 220; every
                    // change must lie to the right of that, in the strip where the indicator runs.
                    if (x < 2 * (220 - 8)) ++outside;
                }
            }
        }
        // More than 50 changed pixels shows the indicator was really drawn and then really faded.
        EXPECT_GT(differing, 50);
        EXPECT_EQ(outside, 0);
        // The table holds plain pointers to `colours`; they are cleared before the block ends and
        // `colours` goes away.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    // An open menu: rows in one table with rounded corners, and its "-" entries as thin bars.
    {
        Choices times;
        // Seven items, two of them bars, laid out as 5 * 40 + 2 * 2 points.
        times.items = {"Morning", "Afternoon", "-", "Evening", "Night", "-", "Never"};
        times.selected = 3;
        auto root = std::make_shared<View>(Rect(0, 0, 240, 230));
        root->setBackgroundColor(Color::rgb255(237, 237, 237));
        // Height 204 equals the sum of all row heights, so every row is in sight and nothing
        // scrolls.
        auto table = std::make_shared<TableView>(Rect(20, 10, 200, 5 * 40 + 2 * 2));
        // With no separators, the "-" bars are the only divisions between rows.
        table->setSeparatorStyle(TableSeparatorStyle::none);
        table->setDataSource(&times);
        table->setDelegate(&times);
        table->setBackgroundColor(Color::white());
        table->layer().cornerRadius = 5;
        table->layer().borderWidth = 1;
        table->layer().borderColor = Color::rgb255(199, 199, 199);
        root->addSubview(table);
        // Row 3 lies at 82 to 122: two 40-point rows and one 2-point bar come before it.
        table->selectRow(3);
        expectMatchesReference(*root, 2, "menu-separators@2x.png");
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    // Cleared again so no timer from this test stays on the main run loop.
    RunLoop::main().clear();
}

// left and top start at 1 << 30 and right and bottom at -1, so the first inked pixel sets all
// four; with no ink, right stays -1, which callers check for.
struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// The box of the pixels that differ from white.
Ink inkOf(const Image& image) {
    Ink ink;
    const auto pixels = image.pixels();
    const auto px = pixels->rgba();
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const std::uint8_t* p = &px[(static_cast<size_t>(y) * image.pixelWidth() + x) * 4];
            // A pixel counts as ink when any of R, G or B is below 200; alpha is not looked at.
            if (p[0] < 200 || p[1] < 200 || p[2] < 200) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

TEST(RendererTest, TextIsDrawnWithinItsMeasuredBox) {
    struct Case {
        const char* text;
        const char* font;
        double size;
        double overhang = 1;  // pixels a glyph may reach past the box
    };
    const Case cases[] = {{"OK", "Helvetica Bold", 18},
                          {"Cancel", "Helvetica", 18},
                          {"Wide WWWWWW text", "Helvetica", 15},
                          {"こんにちは", "Helvetica", 15},
                          {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 OK", "Helvetica", 15},
                          {"\xF0\x9F\x9A\x9A\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "Helvetica", 15},
                          // No face has this character: the replacement character is drawn,
                          // from a face a little taller than the primary one.
                          {"\xF4\x8F\xBF\xBD", "Helvetica", 15, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same name and size as the FontSpec given to the label, so the measured box is the
        // one the label draws into.
        const Font font(c.font, c.size);
        const Size measured = TextMeasurer::singleLineSize(c.text, font);
        for (double scale : {1.0, 2.0}) {
            // The root is 10 points wider than the measured text on each side, and the label at
            // (10, 5) is exactly the measured size.
            auto root = std::make_shared<View>(Rect(0, 0, std::ceil(measured.width) + 20, 40));
            root->setBackgroundColor(Color::white());
            root->addSubview(label(Rect(10, 5, measured.width, measured.height), c.text, FontSpec{c.font, c.size}));
            const Ink ink = inkOf(*Renderer::render(*root, scale));
            // Glyphs stay inside their advances, give or take a pixel of anti-aliasing and side
            // bearing; and they fill most of the measured width.
            EXPECT_GE(ink.left, std::floor(10 * scale) - 1);
            // For example, a width of 30.4 at 2x allows ink up to column ceil(80.8) + 1 = 82.
            EXPECT_LE(ink.right, std::ceil((10 + measured.width) * scale) + 1);
            // With the same 30.4 at 2x, the ink must span at least 51.68, so 52 columns.
            EXPECT_GE(ink.right - ink.left + 1, 0.85 * measured.width * scale);
            // overhang is 1 pixel for most cases and 2 for the replacement character.
            EXPECT_GE(ink.top, std::floor(5 * scale) - c.overhang);
            EXPECT_LE(ink.bottom, std::ceil((5 + measured.height) * scale) + c.overhang);
        }
    }
}

TEST(RendererTest, LongTitlesAreCutWithinTheirLabel) {
    struct Case {
        int lines;
        double height;
    };
    // One line in an 18-point box, two lines in 36, and 0 (no limit) in 36, where the box height
    // alone cuts the text.
    for (const Case& c : {Case{1, 18}, Case{2, 36}, Case{0, 36}}) {
        SCOPED_TRACE(c.lines);
        auto root = std::make_shared<View>(Rect(0, 0, 200, 60));
        root->setBackgroundColor(Color::white());
        auto title = label(Rect(10, 10, 80, c.height), "A title much too long for its label", FontSpec{"Helvetica", 15});
        title->setNumberOfLines(c.lines);
        root->addSubview(title);
        const Ink ink = inkOf(*Renderer::render(*root, 2));
        // 19 = 2 * 10 - 1: the label's left edge at 2x, less one pixel.
        EXPECT_GE(ink.left, 19);
        // 181: the label's right edge at 90 points, at 2x, plus one pixel.
        EXPECT_LE(ink.right, 2 * 90 + 1);
        EXPECT_GE(ink.right, 2 * 70);  // filled up to the ellipsis, not left short
        // For the 36-point cases: 2 * (10 + 36) + 1 = 93 pixels.
        EXPECT_LE(ink.bottom, 2 * (10 + c.height) + 1);
    }
}

TEST(RendererTest, TextViewsDrawEveryWrappedLine) {
    auto root = std::make_shared<View>(Rect(0, 0, 200, 120));
    root->setBackgroundColor(Color::white());
    auto area = std::make_shared<TextView>(Rect(0, 0, 200, 120));
    area->setBackgroundColor(Color::white());
    area->setFont(FontSpec{"Helvetica", 15});
    area->setText("Deliver to the back door of the warehouse, not to the shop at the front.");
    root->addSubview(area);
    const Ink ink = inkOf(*Renderer::render(*root, 1));
    // Three lines or more, not none.
    ASSERT_GE(ink.right, 0);
    // The ASSERT above stops an empty drawing before bottom - top is taken from the starting
    // values.
    EXPECT_GE(ink.bottom - ink.top, 2 * Font("Helvetica", 15).lineHeight());
}

TEST(RendererTest, NaturalAlignmentFollowsTheParagraphsDirection) {
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    struct Case {
        std::string text;
        TextAlignment alignment;
        bool atRight;
    };
    // Natural alignment follows the text's direction; an explicit left or right is kept as asked.
    const Case cases[] = {
        {hebrew, TextAlignment::natural, true},
        {"Hello", TextAlignment::natural, false},
        {hebrew, TextAlignment::left, false},  // an alignment asked for stays
        {"Hello", TextAlignment::right, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = std::make_shared<View>(Rect(0, 0, 300, 30));
        root->setBackgroundColor(Color::white());
        root->addSubview(label(Rect(0, 0, 300, 30), c.text, FontSpec{"Helvetica", 15}, c.alignment));
        const Ink ink = inkOf(*Renderer::render(*root, 1));
        ASSERT_GE(ink.right, 0);
        // In a 300-wide label, right-aligned ink must start past 200 and left-aligned ink must end
        // before 100.
        if (c.atRight) {
            EXPECT_GT(ink.left, 200);
        } else {
            EXPECT_LT(ink.right, 100);
        }
    }
}

TEST(RendererTest, TheCaretOfRightToLeftTextSitsAtItsLogicalEnd) {
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    struct Case {
        std::string text;
        bool caretAtLeft;
    };
    for (const Case& c : {Case{hebrew + " " + hebrew, true}, Case{"Hello", false}}) {
        SCOPED_TRACE(c.text);
        auto window = std::make_shared<Window>(Rect(0, 0, 200, 40));
        window->setBackgroundColor(Color::white());
        // Right-aligned, so left-to-right text ends at the right edge and its caret sits there.
        auto field = std::make_shared<TextField>(Rect(0, 0, 200, 40));
        field->setFont(FontSpec{"Helvetica", 15});
        field->setTextAlignment(TextAlignment::right);
        field->setText(c.text);
        window->addSubview(field);
        window->makeKeyAndVisible();
        // The caret is drawn only while the field is first responder, so the rendering is made
        // between these two calls.
        field->becomeFirstResponder();
        const auto image = Renderer::render(*window, 1);
        field->resignFirstResponder();
        // The caret is the only tinted ink: find its column.
        const auto pixels = image->pixels();
        const auto px = pixels->rgba();
        int caret = -1;
        // Scans row 20, the middle of the 40-high field, from the left; white background and black
        // text fail the test of blue above 150 with red below 150.
        for (int x = 0; x < image->pixelWidth() && caret < 0; ++x) {
            const std::uint8_t* p = &px[(20 * static_cast<size_t>(image->pixelWidth()) + x) * 4];
            if (p[2] > 150 && p[0] < 150) caret = x;
        }
        ASSERT_GE(caret, 0);
        const double width = TextMeasurer::singleLineSize(c.text, Font("Helvetica", 15)).width;
        if (c.caretAtLeft) {
            // For right-to-left text aligned right, the logical end is the text's left edge at 200
            // - width, within 12 pixels.
            EXPECT_NEAR(caret, 200 - width, 12);
        } else {
            // For left-to-right text the caret sits near the right edge: past column 188.
            EXPECT_GT(caret, 200 - 12);
        }
    }
}

TEST(RendererTest, DarkBlurBlursAndDarkensWhatIsBehind) {
    // Black and white halves under a dark blur that covers the right half of the canvas.
    auto root = std::make_shared<View>(Rect(0, 0, 200, 100));
    root->setBackgroundColor(Color::white());
    // Black at 0 to 100, white at 100 to 150 and black at 150 to 200; the blur covers 100 to 200.
    auto black = std::make_shared<View>(Rect(0, 0, 100, 100));
    black->setBackgroundColor(Color::black());
    root->addSubview(black);
    auto edge = std::make_shared<View>(Rect(150, 0, 50, 100));
    edge->setBackgroundColor(Color::black());
    root->addSubview(edge);
    root->addSubview(std::make_shared<BlurView>(BlurStyle::dark, Rect(100, 0, 100, 100)));
    const auto image = Renderer::render(*root, 1);
    // Reads the red channel at (x, y) in the 200-pixel-wide 1x image.
    auto red = [&](int x, int y) { return int(image->pixels()->rgba()[(static_cast<size_t>(y) * 200 + x) * 4]); };
    EXPECT_LT(red(10, 50), 5);                  // left of the blur: untouched black
    EXPECT_GT(red(110, 50), 60);                // white behind the blur shows, darkened
    EXPECT_LT(red(110, 50), 120);
    EXPECT_LT(red(195, 50), 40);                // black behind the blur stays dark
    // Across the sharp black/white edge at x = 150 the blur leaves a gradient.
    EXPECT_GT(red(146, 50), red(154, 50) + 10);
    // Near the edge, white spreads into the black, so 154 is lighter than 195, far from the edge.
    EXPECT_GT(red(154, 50), red(195, 50));
}

TEST(RendererTest, HiddenAndTransparentViewsAreNotDrawn) {
    auto root = std::make_shared<View>(Rect(0, 0, 30, 10));
    root->setBackgroundColor(Color::white());
    // All three squares are black: the first is drawn plainly, the second hidden and the third at
    // half alpha.
    const Color colours[] = {Color::black(), Color::black(), Color::black()};
    std::shared_ptr<View> views[3];
    for (int i = 0; i < 3; ++i) {
        views[i] = std::make_shared<View>(Rect(10 * i, 0, 10, 10));
        views[i]->setBackgroundColor(colours[i]);
        root->addSubview(views[i]);
    }
    views[1]->setHidden(true);
    views[2]->setAlpha(0.5);
    const auto image = Renderer::render(*root, 1);
    // Red channel of row 5 in the 30-pixel-wide image.
    auto red = [&](int x) { return int(image->pixels()->rgba()[(5 * 30 + x) * 4]); };
    EXPECT_EQ(red(5), 0);
    EXPECT_EQ(red(15), 255);
    // Half-transparent black over white gives 255 * 0.5 = 127.5, so 128 within 2.
    EXPECT_NEAR(red(25), 128, 2);
}

TEST(RendererTest, AbsurdGeometryDrawsNothingInsteadOfBreakingTheRest) {
    auto root = std::make_shared<View>(Rect(0, 0, 20, 10));
    root->setBackgroundColor(Color::white());
    const double nan = std::nan("");
    // Each view is a black label showing "x" with one absurd value set by setUp, which receives it
    // as a View.
    auto add = [&](Rect frame, auto&& setUp) {
        auto v = std::make_shared<Label>(frame);
        v->setBackgroundColor(Color::black());
        v->setText("x");
        setUp(*v);
        root->addSubview(v);
    };
    // NaN width.
    add(Rect(0, 0, nan, 5), [](View&) {});
    // A frame far too large for any pixel buffer.
    add(Rect(0, 0, 1e300, 1e300), [](View&) {});
    // NaN corner radius.
    add(Rect(0, 0, 10, 10), [&](View& v) { v.layer().cornerRadius = nan; });
    // A visible shadow with a blur radius of 1e12.
    add(Rect(0, 0, 10, 10), [&](View& v) {
        v.layer().shadowOpacity = 1;
        v.layer().shadowRadius = 1e12;
    });
    // A visible shadow with a NaN x offset.
    add(Rect(0, 0, 10, 10), [&](View& v) {
        v.layer().shadowOpacity = 1;
        v.layer().shadowOffset = {nan, 1};
    });
    // NaN alpha.
    add(Rect(0, 0, 10, 10), [&](View& v) { v.setAlpha(nan); });
    // The last view must still be drawn: nothing before it broke the drawing.
    auto last = std::make_shared<View>(Rect(10, 0, 10, 10));
    // Pure red, with components from 0 to 1.
    last->setBackgroundColor(Color{1, 0, 0, 1});
    root->addSubview(last);
    const auto image = Renderer::render(*root, 1);
    // Pixel (15, 5) lies inside the last view at 10 to 20; red 255 and green 0 show it was drawn
    // over whatever the earlier views left.
    const std::uint8_t* p = &image->pixels()->rgba()[(5 * 20 + 15) * 4];
    EXPECT_EQ(int(p[0]), 255);
    EXPECT_EQ(int(p[1]), 0);
}

TEST(RendererTest, RefusesDrawingsThatCannotBeMade) {
    auto small = std::make_shared<View>(Rect(0, 0, 10, 10));
    // Scales 0, 0.5, 5, NaN and infinity all throw, while 1 and 2 are used throughout.
    for (double scale : {0.0, 0.5, 5.0, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(scale);
        EXPECT_THROW(Renderer::render(*small, scale), RenderError);
    }
    // 100000 x 100000 points at scale 1 would be 10^10 pixels.
    auto huge = std::make_shared<View>(Rect(0, 0, 100000, 100000));
    EXPECT_THROW(Renderer::renderPng(*huge, 1), RenderError);
    // A path in a directory that does not exist makes writing fail with RenderError.
    EXPECT_THROW(Renderer::writePng(*small, "/nonexistent-dir/x.png", 1), RenderError);
    // An empty root still makes a (one pixel) picture.
    auto empty = std::make_shared<View>(Rect(0, 0, 0, 0));
    const auto png = Renderer::renderPng(*empty, 1);
    ASSERT_GE(png.size(), 8u);
    // A PNG file starts with the byte 0x89 followed by "PNG", so its second byte is 'P'.
    EXPECT_EQ(png[1], 'P');
}

}  // namespace
