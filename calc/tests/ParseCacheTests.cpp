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

// Finding the same text again on one thread is answered without the lock; it must still see
// a replaced entry, keep the order of use, and never answer for another cache.
TEST(ParseCache, FindingAgainSeesChangesAndStaysWithItsCache) {
    ParseCache cache(2), other(2);
    auto one = std::make_shared<const Program>(), two = std::make_shared<const Program>(),
         replaced = std::make_shared<const Program>();
    cache.insert(u"1", {}, 0, one);
    cache.insert(u"2", {}, 0, two);
    EXPECT_EQ(cache.find(u"1", {}, 0), one);
    EXPECT_EQ(cache.find(u"1", {}, 0), one);
    cache.insert(u"1", {}, 0, replaced);
    EXPECT_EQ(cache.find(u"1", {}, 0), replaced);
    other.insert(u"1", {}, 0, two);
    EXPECT_EQ(other.find(u"1", {}, 0), two);
    EXPECT_EQ(cache.find(u"1", {}, 0), replaced);
    EXPECT_EQ(cache.find(u"1", {}, 1), nullptr);  // another generation of plug-ins
    cache.insert(u"1", {}, 0, one);
    EXPECT_EQ(cache.find(u"1", {}, 0), one);
    EXPECT_EQ(cache.find(u"1", {}, 0), one);
    cache.insert(u"3", {}, 0, two);  // "2" is the least recently used
    EXPECT_EQ(cache.find(u"2", {}, 0), nullptr);
    EXPECT_EQ(cache.find(u"1", {}, 0), one);
    cache.setCapacity(0);
    EXPECT_EQ(cache.find(u"1", {}, 0), nullptr);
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
