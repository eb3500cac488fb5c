#include "TextEngine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <unicode/uchar.h>
#include <unicode/utext.h>

#include "FontLibrary.h"

namespace ui::detail {

namespace {

// Decodes one UTF-8 sequence at `i`; a malformed one reads as U+FFFD of one byte, as
// HarfBuzz reads it.
char32_t decodeUtf8(std::string_view s, size_t i, size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    length = 1;
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) return 0xFFFD;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    length = static_cast<size_t>(extra) + 1;
    return cp;
}

// Characters that belong to the character before them and must be shaped with its face:
// marks, joiners, variation selectors, skin tones and the tags of subdivision flags.
bool joinsPrevious(char32_t cp) {
    if (cp < 0x300) return false;
    return (U_GET_GC_MASK(cp) & U_GC_M_MASK) != 0 || cp == 0x200C || cp == 0x200D ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F);
}

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Whether the character at the start of a sequence is shown as an emoji, given the character
// after it: emoji that are pictures by default (unless a text selector follows), any emoji
// character that a picture selector, a keycap or a skin tone follows, and flags.
bool startsEmoji(char32_t cp, char32_t next) {
    if (cp < 0x80 && cp != '#' && cp != '*' && (cp < '0' || cp > '9')) return false;
    if (isRegionalIndicator(cp)) return true;
    if (next == 0xFE0E) return false;
    if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION)) return true;
    return (next == 0xFE0F || next == 0x20E3 || (next >= 0x1F3FB && next <= 0x1F3FF)) &&
           u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI);
}

// Length of the hard line break at `i`, or 0.
size_t hardBreakAt(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
        const auto c2 = static_cast<unsigned char>(s[i + 2]);
        if (c2 == 0xA8 || c2 == 0xA9) return 3;
    }
    return 0;
}

// The end of [start, end) without its trailing spaces, tabs and ideographic spaces.
size_t trimEnd(std::string_view s, size_t start, size_t end) {
    while (end > start) {
        if (s[end - 1] == ' ' || s[end - 1] == '\t') {
            --end;
        } else if (end - start >= 3 && s.substr(end - 3, 3) == "\xE3\x80\x80") {
            end -= 3;
        } else {
            break;
        }
    }
    return end;
}

// Calls fn(paragraph) for every paragraph between hard line breaks. A break at the very end
// starts no further line.
template <typename Fn>
void forEachParagraph(std::string_view text, Fn&& fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t i = start;
        size_t breakLength = 0;
        while (i < text.size() && (breakLength = hardBreakAt(text, i)) == 0) ++i;
        if (!fn(text.substr(start, i - start))) return;
        if (i >= text.size()) return;
        start = i + breakLength;
    }
}

constexpr double kSlack = 1e-6;

}  // namespace

TextEngine& TextEngine::shared() {
    static TextEngine* engine = new TextEngine();
    return *engine;
}

TextEngine::TextEngine() {
    UErrorCode status = U_ZERO_ERROR;
    lineBreaker_.reset(icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !lineBreaker_) throw std::runtime_error("ICU line breaking unavailable");
    bidi_ = ubidi_open();
    if (!bidi_) throw std::runtime_error("ICU bidirectional layout unavailable");
}

void TextEngine::resolveLevels(std::string_view para) {
    mixed_ = false;
    paraLevel_ = 0;
    // Right-to-left letters and the bidi controls all lie at U+0590 and above, whose UTF-8
    // lead bytes are 0xD6 and above: a text without such a byte is left to right throughout.
    if (std::none_of(para.begin(), para.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0xD6; })) {
        return;
    }
    utf16_.clear();
    size_t length = 0;
    for (size_t i = 0; i < para.size(); i += length) {
        const char32_t cp = decodeUtf8(para, i, length);
        if (cp >= 0x10000) {
            utf16_.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            utf16_.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            utf16_.push_back(static_cast<char16_t>(cp));
        }
    }
    if (utf16_.size() > static_cast<size_t>(INT32_MAX)) return;
    UErrorCode status = U_ZERO_ERROR;
    // The base direction is the first strong character's, left to right when there is none.
    ubidi_setPara(bidi_, reinterpret_cast<const UChar*>(utf16_.data()),
                  static_cast<int32_t>(utf16_.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_FAILURE(status)) return;
    paraLevel_ = ubidi_getParaLevel(bidi_);
    if (ubidi_getDirection(bidi_) == UBIDI_LTR) return;
    const UBiDiLevel* levels = ubidi_getLevels(bidi_, &status);
    if (U_FAILURE(status) || !levels) return;
    levels_.resize(para.size());
    size_t unit = 0;
    for (size_t i = 0; i < para.size(); i += length) {
        const char32_t cp = decodeUtf8(para, i, length);
        std::fill_n(levels_.begin() + static_cast<std::ptrdiff_t>(i), length, levels[unit]);
        unit += cp >= 0x10000 ? 2 : 1;
    }
    mixed_ = true;
}

