/*
 * Keeps FileMaker's built-in functions in one constant table and answers lookups into it. Each
 * entry has either a handler that gets already-evaluated arguments, or an Evaluator member (the
 * logical functions from If to SetPrecision) that evaluates the call node itself. The seven JSON
 * type names are zero-argument handlers that return the fixed numbers 0 to 6, which the JSON
 * functions take as type codes. find maps a case-folded name to its entry, while at and indexOf
 * turn an entry into its position in the table and back. A caller can therefore hold either form.
 */
#include "Builtins.h"

#include <unordered_map>

#include "Evaluator.h"
#include "Functions.h"
#include "TextOps.h"

namespace calc {

namespace {

using E = Evaluator;

// name, fewest and most arguments (-1: any number), handler or evaluator operation.
const BuiltinInfo kTable[] = {
    // Logical
    {"If", 2, 3, nullptr, &E::ifFunction},
    {"Case", 2, -1, nullptr, &E::caseFunction},
    {"Choose", 2, -1, nullptr, &E::chooseFunction},
    {"Evaluate", 1, 2, nullptr, &E::evaluateFunction},
    {"EvaluationError", 1, 1, nullptr, &E::evaluationErrorFunction},
    {"SetPrecision", 2, 2, nullptr, &E::setPrecisionFunction},
    {"IsEmpty", 1, 1, fn::isEmpty},
    {"IsValid", 1, 1, fn::isValid},
    {"IsValidExpression", 1, 1, fn::isValidExpression},
    {"GetAsBoolean", 1, 1, fn::getAsBoolean},
    // Text
    {"Length", 1, 1, fn::length},
    {"Left", 2, 2, fn::left},
    {"Right", 2, 2, fn::right},
    {"Middle", 3, 3, fn::middle},
    {"Position", 4, 4, fn::position},
    {"PatternCount", 2, 2, fn::patternCount},
    {"Substitute", 2, -1, fn::substitute, nullptr, 2},
    {"Replace", 4, 4, fn::replace},
    {"Upper", 1, 1, fn::upper},
    {"Lower", 1, 1, fn::lower},
    {"Proper", 1, 1, fn::proper},
    {"Trim", 1, 1, fn::trim},
    {"TrimAll", 3, 3, fn::trimAll},
    {"Exact", 2, 2, fn::exact},
    {"Filter", 2, 2, fn::filter},
    {"Quote", 1, 1, fn::quote},
    {"Char", 1, 1, fn::charFromCodes},
    {"Code", 1, 1, fn::code},
    {"GetAsText", 1, 1, fn::getAsText},
    {"WordCount", 1, 1, fn::wordCount},
    {"LeftWords", 2, 2, fn::leftWords},
    {"RightWords", 2, 2, fn::rightWords},
    {"MiddleWords", 3, 3, fn::middleWords},
    {"GetAsURLEncoded", 1, 1, fn::getAsUrlEncoded},
    {"SerialIncrement", 2, 2, fn::serialIncrement},
    // Numbers
    {"GetAsNumber", 1, 1, fn::getAsNumber},
    {"Int", 1, 1, fn::intPart},
    {"Abs", 1, 1, fn::absolute},
    {"Round", 2, 2, fn::round},
    {"Truncate", 2, 2, fn::truncate},
    {"Mod", 2, 2, fn::mod},
    {"Div", 2, 2, fn::div},
    {"Min", 1, -1, fn::min},
    {"Max", 1, -1, fn::max},
    {"Ceiling", 1, 1, fn::ceiling},
    {"Floor", 1, 1, fn::floor},
    {"Sqrt", 1, 1, fn::sqrt},
    {"Sign", 1, 1, fn::sign},
    {"Exp", 1, 1, fn::exp},
    {"Ln", 1, 1, fn::ln},
    {"Lg", 1, 1, fn::lg},
    {"Log", 1, 1, fn::log},
    {"Pi", 0, 0, fn::pi},
    {"Sin", 1, 1, fn::sin},
    {"Cos", 1, 1, fn::cos},
    {"Tan", 1, 1, fn::tan},
    {"Asin", 1, 1, fn::asin},
    {"Acos", 1, 1, fn::acos},
    {"Atan", 1, 1, fn::atan},
    {"Degrees", 1, 1, fn::degrees},
    {"Radians", 1, 1, fn::radians},
    {"Factorial", 1, 2, fn::factorial},
    {"Combination", 2, 2, fn::combination},
    {"Random", 0, 0, fn::random},
    {"Sum", 1, -1, fn::sum},
    {"Average", 1, -1, fn::average},
    {"Count", 1, -1, fn::count},
    {"StDev", 1, -1, fn::stDev},
    {"StDevP", 1, -1, fn::stDevP},
    {"Variance", 1, -1, fn::variance},
    {"VarianceP", 1, -1, fn::varianceP},
    // Value lists
    {"List", 1, -1, fn::list},
    {"ValueCount", 1, 1, fn::valueCount},
    {"GetValue", 2, 2, fn::getValue},
    {"LeftValues", 2, 2, fn::leftValues},
    {"RightValues", 2, 2, fn::rightValues},
    {"MiddleValues", 3, 3, fn::middleValues},
    {"FilterValues", 2, 2, fn::filterValues},
    {"SortValues", 1, 3, fn::sortValues},
    {"UniqueValues", 1, 3, fn::uniqueValues},
    // Repeating values
    {"Extend", 1, 1, fn::extend},
    {"Last", 1, 1, fn::last},
    {"GetRepetition", 2, 2, fn::getRepetition},
    // Dates and times
    {"GetAsDate", 1, 1, fn::getAsDate},
    {"GetAsTime", 1, 1, fn::getAsTime},
    {"GetAsTimestamp", 1, 1, fn::getAsTimestamp},
    {"Date", 3, 3, fn::date},
    {"Time", 3, 3, fn::time},
    {"Timestamp", 2, 2, fn::timestamp},
    {"Day", 1, 1, fn::day},
    {"Month", 1, 1, fn::month},
    {"Year", 1, 1, fn::year},
    {"Hour", 1, 1, fn::hour},
    {"Minute", 1, 1, fn::minute},
    {"Seconds", 1, 1, fn::seconds},
    {"DayOfWeek", 1, 1, fn::dayOfWeek},
    {"DayName", 1, 1, fn::dayName},
    {"MonthName", 1, 1, fn::monthName},
    {"DayOfYear", 1, 1, fn::dayOfYear},
    {"WeekOfYear", 1, 1, fn::weekOfYear},
    {"WeekOfYearFiscal", 2, 2, fn::weekOfYearFiscal},
    {"YearName", 2, 2, fn::yearName},
    // Containers and encodings
    {"Base64Decode", 1, 2, fn::base64Decode},
    {"Base64Encode", 1, 1, fn::base64Encode},
    {"Base64EncodeRFC", 2, 2, fn::base64EncodeRfc},
    {"CryptDigest", 2, 2, fn::cryptDigest},
    {"GetContainerAttribute", 2, 2, fn::getContainerAttribute},
    {"GetHeight", 1, 1, fn::getHeight},
    {"GetWidth", 1, 1, fn::getWidth},
    // Japanese text
    {"Hiragana", 1, 1, fn::hiragana},
    {"Katakana", 1, 1, fn::katakana},
    {"KanaHankaku", 1, 1, fn::kanaHankaku},
    {"KanaZenkaku", 1, 1, fn::kanaZenkaku},
    {"RomanHankaku", 1, 1, fn::romanHankaku},
    {"RomanZenkaku", 1, 1, fn::romanZenkaku},
    {"NumToJText", 3, 3, fn::numToJText},
    // JSON
    {"JSONGetElement", 2, 2, fn::jsonGetElement},
    {"JSONSetElement", 2, -1, fn::jsonSetElement, nullptr, 3},
    {"JSONDeleteElement", 2, 2, fn::jsonDeleteElement},
    {"JSONListKeys", 2, 2, fn::jsonListKeys},
    {"JSONListValues", 2, 2, fn::jsonListValues},
    {"JSONFormatElements", 1, 1, fn::jsonFormatElements},
    {"JSONGetElementType", 2, 2, fn::jsonGetElementType},
    {"JSONMakeArray", 3, 3, fn::jsonMakeArray},
    {"JSONRaw", 0, 0, [](Args&, EvalContext&) { return Value::number(0L); }},
    {"JSONString", 0, 0, [](Args&, EvalContext&) { return Value::number(1L); }},
    {"JSONNumber", 0, 0, [](Args&, EvalContext&) { return Value::number(2L); }},
    {"JSONObject", 0, 0, [](Args&, EvalContext&) { return Value::number(3L); }},
    {"JSONArray", 0, 0, [](Args&, EvalContext&) { return Value::number(4L); }},
    {"JSONBoolean", 0, 0, [](Args&, EvalContext&) { return Value::number(5L); }},
    {"JSONNull", 0, 0, [](Args&, EvalContext&) { return Value::number(6L); }},
};

}  // namespace

const BuiltinInfo* Builtins::find(const std::u16string& folded) {
    // Built on the first call only. Initialisation of a function-local static is thread-safe in
    // C++, so concurrent first lookups still build one map. After that the map is only read.
    static const std::unordered_map<std::u16string, const BuiltinInfo*> byName = [] {
        std::unordered_map<std::u16string, const BuiltinInfo*> map;
        // Keys are folded with TextOps::foldCase, so callers must fold the searched name the same
        // way: "SUBSTITUTE" and "substitute" both reach the Substitute entry once folded. emplace
        // keeps the earlier entry if two names ever fold to the same key.
        for (const BuiltinInfo& info : kTable) map.emplace(TextOps::foldCase(TextOps::fromAscii(info.name)), &info);
        return map;
    }();
    // A name that is not in the table gives null rather than an error, so the caller decides how
    // to report an unknown function.
    auto it = byName.find(folded);
    return it == byName.end() ? nullptr : it->second;
}

// The index is not checked. It must be a position in kTable, such as one that indexOf returned.
const BuiltinInfo& Builtins::at(int index) { return kTable[index]; }

// Pointer subtraction is only meaningful for references into kTable, such as those find returns.
// The If entry gives 0, Case gives 1, and so on in table order.
int Builtins::indexOf(const BuiltinInfo& info) { return static_cast<int>(&info - kTable); }

}  // namespace calc
