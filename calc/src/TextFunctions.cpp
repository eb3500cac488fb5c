// The text functions, and the helpers every family shares.
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include "Functions.h"
#include "TextOps.h"

namespace calc::fn {

// Lengths are in UTF-16 units, not characters; a length exactly equal to maxText passes.
void checkLength(std::size_t length, std::size_t maxText) {
    if (length > maxText) throw CalcError(errc::kOutOfMemory, "The text would be too long");
}

long long whole(const Value& v) {
    const fmx::Decimal d = v.asDecimal();
    // A value with more than 18 integer digits would not fit a long long, so it clamps to
    // ±4·10^18; two clamped values still add without overflow, as in first + count.
    if (d.integerDigits() > 18) return d.sign() < 0 ? -4'000'000'000'000'000'000LL : 4'000'000'000'000'000'000LL;
    return d.toLong();
}

// Splits on kReturn: an empty list gives no values, a trailing return adds no empty value, and two
// returns in a row do ("a\rb\r" gives a, b; "a\r\rb" gives a, "", b).
std::vector<std::u16string_view> valuesOf(std::u16string_view list) {
    std::vector<std::u16string_view> values;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(kReturn, start);
        if (end == std::u16string_view::npos) end = list.size();
        values.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

// from counts from 0 and is raised to 0 if negative; every value, the last included, is followed
// by kReturn. Values a, b, c with from 1 and count 5 give "b", kReturn, "c", kReturn.
std::u16string joinValues(const std::vector<std::u16string_view>& values, long long from, long long count) {
    std::u16string out;
    long long size = static_cast<long long>(values.size());
    from = std::max(0LL, from);
    for (long long i = from; i < size && i < from + count; ++i) {
        out.append(values[static_cast<std::size_t>(i)]);
        out += kReturn;
    }
    return out;
}

Value substituteText(const std::u16string& text, const std::u16string& search, const std::u16string& replacement,
                     std::size_t maxText) {
    // An empty search would match at every position without advancing, so the text is returned as
    // it is.
    if (search.empty()) return Value::text(text);
    std::u16string out;
    std::size_t start = 0;
    while (true) {
        std::size_t hit = text.find(search, start);
        if (hit == std::u16string::npos) break;
        out.append(text, start, hit - start);
        out += replacement;
        // Checked after each replacement, so a runaway result throws before it grows further.
        checkLength(out.size(), maxText);
        // The search resumes after the hit, so inserted replacements are never searched again and
        // matches do not overlap: "aa" is found once in "aaa".
        start = hit + search.size();
    }
    out.append(text, start, std::u16string::npos);
    checkLength(out.size(), maxText);
    return Value::text(std::move(out));
}

namespace {

// Folds each code point on its own (simple folding, one in, one out), so an index into the result
// is a character index of the input; "ß" stays one character rather than becoming "ss".
std::u32string foldedCodePoints(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        UChar32 c;
        U16_NEXT(s.data(), i, s.size(), c);
        out += static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
    return out;
}

// The words of a text as [begin, end) offsets, by Unicode's word boundaries: runs of letters,
// digits and ideographs; spaces and punctuation between them separate words.
std::vector<std::pair<std::size_t, std::size_t>> wordsOf(const std::u16string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> words;
    if (text.empty()) return words;
    UErrorCode status = U_ZERO_ERROR;
    // The root locale keeps word boundaries independent of the user's locale.
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) throw CalcError(errc::kGeneric, "Words cannot be found in this text");
    // The UnicodeString aliases text's buffer without copying, so the returned offsets are UTF-16
    // offsets into text.
    icu::UnicodeString u(false, text.data(), static_cast<int32_t>(text.size()));
    it->setText(u);
    int32_t begin = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; begin = end, end = it->next()) {
        // Segments of spaces and punctuation have status UBRK_WORD_NONE and are left out.
        if (it->getRuleStatus() != UBRK_WORD_NONE)
            words.emplace_back(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
    }
    return words;
}

// first counts words from 1; the slice runs from the start of the first word to the end of the
// last, keeping separators between them. "one, two three" with first 2 and count 5 gives "two
// three".
Value wordsBetween(const std::u16string& text, long long first, long long count) {
    auto words = wordsOf(text);
    const long long size = static_cast<long long>(words.size());
    first = std::max(1LL, first);
    if (count <= 0 || first > size) return Value::text({});
    const long long last = std::min(size, first + count - 1);
    const std::size_t from = words[static_cast<std::size_t>(first - 1)].first;
    const std::size_t to = words[static_cast<std::size_t>(last - 1)].second;
    return Value::text(text.substr(from, to - from));
}

bool isSpace(char16_t c, bool fullWidth) { return c == u' ' || (fullWidth && c == u'\u3000'); }

// Letters of scripts written without spaces between words.
bool isNonRoman(char16_t c) {
    // Tests one UTF-16 unit, so a character outside the BMP never counts.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF66 && c <= 0xFF9F) ||
           (c >= 0xAC00 && c <= 0xD7AF);
}

}  // namespace

Value length(Args& a, EvalContext&) { return Value::number(TextOps::length(a[0].asText())); }

Value left(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    long long n = whole(a[1]);
    if (n <= 0) return Value::text({});
    // An n past the end gives offsetOf's text.size(), so the whole text.
    return Value::text(t.substr(0, TextOps::offsetOf(t, static_cast<std::size_t>(n))));
}

Value right(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    long long n = whole(a[1]);
    long long size = static_cast<long long>(TextOps::length(t));
    if (n <= 0) return Value::text({});
    if (n >= size) return Value::text(std::move(t));
    // Counts from the end in characters: "a😀b" with n 2 keeps from character 1, giving "😀b".
    return Value::text(t.substr(TextOps::offsetOf(t, static_cast<std::size_t>(size - n))));
}

Value middle(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    long long start = std::max(1LL, whole(a[1]));
    long long n = whole(a[2]);
    if (n <= 0) return Value::text({});
    // A start past the end gives text.size() here, and so empty text.
    std::size_t from = TextOps::offsetOf(t, static_cast<std::size_t>(start - 1));
    std::size_t to = TextOps::offsetOf(std::u16string_view(t).substr(from), static_cast<std::size_t>(n));
    // to is measured from from, so it serves as substr's length: "hello", 2, 3 gives from 1, to 3,
    // "ell".
    return Value::text(t.substr(from, to));
}

Value position(Args& a, EvalContext&) {
    const std::u16string text = a[0].asText(), search = a[1].asText();
    long long start = whole(a[2]), occurrence = whole(a[3]);
    // Matching is case-insensitive on folded code points and the result is a 1-based character
    // position.
    if (search.empty() || occurrence == 0 || text.empty()) return Value::number(0L);
    std::u32string hay = foldedCodePoints(text);
    std::u32string needle = foldedCodePoints(search);
    long long size = static_cast<long long>(hay.size());
    long long n = static_cast<long long>(needle.size());
    if (n > size) return Value::number(0L);
    // Starts outside the text are pulled into it; the backward scan below starts no later than
    // size - n, so compare never reads past the end.
    long long from = std::clamp(start, 1LL, size) - 1;
    if (occurrence > 0) {
        for (long long i = from; i + n <= size; ++i) {
            // Forward, each hit counts occurrence down: "abcabc", "bc", start 1, occurrence 2 hits
            // at 1 then 4 and returns 5.
            if (hay.compare(static_cast<std::size_t>(i), static_cast<std::size_t>(n), needle) == 0 && --occurrence == 0)
                return Value::number(static_cast<long>(i + 1));
        }
    } else {
        for (long long i = std::min(from, size - n); i >= 0; --i) {
            // Backward, a negative occurrence counts up to 0: start 6, occurrence -1 scans from 4
            // and returns 5.
            if (hay.compare(static_cast<std::size_t>(i), static_cast<std::size_t>(n), needle) == 0 && ++occurrence == 0)
                return Value::number(static_cast<long>(i + 1));
        }
    }
    return Value::number(0L);
}

Value patternCount(Args& a, EvalContext&) {
    std::u16string search = a[1].asText();
    if (search.empty()) return Value::number(0L);
    std::u32string hay = foldedCodePoints(a[0].asText());
    std::u32string needle = foldedCodePoints(search);
    long count = 0;
    // Each search resumes after the previous hit, so hits do not overlap: "aa" counts once in
    // "aaa".
    for (std::size_t i = hay.find(needle); i != std::u32string::npos; i = hay.find(needle, i + needle.size())) ++count;
    return Value::number(count);
}

Value substitute(Args& a, EvalContext& c) {
    Value result = Value::text(a[0].asText());
    // Pairs of search and replacement, applied one after the other.
    for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
        if (a[i].type() == Value::Type::Container) continue;
        // result is always text here, so its raw text is its text form.
        result = substituteText(result.rawText(), a[i].asText(), a[i + 1].asText(), c.limits.maxTextLength);
    }
    return result;
}