void TextEngine::shapeRun(std::string_view para, size_t start, size_t end, const FontFace* face,
                          bool inParagraph, unsigned char level) {
    if (inParagraph) runs_.push_back({start, end, glyphs_.size(), glyphs_.size(), level});
    auto place = [&](unsigned glyph, unsigned cluster, hb_position_t advance, hb_position_t xOffset,
                     hb_position_t yOffset) {
        const FontFace* drawnWith = face;
        if (glyph == 0 && replacement_ && inParagraph) {
            // No face has the character (or the bytes are no UTF-8): the face's missing-glyph
            // box may be blank, so the replacement character shows that something is there.
            // Control characters stay invisible.
            size_t length = 0;
            const char32_t cp = decodeUtf8(para, cluster, length);
            if (!u_iscntrl(static_cast<UChar32>(cp))) {
                drawnWith = replacement_;
                glyph = replacement_->glyphFor(0xFFFD);
                advance = hb_font_get_glyph_h_advance(replacement_->hbFont(), glyph);
                xOffset = 0;
                yOffset = 0;
            }
        }
        if (keepGlyphs_ || !inParagraph) glyphs_.push_back({drawnWith, glyph, cluster, advance, xOffset, yOffset});
        if (!inParagraph) return;
        if (para[cluster] == '\t') {
            // A tab reaches the next tab stop, every 28 points from the paragraph's start.
            constexpr long kTabStop = static_cast<long>(28 * kHbUnitsPerPoint);
            advance = static_cast<hb_position_t>(kTabStop - total_ % kTabStop);
            if (keepGlyphs_) glyphs_.back().advance = advance;
        }
        total_ += advance;
        if (cluster < trimmedEnd_) trimmedTotal_ += advance;
        prefix_[cluster + 1] += advance;
        isClusterStart_[cluster] = 1;
    };
    if (inParagraph && std::all_of(para.begin() + static_cast<std::ptrdiff_t>(start),
                                   para.begin() + static_cast<std::ptrdiff_t>(end),
                                   [](char c) { return c == ' '; })) {
        // The spaces between words of another face (Arabic, Hebrew, Chinese) make runs of
        // their own; each is just the space's advance, which is what shaping it would give,
        // without the cost of a shaping call.
        const unsigned glyph = face->glyphFor(' ');
        const hb_position_t advance = hb_font_get_glyph_h_advance(face->hbFont(), glyph);
        for (size_t k = 0; k < end - start; ++k) {
            const size_t i = level & 1 ? end - 1 - k : start + k;
            place(glyph, static_cast<unsigned>(i), advance, 0, 0);
        }
        runs_.back().endGlyph = glyphs_.size();
        return;
    }
    hb_buffer_t* buffer = FontLibrary::instance().buffer();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, para.data(), static_cast<int>(para.size()),
                       static_cast<unsigned>(start), static_cast<int>(end - start));
    // The direction is the run's bidi level's; HarfBuzz then also mirrors brackets.
    hb_buffer_set_direction(buffer, level & 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face->hbFont(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        place(info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset);
    }
    if (inParagraph) runs_.back().endGlyph = glyphs_.size();
}

void TextEngine::shapeChunked(std::string_view para, size_t start, size_t end, const FontFace* face,
                              unsigned char level) {
    // Very long runs are shaped in pieces that end after a space, so that HarfBuzz's buffer
    // stays small for a text of many megabytes; nothing joins or kerns across a space.
    constexpr size_t kChunk = 16384;
    while (end - start > kChunk) {
        size_t cut = start + kChunk;
        while (cut > start + kChunk / 2 && para[cut - 1] != ' ') --cut;
        // No space in sight: cut at a character boundary.
        if (para[cut - 1] != ' ') {
            cut = start + kChunk;
            while (cut > start && (static_cast<unsigned char>(para[cut]) & 0xC0) == 0x80) --cut;
        }
        shapeRun(para, start, cut, face, true, level);
        start = cut;
    }
    shapeRun(para, start, end, face, true, level);
}

