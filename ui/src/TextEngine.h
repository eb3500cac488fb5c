// Shapes and breaks text into lines: ICU's bidirectional algorithm resolves each paragraph's
// direction (from its first strong character) and the level of every character, HarfBuzz
// shapes each run of one face and one level in that run's direction, emoji sequences with the
// colour emoji face, ICU's line break rules choose where lines may end, and lines are filled
// greedily in logical order and then ordered visually; a word wider than the line is broken
// between characters. Hard line
// breaks (LF, CR, CRLF, VT, FF, NEL, LS, PS) always end a line. Widths exclude the whitespace
// at the end of a wrapped line. One per process; every call needs the text lock
// (FontLibrary::mutex), which also guards the scratch buffers kept here between calls.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>

#include "FontSet.h"
#include "TextLayout.h"
#include "ui/Geometry.h"

namespace ui::detail {

inline constexpr double kNoWrap = std::numeric_limits<double>::infinity();

class TextEngine {
public:
    static TextEngine& shared();

    // Width of the widest line and lines x line height. maxWidth kNoWrap lays each paragraph
    // out on one line. Empty text is 0 by 0.
    Size measure(std::string_view text, FontSet& font, double maxWidth);

    // Lines of placed glyphs. With maxLines > 0 only that many lines are kept, and when text
    // is cut off the last kept line ends in an ellipsis within maxWidth (unless `ellipsis` is
    // false: then it is only cut).
    TextLayout layout(std::string_view text, FontSet& font, double maxWidth, int maxLines = 0,
                      bool ellipsis = true);

private:
    TextEngine();

    struct ShapedGlyph {
        const FontFace* face;
        unsigned glyph;
        unsigned cluster;  // byte offset in the paragraph
        int advance;       // 1/64 point
        int xOffset;
        int yOffset;
    };
    // A run shaped in one go: bytes [start, end) of the paragraph at one bidi level, whose
    // glyphs are glyphs_[firstGlyph, endGlyph) in visual order (clusters descending when the
    // level is odd).
    struct ShapedRun {
        size_t start;
        size_t end;
        size_t firstGlyph;
        size_t endGlyph;
        unsigned char level;
    };
    struct LineRange {
        size_t start;
        size_t end;       // where the next line starts
        size_t trimmed;   // end without the trailing whitespace
        long width;       // 1/64 point, of [start, trimmed)
    };

    // Shapes a paragraph run by run, gathering its total width, its width without trailing
    // whitespace and the advance of each byte; keeps the glyphs only when asked (layout),
    // so that measuring a text of megabytes does not hold a glyph list of its size.
    void shapeParagraph(std::string_view para, FontSet& font, bool keepGlyphs);
    // Shapes [start, end) of `para` with one face. A run of the paragraph adds to its
    // accounting; any other run (the ellipsis) only adds its glyphs.
    void shapeRun(std::string_view para, size_t start, size_t end, const FontFace* face,
                  bool inParagraph, unsigned char level = 0);
    void shapeChunked(std::string_view para, size_t start, size_t end, const FontFace* face,
                      unsigned char level);
    // Resolves the paragraph's base level and, when it holds right-to-left text or bidi
    // controls, the level of every byte (levels_); else leaves everything at level 0.
    void resolveLevels(std::string_view para);
    // Breaks the shaped paragraph into lines no wider than maxWidth (kNoWrap: one line).
    // Counts the lines and keeps the widest; stores the ranges in lines_ when `keep` is set,
    // stopping after stopAfter lines.
    void breakParagraph(std::string_view para, double maxWidth, bool keep, size_t stopAfter,
                        size_t& lineCount, long& widest);
    // Places the glyphs of the stored line ranges, appending one TextLine per range.
    void placeLines(std::string_view para, std::vector<TextLine>& out) const;

    std::unique_ptr<icu::BreakIterator> lineBreaker_;
    UBiDi* bidi_ = nullptr;
    bool mixed_ = false;  // levels_ holds the levels; else every byte is at level 0
    unsigned char paraLevel_ = 0;
    std::vector<unsigned char> levels_;
    std::vector<char16_t> utf16_;
    std::vector<ShapedRun> runs_;
    // The face that draws U+FFFD, shown for characters no face has; null when none has it.
    const FontFace* replacement_ = nullptr;
    std::vector<ShapedGlyph> glyphs_;
    bool keepGlyphs_ = true;
    long total_ = 0;
    long trimmedTotal_ = 0;
    size_t trimmedEnd_ = 0;
    // Per byte of the paragraph: first its glyphs' advance, then (after breaking starts) the
    // advance of the bytes before it.
    std::vector<long> prefix_;
    std::vector<unsigned char> isClusterStart_;
    std::vector<LineRange> lines_;

    // What breaking needs of a paragraph that was lately shaped to be wrapped: a dialog wraps
    // the same text at several widths (for its minimum size, then beside each new title
    // column), and shaping is most of a measurement's cost. Only short paragraphs are kept.
    struct ShapedForBreaking {
        std::string text;
        const FontSet* font = nullptr;
        long total = 0;
        long trimmedTotal = 0;
        size_t trimmedEnd = 0;
        std::vector<long> advances;  // prefix_ as shaping leaves it
        std::vector<unsigned char> clusterStarts;
    };
    static constexpr size_t kRecentShapes = 8;
    static constexpr size_t kLongestRememberedParagraph = 4096;
    std::vector<ShapedForBreaking> recentShapes_;  // the latest last
    // Shapes `para` for breaking, or restores what an earlier shaping of it left.
    void shapeForBreaking(std::string_view para, FontSet& font);
};

}  // namespace ui::detail
