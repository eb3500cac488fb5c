/*
 * Parses source text into a Program, reusing cached programs when possible, and walks its nodes to
 * a Value, or to host Data at the top level. parsedAndRun guards the Evaluate nesting depth and
 * looks up the program by source, visible Let names and registry generation; it then runs a fresh
 * Evaluator with a copy of the caller's scope. eval counts a step and checks the stack guard on
 * each node, then dispatches. Operators use the helpers at the top, which encode date, time and
 * text mixing. Let and While bind locals on scope_ and $-variables in the run's map, which is
 * keyed by name and repetition.
 */
#include "Evaluator.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <new>

#include "Builtins.h"
#include "CalcError.h"
#include "DateTime.h"
#include "Functions.h"
#include "ParseCache.h"
#include "Parser.h"
#include "TextOps.h"
#include "Variables.h"

namespace calc {

namespace {

using Type = Value::Type;

// These kinds can be the count side of date and time arithmetic in add and subtract; Text is
// included, so its conversion decides the amount.
bool isPlainNumber(const Value& v) {
    return v.type() == Type::Number || v.type() == Type::Boolean || v.type() == Type::Text;
}

// Text against a date, time or number: the text is read as that kind of value when it
// spells one, else both sides compare as texts.
std::optional<double> numberLike(const Value& text, Type as) {
    const std::u16string& t = text.rawText();
    switch (as) {
    case Type::Date:
        if (auto d = DateTime::parseDate(t)) return d;
        break;
    case Type::Time:
        if (auto s = DateTime::parseTime(t)) return s;
        break;
    case Type::Timestamp:
        if (auto s = DateTime::parseTimestamp(t)) return s;
        break;
    default:
        break;
    }
    // Used when the date or time parse fails, or when `as` is any other kind; an empty result
    // makes the caller fall back to text comparison.
    return TextOps::parseNumber(t);
}

bool isDecimal(const Value& v) { return v.type() == Type::Number; }

// Both sides textual compare as text, ignoring case. Neither textual compares as decimals if
// either is a Number, else as raw doubles. Mixed sides try to read the text as the other side's
// kind. Example: Text "10" against Number 9 parses to 10, so the result is positive, unlike text
// order.
int compareValues(const Value& a, const Value& b) {
    auto numeric = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    bool aText = a.isText() || a.type() == Type::Container;
    bool bText = b.isText() || b.type() == Type::Container;
    if (aText && bText) return TextOps::compareIgnoringCase(a.asText(), b.asText());
    if (!aText && !bText) {
        if (isDecimal(a) || isDecimal(b)) return fmx::compare(a.asDecimal(), b.asDecimal());
        return numeric(a.rawNumber(), b.rawNumber());
    }
    const Value& text = aText ? a : b;
    const Value& other = aText ? b : a;
    // A container on the textual side always compares as text.
    if (text.type() == Type::Container) return TextOps::compareIgnoringCase(a.asText(), b.asText());
    if (isDecimal(other) || other.type() == Type::Boolean) {
        auto n = TextOps::parseDecimal(text.rawText());
        if (!n) return TextOps::compareIgnoringCase(a.asText(), b.asText());
        return aText ? fmx::compare(*n, other.asDecimal()) : fmx::compare(other.asDecimal(), *n);
    }
    // Example: text against a Date tries parseDate first, then a plain number.
    std::optional<double> n = numberLike(text, other.type());
    if (!n) return TextOps::compareIgnoringCase(a.asText(), b.asText());
    return aText ? numeric(*n, other.rawNumber()) : numeric(other.rawNumber(), *n);
}

// Date plus number truncates the number to whole days: date 100 + 2.7 gives date 102.
Value add(const Value& a, const Value& b, const EvalContext& c) {
    Type ta = a.type(), tb = b.type();
    if (ta == Type::Date && isPlainNumber(b)) return Value::date(a.rawNumber() + std::trunc(b.asNumber()));
    if (tb == Type::Date && isPlainNumber(a)) return Value::date(b.rawNumber() + std::trunc(a.asNumber()));
    // Date plus time makes a timestamp in seconds: date 1 with time 3600 gives
    // (1−1)·kSecondsPerDay + 3600 = 3600.
    if (ta == Type::Date && tb == Type::Time)
        return Value::timestamp((a.rawNumber() - 1) * DateTime::kSecondsPerDay + b.rawNumber());
    if (tb == Type::Date && ta == Type::Time)
        return Value::timestamp((b.rawNumber() - 1) * DateTime::kSecondsPerDay + a.rawNumber());
    if (ta == Type::Time && isPlainNumber(b)) return Value::time(a.rawNumber() + b.asNumber());
    if (tb == Type::Time && isPlainNumber(a)) return Value::time(b.rawNumber() + a.asNumber());
    if (ta == Type::Time && tb == Type::Time) return Value::time(a.rawNumber() + b.rawNumber());
    if (ta == Type::Timestamp && (isPlainNumber(b) || tb == Type::Time))
        return Value::timestamp(a.rawNumber() + b.asNumber());
    if (tb == Type::Timestamp && (isPlainNumber(a) || ta == Type::Time))
        return Value::timestamp(b.rawNumber() + a.asNumber());
    // Every other pair, including date plus date, adds as decimals.
    return fn::numberResult(a.asDecimal() + b.asDecimal(), c);
}

// Only a date, time or timestamp on the left is special; number minus date, or date minus date,
// becomes a decimal difference.
Value subtract(const Value& a, const Value& b, const EvalContext& c) {
    Type ta = a.type(), tb = b.type();
    if (ta == Type::Date && isPlainNumber(b)) return Value::date(a.rawNumber() - std::trunc(b.asNumber()));
    if (ta == Type::Time && (isPlainNumber(b) || tb == Type::Time)) return Value::time(a.rawNumber() - b.asNumber());
    if (ta == Type::Timestamp && (isPlainNumber(b) || tb == Type::Time))
        return Value::timestamp(a.rawNumber() - b.asNumber());
    return fn::numberResult(a.asDecimal() - b.asDecimal(), c);
}

// Logical results are the numbers 1 and 0.
Value truth(bool b) { return Value::number(b ? 1 : 0); }

}  // namespace

template <typename R, typename Body>
R Evaluator::parsedAndRun(std::u16string_view source, EvalContext& context, const Scope& scope, Body runIt) {
    // The depth lives with the run's variables, so it counts every nested Evaluate sharing this
    // run. DepthScope lowers it again even when parsing or evaluation throws.
    Run::Variables& vars = context.run.variables();
    if (vars.evaluationDepth >= context.limits.maxEvaluationDepth)
        throw CalcError(errc::kGeneric, "Evaluate is nested too deeply");
    struct DepthScope {
        int& depth;
        explicit DepthScope(int& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } depth(vars.evaluationDepth);
    // The parser needs the visible Let names, and so does the cache key, because the same text
    // parses differently with different names in scope.
    std::vector<std::u16string> names;
    for (const auto& entry : scope) names.push_back(entry.first);
    std::shared_ptr<const Program> program;
    // Each registry change bumps the generation, so programs parsed before a plug-in function was
    // added or removed are not reused.
    const std::uint64_t generation = context.externals.generation();
    if (context.parseCache) program = context.parseCache->find(source, names, generation);
    if (!program) {
        Parser parser(source, context.externals, context.limits.maxNesting, context.guard, names);
        // Shared ownership keeps the program alive for this run even if the cache drops its entry.
        auto parsed = std::make_shared<const Program>(parser.parse());
        if (context.parseCache) context.parseCache->insert(source, names, generation, parsed);
        program = std::move(parsed);
    }
    Evaluator evaluator(*program, context);
    // The scope is copied, so assignments inside an Evaluate do not reach the caller's Let
    // variables.
    evaluator.scope_ = scope;
    return runIt(evaluator);
}

Value Evaluator::evaluateSource(std::u16string_view source, EvalContext& context, const Scope& scope) {
    return parsedAndRun<Value>(source, context, scope, [](Evaluator& e) { return e.run(); });
}

fmx::Data Evaluator::evaluateSourceToData(std::u16string_view source, EvalContext& context) {
    return parsedAndRun<fmx::Data>(source, context, {}, [](Evaluator& e) { return e.runToData(); });
}

// Steps accumulate across the whole context, including nested Evaluate calls, because ctx_ is
// shared.
Value Evaluator::eval(std::int32_t index) {
    if (++ctx_.steps > ctx_.limits.maxSteps)
        throw CalcError(errc::kGeneric, "The calculation takes too many steps to be evaluated");
    ctx_.guard.check();
    const Node& node = at(index);
    switch (node.kind) {
    case Node::Kind::Literal:
        return node.literal;
    case Node::Kind::Variable:
        return variable(node);
    case Node::Kind::Name:
        // Searching from the back finds the innermost binding first, so an inner Let shadows an
        // outer one. An unknown name reads as empty text.
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it)
            if (it->first == node.name) return it->second;
        return Value::text({});
    case Node::Kind::Unary:
        return unary(node);
    case Node::Kind::Binary:
        return binary(node);
    case Node::Kind::Builtin:
        return builtin(node);
    case Node::Kind::External:
        return external(node);
    case Node::Kind::Let:
        return let(node);
    case Node::Kind::Get:
        return get(node);
    case Node::Kind::While:
        return whileLoop(node);
    case Node::Kind::List:
        // A List reaches this error: only eager built-ins take lists, and they expand them without
        // calling eval on the list node.
        break;
    }
    throw CalcError(errc::kListNotAllowed, "List usage is not allowed here");
}

Value Evaluator::unary(const Node& node) {
    Value v = eval(node.args[0]);
    // The default case is unary plus: a numeric value passes through unchanged, anything else
    // becomes a decimal.
    switch (node.op) {
    case Op::Not:
        return truth(!v.asBoolean());
    case Op::Neg:
        // Negating a time keeps it a time.
        if (v.type() == Type::Time) return Value::time(-v.rawNumber());
        return Value::number(-v.asDecimal(), ctx_.precision);
    default:
        if (v.isNumeric()) return v;
        return Value::number(v.asDecimal(), ctx_.precision);
    }
}

Value Evaluator::binary(const Node& node) {
    // `and` and `or` stop as soon as the left side decides the result.
    if (node.op == Op::And) return truth(test(node.args[0]) && test(node.args[1]));
    if (node.op == Op::Or) return truth(test(node.args[0]) || test(node.args[1]));
    Value a = eval(node.args[0]);
    Value b = eval(node.args[1]);
    return apply(node.op, a, b);
}

Value Evaluator::apply(Op op, const Value& a, const Value& b) {
    switch (op) {
    case Op::Xor: return truth(a.asBoolean() != b.asBoolean());
    case Op::Add: return add(a, b, ctx_);
    case Op::Sub: return subtract(a, b, ctx_);
    case Op::Mul: return fn::numberResult(a.asDecimal() * b.asDecimal(), ctx_);
    case Op::Div: return fn::divide(a.asDecimal(), b.asDecimal(), ctx_);
    case Op::Pow: return fn::power(a.asDecimal(), b.asDecimal(), ctx_);
    case Op::Concat: {
        std::u16string text = a.asText();
        std::u16string right = b.asText();
        // The length check comes before appending, so an over-long text is never built.
        if (text.size() + right.size() > ctx_.limits.maxTextLength)
            throw CalcError(errc::kOutOfMemory, "The text would be too long");
        text += right;
        return Value::text(std::move(text));
    }
    case Op::Eq: return truth(compareValues(a, b) == 0);
    case Op::Ne: return truth(compareValues(a, b) != 0);
    case Op::Lt: return truth(compareValues(a, b) < 0);
    case Op::Gt: return truth(compareValues(a, b) > 0);
    case Op::Le: return truth(compareValues(a, b) <= 0);
    case Op::Ge: return truth(compareValues(a, b) >= 0);
    default: break;
    }
    throw CalcError(errc::kGeneric, "Internal error: unknown operator");
}

Value Evaluator::builtin(const Node& node) {
    const BuiltinInfo& info = Builtins::at(node.builtin);
    // A lazy handler receives the node with its arguments unevaluated and chooses which ones to
    // evaluate.
    if (info.lazy) return (this->*info.lazy)(node);
    return eager(node);
}

Value Evaluator::ifFunction(const Node& node) {
    const auto& args = node.args;
    // An If without an else branch yields empty text.
    if (test(args[0])) return eval(args[1]);
    return args.size() > 2 ? eval(args[2]) : Value::text({});
}

Value Evaluator::caseFunction(const Node& node) {
    const auto& args = node.args;
    // Arguments pair up as test and result, and an odd count leaves a default. Example: Case(c1;
    // r1; c2; r2; d) tests c1 and c2, then returns d.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2)
        if (test(args[i])) return eval(args[i + 1]);
    return args.size() % 2 == 1 ? eval(args.back()) : Value::text({});
}

Value Evaluator::chooseFunction(const Node& node) {
    const auto& args = node.args;
    // The index is zero-based. Example: with 3 args, n = 1 picks args[2], while n = 2 fails 2+1 >=
    // 3 and gives empty text.
    long long n = fn::whole(eval(args[0]));
    if (n < 0 || n + 1 >= static_cast<long long>(args.size())) return Value::text({});
    return eval(args[static_cast<std::size_t>(n) + 1]);
}

bool Evaluator::test(std::int32_t index) { return eval(index).asBoolean(); }

Value Evaluator::evaluateFunction(const Node& node) {
    Value source = eval(node.args[0]);
    // The second argument is evaluated only so its errors still surface.
    if (node.args.size() > 1) eval(node.args[1]);  // the fields that trigger re-evaluation; nothing to watch here
    try {
        return evaluateSource(source.asText(), ctx_, scope_);
    } catch (const CalcError& e) {
        // EvaluationError ( Evaluate ( … ) ) reports what went wrong inside.
        ctx_.lastEvaluateError = e.code();
        throw;
    }
}

Value Evaluator::evaluationErrorFunction(const Node& node) {
    // The outer value is saved and reset, so a nested EvaluationError neither reads nor leaks the
    // enclosing one's state.
    const int outer = ctx_.lastEvaluateError;
    ctx_.lastEvaluateError = 0;
    try {
        eval(node.args[0]);
        ctx_.lastEvaluateError = outer;
        return Value::number(0L);
    } catch (const CalcError& e) {
        // An error inside the expression is the result; limits that protect the process
        // (steps, nesting) still end the whole calculation.
        if (e.code() == errc::kOutOfMemory) throw;
        ctx_.lastEvaluateError = outer;
        // The error's code is the result; a success yields 0.
        return Value::number(static_cast<long>(e.code()));
    }
}

Value Evaluator::setPrecisionFunction(const Node& node) {
    // The precision is read first: it decides how the expression computes.
    long long digits = fn::whole(eval(node.args[1]));
    const int outer = ctx_.precision;
    ctx_.precision = static_cast<int>(std::clamp<long long>(digits, 16, fmx::Decimal::kMaxDigits));
    // The destructor restores the outer precision even when eval throws, so the setting applies
    // only inside this expression.
    struct Restore {
        int& precision;
        int value;
        ~Restore() { precision = value; }
    } restore{ctx_.precision, outer};
    return eval(node.args[0]);
}

Value Evaluator::eager(const Node& node) {
    std::vector<Value> values;
    values.reserve(node.args.size());
    // List arguments are flattened, so f(a; [b; c]) hands the handler three values.
    for (std::int32_t arg : node.args) {
        const Node& argument = at(arg);
        if (argument.kind == Node::Kind::List) {
            for (std::int32_t item : argument.args) values.push_back(eval(item));
        } else {
            values.push_back(eval(arg));
        }
    }
    return Builtins::at(node.builtin).handler(values, ctx_);
}

Value Evaluator::external(const Node& node) { return Value::fromData(externalData(node)); }

fmx::Data Evaluator::externalData(const Node& node) {
    // Arguments that are all literals were made once, when the calculation was parsed.
    fmx::DataVect evaluated;
    // When literalArgs was built at parse time, `evaluated` stays empty and the prebuilt vector is
    // passed.
    if (!node.literalArgs) {
        for (std::int32_t arg : node.args) {
            const Node& argument = at(arg);
            // Literals are handed over without a copy of their value first.
            if (argument.kind == Node::Kind::Literal) evaluated.PushBack(argument.literal.toData());
            else evaluated.PushBack(eval(arg).toData());
        }
    }
    const fmx::DataVect& parameters = node.literalArgs ? *node.literalArgs : evaluated;
    fmx::Data result;
    // The environment carries this run, so a plug-in that calls back into Engine::evaluate shares
    // its variables.
    fmx::ExprEnv env(&ctx_.run);
    fmx::errcode code = 0;
    // A plug-in must not throw across the host interface; if one does, its call fails alone.
    try {
        code = node.function(node.functionId, env, parameters, result);
    } catch (const std::bad_alloc&) {
        throw CalcError(errc::kOutOfMemory, "The function \"" + TextOps::toUtf8(node.name) + "\" ran out of memory");
    } catch (const std::exception& e) {
        throw CalcError(errc::kGeneric, "The function \"" + TextOps::toUtf8(node.name) + "\" failed: " + e.what());
    } catch (...) {
        throw CalcError(errc::kGeneric, "The function \"" + TextOps::toUtf8(node.name) + "\" failed");
    }
    // A nonzero plug-in code becomes the calculation's error code as it is.
    if (code != 0)
        throw CalcError(code, "The function \"" + TextOps::toUtf8(node.name) + "\" reported error " + std::to_string(code));
    return result;
}

fmx::Data Evaluator::runToData() {
    // A calculation that is one plug-in call (the common script step) hands the plug-in's
    // value back as it is, without a round trip through the engine's own values.
    const Node& root = at(program_.root);
    // One step is counted here as eval would count it for the root, but the stack guard is not
    // checked.
    if (root.kind == Node::Kind::External) {
        if (++ctx_.steps > ctx_.limits.maxSteps)
            throw CalcError(errc::kGeneric, "The calculation takes too many steps to be evaluated");
        return externalData(root);
    }
    return run().toData();
}

std::u16string Evaluator::variableKey(const std::u16string& name, std::int32_t repetition) {
    // A negative index means the variable was written without a repetition.
    if (repetition < 0) return name;
    // Repetitions are kept sparsely, each under its own key; repetition 1 is the variable
    // itself, so $x and $x[1] are one value.
    long long n = fn::whole(eval(repetition));
    // Example: $x[1] uses key "$x", $x[3] uses "$x[3]", and $x[0] is an error.
    if (n == 1) return name;
    if (n < 1) throw CalcError(errc::kGeneric, "The repetition of " + TextOps::toUtf8(name) + " must be 1 or more");
    return name + u"[" + TextOps::fromAscii(std::to_string(n)) + u"]";
}

Value Evaluator::variable(const Node& node) {
    std::u16string key = variableKey(node.name, node.args.empty() ? -1 : node.args[0]);
    auto& values = ctx_.run.variables().values;
    auto it = values.find(key);
    // A variable never set reads as empty text.
    return it == values.end() ? Value::text({}) : it->second;
}

void Evaluator::assign(const Node& node, std::size_t i, Value value) {
    const std::u16string& name = node.names[i];
    // Names starting with $ live in the run and outlast the Let or While; other names are local to
    // scope_.
    if (name[0] == u'$') {
        // repetitions may be shorter than names; a missing entry means no repetition.
        std::int32_t repetition = i < node.repetitions.size() ? node.repetitions[i] : -1;
        ctx_.run.variables().values[variableKey(name, repetition)] = std::move(value);
        return;
    }
    // The innermost local with this name is updated; only a new name is appended. This lets
    // While's step bindings change the variables its initial part created.
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
        if (it->first == name) {
            it->second = std::move(value);
            return;
        }
    }
    scope_.emplace_back(name, std::move(value));
}