void TextEngine::shapeParagraph(std::string_view para, FontSet& font, bool keepGlyphs) {
    glyphs_.clear();
    runs_.clear();
    keepGlyphs_ = keepGlyphs;
    total_ = 0;
    trimmedTotal_ = 0;
    trimmedEnd_ = trimEnd(para, 0, para.size());
    prefix_.assign(para.size() + 1, 0);
    isClusterStart_.assign(para.size() + 1, 0);
    resolveLevels(para);
    replacement_ = font.faceFor(0xFFFD);
    if (replacement_ && replacement_->glyphFor(0xFFFD) == 0) replacement_ = nullptr;
    const FontFace* runFace = nullptr;
    bool runIsEmoji = false;
    unsigned char runLevel = 0;
    size_t runStart = 0;
    size_t length = 0;
    char32_t previous = 0;
    for (size_t i = 0; i < para.size(); i += length) {
        const char32_t cp = decodeUtf8(para, i, length);
        const unsigned char level = mixed_ ? levels_[i] : 0;
        const FontFace* face = nullptr;
        bool emoji = false;
        if (runFace && (joinsPrevious(cp) || (runIsEmoji && previous == 0x200D))) {
            // Marks stay with their base; a joiner inside an emoji sequence joins the next
            // picture to it, so that HarfBuzz can make the sequence one glyph.
            face = runFace;
            emoji = runIsEmoji;
        } else if (cp == ' ' && runFace && (level & 1) && level == runLevel && !runIsEmoji &&
                   runFace->glyphFor(' ') != 0) {
            // Words of a right-to-left script keep the spaces between them in their run, so
            // that a sentence is shaped in one go. Left-to-right text keeps the primary
            // face's spaces, with which its layouts have always been measured.
            face = runFace;
        } else {
            char32_t next = 0;
            if (i + length < para.size() && (cp >= 0x80 || cp == '#' || cp == '*' || (cp >= '0' && cp <= '9'))) {
                size_t nextLength = 0;
                next = decodeUtf8(para, i + length, nextLength);
            }
            if (startsEmoji(cp, next)) face = font.emojiFaceFor(cp);
            emoji = face != nullptr;
            if (!face) face = font.faceFor(cp);
        }
        if (face != runFace || level != runLevel) {
            if (runFace) shapeChunked(para, runStart, i, runFace, runLevel);
            runFace = face;
            runLevel = level;
            runStart = i;
        }
        runIsEmoji = emoji;
        previous = cp;
    }
    if (runFace) shapeChunked(para, runStart, para.size(), runFace, runLevel);
}

void TextEngine::breakParagraph(std::string_view para, double maxWidth, bool keep,
                                size_t stopAfter, size_t& lineCount, long& widest) {
    const size_t n = para.size();
    auto emit = [&](size_t start, size_t end, size_t trimmed, long width) {
        ++lineCount;
        widest = std::max(widest, width);
        if (keep) lines_.push_back({start, end, trimmed, width});
    };
    const long total = total_;
    if (!(maxWidth < kNoWrap)) {  // also NaN: no wrapping
        emit(0, n, n, total);
        return;
    }
    const double limit = std::max(maxWidth, 0.0) * kHbUnitsPerPoint + kSlack;
    if (static_cast<double>(trimmedTotal_) <= limit) {
        emit(0, n, trimmedEnd_, trimmedTotal_);
        return;
    }

    // The paragraph needs more than one line: advances per byte (gathered while shaping),
    // then greedy filling between ICU's break opportunities.
    isClusterStart_[n] = 1;
    for (size_t i = 1; i <= n; ++i) prefix_[i] += prefix_[i - 1];
    auto width = [&](size_t a, size_t b) { return prefix_[b] - prefix_[a]; };

    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, para.data(), static_cast<int64_t>(n), &status);
    lineBreaker_->setText(&text, status);
    utext_close(&text);
    if (U_FAILURE(status)) throw std::runtime_error("ICU cannot break the text");

    size_t start = 0;
    while (start < n && lineCount < stopAfter) {
        size_t best = 0;
        size_t bestTrimmed = 0;
        for (int32_t b = lineBreaker_->following(static_cast<int32_t>(start));
             b != icu::BreakIterator::DONE; b = lineBreaker_->next()) {
            const auto end = static_cast<size_t>(b);
            const size_t t = trimEnd(para, start, end);
            if (static_cast<double>(width(start, t)) > limit) break;
            best = end;
            bestTrimmed = t;
            if (end >= n) break;
        }
        if (best == 0) {
            // Even the first word is too wide: take the whole characters that fit, at least
            // one, so that every line makes progress.
            size_t end = start + 1;
            while (end < n && !isClusterStart_[end]) ++end;
            while (end < n) {
                size_t next = end + 1;
                while (next < n && !isClusterStart_[next]) ++next;
                if (static_cast<double>(width(start, next)) > limit) break;
                end = next;
            }
            best = end;
            bestTrimmed = end;
        }
        emit(start, best, bestTrimmed, width(start, bestTrimmed));
        start = best;
    }
}

