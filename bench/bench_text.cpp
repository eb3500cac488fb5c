// Text measurement and screen rendering. Measuring 10,000 distinct short texts is compared
// with shaping the same texts straight through HarfBuzz (the floor: what any measurement must
// at least do), and again once they are cached. Rendering draws a full iPad screen (1024 x 768)
// with a dialog over a dark blur, to PNG bytes, at 1x and 2x. Two paragraphs of the world's
// text, one mixing Arabic, Hebrew, English and numbers and one full of emoji sequences, are
// measured (wrapped, uncached) and drawn, against shaping their runs straight through
// HarfBuzz with the same faces.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "FontFile.h"
#include "ui/BlurView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Switch.h"
#include "ui/TextField.h"
#include "ui/TextMeasurer.h"
#include "ui/View.h"

namespace {

// Builds the 10,000 texts once, on the first call, and keeps them in a function-local static, so
// every benchmark measures the same vector and building it is never timed.
const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = [] {
        const char* words[] = {"Customer", "Invoice", "Total", "Address", "Phone", "Notes", "Cancel", "Save"};
        std::vector<std::string> out;
        // The running number makes every text distinct, so no two share a cache entry; for
        // example, i = 9 gives words[1] and the text "Invoice 9 of list".
        for (int i = 0; i < 10000; ++i) out.push_back(std::string(words[i % 8]) + " " + std::to_string(i) + " of list");
        return out;
    }();
    return all;
}

// The floor: HarfBuzz over FreeType on the same face and size, with a reused buffer.
void BM_RawHarfBuzzShaping(benchmark::State& state) {
    const ui::Font font("Helvetica", 15);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, font.filePath().c_str(), 0, &face);
    // The size is in 26.6 fixed point, so 15 * 64 is 15 points, and at 72 dpi a point is a pixel,
    // the same size as the 15-point ui::Font the toolkit measures with.
    FT_Set_Char_Size(face, 0, 15 * 64, 72, 72);
    // The referenced variant takes its own reference on the FreeType face, so the face is released
    // only once both hb_font_destroy and FT_Done_Face below have run.
    hb_font_t* hb = hb_ft_font_create_referenced(face);
    // Unhinted outline loading makes the advances plain scaled outline metrics, with no grid
    // fitting and no embedded bitmaps.
    hb_ft_font_set_load_flags(hb, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // One buffer serves every text, and clearing its contents keeps its allocation, so the loop
    // times shaping rather than buffer allocation.
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        for (const std::string& text : texts()) {
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(hb, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            long width = 0;
            // The advances are in 26.6 units (64 per pixel), and their sum is the single-line
            // width; DoNotOptimize keeps the shaping from being dropped as unused.
            for (unsigned i = 0; i < count; ++i) width += pos[i].x_advance;
            benchmark::DoNotOptimize(width);
        }
    }
    // One item is one text, so the rate is texts per second and compares directly with the two
    // measurement benchmarks.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(texts().size()));
    hb_buffer_destroy(buffer);
    hb_font_destroy(hb);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_RawHarfBuzzShaping)->Unit(benchmark::kMillisecond);

