// Validation patterns on a 10,000-character field: one that matches, one that does not, and
// a hostile one that backtracks exponentially and runs out of the press's work budget.
#include <benchmark/benchmark.h>

#include <string>

#include "dialog/PatternMatcher.h"

namespace {

using brelka::PatternMatcher;

void check(benchmark::State& state, const char* pattern, const std::string& text, PatternMatcher::Outcome expected) {
    for (auto _ : state) {
        PatternMatcher matcher;
        const PatternMatcher::Result result = matcher.firstMatch(pattern, text);
        if (result.outcome != expected) state.SkipWithError("unexpected outcome");
        benchmark::DoNotOptimize(result);
    }
}

void BM_PatternMatches(benchmark::State& state) {
    check(state, "^[0-9]+$", std::string(10000, '7'), PatternMatcher::Outcome::matched);
}

void BM_PatternDoesNotMatch(benchmark::State& state) {
    check(state, "^[0-9]+$", std::string(9999, '7') + "x", PatternMatcher::Outcome::noMatch);
}

void BM_PatternRunsOutOfItsBudget(benchmark::State& state) {
    check(state, "(x+x+)+y", std::string(10000, 'x'), PatternMatcher::Outcome::tooLong);
}

}  // namespace

BENCHMARK(BM_PatternMatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternDoesNotMatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternRunsOutOfItsBudget)->Unit(benchmark::kMillisecond);