Value Evaluator::let(const Node& node) {
    std::size_t scopeSize = scope_.size();
    // Bindings are evaluated in order, so each one sees those before it; the last arg is the
    // result expression.
    for (std::size_t i = 0; i < node.names.size(); ++i) {
        Value v = eval(node.args[i]);
        const std::u16string& name = node.names[i];
        if (name[0] == u'$') assign(node, i, std::move(v));
        else scope_.emplace_back(name, std::move(v));
    }
    Value result = eval(node.args.back());
    // Truncating drops only this Let's locals; $-variables stay set.
    scope_.resize(scopeSize);
    return result;
}

Value Evaluator::whileLoop(const Node& node) {
    std::size_t scopeSize = scope_.size();
    // split is the number of initial bindings. The args are the initial values, the condition, the
    // step values, then the result. Example: While([i = 0]; i < 3; [i = i + 1]; i) has split 1,
    // and its step name at index 1 takes args[2].
    const std::size_t initial = static_cast<std::size_t>(node.split);
    for (std::size_t i = 0; i < initial; ++i) {
        Value v = eval(node.args[i]);
        const std::u16string& name = node.names[i];
        if (name[0] == u'$') assign(node, i, std::move(v));
        else scope_.emplace_back(name, std::move(v));
    }
    const std::int32_t condition = node.args[initial];
    std::uint64_t iterations = 0;
    while (test(condition)) {
        // With maxWhileIterations = 3, the fourth true condition throws before its step runs.
        if (++iterations > ctx_.limits.maxWhileIterations)
            throw CalcError(errc::kWhileLimit, "While ran more than " + std::to_string(ctx_.limits.maxWhileIterations) +
                                                   " times; the limit ends it");
        // Steps go through assign, so they update existing locals instead of pushing new ones.
        for (std::size_t i = initial; i < node.names.size(); ++i) assign(node, i, eval(node.args[i + 1]));
    }
    Value result = eval(node.args.back());
    scope_.resize(scopeSize);
    return result;
}

Value Evaluator::get(const Node& node) {
    // The selector name is resolved when evaluated; an unknown one fails with
    // kInvalidGetParameter.
    fn::GetHandler handler = fn::findGetSelector(node.name);
    if (!handler) throw CalcError(errc::kInvalidGetParameter, "This parameter is an invalid Get function parameter");
    return handler(ctx_);
}

}  // namespace calc
