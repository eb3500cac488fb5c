// The logical functions that take evaluated arguments; those that evaluate their own (If,
// Case, Choose, Evaluate, EvaluationError, SetPrecision, Let, While) are the Evaluator's.
#include "Functions.h"
#include "Parser.h"

namespace calc::fn {

Value isEmpty(Args& a, EvalContext&) { return Value::number(a[0].isEmpty() ? 1L : 0L); }

Value isValid(Args& a, EvalContext&) {
    // Every value a calculation can reach here is valid: a missing field is reported when
    // the calculation is parsed, and a failed computation ends it with an error.
    (void)a;
    return Value::number(1L);
}

Value getAsBoolean(Args& a, EvalContext&) { return Value::number(a[0].asBoolean() ? 1L : 0L); }

Value isValidExpression(Args& a, EvalContext& c) {
    // The parser reads the text in place: it must outlive the parser.
    const std::u16string source = a[0].asText();
    try {
        Parser parser(source, c.externals, c.limits.maxNesting, c.guard);
        parser.parse();
        return Value::number(1L);
    } catch (const CalcError& e) {
        if (e.code() == errc::kOutOfMemory) throw;
        return Value::number(0L);
    }
}

}  // namespace calc::fn
