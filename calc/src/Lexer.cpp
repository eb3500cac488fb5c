/*
 * Turns UTF-16 source into tokens one call at a time. next() skips blanks and comments and records
 * where the token starts. It handles punctuation and operators itself and hands numbers, quoted
 * text and names to lexNumber, lexText and lexName. All of them advance the shared cursor pos_
 * through the viewed src_, so each call resumes where the last token ended, and the viewed text
 * must outlive the lexer. At the end of input next() returns a default token of kind End. Bad
 * characters, unterminated comments or texts, and numbers that Decimal::parse refuses all throw
 * CalcError.
 */
#include "Lexer.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "CalcError.h"
#include "TextOps.h"

namespace calc {

namespace {

// A pilcrow in the source stands for a paragraph mark, which is stored in text values as a
// carriage return (kReturn).
constexpr char16_t kPilcrow = u'\u00B6';
constexpr char16_t kReturn = u'\r';

// Non-ASCII letters and digits may start a name, and so may '_' and '$'; ASCII digits may not.
bool isNameStart(UChar32 c) { return c == '_' || c == '$' || u_isalpha(c) || (c > 0x7F && u_isalnum(c)); }
// Digits, '.' and ':' may follow the first character, so a name such as Table::Field or a.b is
// read as one token.
bool isNamePart(UChar32 c) { return isNameStart(c) || u_isdigit(c) || c == '.' || c == ':'; }

// Compares a against a lowercase ASCII keyword b, folding only a's ASCII capitals. Both must end
// together, so "AND" matches "and", but "andy" does not: i stops at 3, short of 4.
bool equalsIgnoringAsciiCase(std::u16string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(b[i])) return false;
    }
    return i == a.size() && !b[i];
}

}  // namespace

void Lexer::skipSpaceAndComments() {
    // Loops so that runs of blanks and comments are all skipped. A // comment stops before its
    // line break, which the next turn consumes as whitespace.
    while (pos_ < src_.size()) {
        char16_t c = src_[pos_];
        // Whitespace also includes the no-break space and the ideographic space.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' ||
            c == u'\u00A0' || c == u'\u3000') {
            ++pos_;
        } else if (c == u'/' && pos_ + 1 < src_.size() && src_[pos_ + 1] == u'/') {
            while (pos_ < src_.size() && src_[pos_] != u'\n' && src_[pos_] != u'\r') ++pos_;
        } else if (c == u'/' && pos_ + 1 < src_.size() && src_[pos_ + 1] == u'*') {
            std::size_t end = src_.find(u"*/", pos_ + 2);
            if (end == std::u16string_view::npos)
                throw CalcError(errc::kUnterminatedComment, "Comment is not terminated with \"*/\"");
            pos_ = end + 2;
        } else {
            return;
        }
    }
}

Token Lexer::next() {
    skipSpaceAndComments();
    Token t;
    // The position is the offset of the token's first code unit, taken after skipped blanks.
    t.position = pos_;
    if (pos_ >= src_.size()) return t;
    char16_t c = src_[pos_];
    // Sets the kind, advances by length (2 for "<>", "<=" and ">="), and returns a copy of t.
    auto single = [&](Token::Kind kind, std::size_t length = 1) {
        t.kind = kind;
        pos_ += length;
        return t;
    };
    // Returns NUL past the end, which matches none of the characters tested against it.
    auto peek = [&](std::size_t ahead) -> char16_t {
        return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : u'\0';
    };
    // ';' and ',' both become Separator. ≠, ≤ and ≥ are one-unit equivalents of <>, <= and >=.
    switch (c) {
    case u'(': return single(Token::Kind::LParen);
    case u')': return single(Token::Kind::RParen);
    case u'[': return single(Token::Kind::LBracket);
    case u']': return single(Token::Kind::RBracket);
    case u';': return single(Token::Kind::Separator);
    case u',': return single(Token::Kind::Separator);
    case u'+': return single(Token::Kind::Plus);
    case u'-': return single(Token::Kind::Minus);
    case u'*': return single(Token::Kind::Star);
    case u'/': return single(Token::Kind::Slash);
    case u'^': return single(Token::Kind::Caret);
    case u'&': return single(Token::Kind::Amp);
    case u'=': return single(Token::Kind::Eq);
    case u'\u2260': return single(Token::Kind::Ne);
    case u'\u2264': return single(Token::Kind::Le);
    case u'\u2265': return single(Token::Kind::Ge);
    case u'<':
        // The two-character forms are tested before falling back to the single '<'.
        if (peek(1) == u'>') return single(Token::Kind::Ne, 2);
        if (peek(1) == u'=') return single(Token::Kind::Le, 2);
        return single(Token::Kind::Lt);
    case u'>':
        if (peek(1) == u'=') return single(Token::Kind::Ge, 2);
        return single(Token::Kind::Gt);
    // A bare pilcrow outside quotes is itself a Text token holding one carriage return.
    case kPilcrow:
        t.kind = Token::Kind::Text;
        t.text = std::u16string(1, kReturn);
        ++pos_;
        return t;
    case u'"':
        return lexText();
    default:
        break;
    }
    // A number may start with '.' only when a digit follows, so ".5" is a number and a lone "."
    // falls through to the name and error checks.
    if ((c >= u'0' && c <= u'9') || (c == u'.' && peek(1) >= u'0' && peek(1) <= u'9')) return lexNumber();
    UChar32 cp;
    std::size_t i = pos_;
    // U16_NEXT reads a whole code point, joining a surrogate pair, and leaves i after it, so the
    // error shows the full character.
    U16_NEXT(src_.data(), i, src_.size(), cp);
    if (isNameStart(cp)) return lexName();
    std::string shown = TextOps::toUtf8(src_.substr(pos_, i - pos_));
    // The reported position is 1-based: the character at offset 0 is "position 1".
    throw CalcError(errc::kOperatorExpected,
                    "The character \"" + shown + "\" at position " + std::to_string(pos_ + 1) +
                        " is not expected here");
}