void TextEngine::placeLines(std::string_view para, std::vector<TextLine>& out) const {
    std::vector<size_t> lineRuns;
    std::vector<UBiDiLevel> runLevels;
    std::vector<int32_t> visual;
    auto run = runs_.begin();
    for (const LineRange& range : lines_) {
        TextLine& line = out.emplace_back();
        line.rightToLeft = paraLevel_ & 1;
        // The runs that hold some of the line, in logical order.
        while (run != runs_.end() && run->end <= range.start) ++run;
        lineRuns.clear();
        runLevels.clear();
        for (auto r = run; r != runs_.end() && r->start < range.trimmed; ++r) {
            lineRuns.push_back(static_cast<size_t>(r - runs_.begin()));
            runLevels.push_back(r->level);
        }
        // Visual order: runs of higher levels reversed, as the bidi algorithm reorders them.
        visual.resize(lineRuns.size());
        if (mixed_ && !lineRuns.empty()) {
            ubidi_reorderVisual(runLevels.data(), static_cast<int32_t>(runLevels.size()), visual.data());
        } else {
            for (size_t k = 0; k < visual.size(); ++k) visual[k] = static_cast<int32_t>(k);
        }
        long pen = 0;
        for (int32_t index : visual) {
            const ShapedRun& r = runs_[lineRuns[static_cast<size_t>(index)]];
            // A run's clusters rise (left to right) or fall (right to left) along its glyphs,
            // so the glyphs on this line are one stretch of them.
            const auto first = glyphs_.begin() + static_cast<std::ptrdiff_t>(r.firstGlyph);
            const auto last = glyphs_.begin() + static_cast<std::ptrdiff_t>(r.endGlyph);
            auto from = first;
            auto to = last;
            if (r.level & 1) {
                from = std::partition_point(first, last, [&](const ShapedGlyph& g) { return g.cluster >= range.trimmed; });
                to = std::partition_point(from, last, [&](const ShapedGlyph& g) { return g.cluster >= range.start; });
            } else {
                from = std::partition_point(first, last, [&](const ShapedGlyph& g) { return g.cluster < range.start; });
                to = std::partition_point(from, last, [&](const ShapedGlyph& g) { return g.cluster < range.trimmed; });
            }
            for (auto g = from; g != to; ++g) {
                const char c = para[g->cluster];
                line.glyphs.push_back({g->face, g->glyph,
                                       static_cast<double>(pen + g->xOffset) / kHbUnitsPerPoint,
                                       -g->yOffset / kHbUnitsPerPoint, g->advance / kHbUnitsPerPoint,
                                       c == ' ' || c == '\t'});
                pen += g->advance;
            }
        }
        line.width = static_cast<double>(pen) / kHbUnitsPerPoint;
    }
}

void TextEngine::shapeForBreaking(std::string_view para, FontSet& font) {
    for (auto it = recentShapes_.begin(); it != recentShapes_.end(); ++it) {
        if (it->font != &font || it->text != para) continue;
        prefix_ = it->advances;
        isClusterStart_ = it->clusterStarts;
        total_ = it->total;
        trimmedTotal_ = it->trimmedTotal;
        trimmedEnd_ = it->trimmedEnd;
        std::rotate(it, it + 1, recentShapes_.end());
        return;
    }
    shapeParagraph(para, font, false);
    if (para.size() > kLongestRememberedParagraph) return;
    if (recentShapes_.size() >= kRecentShapes) recentShapes_.erase(recentShapes_.begin());
    recentShapes_.push_back(
        ShapedForBreaking{std::string(para), &font, total_, trimmedTotal_, trimmedEnd_, prefix_, isClusterStart_});
}

