// The handlers of the built-in functions, by family, and the helpers they share. Each handler
// receives its evaluated arguments and throws CalcError for what FileMaker reports as an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Builtins.h"
#include "CalcError.h"
#include "Value.h"

namespace calc::fn {

constexpr char16_t kReturn = u'\r';

// Throws FileMaker's out-of-memory error for a text longer than the limit.
void checkLength(std::size_t length, std::size_t maxText);
// A count or position argument: whole numbers, saturated so that huge values stay harmless.
long long whole(const Value& v);
// Splits a return-separated list into its values; a final return does not start a value.
std::vector<std::u16string_view> valuesOf(std::u16string_view list);
// The values from `from` (0-based), `count` of them, each followed by a return.
std::u16string joinValues(const std::vector<std::u16string_view>& values, long long from, long long count);
// A number result at the precision in force, refused beyond the host's range.
Value numberResult(fmx::Decimal n, const EvalContext& context);
// The operators on numbers, at the precision in force.
Value divide(const fmx::Decimal& a, const fmx::Decimal& b, const EvalContext& context);
Value power(const fmx::Decimal& base, const fmx::Decimal& exponent, const EvalContext& context);
// The value of the selector `folded` of Get ( … ), or null when there is none.
using GetHandler = Value (*)(EvalContext& context);
GetHandler findGetSelector(const std::u16string& folded);

#define CALC_HANDLER(name) Value name(Args& a, EvalContext& c)

// Text
CALC_HANDLER(length); CALC_HANDLER(left); CALC_HANDLER(right); CALC_HANDLER(middle);
CALC_HANDLER(position); CALC_HANDLER(patternCount); CALC_HANDLER(substitute); CALC_HANDLER(replace);
CALC_HANDLER(upper); CALC_HANDLER(lower); CALC_HANDLER(proper); CALC_HANDLER(trim); CALC_HANDLER(trimAll);
CALC_HANDLER(exact); CALC_HANDLER(filter); CALC_HANDLER(quote); CALC_HANDLER(charFromCodes);
CALC_HANDLER(code); CALC_HANDLER(getAsText); CALC_HANDLER(wordCount); CALC_HANDLER(leftWords);
CALC_HANDLER(rightWords); CALC_HANDLER(middleWords); CALC_HANDLER(getAsUrlEncoded);
CALC_HANDLER(serialIncrement);
// Logical
CALC_HANDLER(isEmpty); CALC_HANDLER(isValid); CALC_HANDLER(getAsBoolean); CALC_HANDLER(isValidExpression);
// Numbers
CALC_HANDLER(getAsNumber); CALC_HANDLER(intPart); CALC_HANDLER(absolute); CALC_HANDLER(round);
CALC_HANDLER(truncate); CALC_HANDLER(mod); CALC_HANDLER(div); CALC_HANDLER(min); CALC_HANDLER(max);
CALC_HANDLER(ceiling); CALC_HANDLER(floor); CALC_HANDLER(sqrt); CALC_HANDLER(sign); CALC_HANDLER(exp);
CALC_HANDLER(ln); CALC_HANDLER(lg); CALC_HANDLER(log); CALC_HANDLER(pi); CALC_HANDLER(sin);
CALC_HANDLER(cos); CALC_HANDLER(tan); CALC_HANDLER(asin); CALC_HANDLER(acos); CALC_HANDLER(atan);
CALC_HANDLER(degrees); CALC_HANDLER(radians); CALC_HANDLER(factorial); CALC_HANDLER(combination);
CALC_HANDLER(random); CALC_HANDLER(sum); CALC_HANDLER(average); CALC_HANDLER(count);
CALC_HANDLER(stDev); CALC_HANDLER(stDevP); CALC_HANDLER(variance); CALC_HANDLER(varianceP);
// Value lists
CALC_HANDLER(list); CALC_HANDLER(valueCount); CALC_HANDLER(getValue); CALC_HANDLER(leftValues);
CALC_HANDLER(rightValues); CALC_HANDLER(middleValues); CALC_HANDLER(filterValues);
CALC_HANDLER(sortValues); CALC_HANDLER(uniqueValues);
// Repeating values
CALC_HANDLER(extend); CALC_HANDLER(last); CALC_HANDLER(getRepetition);
// Dates and times
CALC_HANDLER(getAsDate); CALC_HANDLER(getAsTime); CALC_HANDLER(getAsTimestamp); CALC_HANDLER(date);
CALC_HANDLER(time); CALC_HANDLER(timestamp); CALC_HANDLER(day); CALC_HANDLER(month); CALC_HANDLER(year);
CALC_HANDLER(hour); CALC_HANDLER(minute); CALC_HANDLER(seconds); CALC_HANDLER(dayOfWeek);
CALC_HANDLER(dayName); CALC_HANDLER(monthName); CALC_HANDLER(dayOfYear); CALC_HANDLER(weekOfYear);
CALC_HANDLER(weekOfYearFiscal); CALC_HANDLER(yearName);
// Containers and encodings
CALC_HANDLER(base64Decode); CALC_HANDLER(base64Encode); CALC_HANDLER(base64EncodeRfc);
CALC_HANDLER(cryptDigest); CALC_HANDLER(getContainerAttribute); CALC_HANDLER(getHeight);
CALC_HANDLER(getWidth);
// JSON
CALC_HANDLER(jsonGetElement); CALC_HANDLER(jsonSetElement); CALC_HANDLER(jsonDeleteElement);
CALC_HANDLER(jsonListKeys); CALC_HANDLER(jsonListValues); CALC_HANDLER(jsonFormatElements);
CALC_HANDLER(jsonGetElementType); CALC_HANDLER(jsonMakeArray);
// Japanese text
CALC_HANDLER(hiragana); CALC_HANDLER(katakana); CALC_HANDLER(kanaHankaku); CALC_HANDLER(kanaZenkaku);
CALC_HANDLER(romanHankaku); CALC_HANDLER(romanZenkaku); CALC_HANDLER(numToJText);

#undef CALC_HANDLER

// Replaces every occurrence of `search` (matching case) in `text`.
Value substituteText(const std::u16string& text, const std::u16string& search, const std::u16string& replacement,
                     std::size_t maxText);

}  // namespace calc::fn