// Collects the digits, an optional '.' with its fraction, and an exponent into an ASCII string for
// Decimal::parse; "1." is accepted as written.
Token Lexer::lexNumber() {
    Token t;
    t.kind = Token::Kind::Number;
    t.position = pos_;
    std::string digits;
    auto isDigit = [&](std::size_t p) { return p < src_.size() && src_[p] >= u'0' && src_[p] <= u'9'; };
    while (isDigit(pos_)) digits += static_cast<char>(src_[pos_++]);
    if (pos_ < src_.size() && src_[pos_] == u'.') {
        digits += '.';
        ++pos_;
        while (isDigit(pos_)) digits += static_cast<char>(src_[pos_++]);
    }
    // An 'e' counts as an exponent only when a digit follows it, optionally after a sign. In "2e"
    // the 'e' is left behind, and the next call reads it as a name.
    if (pos_ < src_.size() && (src_[pos_] == u'e' || src_[pos_] == u'E')) {
        std::size_t p = pos_ + 1;
        if (p < src_.size() && (src_[p] == u'+' || src_[p] == u'-')) ++p;
        if (isDigit(p)) {
            digits += 'e';
            // Copies the sign, if there is one, between the 'e' and the first exponent digit; for
            // example "1.5E-3" becomes "1.5e-3".
            for (std::size_t q = pos_ + 1; q < p; ++q) digits += static_cast<char>(src_[q]);
            pos_ = p;
            while (isDigit(pos_)) digits += static_cast<char>(src_[pos_++]);
        }
    }
    auto value = fmx::Decimal::parse(digits);
    // Any null result from Decimal::parse is reported as the number being too large.
    if (!value)
        throw CalcError(errc::kNumberNotEvaluable, "The number at position " + std::to_string(t.position + 1) +
                                                       " is too large");
    t.number = std::move(*value);
    return t;
}

Token Lexer::lexText() {
    Token t;
    t.kind = Token::Kind::Text;
    t.position = pos_;
    // Skips the opening quote; the token ends at the next quote that is not escaped.
    ++pos_;
    std::u16string& out = t.text;
    while (true) {
        if (pos_ >= src_.size())
            throw CalcError(errc::kUnterminatedText, "Text constant must end with a quotation mark");
        char16_t c = src_[pos_++];
        if (c == u'"') return t;
        // A backslash escapes only a quote, a backslash or a pilcrow, and keeps it as written, so
        // "\¶" gives a literal pilcrow, not a return. Any other backslash is kept, and the
        // character after it is read normally. A backslash at the very end is kept, and the
        // missing quote then throws.
        if (c == u'\\' && pos_ < src_.size()) {
            char16_t e = src_[pos_];
            if (e == u'"' || e == u'\\' || e == kPilcrow) {
                out += e;
                ++pos_;
                continue;
            }
            out += c;
            continue;
        }
        if (c == kPilcrow) {
            out += kReturn;
        } else if (c == u'\r') {
            // A line break inside a text literal is the paragraph mark, whatever its form.
            out += kReturn;
            // CR LF is folded into one return, so "a\r\nb" yields a, a return, and b.
            if (pos_ < src_.size() && src_[pos_] == u'\n') ++pos_;
        } else if (c == u'\n') {
            out += kReturn;
        } else {
            out += c;
        }
    }
}

Token Lexer::lexName() {
    Token t;
    t.kind = Token::Kind::Name;
    t.position = pos_;
    std::size_t start = pos_;
    // Advances one code point at a time while isNamePart holds.
    while (pos_ < src_.size()) {
        std::size_t i = pos_;
        UChar32 cp;
        U16_NEXT(src_.data(), i, src_.size(), cp);
        if (!isNamePart(cp)) break;
        pos_ = i;
    }
    std::u16string_view name = src_.substr(start, pos_ - start);
    // The four logical keywords match in any ASCII case; the name as written is still kept in
    // text.
    if (equalsIgnoringAsciiCase(name, "and")) t.kind = Token::Kind::And;
    else if (equalsIgnoringAsciiCase(name, "or")) t.kind = Token::Kind::Or;
    else if (equalsIgnoringAsciiCase(name, "xor")) t.kind = Token::Kind::Xor;
    else if (equalsIgnoringAsciiCase(name, "not")) t.kind = Token::Kind::Not;
    t.text = std::u16string(name);
    return t;
}

}  // namespace calc