Value replace(Args& a, EvalContext& c) {
    std::u16string t = a[0].asText();
    long long start = std::max(1LL, whole(a[1]));
    long long n = std::max(0LL, whole(a[2]));
    // start counts from 1; a start past the end appends a[3] to the text.
    std::size_t from = TextOps::offsetOf(t, static_cast<std::size_t>(start - 1));
    std::size_t count = TextOps::offsetOf(std::u16string_view(t).substr(from), static_cast<std::size_t>(n));
    // Example: "abcdef", 3, 2, "XY" gives from 2 and count 2, so "ab" + "XY" + "ef".
    std::u16string out = t.substr(0, from) + a[3].asText() + t.substr(from + count);
    checkLength(out.size(), c.limits.maxTextLength);
    return Value::text(std::move(out));
}

Value upper(Args& a, EvalContext&) { return Value::text(TextOps::upper(a[0].asText())); }
Value lower(Args& a, EvalContext&) { return Value::text(TextOps::lower(a[0].asText())); }
Value proper(Args& a, EvalContext&) { return Value::text(TextOps::proper(a[0].asText())); }

Value trim(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    // Only U+0020 is trimmed; tabs, returns and other spaces stay.
    std::size_t b = t.find_first_not_of(u' ');
    if (b == std::u16string::npos) return Value::text({});
    std::size_t e = t.find_last_not_of(u' ');
    return Value::text(t.substr(b, e - b + 1));
}

