// Text measurement against the real fonts of this machine: names resolve to the metric twins
// of Helvetica, widths are the faces' own unhinted advances, CJK text is measured with the
// fallback face's glyphs, and wrapping behaves as the dialog's layout relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include "FontFile.h"
#include "ui/Font.h"
#include "ui/TextMeasurer.h"

namespace {

using ui::Font;
using ui::TextMeasurer;

using ui_test::fontFile;

// Width of `text` shaped by HarfBuzz's own font functions straight from the file, in points.
double rawWidth(const std::string& file, const std::string& text, double size) {
    // Builds a reference width outside TextMeasurer, using HarfBuzz's built-in OpenType functions
    // on face index 0 of the file. The advances are summed in font units and converted to points
    // at the end. For example, an advance sum of 2000 units in a 1000-unit face at 18 points gives
    // 36 points.
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const int upem = static_cast<int>(hb_face_get_upem(face));
    // A scale equal to the face's units per em returns each advance in font units, with no
    // rounding to a pixel grid. This keeps the reference unhinted.
    hb_font_set_scale(font, upem, upem);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
    // Direction, script and language are guessed from the text itself, so Arabic or Hebrew input
    // shapes right to left here just as it should in the measurer.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    double units = 0;
    // Only horizontal advances are summed; glyph offsets move marks and do not change the line's
    // width.
    for (unsigned i = 0; i < count; ++i) units += pos[i].x_advance;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    // The buffer, font, face and blob are all destroyed before returning, so repeated calls in the
    // loops below hold nothing open.
    return units * size / upem;
}

// Advances come from FreeType in 1/64 point per glyph.
constexpr double kGlyphTolerance = 1.0 / 64;

// A wrap width of NaN lays the text out on one line.
double noWrap() { return std::numeric_limits<double>::quiet_NaN(); }

// Every spelling, including the hyphenated and lower-case forms, must give the file that fontFile
// finds for the expected fontconfig pattern. Font keeps the requested name unchanged, while
// familyName reports the resolved face's family.
TEST(FontTest, FaceNamesResolveToTheMetricTwinsOfHelvetica) {
    struct Case {
        const char* name;
        const char* expectedFile;
    };
    const Case cases[] = {
        {"Helvetica", "Nimbus Sans:style=Regular"},
        {"Helvetica Bold", "Nimbus Sans:style=Bold"},
        {"Helvetica-Bold", "Nimbus Sans:style=Bold"},
        {"helvetica bold", "Nimbus Sans:style=Bold"},
        {"Helvetica Oblique", "Nimbus Sans:style=Italic"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure with the case's name, since all cases share one test body.
        SCOPED_TRACE(c.name);
        const Font font(c.name, 15);
        EXPECT_EQ(font.filePath(), fontFile(c.expectedFile));
        EXPECT_EQ(font.familyName(), "Nimbus Sans");
        EXPECT_EQ(font.name(), c.name);
    }
    // Checks that bold and regular really are different files, so a style part of the name that is
    // silently dropped cannot pass unnoticed.
    EXPECT_NE(Font("Helvetica Bold", 15).filePath(), Font("Helvetica", 15).filePath());
}

TEST(FontTest, LineHeightIsTheFacesLineSpacingAndBadSizesGetADefault) {
    const Font font("Helvetica", 15);
    EXPECT_NEAR(font.lineHeight(), 15 * 1.2, 1e-9);  // Nimbus Sans: 1200 units per 1000 em
    // Ascender and descender together span exactly one em. So of the 18-point line height at 15
    // points, 3 points lie outside them.
    EXPECT_NEAR(font.ascender() + font.descender(), 15, 1e-9);
    // Zero, negative, NaN and infinite sizes all fall back to 12 points, while a finite positive
    // size such as the 15 above is kept.
    for (double bad : {0.0, -3.0, double(NAN), double(INFINITY)}) {
        EXPECT_EQ(Font("Helvetica", bad).pointSize(), 12);
    }
}

TEST(TextMeasurerTest, WidthsAreTheFacesOwnUnhintedAdvances) {
    struct Case {
        const char* fontName;
        const char* file;
        const char* text;
        double size;
    };
    const Case cases[] = {
        {"Helvetica Bold", "Nimbus Sans:style=Bold", "OK", 18},
        {"Helvetica", "Nimbus Sans:style=Regular", "Cancel", 18},
        {"Helvetica", "Nimbus Sans:style=Regular", "AVAWAY Ta", 15},  // kerned pairs
        {"Helvetica Bold", "Nimbus Sans:style=Bold", "Validation failed", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Font font(c.fontName, c.size);
        const double raw = rawWidth(fontFile(c.file), c.text, c.size);
        const ui::Size size = TextMeasurer::singleLineSize(c.text, font);
        EXPECT_NEAR(size.width, raw, kGlyphTolerance * std::string(c.text).size());
        // One line is exactly one lineHeight tall, whatever its width.
        EXPECT_DOUBLE_EQ(size.height, font.lineHeight());
    }
}

// Empty text is zero by zero, not one empty line of lineHeight, even when the wrap width is zero.
TEST(TextMeasurerTest, EmptyTextMeasuresNothing) {
    const Font font("Helvetica", 15);
    EXPECT_EQ(TextMeasurer::singleLineSize("", font), (ui::Size{0, 0}));
    EXPECT_EQ(TextMeasurer::wrappedSize("", font, 100), (ui::Size{0, 0}));
    EXPECT_EQ(TextMeasurer::wrappedSize("", font, 0), (ui::Size{0, 0}));
}

TEST(TextMeasurerTest, CjkTextIsMeasuredWithTheFallbackFacesGlyphs) {
    const Font font("Helvetica", 15);
    const std::string droid = fontFile("Droid Sans Fallback");
    // ASSERT rather than EXPECT: without the fallback file, the comparisons below have nothing to
    // check against.
    ASSERT_FALSE(droid.empty());
    for (const char* text : {"こんにちは", "确定取消", "日本語のテキスト"}) {
        SCOPED_TRACE(text);
        const double measured = TextMeasurer::singleLineSize(text, font).width;
        EXPECT_NEAR(measured, rawWidth(droid, text, 15), 0.2);
        // Ideographs are a full em wide; missing-glyph boxes of the primary face are not.
        const double glyphs = static_cast<double>(std::string(text).size()) / 3;
        // Each character in these strings takes three bytes in UTF-8, so bytes divided by three
        // counts glyphs. For example, "こんにちは" is 15 bytes, or 5 glyphs, so it should be 75 ± 0.5
        // points at 15 points.
        EXPECT_NEAR(measured, glyphs * 15, 0.5);
    }
    // Mixed text: the Latin part keeps the primary face's widths.
    const double mixed = TextMeasurer::singleLineSize("OK こんにちは", font).width;
    // The width must be additive across the change of face within 0.05 points. So the switch from
    // primary to fallback face adds and removes nothing at the boundary.
    EXPECT_NEAR(mixed, TextMeasurer::singleLineSize("OK ", font).width +
                           TextMeasurer::singleLineSize("こんにちは", font).width, 0.05);
}

TEST(TextMeasurerTest, EmojiAreMeasuredWithTheColourFaceAndSequencesAreOneGlyph) {
    // Each case must measure as its count of emoji glyphs times the width of one, within a single
    // glyph's rounding. So joined, flag, modifier, keycap and tag sequences must each collapse
    // into one glyph.
    const Font font("Helvetica", 15);
    const std::string emoji = fontFile("Noto Color Emoji");
    ASSERT_FALSE(emoji.empty());
    const double one = rawWidth(emoji, "\xF0\x9F\x9A\x9A", 15);  // 🚚
    // The colour glyph must be wider than the em. The later one - 1 bounds rely on that gap to
    // tell the colour face from the text faces.
    ASSERT_GT(one, 15);
    struct Case {
        const char* name;
        const char* text;
        int glyphs;
    };
    const Case cases[] = {
        {"picture", "\xF0\x9F\x9A\x9A", 1},
        {"family (ZWJ)", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1},
        {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},
        {"skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},
        {"keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", 1},
        {"text symbol asked as emoji", "\xE2\x98\xBA\xEF\xB8\x8F", 1},
        {"England", "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF", 1},
        {"two pictures", "\xF0\x9F\x8E\x89\xF0\x9F\x9A\x9A", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double measured = TextMeasurer::singleLineSize(c.text, font).width;
        // Two checks per case: the measurer must agree with HarfBuzz shaping the whole sequence in
        // the colour face, and with the expected glyph count.
        EXPECT_NEAR(measured, rawWidth(emoji, c.text, 15), kGlyphTolerance);
        EXPECT_NEAR(measured, c.glyphs * one, kGlyphTolerance);
    }
    // Between Latin words: each part with its own face.
    const std::string nimbus = fontFile("Nimbus Sans:style=Regular");
    // The space between the two pictures is expected in the primary face, not the colour face. The
    // tolerance allows ten glyph roundings.
    EXPECT_NEAR(TextMeasurer::singleLineSize("Delivery \xF0\x9F\x9A\x9A \xF0\x9F\x8E\x89", font).width,
                rawWidth(nimbus, "Delivery ", 15) + rawWidth(nimbus, " ", 15) + 2 * one, 10 * kGlyphTolerance);
    // A symbol without a picture selector stays text, in the text faces.
    EXPECT_LT(TextMeasurer::singleLineSize("\xE2\x98\xBA", font).width, one - 1);
    // A trailing selector other than the one in the emoji case table also keeps the symbol in the
    // text faces.
    EXPECT_LT(TextMeasurer::singleLineSize("\xE2\x98\xBA\xEF\xB8\x8E", font).width, one - 1);
}

// Each script must measure exactly as the named face shapes it. The per-byte tolerance grows with
// the multi-byte encoding; the Arabic word, for example, has 10 bytes, so it may differ by 10/64
// points.
TEST(TextMeasurerTest, EveryCommonScriptIsMeasuredWithAFaceThatHasIt) {
    const Font font("Helvetica", 15);
    struct Case {
        const char* script;
        const char* face;
        const char* text;
    };
    // Scripts the first fallback face already had keep it, so earlier layouts stay the same.
    const Case cases[] = {
        {"Arabic", "DejaVu Sans", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
        {"Hebrew", "DejaVu Sans", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"Japanese", "Droid Sans Fallback", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
        {"Chinese", "Droid Sans Fallback", "\xE7\xA1\xAE\xE5\xAE\x9A"},
        {"Korean", "NanumGothic", "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94"},
        {"Thai", "Loma", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"},
        {"Devanagari", "Lohit Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string file = fontFile(c.face);
        // The ASSERT inside the loop ends the whole test at the first face fontconfig lacks, so
        // later scripts are not reported.
        ASSERT_FALSE(file.empty());
        EXPECT_NEAR(TextMeasurer::singleLineSize(c.text, font).width, rawWidth(file, c.text, 15),
                    std::string(c.text).size() * kGlyphTolerance);
    }
}

TEST(TextMeasurerTest, MixedDirectionTextMeasuresAsTheSumOfItsRuns) {
    const Font font("Helvetica", 15);
    const std::string dejavu = fontFile("DejaVu Sans");
    const std::string nimbus = fontFile("Nimbus Sans:style=Regular");
    const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
    // Right-to-left words keep the space after them in their own face; the English and the
    // number, and the space between them and the next Arabic word, are in the primary face.
    const double expected = rawWidth(dejavu, arabic + " ", 15) + rawWidth(nimbus, "OK 123", 15) +
                            rawWidth(nimbus, " ", 15) + rawWidth(dejavu, arabic, 15);
    EXPECT_NEAR(TextMeasurer::singleLineSize(arabic + " OK 123 " + arabic, font).width, expected, 0.3);
    // In a left-to-right paragraph the number after the Arabic word joins its right-to-left
    // stretch, and so does the space between them.
    EXPECT_NEAR(TextMeasurer::singleLineSize("OK " + arabic + " 123", font).width,
                rawWidth(nimbus, "OK ", 15) + rawWidth(dejavu, arabic + " ", 15) + rawWidth(nimbus, "123", 15), 0.3);
}

// The five inputs are: 10000 emoji, 'a' followed by 100000 copies of one two-byte sequence, bidi
// controls, deep unpaired embeddings, and two characters in no face. Each is wrapped unwrapped, at
// a roomy width, and at one point. Every result must be finite, positive in width and at least one
// line tall.
TEST(TextMeasurerTest, HostileTextEndsWithFiniteSizes) {
    const Font font("Helvetica", 15);
    const std::string emoji = "\xF0\x9F\x98\x80";
    std::string manyEmoji;
    for (int i = 0; i < 10000; ++i) manyEmoji += emoji;
    std::string marks = "a";
    for (int i = 0; i < 100000; ++i) marks += "\xCC\x81";
    std::string controls;
    // Every bidi control and isolate, paired and unpaired, among letters of both directions.
    for (const char* c : {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C", "\xE2\x80\xAA", "\xE2\x80\xAB",
                          "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE", "\xE2\x81\xA6",
                          "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"}) {
        // Each of the twelve controls is followed by two Latin letters, two Hebrew letters and a
        // space, so each control sits among letters of both directions.
        controls += std::string(c) + "ab\xD7\x90\xD7\x91 ";
    }
    std::string deep;
    // Three hundred openers, none of them closed, each followed by a letter. The size must stay
    // finite however deep this nesting goes.
    for (int i = 0; i < 300; ++i) deep += "\xE2\x80\xAB\xD7\x90";  // unpaired embeddings
    const std::string privateUse = "\xF4\x8F\xBF\xBD\xF3\xB0\x80\x80";
    for (const std::string* text : std::vector<const std::string*>{&manyEmoji, &marks, &controls, &deep, &privateUse}) {
        // One point is narrower than any glyph, which forces the fallback that breaks between
        // characters.
        for (double width : {noWrap(), 200.0, 1.0}) {
            const ui::Size size = TextMeasurer::wrappedSize(*text, font, width);
            EXPECT_TRUE(std::isfinite(size.width) && std::isfinite(size.height));
            EXPECT_GT(size.width, 0);
            EXPECT_GE(size.height, font.lineHeight());
        }
    }
    // Ten thousand emoji are ten thousand emoji advances on one line.
    EXPECT_NEAR(TextMeasurer::singleLineSize(manyEmoji, font).width,
                10000 * TextMeasurer::singleLineSize(emoji, font).width, 10000 * kGlyphTolerance);
    // A character no face has shows the missing-glyph box, which has a width.
    EXPECT_GT(TextMeasurer::singleLineSize(privateUse, font).width, 2);
}

// The wrap width shrinks from one point more than the whole line down to 60. At every step the
// measured width must fit the wrap width, the height must never fall, and the height must be a
// whole number of lines.
TEST(TextMeasurerTest, WrappedTextGetsTallerAsTheWidthShrinks) {
    const Font font("Helvetica", 15);
    const std::string text =
        "The quick brown fox jumps over the lazy dog while the dialog measures its message "
        "again and again at narrower widths.";
    const double oneLine = TextMeasurer::singleLineSize(text, font).width;
    double previousHeight = 0;
    for (double width : {oneLine + 1, 500.0, 300.0, 200.0, 120.0, 60.0}) {
        SCOPED_TRACE(width);
        const ui::Size size = TextMeasurer::wrappedSize(text, font, width);
        EXPECT_LE(size.width, width);
        EXPECT_GE(size.height, previousHeight);
        const double lines = size.height / font.lineHeight();
        // The height must be exactly the line count times lineHeight, with no extra leading or
        // fraction.
        EXPECT_NEAR(lines, std::round(lines), 1e-9);
        previousHeight = size.height;
    }
    // One point of slack over the single-line width must keep the text on one line, so rounding at
    // the exact width cannot force a break.
    EXPECT_DOUBLE_EQ(TextMeasurer::wrappedSize(text, font, oneLine + 1).height, font.lineHeight());
    // At 60 points this sentence must take more than eight lines.
    EXPECT_GT(previousHeight, 8 * font.lineHeight());
}

// Wrapping a text again at another width reuses its shaping; every size must still be the one
// a fresh shaping gives, whatever was measured in between and in whatever order.
TEST(TextMeasurerTest, RewrappingAtNewWidthsMatchesAFreshMeasurement) {
    const Font font("Helvetica", 15);
    const std::vector<std::string> texts = {
        "Entries are checked when you press OK, and the dialog stays open until they pass.",
        "Mixed \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD direction text wraps like the rest of it.",
        "A first paragraph\nand a second, longer paragraph after a hard break",
        "\u6F22\u5B57\u3068\u304B\u306A\u306E\u6587\u7AE0\u3082\u6298\u308A\u8FD4\u3055\u308C\u308B"};
    const std::vector<double> widths = {400, 250, 120, 60, 30};
    // Enough other wrapped paragraphs that nothing measured before is remembered.
    const auto forgetEarlierShapes = [&] {
        // Twenty distinct filler strings wrapped at 50 points, all using the same font as the
        // texts under test.
        for (int k = 0; k < 20; ++k) TextMeasurer::wrappedSize("filler text number " + std::to_string(k), font, 50);
    };
    std::vector<ui::Size> fresh;
    for (double width : widths) {
        for (const std::string& text : texts) {
            // Each fresh result starts from an empty cache plus the filler, so none of the four
            // texts has been shaped before. Results are stored width-major, text-minor.
            TextMeasurer::clearCache();
            forgetEarlierShapes();
            fresh.push_back(TextMeasurer::wrappedSize(text, font, width));
        }
    }
    // The second pass clears the cache only once, so after the first width every text is rewrapped
    // from its cached shaping. It walks the same order as the first pass with index i, and
    // compares exactly rather than within a tolerance.
    TextMeasurer::clearCache();
    std::size_t i = 0;
    for (double width : widths) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text + " at " + std::to_string(width));
            const ui::Size size = TextMeasurer::wrappedSize(text, font, width);
            EXPECT_EQ(size.width, fresh[i].width);
            EXPECT_EQ(size.height, fresh[i].height);
            ++i;
        }
    }
}

// An expectedWidth of 0 skips the width check. The first case wraps at exactly the text's own
// width and must still fit on one line. In the second case the first line measures hello, not
// hello plus the space. A trailing carriage return adds no empty line, while a doubled newline
// does.
TEST(TextMeasurerTest, LinesBreakAtWordsAndHardBreaks) {
    const Font font("Helvetica", 15);
    const double hello = TextMeasurer::singleLineSize("Hello", font).width;
    const double world = TextMeasurer::singleLineSize("world", font).width;
    const double lh = font.lineHeight();
    struct Case {
        const char* text;
        double width;
        double expectedWidth;
        double expectedLines;
    };
    const Case cases[] = {
        // Fits exactly: one line.
        {"Hello world", TextMeasurer::singleLineSize("Hello world", font).width, 0, 1},
        // Breaks at the space, which hangs at the end of the first line.
        {"Hello world", hello + 2, std::max(hello, world), 2},
        {"Hello\nworld", 1000, std::max(hello, world), 2},
        {"Hello\r\nworld\r", 1000, std::max(hello, world), 2},
        {"Hello\rworld", 1000, std::max(hello, world), 2},
        {"Hello\n\nworld", 1000, std::max(hello, world), 3},
        {"Hello\xE2\x80\xA8world", 1000, std::max(hello, world), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ui::Size size = TextMeasurer::wrappedSize(c.text, font, c.width);
        if (c.expectedWidth > 0) {
            EXPECT_NEAR(size.width, c.expectedWidth, 1e-9);
        }
        EXPECT_NEAR(size.height, c.expectedLines * lh, 1e-9);
    }
    // Hard breaks count on one line too.
    EXPECT_NEAR(TextMeasurer::singleLineSize("a\nb\nc", font).height, 3 * lh, 1e-9);
}

// The cases assume tab stops every 28 points from the line's start. For example, if "Name is long"
// measured 80, the tab would reach 84. The two ASSERTs keep that width past the first stop and not
// exactly on one, where ceil would give no advance.
TEST(TextMeasurerTest, TabsReachTheNextTabStop) {
    const Font font("Helvetica", 15);
    const double b = TextMeasurer::singleLineSize("b", font).width;
    const double wide = TextMeasurer::singleLineSize("Name is long", font).width;
    ASSERT_GT(wide, 28);
    ASSERT_NE(std::fmod(wide, 28), 0);
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"a\tb", 28 + b},
        {"\t\tb", 56 + b},
        {"Name is long\tb", std::ceil(wide / 28) * 28 + b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(TextMeasurer::singleLineSize(c.text, font).width, c.expected, 1e-9);
    }
}

TEST(TextMeasurerTest, WordsWiderThanTheLineBreakBetweenCharacters) {
    const Font font("Helvetica", 15);
    const std::string word(40, 'W');
    // Forty equal glyphs, each full/40 wide, so a width of full/4 + 1 holds ten of them. One more
    // point is not room for an eleventh, since one glyph is wider than one point at 15 points.
    // That gives exactly four lines.
    const double full = TextMeasurer::singleLineSize(word, font).width;
    const ui::Size size = TextMeasurer::wrappedSize(word, font, full / 4 + 1);
    EXPECT_LE(size.width, full / 4 + 1);
    EXPECT_NEAR(size.height, 4 * font.lineHeight(), 1e-9);
    // No room at all still ends: one character per line.
    EXPECT_NEAR(TextMeasurer::wrappedSize("abc", font, 0).height, 3 * font.lineHeight(), 1e-9);
    // A negative width is treated like zero: one character per line, so "abc" takes three lines.
    EXPECT_NEAR(TextMeasurer::wrappedSize("abc", font, -5).height, 3 * font.lineHeight(), 1e-9);
}

TEST(TextMeasurerTest, MalformedTextIsMeasuredWithoutHarm) {
    const Font font("Helvetica", 15);
    // The cases are two invalid lead bytes, a truncated sequence, an embedded NUL and a three-byte
    // sequence. The explicit length of 3 is needed, because the C-string constructor would stop at
    // the NUL.
    for (std::string text : {std::string("\xFF\xFE"), std::string("ab\xE3\x81"), std::string("a\0b", 3),
                             std::string("\xED\xA0\x80")}) {
        const ui::Size size = TextMeasurer::wrappedSize(text, font, 10);
        EXPECT_GT(size.width, 0);
        EXPECT_GE(size.height, font.lineHeight());
    }
}

TEST(TextMeasurerTest, ConcurrentMeasurementsAgree) {
    const Font font("Helvetica", 15);
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) texts.push_back("Item number " + std::to_string(i) + " こんにちは");
    std::vector<double> expected;
    // Expected heights are measured on one thread first; the cache is then cleared, so the threads
    // race to fill it again.
    for (const auto& t : texts) expected.push_back(TextMeasurer::wrappedSize(t, font, 80).height);
    TextMeasurer::clearCache();
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k] {
            for (size_t i = 0; i < texts.size(); ++i) {
                // Each thread writes only its own slot in mismatches, so no counter is shared
                // between threads.
                if (TextMeasurer::wrappedSize(texts[i], font, 80).height != expected[i]) ++mismatches[k];
                // Each thread also measures in a bold face at its own size, from 13 to 16 points,
                // churning shared font state between the checked measurements.
                TextMeasurer::singleLineSize(texts[i], Font("Helvetica Bold", 13 + k));
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
