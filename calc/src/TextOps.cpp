/*
 * Converts between UTF-8, ASCII and UTF-16, maps between UTF-16 offsets and code-point indices,
 * and wraps ICU's case mapping, folding and case-insensitive comparison for the calculation
 * functions. The three ICU case mappers share one pattern: allocate a buffer a little larger than
 * the input, and if ICU reports an overflow, resize to the length it asked for and try once more,
 * returning the text unchanged on any other failure. parseDecimal reads a number out of arbitrary
 * text by keeping its digits, and parseNumber narrows that result to a double. No function keeps
 * state between calls.
 */
#include "TextOps.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "CalcError.h"

namespace calc {

namespace {

using CaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// The 16 spare units cover mappings that lengthen the text, such as "ß" upper-casing to "SS". The
// empty locale name selects ICU's root locale rather than the process default, so results do not
// vary by machine.
std::u16string mapCase(std::u16string_view text, CaseMap map) {
    if (text.empty()) return {};
    std::u16string out(text.size() + 16, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = map(out.data(), static_cast<int32_t>(out.size()), text.data(),
                        static_cast<int32_t>(text.size()), "", &status);
        // On overflow ICU returns the length it needs, so the second attempt gets an exactly sized
        // buffer.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(n), u'\0');
            continue;
        }
        // Any other failure gives back the input rather than a partial result.
        if (U_FAILURE(status)) return std::u16string(text);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    // Reached only when the second attempt overflows as well; the text is then returned unchanged.
    return std::u16string(text);
}

}  // namespace

std::u16string TextOps::fromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    // ICU takes int32_t lengths, so a longer input could not be passed to it.
    if (utf8.size() > 0x7fffffffu) throw CalcError(errc::kOutOfMemory, "The text is too long");
    // UTF-16 never needs more units than UTF-8 has bytes, so this buffer always holds the result.
    std::u16string out(utf8.size(), u'\0');
    // Most calculations are plain ASCII: widen them directly.
    std::size_t i = 0;
    // The ASCII prefix is widened in place; if that covers the whole input the result is done,
    // otherwise ICU converts again from the start, overwriting the prefix.
    for (; i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80; ++i) out[i] = static_cast<char16_t>(utf8[i]);
    if (i == utf8.size()) return out;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Ill-formed sequences become U+FFFD; length receives the number of units written, which is at
    // most the buffer size.
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string TextOps::toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        // U16_NEXT returns an unpaired surrogate as its own value, which UTF-8 cannot encode, so
        // it is replaced here.
        if (U_IS_SURROGATE(c)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Example: "é" (U+00E9) becomes 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string TextOps::fromAscii(std::string_view ascii) {
    // Widens each byte to one UTF-16 unit without decoding, so it suits ASCII input only.
    return std::u16string(ascii.begin(), ascii.end());
}

std::size_t TextOps::length(std::u16string_view text) {
    std::size_t n = 0;
    // U16_FWD_1 steps over a whole surrogate pair at once, so "a😀b" counts 3 although it has 4
    // units.
    for (std::size_t i = 0; i < text.size(); ++n) U16_FWD_1(text.data(), i, text.size());
    return n;
}

std::size_t TextOps::offsetOf(std::u16string_view text, std::size_t index) {
    std::size_t i = 0;
    // Example: in "a😀b" index 2 gives offset 3; an index past the last character stops at
    // text.size().
    for (std::size_t n = 0; n < index && i < text.size(); ++n) U16_FWD_1(text.data(), i, text.size());
    return i;
}

std::size_t TextOps::indexOf(std::u16string_view text, std::size_t offset) {
    std::size_t n = 0;
    // An offset inside a surrogate pair counts that character: offset 2 in "a😀b" gives 2, the same
    // as offset 3.
    for (std::size_t i = 0; i < offset && i < text.size(); ++n) U16_FWD_1(text.data(), i, text.size());
    return n;
}

std::u16string TextOps::upper(std::u16string_view text) { return mapCase(text, u_strToUpper); }

std::u16string TextOps::lower(std::u16string_view text) { return mapCase(text, u_strToLower); }

// A separate copy of mapCase's retry loop, because u_strToTitle takes an extra break-iterator
// argument and so does not fit CaseMap; with a null iterator ICU finds words itself.
std::u16string TextOps::proper(std::u16string_view text) {
    if (text.empty()) return {};
    std::u16string out(text.size() + 16, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = u_strToTitle(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                 static_cast<int32_t>(text.size()), nullptr, "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(n), u'\0');
            continue;
        }
        if (U_FAILURE(status)) return std::u16string(text);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    return std::u16string(text);
}

std::u16string TextOps::foldCase(std::u16string_view text) {
    if (text.empty()) return {};
    // Names are nearly always ASCII; they need no trip through ICU.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return out;
    }
    std::u16string out(text.size() + 16, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                  static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(n), u'\0');
            continue;
        }
        if (U_FAILURE(status)) return std::u16string(text);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    return std::u16string(text);
}

int TextOps::compareIgnoringCase(std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    // Code-point order sorts characters outside the BMP after those inside it, instead of by their
    // surrogate values.
    int r = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                             static_cast<int32_t>(b.size()),
                             U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
    // If ICU fails, the texts are compared case-sensitively, unit by unit.
    if (U_FAILURE(status)) return a.compare(b);
    return r;
}

std::optional<double> TextOps::parseNumber(std::u16string_view text) {
    // Parsed exactly first, then narrowed, so both functions accept the same texts.
    auto d = parseDecimal(text);
    if (!d) return std::nullopt;
    return d->toDouble();
}

std::optional<fmx::Decimal> TextOps::parseDecimal(std::u16string_view text) {
    // FileMaker reads a text's number from all of its digits and its first decimal point,
    // ignoring everything else; a minus before the first digit, or the digits enclosed in
    // parentheses as accountants write a negative amount, make it negative.
    std::string digits;
    bool negative = false;
    bool seenPoint = false;
    bool seenDigit = false;
    bool openBeforeDigits = false;
    bool closeAfterDigits = false;
    // Example: "$1,234.50" keeps "1234.50"; "1.2.3" keeps "1.23", as later points are skipped.
    for (char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits += '.';
            seenPoint = true;
        } else if (c == u'-' && !seenDigit) {
            negative = true;
        } else if (c == u'(' && !seenDigit) {
            openBeforeDigits = true;
        } else if (c == u')' && seenDigit && openBeforeDigits) {
            closeAfterDigits = true;
        }
    }
    if (!seenDigit) return std::nullopt;
    if (openBeforeDigits && closeAfterDigits) negative = !negative;
    // The check runs only for long inputs; leading zeros of the whole part are not counted against
    // the limit.
    if (digits.size() > 2 * fmx::Decimal::kMaxDigits + 2) {
        // More digits than the host keeps: round the fraction, refuse an oversized whole part.
        std::size_t point = digits.find('.');
        std::size_t whole = point == std::string::npos ? digits.size() : point;
        std::size_t first = digits.find_first_not_of('0');
        if (first != std::string::npos && first < whole && whole - first > fmx::Decimal::kMaxDigits + 1)
            return std::nullopt;
    }
    auto d = fmx::Decimal::parse(digits);
    if (!d) return std::nullopt;
    // Rounds to kMaxDigits decimal places, halves away from zero, before the sign is applied.
    d = d->rounded(fmx::Decimal::kMaxDigits, fmx::Decimal::Rounding::HalfAwayFromZero);
    return negative ? -*d : *d;
}

}  // namespace calc
