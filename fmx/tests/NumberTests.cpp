/*
 * Checks the number layer against its expected host behaviour. FixPt conversions truncate toward
 * zero and clamp to the int32 range, with NaN giving 0. formatNumber writes plain decimal text
 * with no leading zero, no exponent and "?" for values that have no decimal form. Decimal must
 * stay exact across its inline and large coefficient paths, across threads, and when dividing,
 * rounding, parsing and converting to double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fmx/FixPt.h"

namespace fmx {
namespace {

constexpr int32 kMax = std::numeric_limits<int32>::max();
constexpr int32 kMin = std::numeric_limits<int32>::min();

// Truncation happens before clamping. 2147483647.9 truncates to 2147483647, which is already the
// maximum. -2147483648.5 truncates to the minimum, and anything further out is clamped to it.
TEST(FixPtAsLong, TruncatesTowardZeroAndSaturates) {
    struct Case {
        double value;
        int32 expected;
    };
    const std::vector<Case> cases = {
        {0, 0},
        {0.5, 0},
        {-0.5, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, kMax},
        {2147483647.9, kMax},
        {2147483648.0, kMax},
        {4294967296.0, kMax},
        {1e300, kMax},
        {std::numeric_limits<double>::infinity(), kMax},
        {-2147483648.0, kMin},
        {-2147483648.5, kMin},
        {-2147483649.0, kMin},
        {-1e300, kMin},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixPt::fromDouble(c.value).AsLong(), c.expected) << c.value;
    }
}

// A default FixPt is zero at precision 16. AsBool is true for 0.001 even though AsLong would give
// 0, so truthiness does not follow the truncated integer; NaN counts as false.
TEST(FixPt, DefaultIsZeroWithPrecisionSixteenAndAssignIntReplacesTheValue) {
    FixPt n;
    EXPECT_EQ(n.AsLong(), 0);
    EXPECT_EQ(n.GetPrecision(), 16);
    n.AssignInt(-4);
    EXPECT_EQ(n.AsLong(), -4);
    EXPECT_EQ(n.AsFloat(), -4.0);
    EXPECT_FALSE(FixPt::fromDouble(std::nan("")).AsBool());
    EXPECT_TRUE(FixPt::fromDouble(0.001).AsBool());
}

// The text has no leading zero (".5", "-.25") and drops trailing zeros. 0.1 + 0.2 rounds at 16
// places to .3000000000000000 and prints ".3". Values that round to zero, negative zero included,
// print "0" with no sign. Large magnitudes are written out in full rather than with an exponent,
// and non-finite input prints "?".
TEST(FormatNumber, WritesNumbersAsFileMakerDoes) {
    struct Case {
        double value;
        int32 precision;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, 16, "0"},
        {-0.0, 16, "0"},
        {300, 16, "300"},
        {-300, 16, "-300"},
        {0.5, 16, ".5"},
        {1.0 / 3.0, 16, ".3333333333333333"},
        {2.0 / 3.0, 16, ".6666666666666666"},
        {-0.25, 16, "-.25"},
        {2.5, 16, "2.5"},
        {0.1 + 0.2, 16, ".3"},
        {123456.789, 16, "123456.789"},
        {1e15, 16, "1000000000000000"},
        {2147483648.0, 16, "2147483648"},
        {3.14159, 2, "3.14"},
        {2.75, 0, "3"},
        {-0.004, 2, "0"},
        {-0.005, 2, "-.01"},
        {1e21, 16, "1000000000000000000000"},
        {1e30, 16, "1000000000000000000000000000000"},
        {1e-20, 16, "0"},
        {1e-16, 16, ".0000000000000001"},
        {std::nan(""), 16, "?"},
        {std::numeric_limits<double>::infinity(), 16, "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value, c.precision), c.text) << c.value << " @" << c.precision;
    }
}

// Operands come from parsed text, so the sums and products are exact in decimal, unlike doubles.
// compare answers -1, 0 or 1 and ignores trailing zeros, so "2.50" equals "2.5".
TEST(Decimal, ArithmeticIsExactInDecimal) {
    auto d = [](const char* text) { return *Decimal::parse(text); };
    EXPECT_EQ((d(".1") + d(".2")).toText(), ".3");
    EXPECT_TRUE(d(".1") + d(".2") == d(".3"));
    EXPECT_EQ((d("1.15") * d("100")).toText(), "115");
    EXPECT_TRUE((d("1.15") * d("100")).isInteger());
    EXPECT_EQ((d("1.1") * d("1.1")).toText(), "1.21");
    EXPECT_EQ((d("1e20") + d("1")).toText(), "100000000000000000001");
    EXPECT_EQ((d("9007199254740992") + d("1")).toText(), "9007199254740993");
    EXPECT_EQ((d("5") - d("7.25")).toText(), "-2.25");
    EXPECT_EQ(compare(d("-3"), d("2.5")), -1);
    EXPECT_EQ(compare(d("2.50"), d("2.5")), 0);
}

// Coefficients up to 38 digits are computed inline and larger ones by GMP; a step that
// overflows the inline range on the way (aligning, the sum, the product, the scaled dividend)
// must give the same digits as the large path.
TEST(Decimal, ResultsAreExactWhereTheInlineRangeOverflows) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* text;
    };
    // Each pair is chosen so that an aligned operand, the sum, the product or the scaled dividend
    // crosses the 38-digit inline limit, while the inputs themselves mostly fit inside it.
    const std::vector<Case> cases = {
        {"170141183460469231731687303715884105727", '+', "1", "170141183460469231731687303715884105728"},
        {"85070591730234615865843651857942052864", '+', "85070591730234615865843651857942052864",
         "170141183460469231731687303715884105728"},
        {"-85070591730234615865843651857942052864", '-', "85070591730234615865843651857942052864",
         "-170141183460469231731687303715884105728"},
        {"13043817825332782212.3456789", '*', "13043817825332782212.3456789",
         "170141183460469231731585746995946469522.08694750190521"},
        {"-9223372036854775808", '*', "-9223372036854775808", "85070591730234615865843651857942052864"},
        {"99999999999999999999999999999999999999", '*', "-1.5", "-149999999999999999999999999999999999998.5"},
        {"1e38", '-', ".0000000000000000000001", "99999999999999999999999999999999999999.9999999999999999999999"},
        {"12345678901234567890123456789.123456789", '/', ".000000007", "1763668414462081127160493827017636684.1428571428571429"},
        {"-98765432109876543210987654321", '/', "3", "-32921810703292181070329218107"},
        {"1", '/', "-170141183460469231731687303715884105727", "0"},
    };
    for (const auto& c : cases) {
        const Decimal a = *Decimal::parse(c.a), b = *Decimal::parse(c.b);
        // Division is asked for 16 decimals. The text is requested at 400 places so that no result
        // digit is cut off by formatting.
        const Decimal r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : Decimal::divide(a, b, 16);
        EXPECT_EQ(r.toText(400), c.text) << c.a << ' ' << c.op << ' ' << c.b;
        // Back from the large range: the difference is exactly the other operand.
        if (c.op == '+') {
            EXPECT_TRUE(r - b == a) << c.a;
        }
    }
    // compare must order values that sit on either side of the inline limit, and negation must
    // reverse the order. integerDigits counts 39 for the 39-digit negative value, so the sign is
    // not counted. rounded(-3) rounds to thousands, so ...456.7 drops to ...000. toLong clamps
    // 1e30 to the long maximum.
    const Decimal big = *Decimal::parse("1e38"), nearly = *Decimal::parse("99999999999999999999999999999999999999.9999");
    EXPECT_EQ(compare(nearly, big), -1);
    EXPECT_EQ(compare(big, nearly), 1);
    EXPECT_EQ(compare(-big, -nearly), -1);
    EXPECT_EQ((*Decimal::parse("-170141183460469231731687303715884105728")).integerDigits(), 39u);
    EXPECT_EQ((*Decimal::parse("123456789012345678901234567890123456.7")).rounded(-3, Decimal::Rounding::HalfAwayFromZero).toText(),
              "123456789012345678901234567890123000");
    EXPECT_EQ((*Decimal::parse("1e30")).toLong(), std::numeric_limits<long>::max());
}

// Large products reuse the limbs of earlier ones: whichever thread makes, copies, grows or
// ends them, and when a thread ends with limbs kept, every value keeps its own digits.
TEST(Decimal, LargeProductsKeepTheirDigitsAcrossThreads) {
    const Decimal a = *Decimal::parse("13043817825332782212.3456789");
    const std::string square = "170141183460469231731585746995946469522.08694750190521";
    std::vector<Decimal> made(4 * 200);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads each run 200 rounds. In each round a copy of a product is grown into a
        // larger product and checked against a fresh one, and then either the moved original (even
        // rounds) or a new product (odd rounds) is stored.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                Decimal p = a * a;
                Decimal grown = p;
                grown = grown * p;  // a copy grown past four limbs
                EXPECT_EQ((grown - p * p).toText(), "0");
                // The slot t * 200 + i belongs to a single thread and round, so no two threads
                // ever write the same element.
                made[static_cast<std::size_t>(t * 200 + i)] = (i % 2 == 0) ? std::move(p) : a * a;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // The check runs only after every join, so values made on other threads are read here after
    // those threads have ended.
    for (const Decimal& p : made) ASSERT_EQ(p.toText(400), square);
    // Ended on this thread, they fill its stock; new products from it are still exact.
    made.clear();
    for (int i = 0; i < 20; ++i) EXPECT_EQ((a * a).toText(400), square);
}

TEST(Decimal, DivisionRoundsToTheDecimalsAskedFor) {
    struct Case {
        const char* a;
        const char* b;
        int32 decimals;
        const char* text;
    };
    // A remainder of half or more at the last asked place rounds the magnitude up: 2/3 ends in 7
    // whichever operand is negative. Exact quotients such as 1/4 print without padding zeros.
    const std::vector<Case> cases = {
        {"2", "3", 16, ".6666666666666667"},
        {"1", "3", 16, ".3333333333333333"},
        {"-2", "3", 16, "-.6666666666666667"},
        {"2", "-3", 16, "-.6666666666666667"},
        {"22", "7", 30, "3.142857142857142857142857142857"},
        {"1", "4", 16, ".25"},
        {"10", "2", 16, "5"},
        {".3", ".1", 16, "3"},
    };
    for (const auto& c : cases) {
        Decimal q = Decimal::divide(*Decimal::parse(c.a), *Decimal::parse(c.b), c.decimals);
        EXPECT_EQ(q.toText(c.decimals), c.text) << c.a << " / " << c.b;
    }
}

TEST(Decimal, RoundsEachWay) {
    using R = Decimal::Rounding;
    struct Case {
        const char* value;
        long places;
        R mode;
        const char* text;
    };
    // Negative places round to the left of the point, so 150 at -2 becomes 200 and 5 at -1000
    // becomes 0. Floor and Ceiling follow the sign, while TowardZero simply drops the digits.
    const std::vector<Case> cases = {
        {"1.005", 2, R::HalfAwayFromZero, "1.01"},
        {"-1.005", 2, R::HalfAwayFromZero, "-1.01"},
        {"123.456", -2, R::HalfAwayFromZero, "100"},
        {"150", -2, R::HalfAwayFromZero, "200"},
        {"1.99", 0, R::TowardZero, "1"},
        {"-1.99", 0, R::TowardZero, "-1"},
        {"-1.01", 0, R::Floor, "-2"},
        {"1.01", 0, R::Ceiling, "2"},
        {"-1.01", 0, R::Ceiling, "-1"},
        {"5", -1000, R::HalfAwayFromZero, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::parse(c.value)->rounded(c.places, c.mode).toText(), c.text) << c.value << " @" << c.places;
}

TEST(Decimal, ParsesOnlyWholeNumbersWithinTheHostsRange) {
    // The parser accepts up to 1e400 (401 integer digits) and rejects anything larger. A vast
    // negative exponent underflows to zero instead of failing. Leading zeros and a trailing point
    // are accepted, and each malformed string gives an empty optional.
    EXPECT_EQ(Decimal::parse("1e400")->integerDigits(), 401u);
    EXPECT_FALSE(Decimal::parse("1e401"));
    EXPECT_FALSE(Decimal::parse("1e999999999999"));
    EXPECT_TRUE(Decimal::parse("1e-999999999999")->isZero());
    EXPECT_EQ(Decimal::parse("-.5")->toText(), "-.5");
    EXPECT_EQ(Decimal::parse("5.")->toText(), "5");
    EXPECT_EQ(Decimal::parse("0007")->toText(), "7");
    for (const char* bad : {"", "-", ".", "e5", "1e", "1x", "1.2.3"}) EXPECT_FALSE(Decimal::parse(bad)) << bad;
}

TEST(Decimal, ConvertsToTheNearestDouble) {
    // A Decimal too large for a double converts to HUGE_VAL. A FixPt built straight from a Decimal
    // still clamps in AsLong, as shown with 1e300 and -2147483648.7.
    EXPECT_EQ(Decimal::parse(".3")->toDouble(), 0.3);
    EXPECT_EQ((*Decimal::parse(".1") + *Decimal::parse(".2")).toDouble(), 0.3);
    EXPECT_EQ(Decimal::parse("1e400")->toDouble(), HUGE_VAL);
    EXPECT_EQ(Decimal::parse("-123456789012345678901234567890")->toDouble(), -1.2345678901234568e29);
    EXPECT_EQ(FixPt(*Decimal::parse("1e300"), 16).AsLong(), kMax);
    EXPECT_EQ(FixPt(*Decimal::parse("-2147483648.7"), 16).AsLong(), kMin);
}

TEST(FormatNumber, ShowsADecimalsOwnPrecision) {
    // formatNumber(FixPt) writes at the FixPt's own precision. After SetPrecision(16) the same
    // third prints at 16 places.
    FixPt third(Decimal::divide(1, 3, 30), 30);
    EXPECT_EQ(formatNumber(third), ".333333333333333333333333333333");
    third.SetPrecision(16);
    EXPECT_EQ(formatNumber(third), ".3333333333333333");
    EXPECT_EQ(formatNumber(FixPt::fromDouble(std::nan(""))), "?");
}

}  // namespace
}  // namespace fmx