Value trimAll(Args& a, EvalContext&) {
    // Leading and trailing spaces go; runs of spaces inside become one space (type 2: none).
    // Type 0 also drops the space between two letters of scripts written without spaces.
    const std::u16string t = a[0].asText();
    const bool fullWidth = a[1].asBoolean();
    const long long type = whole(a[2]);
    std::u16string out;
    std::size_t i = 0;
    while (i < t.size()) {
        if (!isSpace(t[i], fullWidth)) {
            out += t[i++];
            continue;
        }
        std::size_t end = i;
        while (end < t.size() && isSpace(t[end], fullWidth)) ++end;
        // A run before the first kept character or at the end of the text is dropped: "  a   b "
        // gives "a b".
        const bool inside = !out.empty() && end < t.size();
        // Any type other than 0 and 2 behaves like 1.
        bool keep = inside && type != 2;
        // Compares the last kept unit with the unit right after the run.
        if (keep && type == 0 && isNonRoman(out.back()) && isNonRoman(t[end])) keep = false;
        if (keep) out += u' ';
        i = end;
    }
    return Value::text(std::move(out));
}

// Compares the text forms case-sensitively, unit by unit.
Value exact(Args& a, EvalContext&) { return Value::number(a[0].asText() == a[1].asText() ? 1L : 0L); }

Value filter(Args& a, EvalContext&) {
    std::u16string t = a[0].asText(), keep = a[1].asText(), out;
    // Characters are compared as code points, so a surrogate pair is matched and kept whole;
    // matching is case-sensitive.
    std::unordered_set<UChar32> allowed;
    for (std::size_t i = 0; i < keep.size();) {
        UChar32 ch;
        U16_NEXT(keep.data(), i, keep.size(), ch);
        allowed.insert(ch);
    }
    for (std::size_t i = 0; i < t.size();) {
        std::size_t begin = i;
        UChar32 ch;
        U16_NEXT(t.data(), i, t.size(), ch);
        // The text keeps its order and repeats: "(555) 123-4567" filtered by "0123456789" gives
        // "5551234567".
        if (allowed.count(ch)) out.append(t, begin, i - begin);
    }
    return Value::text(std::move(out));
}

Value quote(Args& a, EvalContext& c) {
    const std::u16string text = a[0].asText();
    std::u16string out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (char16_t ch : text) {
        // Example: a"b becomes "a\"b" with the quotes around it.
        if (ch == u'"' || ch == u'\\') {
            out += u'\\';
            out += ch;
        } else if (ch == u'\u00B6') {
            out += u"\\\u00B6";
        } else if (ch == kReturn) {
            out += u'\u00B6';
        } else {
            out += ch;
        }
    }
    out += u'"';
    checkLength(out.size(), c.limits.maxTextLength);
    return Value::text(std::move(out));
}

