// Lines in visual order: a paragraph takes its direction from its first strong character,
// runs of the other direction are reversed as units, numbers read left to right inside
// right-to-left text, and wrapping keeps every glyph exactly once, whatever controls the
// text holds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FontFace.h"
#include "TextEngine.h"
#include "TextPainter.h"
#include "ui/Font.h"
#include "ui/TextMeasurer.h"

namespace {

using ui::Font;
using ui::detail::PlacedGlyph;
using ui::detail::TextLayout;
using ui::detail::TextLine;
using ui::detail::TextPainter;

const std::string kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";        // שלום
const std::string kMarhaba = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // مرحبا

bool isLatin(const PlacedGlyph& g) { return g.face->file().find("NimbusSans") != std::string::npos; }

// The line as L (a Latin glyph) and R (a glyph of the right-to-left script), from left to
// right, with runs of the same kind written once and spaces and invisible controls left out.
std::string shape(const TextLine& line) {
    std::string out;
    for (const PlacedGlyph& g : line.glyphs) {
        if (g.whitespace || g.advance == 0) continue;  // spaces, and marks and controls
        const char kind = isLatin(g) ? 'L' : 'R';
        if (out.empty() || out.back() != kind) out += kind;
    }
    return out;
}

TEST(BidiLayoutTest, ParagraphDirectionComesFromTheFirstStrongCharacter) {
    const Font font("Helvetica", 15);
    struct Case {
        std::string text;
        bool rightToLeft;
        const char* order;
    };
    const Case cases[] = {
        {"Hello " + kShalom, false, "LR"},
        {kShalom + " world", true, "LR"},
        {kMarhaba + " OK " + kMarhaba, true, "RLR"},
        {"123 " + kMarhaba + " OK", true, "LRL"},         // digits are weak: the Arabic decides
        {"(" + kShalom + ") and more", true, "LRL"},      // brackets are neutral, and mirrored
        {"\xE2\x80\x8F" "Hello " + kShalom, true, "RL"}, // a right-to-left mark first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayout layout = TextPainter::layout(c.text, font, ui::detail::kNoWrap);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_EQ(layout.lines[0].rightToLeft, c.rightToLeft);
        EXPECT_EQ(shape(layout.lines[0]), c.order);
    }
}

TEST(BidiLayoutTest, NumbersAndBracketsReadCorrectlyInsideRightToLeftText) {
    const Font font("Helvetica", 15);
    const TextLayout layout = TextPainter::layout(kShalom + " 123 (" + kShalom + ")", font, ui::detail::kNoWrap);
    ASSERT_EQ(layout.lines.size(), 1u);
    std::vector<unsigned> latin;
    const ui::detail::FontFace* nimbus = nullptr;
    for (const PlacedGlyph& g : layout.lines[0].glyphs) {
        if (isLatin(g) && !g.whitespace) latin.push_back(g.glyph), nimbus = g.face;
    }
    ASSERT_NE(nimbus, nullptr);
    // From the left: the closing bracket of the last word (mirrored, so it shows as "("),
    // its opening one (shown as ")"), then the number, still 1 2 3.
    const std::vector<unsigned> expected = {nimbus->glyphFor('('), nimbus->glyphFor(')'), nimbus->glyphFor('1'),
                                            nimbus->glyphFor('2'), nimbus->glyphFor('3')};
    EXPECT_EQ(latin, expected);
}

TEST(BidiLayoutTest, RightToLeftWordsInsideLeftToRightTextReadFromTheRight) {
    const Font font("Helvetica", 15);
    // x, alef bet, gimel dalet, 7, y: the Hebrew words and the number between them form one
    // right-to-left stretch, shown from the right.
    const TextLayout layout = TextPainter::layout("x \xD7\x90\xD7\x91 \xD7\x92\xD7\x93 7 \xD7\x94 y", font,
                                                  ui::detail::kNoWrap);
    ASSERT_EQ(layout.lines.size(), 1u);
    std::u32string order;
    for (const PlacedGlyph& g : layout.lines[0].glyphs) {
        if (g.whitespace || g.advance == 0) continue;
        for (char32_t c : {U'x', U'y', U'7', U'\u05D0', U'\u05D1', U'\u05D2', U'\u05D3', U'\u05D4'}) {
            if (g.face->glyphFor(c) == g.glyph) {
                order += c;
                break;
            }
        }
    }
    EXPECT_EQ(order, U"x\u05D4" U"7\u05D3\u05D2\u05D1\u05D0y");
}

TEST(BidiLayoutTest, WrappingMixedTextKeepsEveryGlyphOnceAndWithinTheWidth) {
    const Font font("Helvetica", 15);
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text += kMarhaba + " Invoice " + std::to_string(1000 + i) + " " + kShalom + " (" + std::to_string(i) + "). ";
    }
    // Controls of every kind, paired and unpaired, must not lose or repeat anything either.
    const std::string controls = "\xE2\x80\xAB" "abc \xE2\x81\xA7" + kShalom + " \xE2\x80\xAE" "def\xE2\x80\xAC" " 42 \xE2\x81\xA6";
    const std::string withControls = controls + text + controls;
    for (const std::string& para : {std::cref(text), std::cref(withControls)}) {
        const TextLayout oneLine = TextPainter::layout(para, font, ui::detail::kNoWrap);
        // An embedding is no strong character: "abc" after it sets the direction.
        EXPECT_EQ(oneLine.lines[0].rightToLeft, &para == &text);
        size_t visible = 0;
        for (const PlacedGlyph& g : oneLine.lines[0].glyphs) visible += !g.whitespace;
        for (double width : {400.0, 150.0, 60.0, 20.0}) {
            SCOPED_TRACE(width);
            const TextLayout layout = TextPainter::layout(para, font, width);
            size_t placed = 0;
            for (const TextLine& line : layout.lines) {
                EXPECT_EQ(line.rightToLeft, oneLine.lines[0].rightToLeft);
                for (const PlacedGlyph& g : line.glyphs) placed += !g.whitespace;
                if (line.glyphs.size() > 1) {
                    EXPECT_LE(line.width, width + 1e-6);
                }
            }
            EXPECT_EQ(placed, visible);
            // What is drawn is what was measured.
            EXPECT_NEAR(layout.height(), ui::TextMeasurer::wrappedSize(para, font, width).height, 1e-9);
        }
    }
}

TEST(BidiLayoutTest, RightToLeftTextCutByLineLimitEndsInAnEllipsisAtTheLeft) {
    const Font font("Helvetica", 15);
    std::string text;
    for (int i = 0; i < 10; ++i) text += kShalom + " ";
    const TextLayout layout = TextPainter::layout(text, font, 100, 1);
    ASSERT_EQ(layout.lines.size(), 1u);
    const TextLine& line = layout.lines[0];
    ASSERT_FALSE(line.glyphs.empty());
    EXPECT_LE(line.width, 100 + 1e-6);
    // The ellipsis comes first from the left, and the line starts at 0.
    const auto* first = line.glyphs.front().face;
    EXPECT_EQ(line.glyphs.front().glyph, first->glyphFor(0x2026));
    EXPECT_NEAR(line.glyphs.front().x, 0, 1);
}

}  // namespace
