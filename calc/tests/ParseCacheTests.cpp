// The cache of parsed calculations: a calculation is parsed once and evaluated many times, a
// plug-in registered later is still found, and the cache stays within its bound.
#include <gtest/gtest.h>

#include "CalcTestSupport.h"
#include "ParseCache.h"

namespace calc {
namespace {

fmx::errcode answer42(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result) {
    result.SetAsNumber(fmx::FixPt(42));
    return 0;
}

TEST(ParseCache, KeepsRecentCalculationsWithinItsBound) {
    ParseCache cache(2);
    auto program = std::make_shared<const Program>();
    cache.insert(u"1", {}, 0, program);
    cache.insert(u"2", {}, 0, program);
    EXPECT_EQ(cache.find(u"1", {}, 0), program);  // "1" is now the most recent
    cache.insert(u"3", {}, 0, program);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find(u"2", {}, 0), nullptr);
    EXPECT_NE(cache.find(u"1", {}, 0), nullptr);
    // Let names in scope are part of the key; another generation of plug-ins misses.
    EXPECT_EQ(cache.find(u"1", {u"x"}, 0), nullptr);
    EXPECT_EQ(cache.find(u"1", {}, 1), nullptr);
    EXPECT_EQ(cache.find(u"1", {}, 0), nullptr);  // the stale entry went
}

TEST(ParseCache, AFunctionRegisteredLaterIsFoundBySameText) {
    Engine engine;
    calc::Run run;
    const std::string source = "Later_Answer";  // a missing field until the plug-in registers
    EXPECT_EQ(testing::evaluate(engine, run, source).code, 102);
    ASSERT_EQ(engine.registerFunction(fmx::QuadChar('T', 'e', 's', 't'), 1, fmx::Text(u"Later_Answer"),
                                      fmx::Text(u"Later_Answer"), 0, 0, 0, answer42),
              0);
    EXPECT_EQ(testing::evaluate(engine, run, source).text, "42");
    EXPECT_EQ(testing::evaluate(engine, run, source + " + 1").text, "43");
    engine.unregisterFunction(fmx::QuadChar('T', 'e', 's', 't'), 1);
    EXPECT_EQ(testing::evaluate(engine, run, source).code, 102);
}

TEST(ParseCache, EvaluateInsideLetSeesTheLetNamesEachTime) {
    Engine engine;
    calc::Run run;
    EXPECT_EQ(testing::evaluate(engine, run, "Let ( x = 5 ; Evaluate ( \"x * 2\" ) )").text, "10");
    // The same text without x in scope is a missing field, not the cached parse above.
    EXPECT_EQ(testing::evaluate(engine, run, "Evaluate ( \"x * 2\" )").code, 102);
}

}  // namespace
}  // namespace calc