Value charFromCodes(Args& a, EvalContext&) {
    std::u16string digits;
    for (char16_t ch : a[0].asText())
        if (ch >= u'0' && ch <= u'9') digits += ch;
    std::u16string out;
    // Five digits per character, the first character in the lowest five digits.
    for (std::size_t end = digits.size(); end > 0;) {
        // Groups are cut from the right: "6600065" gives "00065" (65, "A") then "66" (66, "B"), so
        // "AB".
        std::size_t begin = end >= 5 ? end - 5 : 0;
        long code = 0;
        for (std::size_t i = begin; i < end; ++i) code = code * 10 + (digits[i] - u'0');
        end = begin;
        // Zero, out-of-range and surrogate groups, such as "00000", add nothing.
        if (code <= 0 || code > 0x10FFFF || U_IS_SURROGATE(code)) continue;
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            out += U16_LEAD(code);
            out += U16_TRAIL(code);
        }
    }
    return Value::text(std::move(out));
}

Value code(Args& a, EvalContext&) {
    const std::u16string text = a[0].asText();
    // An empty text gives empty text, not 0.
    if (text.empty()) return Value::text({});
    std::vector<UChar32> codes;
    for (std::size_t i = 0; i < text.size();) {
        UChar32 ch;
        U16_NEXT(text.data(), i, text.size(), ch);
        codes.push_back(ch);
    }
    std::string digits;
    for (std::size_t i = codes.size(); i-- > 0;) {
        char group[16];
        // Built from the last character down: the last one unpadded, each earlier one padded to
        // five digits, so "AB" gives "66" then "00065", "6600065".
        std::snprintf(group, sizeof group, i + 1 == codes.size() ? "%d" : "%05d", static_cast<int>(codes[i]));
        digits += group;
    }
    // Exact in decimal however many characters, so that Char ( Code ( x ) ) gives x back.
    return Value::number(fmx::Decimal(mpz_class(digits, 10), 0));
}

Value getAsText(Args& a, EvalContext&) { return Value::text(a[0].asText()); }

Value wordCount(Args& a, EvalContext&) { return Value::number(wordsOf(a[0].asText()).size()); }

// The first n words.
Value leftWords(Args& a, EvalContext&) { return wordsBetween(a[0].asText(), 1, whole(a[1])); }

Value rightWords(Args& a, EvalContext&) {
    const std::u16string text = a[0].asText();
    const long long n = whole(a[1]);
    const long long size = static_cast<long long>(wordsOf(text).size());
    // Five words with n 2 give first 4 and count 2; n of at least the word count gives all words.
    return wordsBetween(text, std::max(1LL, size - n + 1), std::min(n, size));
}

Value middleWords(Args& a, EvalContext&) { return wordsBetween(a[0].asText(), whole(a[1]), whole(a[2])); }

Value getAsUrlEncoded(Args& a, EvalContext&) {
    // UTF-8, with everything but letters, digits and "-_.~" as %XX.
    static const char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = TextOps::toUtf8(a[0].asText());
    std::string out;
    // Each UTF-8 byte is encoded separately, and a space becomes %20: "é" gives "%C3%A9".
    for (unsigned char ch : utf8) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return Value::text(TextOps::fromAscii(out));
}

Value serialIncrement(Args& a, EvalContext&) {
    // The last run of digits grows by the increment, keeping its width ("abc009" → "abc010").
    const std::u16string text = a[0].asText();
    // The increment is truncated toward zero: 2.9 adds 2.
    const fmx::Decimal increment = a[1].asDecimal().rounded(0, fmx::Decimal::Rounding::TowardZero);
    std::size_t end = text.size();
    while (end > 0 && !(text[end - 1] >= u'0' && text[end - 1] <= u'9')) --end;
    // A text without digits is returned unchanged.
    if (end == 0) return Value::text(text);
    std::size_t begin = end;
    while (begin > 0 && text[begin - 1] >= u'0' && text[begin - 1] <= u'9') --begin;
    // The run holds ASCII digits only, so its UTF-8 is the same characters.
    std::string digits = TextOps::toUtf8(std::u16string_view(text).substr(begin, end - begin));
    fmx::Decimal n = fmx::Decimal(mpz_class(digits, 10), 0) + increment;
    std::string grown = n.abs().toText(0);
    // Padding keeps the width but never cuts: "abc999" plus 1 gives "abc1000".
    if (grown.size() < digits.size()) grown.insert(0, digits.size() - grown.size(), '0');
    std::u16string prefix = text.substr(0, begin);
    // A minus already in the text is not read: "a-5" plus 1 gives "a-6", while "a01" plus -3 gives
    // "a-02".
    if (n.sign() < 0) prefix += u'-';
    return Value::text(prefix + TextOps::fromAscii(grown) + text.substr(end));
}

}  // namespace calc::fn
