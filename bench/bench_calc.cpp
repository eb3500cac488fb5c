// The calculation engine: a whole evaluation (parse and evaluate) of a calculation that calls
// ten functions, of plain arithmetic, and of a plug-in function call; a dialog validation with
// and without the parse cache; and the decimal operations against GMP's own integer operations
// on as many digits (the floor they cannot beat).
#include <benchmark/benchmark.h>

#include <gmp.h>

#include <string>

#include "calc/Engine.h"
#include "fmx/Decimal.h"

namespace {

const char* const kTenFunctions =
    "Let ( [ t = \"Hello World\" ; n = Length ( t ) ] ; Upper ( Left ( t ; 5 ) ) & Middle ( t ; 7 ; 5 ) & "
    "Round ( n / 3 ; 2 ) & PatternCount ( t ; \"o\" ) & Substitute ( t ; \"World\" ; \"There\" ) & "
    "If ( n > 3 ; \"ok\" ; \"no\" ) & GetValue ( List ( \"a\" ; \"b\" ) ; 2 ) )";

void evaluate(benchmark::State& state, const char* source) {
    calc::Engine engine;
    calc::Run run;
    for (auto _ : state) {
        calc::Result r = engine.evaluate(std::string_view(source), run);
        benchmark::DoNotOptimize(r.errorCode);
    }
}

void BM_TenFunctionCalculation(benchmark::State& state) { evaluate(state, kTenFunctions); }
BENCHMARK(BM_TenFunctionCalculation);

void BM_Arithmetic(benchmark::State& state) { evaluate(state, "1 + 2 * 3 - 4 / 5"); }
BENCHMARK(BM_Arithmetic);

fmx::errcode echo(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect& parms, fmx::Data& result) {
    result = parms.At(0);
    return 0;
}

void BM_PluginFunctionCall(benchmark::State& state) {
    calc::Engine engine;
    engine.registerFunction(fmx::QuadChar('B', 'e', 'n', 'c'), 1, fmx::Text(u"Bench_Echo"), fmx::Text(u"Bench_Echo ( x )"),
                            1, 1, 0, echo);
    calc::Run run;
    for (auto _ : state) {
        calc::Result r = engine.evaluate(std::string_view("Bench_Echo ( \"value\" )"), run);
        benchmark::DoNotOptimize(r.errorCode);
    }
}
BENCHMARK(BM_PluginFunctionCall);

const char* const kValidation =
    "Let ( x = \"someone@example.com\" ; Length ( x ) \u2265 8 and PatternCount ( x ; \"@\" ) = 1 )";

void BM_ValidationCached(benchmark::State& state) { evaluate(state, kValidation); }
BENCHMARK(BM_ValidationCached);

void BM_ValidationParsedEachTime(benchmark::State& state) {
    calc::Engine engine;
    calc::Limits limits;
    limits.parseCacheEntries = 0;
    engine.setLimits(limits);
    calc::Run run;
    for (auto _ : state) {
        calc::Result r = engine.evaluate(std::string_view(kValidation), run);
        benchmark::DoNotOptimize(r.errorCode);
    }
}
BENCHMARK(BM_ValidationParsedEachTime);

// Operands of `decimals` digits after the point and a few before: 1234.5678…, 987.6543….
fmx::Decimal operand(int decimals, char first) {
    std::string digits = std::string(1, first) + "234.";
    for (int i = 0; i < decimals; ++i) digits += static_cast<char>('0' + (i * 7 + first) % 10);
    return *fmx::Decimal::parse(digits);
}

enum class Operation { Add, Multiply, Divide };

void BM_Decimal(benchmark::State& state, Operation op) {
    const int decimals = static_cast<int>(state.range(0));
    const fmx::Decimal a = operand(decimals, '9'), b = operand(decimals, '3');
    for (auto _ : state) {
        fmx::Decimal r = op == Operation::Add        ? a + b
                         : op == Operation::Multiply ? a * b
                                                     : fmx::Decimal::divide(a, b, decimals);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK_CAPTURE(BM_Decimal, add, Operation::Add)->Arg(16)->Arg(400);
BENCHMARK_CAPTURE(BM_Decimal, multiply, Operation::Multiply)->Arg(16)->Arg(400);
BENCHMARK_CAPTURE(BM_Decimal, divide, Operation::Divide)->Arg(16)->Arg(400);

// GMP on the same coefficients: mpz_add, mpz_mul, and for a quotient of `decimals` places
// the division of the numerator scaled by 10^decimals (mpz_tdiv_q), into a result that is
// allocated once.
void BM_GmpFloor(benchmark::State& state, Operation op) {
    const int decimals = static_cast<int>(state.range(0));
    const mpz_class a = operand(decimals, '9').coefficient(), b = operand(decimals, '3').coefficient();
    mpz_t scaled, r;
    mpz_init(r);
    mpz_init(scaled);
    mpz_ui_pow_ui(scaled, 10, static_cast<unsigned long>(decimals));
    mpz_mul(scaled, scaled, a.get_mpz_t());
    for (auto _ : state) {
        switch (op) {
        case Operation::Add: mpz_add(r, a.get_mpz_t(), b.get_mpz_t()); break;
        case Operation::Multiply: mpz_mul(r, a.get_mpz_t(), b.get_mpz_t()); break;
        case Operation::Divide: mpz_tdiv_q(r, scaled, b.get_mpz_t()); break;
        }
        benchmark::DoNotOptimize(r);
    }
    mpz_clear(r);
    mpz_clear(scaled);
}
// The same operations as value-returning C++ (mpz_class), which allocate their results as
// the decimal operations do.
void BM_GmpValues(benchmark::State& state, Operation op) {
    const int decimals = static_cast<int>(state.range(0));
    const mpz_class a = operand(decimals, '9').coefficient(), b = operand(decimals, '3').coefficient();
    mpz_class scaled;
    mpz_ui_pow_ui(scaled.get_mpz_t(), 10, static_cast<unsigned long>(decimals));
    scaled *= a;
    for (auto _ : state) {
        mpz_class r = op == Operation::Add        ? mpz_class(a + b)
                      : op == Operation::Multiply ? mpz_class(a * b)
                                                  : mpz_class(scaled / b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK_CAPTURE(BM_GmpValues, add, Operation::Add)->Arg(16)->Arg(400);
BENCHMARK_CAPTURE(BM_GmpValues, multiply, Operation::Multiply)->Arg(16)->Arg(400);
BENCHMARK_CAPTURE(BM_GmpValues, divide, Operation::Divide)->Arg(16)->Arg(400);

BENCHMARK_CAPTURE(BM_GmpFloor, add, Operation::Add)->Arg(16)->Arg(400);
BENCHMARK_CAPTURE(BM_GmpFloor, multiply, Operation::Multiply)->Arg(16)->Arg(400);
BENCHMARK_CAPTURE(BM_GmpFloor, divide, Operation::Divide)->Arg(16)->Arg(400);

}  // namespace