void BM_MeasureUncached(benchmark::State& state) {
    const ui::Font font("Helvetica", 15);
    // Argument 0 measures each text on one line, and argument 1 measures it wrapped at a width of
    // 971.
    const bool wrapped = state.range(0) != 0;
    for (auto _ : state) {
        // The cache is emptied in every iteration, but untimed, so each pass starts cold and only
        // the measurements count; without it every pass after the first would hit the cache.
        state.PauseTiming();
        ui::TextMeasurer::clearCache();
        state.ResumeTiming();
        for (const std::string& text : texts()) {
            benchmark::DoNotOptimize(wrapped ? ui::TextMeasurer::wrappedSize(text, font, 971)
                                             : ui::TextMeasurer::singleLineSize(text, font));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(texts().size()));
    state.SetLabel(wrapped ? "wrapped" : "single line");
}
BENCHMARK(BM_MeasureUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MeasureCached(benchmark::State& state) {
    const ui::Font font("Helvetica", 15);
    // The cache is emptied and then filled with every text before timing starts, so the timed loop
    // counts only cache hits.
    ui::TextMeasurer::clearCache();
    for (const std::string& text : texts()) ui::TextMeasurer::singleLineSize(text, font);
    for (auto _ : state) {
        for (const std::string& text : texts()) {
            benchmark::DoNotOptimize(ui::TextMeasurer::singleLineSize(text, font));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(texts().size()));
}
BENCHMARK(BM_MeasureCached)->Unit(benchmark::kMillisecond);

// Makes a centred label with numberOfLines 0, so it shows as many lines as it needs; callers may
// change the alignment afterwards.
std::shared_ptr<ui::Label> label(ui::Rect frame, const std::string& text, ui::FontSpec font) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(std::move(font));
    l->setTextAlignment(ui::TextAlignment::center);
    l->setNumberOfLines(0);
    return l;
}

// An iPad screen: an app's list behind a dark blur, and a dialog with a few controls.
std::shared_ptr<ui::View> ipadScreen() {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setBackgroundColor(ui::Color::white());
    // There are 16 rows, 46 points apart from y = 10; the last one spans 700 to 740, which is
    // inside the 768-point screen.
    for (int i = 0; i < 16; ++i) {
        root->addSubview(label(ui::Rect(20, 10 + 46 * i, 600, 40), "Customer record " + std::to_string(i), {"Helvetica", 17}));
    }
    // The blur is added after the rows and covers the whole screen, so every row is drawn beneath
    // it.
    root->addSubview(std::make_shared<ui::BlurView>(ui::BlurStyle::dark, ui::Rect(0, 0, 1024, 768)));
    // The panel is centred: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234.
    auto panel = std::make_shared<ui::View>(ui::Rect(312, 234, 400, 300));
    panel->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    panel->layer().cornerRadius = 13;
    panel->layer().shadowOpacity = 0.4;
    panel->layer().shadowRadius = 8;
    root->addSubview(panel);
    panel->addSubview(label(ui::Rect(16, 20, 368, 24), "Sign in", {"Helvetica Bold", 20}));
    panel->addSubview(label(ui::Rect(16, 50, 368, 40), "Enter your name and password to open the customer file.", {"Helvetica", 15}));
    auto field = std::make_shared<ui::TextField>(ui::Rect(100, 110, 284, 30));
    field->setBorderStyle(ui::TextBorderStyle::roundedRect);
    field->setText("Ada Lovelace");
    panel->addSubview(field);
    auto on = std::make_shared<ui::Switch>(ui::Rect(333, 160, 51, 31));
    on->setOn(true);
    panel->addSubview(on);
    for (int i = 0; i < 2; ++i) {
        // The two buttons sit at x 0 and x 200, each 200 wide, and fill the panel's width along
        // its bottom 50 points.
        auto button = std::make_shared<ui::Button>(ui::Rect(200 * i, 250, 200, 50));
        button->setTitle(i ? "OK" : "Cancel");
        button->setTitleFont({i ? "Helvetica Bold" : "Helvetica", 18});
        button->setTitleColor(ui::Color::rgb255(0, 122, 255));
        panel->addSubview(button);
    }
    return root;
}

void BM_RenderIpadScreenToPng(benchmark::State& state) {
    auto screen = ipadScreen();
    // The argument is the scale; at 2 the picture is 2048 x 1536 pixels.
    const double scale = static_cast<double>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) bytes = ui::Renderer::renderPng(*screen, scale).size();
    // This reports the size of the last iteration's PNG.
    state.counters["png_kB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_RenderIpadScreenToPng)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A paragraph as pieces of one face and one direction each, the way the toolkit splits it.
struct Piece {
    std::string text;
    const char* face;  // fontconfig pattern of the face that has the characters
    // This chooses the HarfBuzz direction given to the piece in shapePieces.
    bool rightToLeft;
};

// Kind 0 repeats four pieces 40 times, right-to-left pieces around numbered Latin text, for 160
// pieces; any other kind gives 120 pieces of Latin text and emoji pairs. For example, i = 4 pairs
// emoji[4] with emoji[0], because (4 + 1) % 5 = 0.
std::vector<Piece> paragraph(int kind) {
    const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83 \xD9\x81\xD9\x8A "
                               "\xD8\xA7\xD9\x84\xD8\xB7\xD9\x84\xD8\xA8";
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\x94\xD7\x96\xD7\x9E\xD7\xA0\xD7\x94";
    const char* emoji[] = {"\xF0\x9F\x9A\x9A", "\xF0\x9F\x8E\x89",
                           "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
                           "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"};
    std::vector<Piece> out;
    for (int i = 0; i < 40; ++i) {
        if (kind == 0) {
            out.push_back({arabic, "DejaVu Sans", true});
            out.push_back({" Invoice " + std::to_string(1000 + i) + " ", "Nimbus Sans:style=Regular", false});
            out.push_back({hebrew, "DejaVu Sans", true});
            out.push_back({" ", "Nimbus Sans:style=Regular", false});
        } else {
            out.push_back({"Parcel " + std::to_string(i) + " ", "Nimbus Sans:style=Regular", false});
            out.push_back({std::string(emoji[i % 5]) + emoji[(i + 1) % 5], "Noto Color Emoji", false});
            out.push_back({" ", "Nimbus Sans:style=Regular", false});
        }
    }
    return out;
}

// The pieces are concatenated so the toolkit receives the whole paragraph and must split it into
// runs itself.
std::string joined(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) out += p.text;
    return out;
}

// This is indexed by the benchmark argument, the same value that picks the paragraph kind.
const char* kParagraphNames[] = {"mixed direction", "emoji"};

using ui_test::fontFile;

// The floor: each piece shaped by HarfBuzz with its face (FreeType outlines, unhinted; the
// emoji face's own metrics tables) in its direction, the advances summed. Kept out of line so
// that callgrind can count its instructions apart (--toggle-collect=*shapePieces*).
[[gnu::noinline]] long shapePieces(const std::vector<Piece>& pieces, const std::vector<hb_font_t*>& fonts,
                                   hb_buffer_t* buffer) {
    long width = 0;
    // fonts runs parallel to pieces, and fonts[k] is the font for pieces[k].
    for (size_t k = 0; k < pieces.size(); ++k) {
        const std::string& text = pieces[k].text;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
        // The direction is set before guessing, because guessing fills only the segment properties
        // still unset, so the piece's own direction is kept.
        hb_buffer_set_direction(buffer, pieces[k].rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(fonts[k], buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned i = 0; i < count; ++i) width += pos[i].x_advance;
    }
    return width;
}

void BM_ParagraphRawHarfBuzz(benchmark::State& state) {
    const auto pieces = paragraph(static_cast<int>(state.range(0)));
    FT_Library library;
    FT_Init_FreeType(&library);
    std::map<std::string, hb_font_t*> byFace;
    std::vector<FT_Face> faces;
    std::vector<hb_font_t*> fonts;
    for (const Piece& piece : pieces) {
        // A face seen for the first time finds a null pointer in the map, so each face is opened
        // once; fonts still gets one entry per piece.
        hb_font_t*& font = byFace[piece.face];
        if (!font) {
            FT_Face face;
            FT_New_Face(library, fontFile(piece.face).c_str(), 0, &face);
            // Scalable faces are shaped from FreeType outlines. A bitmap-only face, such as the
            // colour emoji face, must select its first fixed strike and is shaped from its own
            // tables, scaled to 15 * 64 so its advances share the outline fonts' 64-per-pixel
            // units.
            if (FT_IS_SCALABLE(face)) {
                FT_Set_Char_Size(face, 0, 15 * 64, 72, 72);
                font = hb_ft_font_create_referenced(face);
                hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            } else {
                FT_Select_Size(face, 0);
                hb_face_t* hbFace = hb_ft_face_create_referenced(face);
                font = hb_font_create(hbFace);
                // The font keeps its own reference on the face, so the local handle can be
                // released here.
                hb_face_destroy(hbFace);
                hb_font_set_scale(font, 15 * 64, 15 * 64);
            }
            faces.push_back(face);
        }
        fonts.push_back(font);
    }
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) benchmark::DoNotOptimize(shapePieces(pieces, fonts, buffer));
    state.SetLabel(kParagraphNames[state.range(0)]);
    hb_buffer_destroy(buffer);
    // Each font is destroyed through byFace, which holds each font once, rather than through
    // fonts, which repeats pointers.
    for (auto& [name, font] : byFace) hb_font_destroy(font);
    for (FT_Face face : faces) FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_ParagraphRawHarfBuzz)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Measuring: bidi levels, face choice, shaping and line breaking at 300 points, uncached.
void BM_ParagraphMeasure(benchmark::State& state) {
    const ui::Font font("Helvetica", 15);
    const std::string text = joined(paragraph(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        ui::TextMeasurer::clearCache();
        state.ResumeTiming();
        // This uses the same 300-point width as the drawn label below.
        benchmark::DoNotOptimize(ui::TextMeasurer::wrappedSize(text, font, 300));
    }
    state.SetLabel(kParagraphNames[state.range(0)]);
}
BENCHMARK(BM_ParagraphMeasure)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Drawing: the paragraph in a wrapped label, rendered at 2x (layout, glyphs, colour bitmaps).
void BM_ParagraphDraw(benchmark::State& state) {
    const std::string text = joined(paragraph(static_cast<int>(state.range(0))));
    const ui::Font font("Helvetica", 15);
    // The label's height comes from measuring the paragraph at the label's width and rounding up,
    // so the wrapped text fits inside the view; this measurement is untimed.
    const double height = std::ceil(ui::TextMeasurer::wrappedSize(text, font, 300).height);
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 300, height));
    root->setBackgroundColor(ui::Color::white());
    auto l = label(ui::Rect(0, 0, 300, height), text, {"Helvetica", 15});
    // This replaces the centred alignment that label() sets.
    l->setTextAlignment(ui::TextAlignment::left);
    root->addSubview(l);
    for (auto _ : state) benchmark::DoNotOptimize(ui::Renderer::render(*root, 2));
    state.SetLabel(kParagraphNames[state.range(0)]);
}
BENCHMARK(BM_ParagraphDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
