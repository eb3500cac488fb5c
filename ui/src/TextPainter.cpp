/*
 * Lays text out and draws it with Cairo. layout runs the shared TextEngine while holding the font
 * library's mutex. draw walks the lines from the top, adding lineHeight each time, and offsets
 * each line by alignedLeft. It then passes the line to drawLine at lineTop plus the layout's
 * baseline. drawLine turns hinting off and sends each stretch of neighbouring glyphs that share a
 * face in one cairo_show_glyphs call. It looks up each Cairo face under that same mutex.
 */
#include "TextPainter.h"

#include <mutex>
#include <vector>

#include "FontLibrary.h"
#include "TextEngine.h"

namespace ui::detail {

TextLayout TextPainter::layout(std::string_view text, const Font& font, double maxWidth,
                               int maxLines, bool ellipsis) {
    // The lock is held until the engine's layout has returned.
    std::lock_guard lock(FontLibrary::instance().mutex());
    return TextEngine::shared().layout(text, font.fontSet(), maxWidth, maxLines, ellipsis);
}

void TextPainter::drawLine(cairo_t* cr, const TextLine& line, double x, double baseline,
                           Color color) {
    // An empty line returns before the context is saved, so nothing is changed.
    if (line.glyphs.empty()) return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    // Cairo keeps its own copy of the options, so they are destroyed straight after being set.
    cairo_font_options_t* options = cairo_font_options_create();
    // The positions are HarfBuzz's unhinted ones; hinted outlines or metrics would drift.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    std::vector<cairo_glyph_t> run;
    // Draws the glyphs gathered for one face and empties the run. If no Cairo face is found, that
    // run is skipped and not drawn.
    auto flush = [&](const FontFace* face) {
        if (run.empty()) return;
        cairo_font_face_t* cairoFace = nullptr;
        {
            // The mutex covers only the face lookup, not the drawing that follows.
            std::lock_guard lock(FontLibrary::instance().mutex());
            cairoFace = FontLibrary::instance().cairoFace(*face);
        }
        if (cairoFace) {
            cairo_set_font_face(cr, cairoFace);
            cairo_set_font_size(cr, face->size());
            cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
        }
        run.clear();
    };
    // Starting with the first glyph's face means the first glyph never causes a flush.
    const FontFace* current = line.glyphs.front().face;
    for (const PlacedGlyph& g : line.glyphs) {
        if (g.face != current) {
            flush(current);
            current = g.face;
        }
        // Layout positions are relative to the line start and baseline, with y growing downwards
        // as in Cairo, so only the offsets are added.
        run.push_back(cairo_glyph_t{g.glyph, x + g.x, baseline + g.y});
    }
    flush(current);
    cairo_restore(cr);
}

double TextPainter::alignedLeft(double lineWidth, bool rightToLeft, double left, double width,
                                TextAlignment alignment) {
    switch (alignment) {
    // For example, width 200, lineWidth 120 and left 10 give 10 + 80 / 2 = 50.
    case TextAlignment::center: return left + (width - lineWidth) / 2;
    case TextAlignment::right: return left + width - lineWidth;
    case TextAlignment::natural: return rightToLeft ? left + width - lineWidth : left;
    case TextAlignment::left:
    // Justified lines are not stretched here; they start at left like left-aligned ones.
    case TextAlignment::justified: break;
    }
    return left;
}

void TextPainter::draw(cairo_t* cr, const TextLayout& layout, double left, double top,
                       double width, TextAlignment alignment, Color color) {
    double lineTop = top;
    for (const TextLine& line : layout.lines) {
        const double x = alignedLeft(line.width, line.rightToLeft, left, width, alignment);
        drawLine(cr, line, x, lineTop + layout.baseline, color);
        lineTop += layout.lineHeight;
    }
}

}  // namespace ui::detail
