// Evaluates a parsed Program: operators with FileMaker's type rules (date + number is a date,
// comparisons and logical operators give 1 or 0, `and`/`or` stop early, numbers in decimal),
// the functions that decide which of their arguments to evaluate (If, Case, Choose, Let,
// While, Evaluate, EvaluationError, SetPrecision), Get selectors, and calls of plug-in
// functions with the calling run as their environment. One Evaluator per Program evaluation;
// it runs on the evaluating thread and uses the run's variables while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EvalContext.h"
#include "Program.h"
#include "Value.h"

namespace calc {

class ParseCache;

class Evaluator {
public:
    Evaluator(const Program& program, EvalContext& context) : program_(program), ctx_(context) {}
    Value run() { return eval(program_.root); }

    using Scope = std::vector<std::pair<std::u16string, Value>>;

    // Parses and evaluates `source` in `context` (Evaluate, and the engine's entry points).
    // `scope` holds the Let variables the source may use, as Evaluate inside a Let sees them.
    static Value evaluateSource(std::u16string_view source, EvalContext& context, const Scope& scope = {});
    // The same at the top level, with the result as the host's value.
    static fmx::Data evaluateSourceToData(std::u16string_view source, EvalContext& context);

    // The built-ins that evaluate their own arguments (see Builtins).
    Value ifFunction(const Node& node);
    Value caseFunction(const Node& node);
    Value chooseFunction(const Node& node);
    Value evaluateFunction(const Node& node);
    Value evaluationErrorFunction(const Node& node);
    Value setPrecisionFunction(const Node& node);

private:
    // The recursive walk; each level of nesting costs one frame of some of these, so the
    // work that needs room happens in the helpers below.
    Value eval(std::int32_t index);
    Value unary(const Node& node);
    Value binary(const Node& node);
    Value builtin(const Node& node);
    Value let(const Node& node);
    [[gnu::noinline]] Value whileLoop(const Node& node);
    [[gnu::noinline]] bool test(std::int32_t index);
    [[gnu::noinline]] Value eager(const Node& node);
    [[gnu::noinline]] Value external(const Node& node);
    [[gnu::noinline]] fmx::Data externalData(const Node& node);
    fmx::Data runToData();
    template <typename R, typename Body>
    static R parsedAndRun(std::u16string_view source, EvalContext& context, const Scope& scope, Body runIt);
    [[gnu::noinline]] Value apply(Op op, const Value& a, const Value& b);
    [[gnu::noinline]] Value get(const Node& node);
    [[gnu::noinline]] Value variable(const Node& node);
    // Assigns the i-th name of a Let or While node.
    [[gnu::noinline]] void assign(const Node& node, std::size_t i, Value value);
    std::u16string variableKey(const std::u16string& name, std::int32_t repetition);
    const Node& at(std::int32_t index) const { return program_.nodes[static_cast<std::size_t>(index)]; }

    const Program& program_;
    EvalContext& ctx_;
    Scope scope_;  // Let variables, innermost last
};

}  // namespace calc