Size TextEngine::measure(std::string_view text, FontSet& font, double maxWidth) {
    size_t lineCount = 0;
    long widest = 0;
    const bool wraps = maxWidth < kNoWrap;
    forEachParagraph(text, [&](std::string_view para) {
        if (wraps) {
            shapeForBreaking(para, font);
        } else {
            shapeParagraph(para, font, false);
        }
        breakParagraph(para, maxWidth, false, SIZE_MAX, lineCount, widest);
        return true;
    });
    return Size{static_cast<double>(widest) / kHbUnitsPerPoint,
                static_cast<double>(lineCount) * font.primary().lineHeight()};
}

TextLayout TextEngine::layout(std::string_view text, FontSet& font, double maxWidth, int maxLines,
                              bool ellipsis) {
    TextLayout layout;
    const FontFace& primary = font.primary();
    layout.lineHeight = primary.lineHeight();
    layout.baseline =
        (primary.lineHeight() - primary.ascender() - primary.descender()) / 2 + primary.ascender();
    const size_t limit = maxLines > 0 ? static_cast<size_t>(maxLines) : SIZE_MAX;
    bool cut = false;
    forEachParagraph(text, [&](std::string_view para) {
        if (layout.lines.size() >= limit) {
            cut = true;
            return false;
        }
        shapeParagraph(para, font, true);
        lines_.clear();
        size_t count = layout.lines.size();
        long widest = 0;
        // One line more than allowed tells whether the paragraph goes on (without a limit,
        // limit + 1 would wrap round to none).
        breakParagraph(para, maxWidth, true, limit == SIZE_MAX ? SIZE_MAX : limit + 1, count, widest);
        if (layout.lines.size() + lines_.size() > limit) {
            lines_.resize(limit - layout.lines.size());
            // The last kept line runs on to the end of the paragraph, to be cut below.
            lines_.back().end = para.size();
            lines_.back().trimmed = para.size();
            cut = true;
        }
        placeLines(para, layout.lines);
        return !cut;
    });
    if (cut && ellipsis && !layout.lines.empty()) {
        // Shape the ellipsis and drop glyphs from the end of the last line until it fits.
        glyphs_.clear();
        const std::string_view dots = "\xE2\x80\xA6";
        shapeRun(dots, 0, dots.size(), font.faceFor(0x2026), false);
        double ellipsisWidth = 0;
        for (const ShapedGlyph& g : glyphs_) ellipsisWidth += g.advance / kHbUnitsPerPoint;
        TextLine& line = layout.lines.back();
        const double room = std::isfinite(maxWidth) ? maxWidth : kNoWrap;
        std::vector<PlacedGlyph> dotGlyphs;
        double pen = 0;
        for (const ShapedGlyph& g : glyphs_) {
            dotGlyphs.push_back({g.face, g.glyph, pen + g.xOffset / kHbUnitsPerPoint,
                                 -g.yOffset / kHbUnitsPerPoint, g.advance / kHbUnitsPerPoint, false});
            pen += g.advance / kHbUnitsPerPoint;
        }
        if (line.rightToLeft) {
            // The cut-off text follows the line's left end: drop glyphs from the left and
            // put the ellipsis there.
            size_t drop = 0;
            auto restWidth = [&] {
                return drop >= line.glyphs.size() ? 0.0 : line.width - line.glyphs[drop].x;
            };
            while (drop < line.glyphs.size() &&
                   (restWidth() + ellipsisWidth > room + kSlack || line.glyphs[drop].whitespace)) {
                ++drop;
            }
            const double shift = drop < line.glyphs.size() ? line.glyphs[drop].x : 0;
            const double rest = restWidth();
            line.glyphs.erase(line.glyphs.begin(), line.glyphs.begin() + static_cast<std::ptrdiff_t>(drop));
            for (PlacedGlyph& g : line.glyphs) g.x += ellipsisWidth - shift;
            line.glyphs.insert(line.glyphs.begin(), dotGlyphs.begin(), dotGlyphs.end());
            line.width = ellipsisWidth + rest;
        } else {
            auto lineEnd = [&line] {
                return line.glyphs.empty() ? 0.0 : line.glyphs.back().x + line.glyphs.back().advance;
            };
            while (!line.glyphs.empty() &&
                   (lineEnd() + ellipsisWidth > room + kSlack || line.glyphs.back().whitespace)) {
                line.glyphs.pop_back();
            }
            const double end = lineEnd();
            for (PlacedGlyph& g : dotGlyphs) g.x += end;
            line.glyphs.insert(line.glyphs.end(), dotGlyphs.begin(), dotGlyphs.end());
            line.width = end + ellipsisWidth;
        }
    }
    return layout;
}

}  // namespace ui::detail
