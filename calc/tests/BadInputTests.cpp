// Hostile and broken input: deep nesting, huge literals, invalid UTF-8, runaway recursion.
// Each ends in a result or an error result, never a crash, a hang or a stack overflow.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CalcTestSupport.h"

namespace calc {
namespace {

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(BadInput, HugeNumbersAndLoopsEndInBoundedResults) {
    struct Case {
        std::string source;
        int code;        // 0: a result
        std::string text;
    };
    const std::vector<Case> cases = {
        {"10^401", 1218, "?"},
        {"Factorial ( 100000 )", 1218, "?"},
        {"Length ( SetPrecision ( 1/3 ; 100000 ) )", 0, "401"},
        {"While ( i = 0 ; 1 ; i = i + 1 ; i )", 1240, "?"},
        {"Let ( $x[2^40] = 1 ; $x[2^40] + $x[2^40 + 1] )", 0, "1"},
        {"Let ( $y[10^400] = 2 ; $y[10^400] )", 0, "2"},
        {"10^400 * 10^400", 1218, "?"},
        {".5 ^ 100000000", 0, "0"},
        {"1.1 ^ 999999999", 1218, "?"},
    };
    Engine engine;
    calc::Run run;
    for (const Case& c : cases) {
        testing::Outcome out = testing::evaluate(engine, run, c.source);
        EXPECT_EQ(out.code, c.code) << c.source << ": " << out.message;
        EXPECT_EQ(out.text, c.text) << c.source;
    }
}

TEST(BadInput, HugeAndDeepJsonGiveQuestionMarkTexts) {
    Engine engine;
    calc::Run run;
    // Ten megabytes of JSON: read in one pass.
    std::string big = "Let ( j = \"[" + repeat("1,", 5'000'000) + "1]\" ; JSONGetElement ( j ; \"[4999999]\" ) )";
    EXPECT_EQ(testing::evaluate(engine, run, big).text, "1");
    // Nested 100,000 deep: refused at the depth limit, not by running out of stack.
    std::string deep = "JSONGetElement ( \"" + repeat("[", 100000) + repeat("]", 100000) + "\" ; \"[0]\" )";
    testing::Outcome out = testing::evaluate(engine, run, deep);
    EXPECT_EQ(out.code, 0) << out.message;
    EXPECT_EQ(out.text.substr(0, 1), "?");
    std::string deepSet = "JSONSetElement ( \"\" ; \"" + repeat("a.", 100000) + "b\" ; 1 ; JSONNumber )";
    EXPECT_EQ(testing::evaluate(engine, run, deepSet).text.substr(0, 1), "?");
}

TEST(BadInput, RandomIsSeededFreshly) {
    // Two engines (as two runs of the host) do not repeat each other's numbers.
    Engine first, second;
    calc::Run a, b;
    const std::string five = "Random & Random & Random & Random & Random";
    EXPECT_NE(testing::evaluate(first, a, five).text, testing::evaluate(second, b, five).text);
}

TEST(BadInput, DeepNestingEndsInAnErrorResult) {
    Engine engine;
    calc::Run run;
    for (const char* open : {"(", "-", "not ", "Abs ( ", "Let ( x = 1 ; "}) {
        std::string source = repeat(open, 100000) + "1";
        testing::Outcome out = testing::evaluate(engine, run, source);
        EXPECT_EQ(out.code, 1200) << open;
        EXPECT_EQ(out.text, "?");
    }
}

TEST(BadInput, ModerateNestingStillEvaluates) {
    Engine engine;
    calc::Run run;
    std::string source = repeat("(", 2000) + "7" + repeat(")", 2000);
    EXPECT_EQ(testing::evaluate(engine, run, source).text, "7");
}

TEST(BadInput, DeepNestingOnASmallStackEndsInAnErrorResult) {
    // A thread with a small stack (256 KB) gets an error result too, not an overflow.
    Engine engine;
    calc::Run run;
    testing::Outcome out;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    struct Job {
        Engine* engine;
        calc::Run* run;
        testing::Outcome* out;
    } job{&engine, &run, &out};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* j = static_cast<Job*>(p);
                      *j->out = testing::evaluate(*j->engine, *j->run, repeat("(", 9000) + "1" + repeat(")", 9000));
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(out.code, 1200);
}

TEST(BadInput, TenMegabyteLiteral) {
    Engine engine;
    calc::Run run;
    std::string big(10 * 1024 * 1024, 'x');
    testing::Outcome out = testing::evaluate(engine, run, "Length ( \"" + big + "\" )");
    EXPECT_EQ(out.text, "10485760");
    out = testing::evaluate(engine, run, "\"" + big);
    EXPECT_EQ(out.code, 1206);
}

TEST(BadInput, InvalidUtf8BecomesReplacementCharacters) {
    Engine engine;
    calc::Run run;
    testing::Outcome out = testing::evaluate(engine, run, std::string("\"a\xff\xfe") + "b\"");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.text, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
    out = testing::evaluate(engine, run, std::string("\xc3") + " + 1");
    EXPECT_NE(out.code, 0);
}

TEST(BadInput, RunawayGrowthEndsInAnErrorResult) {
    Engine engine;
    Limits limits = engine.limits();
    limits.maxTextLength = 1 << 20;
    engine.setLimits(limits);
    calc::Run run;
    // Doubling a text 40 times would need a terabyte.
    std::string source = "Let ( $t = \"xx\" ; 0 )";
    testing::evaluate(engine, run, source);
    testing::Outcome out = testing::evaluate(
        engine, run,
        "Let ( $f = \"Let ( $t = Substitute ( $t ; \\\"x\\\" ; \\\"xx\\\" ) ; Evaluate ( $f ) )\" ; Evaluate ( $f ) )");
    EXPECT_NE(out.code, 0);
    EXPECT_EQ(out.text, "?");
}

TEST(BadInput, ExponentialEvaluateEndsWithinTheStepBudget) {
    Engine engine;
    Limits limits = engine.limits();
    limits.maxSteps = 200000;
    engine.setLimits(limits);
    calc::Run run;
    testing::Outcome out =
        testing::evaluate(engine, run, "Let ( $f = \"Evaluate ( $f ) + Evaluate ( $f )\" ; Evaluate ( $f ) )");
    EXPECT_EQ(out.code, 1200);
}

}  // namespace
}  // namespace calc
