// Japanese text: kana of one kind to the other, and half- and full-width forms, by ICU's
// transliterators restricted to the characters each function is about.
#include <unicode/translit.h>

#include <map>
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

}  // namespace

Value hiragana(Args& a, EvalContext&) { return transliterated(a[0], u"Katakana-Hiragana"); }
Value katakana(Args& a, EvalContext&) { return transliterated(a[0], u"Hiragana-Katakana"); }
Value kanaHankaku(Args& a, EvalContext&) {
    return transliterated(a[0], u"[[:Katakana:][\\u30FC\\u30FB\\u3001\\u3002\\u300C\\u300D\\u309B\\u309C]] Fullwidth-Halfwidth");
}
Value kanaZenkaku(Args& a, EvalContext&) { return transliterated(a[0], u"[\\uFF61-\\uFF9F] Halfwidth-Fullwidth"); }
Value romanHankaku(Args& a, EvalContext&) { return transliterated(a[0], u"[\\uFF01-\\uFF5E\\u3000] Fullwidth-Halfwidth"); }
Value romanZenkaku(Args& a, EvalContext&) { return transliterated(a[0], u"[\\u0020-\\u007E] Halfwidth-Fullwidth"); }

}  // namespace calc::fn
