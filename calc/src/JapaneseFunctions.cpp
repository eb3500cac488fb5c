// Japanese text: kana of one kind to the other, and half- and full-width forms, by ICU's
// transliterators restricted to the characters each function is about; numbers written in
// Japanese digits and units.
#include <unicode/translit.h>

#include <iterator>
#include <map>
#include <string>
#include <memory>

#include "Functions.h"

namespace calc::fn {

namespace {

Value transliterated(const Value& v, const char16_t* rules) {
    // One transliterator per rule set and thread: making one is far dearer than using it.
    thread_local std::map<const char16_t*, std::unique_ptr<icu::Transliterator>> made;
    auto& t = made[rules];
    if (!t) {
        UErrorCode status = U_ZERO_ERROR;
        t.reset(icu::Transliterator::createInstance(icu::UnicodeString(rules), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !t) {
            t.reset();
            throw CalcError(errc::kGeneric, "The text cannot be converted here");
        }
    }
    const std::u16string text = v.asText();
    icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    t->transliterate(u);
    return Value::text(std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length())));
}

// The digits and units of each character type of NumToJText: half-width, full-width, kanji
// and the old-style kanji used on forms and cheques.
struct JapaneseNumerals {
    const char16_t* digits[10];
    const char16_t* tens[3];    // 十 百 千
    const char16_t* groups[5];  // 万 億 兆 京 垓
    const char16_t* comma;
    const char16_t* minus;
    const char16_t* point;
    bool omitOne;  // 十 rather than 一十 before 十, 百 and 千
};

const JapaneseNumerals kNumerals[] = {
    {{u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}, {u"十", u"百", u"千"},
     {u"万", u"億", u"兆", u"京", u"垓"}, u",", u"-", u".", false},
    {{u"０", u"１", u"２", u"３", u"４", u"５", u"６", u"７", u"８", u"９"}, {u"十", u"百", u"千"},
     {u"万", u"億", u"兆", u"京", u"垓"}, u"，", u"－", u"．", false},
    {{u"〇", u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九"}, {u"十", u"百", u"千"},
     {u"万", u"億", u"兆", u"京", u"垓"}, u"，", u"－", u"・", true},
    {{u"〇", u"壱", u"弐", u"参", u"四", u"伍", u"六", u"七", u"八", u"九"}, {u"拾", u"百", u"阡"},
     {u"萬", u"億", u"兆", u"京", u"垓"}, u"，", u"－", u"・", false},
};

// The whole digits of a number (no sign, no leading zeros) with the separator asked for: none,
// a comma every three digits, the units 万, 億, 兆 … every four digits (digits between them
// without leading zeros: 1億2345万6789), or every unit (一億二千三百四十五万…). A group of four
// zeros is left out with its unit. Numbers beyond the last unit are written without units.
std::u16string japaneseDigits(const std::string& digits, long long separator, const JapaneseNumerals& n) {
    if (digits == "0") return n.digits[0];
    std::u16string out;
    const std::size_t count = digits.size();
    constexpr std::size_t kGroups = std::size(JapaneseNumerals{}.groups);
    if ((separator == 2 || separator == 3) && count > 4 * (kGroups + 1)) separator = 0;
    if (separator == 2 || separator == 3) {
        const std::size_t groups = (count + 3) / 4;
        for (std::size_t g = groups; g-- > 0;) {
            // Digits of group g (0 for the ones), most significant first.
            const std::size_t end = count - 4 * g;
            const std::size_t begin = end >= 4 ? end - 4 : 0;
            const std::string group = digits.substr(begin, end - begin);
            const std::size_t first = group.find_first_not_of('0');
            if (first == std::string::npos) continue;
            for (std::size_t i = first; i < group.size(); ++i) {
                const int digit = group[i] - '0';
                const std::size_t place = group.size() - 1 - i;  // 0 ones … 3 thousands
                if (separator == 2) {
                    out += n.digits[digit];
                } else if (digit != 0) {
                    if (!(n.omitOne && digit == 1 && place > 0)) out += n.digits[digit];
                    if (place > 0) out += n.tens[place - 1];
                }
            }
            if (g > 0) out += n.groups[g - 1];
        }
        return out;
    }
    for (std::size_t i = 0; i < count; ++i) {
        out += n.digits[digits[i] - '0'];
        const std::size_t place = count - 1 - i;
        if (separator == 1 && place > 0 && place % 3 == 0) out += n.comma;
    }
    return out;
}

}  // namespace

Value hiragana(Args& a, EvalContext&) { return transliterated(a[0], u"Katakana-Hiragana"); }
Value katakana(Args& a, EvalContext&) { return transliterated(a[0], u"Hiragana-Katakana"); }
Value kanaHankaku(Args& a, EvalContext&) {
    return transliterated(a[0], u"[[:Katakana:][\\u30FC\\u30FB\\u3001\\u3002\\u300C\\u300D\\u309B\\u309C]] Fullwidth-Halfwidth");
}
Value kanaZenkaku(Args& a, EvalContext&) { return transliterated(a[0], u"[\\uFF61-\\uFF9F] Halfwidth-Fullwidth"); }
Value romanHankaku(Args& a, EvalContext&) { return transliterated(a[0], u"[\\uFF01-\\uFF5E\\u3000] Fullwidth-Halfwidth"); }
Value romanZenkaku(Args& a, EvalContext&) { return transliterated(a[0], u"[\\u0020-\\u007E] Halfwidth-Fullwidth"); }

// NumToJText ( number ; separator ; characterType ): separator and type other than 0 to 3 (or
// empty) count as 0. Digits after the point follow in the same characters, without units.
Value numToJText(Args& a, EvalContext&) {
    const auto number = a[0].asOptionalDecimal();
    if (!number || a[0].isEmpty()) return Value::text({});
    auto choice = [](const Value& v) {
        const long long n = v.isEmpty() ? 0 : whole(v);
        return n < 0 || n > 3 ? 0 : n;
    };
    const long long separator = choice(a[1]);
    const JapaneseNumerals& n = kNumerals[choice(a[2])];
    const int precision = a[0].type() == Value::Type::Number ? a[0].precision() : Value::kDefaultPrecision;
    std::string text = number->toText(precision);
    std::u16string out;
    if (text[0] == '-') {
        out += n.minus;
        text.erase(0, 1);
    }
    const std::size_t point = text.find('.');
    const std::string integer = text.substr(0, point);
    if (!integer.empty()) out += japaneseDigits(integer, separator, n);
    if (point != std::string::npos) {
        out += n.point;
        for (std::size_t i = point + 1; i < text.size(); ++i) out += n.digits[text[i] - '0'];
    }
    return Value::text(std::move(out));
}

}  // namespace calc::fn
