// FileMaker's decimal numbers and the examples of its function reference, as a table of cases:
// a calculation, the type of its result and its text form.
#include <gtest/gtest.h>

#include <regex>

#include "CalcTestSupport.h"

namespace calc {
namespace {

using testing::Case;

// A parameterized fixture: each table of Case values below becomes its own instantiation, and
// every row runs as a separate test named after the table's prefix and the row's index.
class ReferenceTest : public testing::CaseTest {};

// The comparison of result type and text comes from the CaseTest base; this body only triggers it
// for the current row.
TEST_P(ReferenceTest, GivesFileMakersValue) { expectFileMakersValue(); }

// Expected texts drop the leading zero, as .6666666666666667 and -.5 show. Rows such as (.1 + .2)
// = .3 giving 1, 2^53 + 1 giving 9007199254740993 and Round ( 1.005 ; 2 ) giving 1.01 hold only
// under decimal arithmetic: a binary double would compare unequal, lose the final 1 and round
// down. Mod and Div floor: -7/3 floors to -3, so the remainder is -7 - 3*(-3) = 2, and -2.5/2 =
// -1.25 floors to -2. SetPrecision with 100000 expects only 400 digits.
const Case kDecimalNumbers[] = {
    {"(.1 + .2) = .3", "number", "1"},
    {"Int ( 1.15 * 100 )", "number", "115"},
    {"Mod ( .3 ; .1 )", "number", "0"},
    {"1.1 * 1.1", "number", "1.21"},
    {"10^20 + 1", "number", "100000000000000000001"},
    {"2^53 + 1", "number", "9007199254740993"},
    {"10^30", "number", "1000000000000000000000000000000"},
    {"2 / 3", "number", ".6666666666666667"},
    {"1 / 3 * 3", "number", "1"},
    {"GetAsNumber ( \"1.15\" ) * 100 = Int ( GetAsNumber ( \"1.15\" ) * 100 )", "number", "1"},
    {"GetAsNumber ( \"(22)\" )", "number", "-22"},
    {"GetAsNumber ( \"-(22)\" )", "number", "22"},
    {"GetAsNumber ( \"$1,234.50\" )", "number", "1234.5"},
    {"0.000", "number", "0"},
    {"-.5 * 1", "number", "-.5"},
    {"10^400 - 10^400 + 1", "number", "1"},
    {"1 / 10^17", "number", "0"},
    {"SetPrecision ( 22 / 7 ; 30 )", "number", "3.142857142857142857142857142857"},
    {"SetPrecision ( Pi ; 40 )", "number", "3.1415926535897932384626433832795028841972"},
    {"SetPrecision ( 1 / 3 ; 100000 )",
     "number",
     "."
     "3333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333"
     "3333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333"
     "3333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333"
     "3333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333"},
    {"Pi", "number", "3.1415926535897932"},
    {"2 ^ .5", "number", "1.414213562373095"},
    {"(-2) ^ 3", "number", "-8"},
    {"2 ^ -2", "number", ".25"},
    {"Round ( 123.456 ; -2 )", "number", "100"},
    {"Round ( 1.005 ; 2 )", "number", "1.01"},
    {"Truncate ( -1.99 ; 1 )", "number", "-1.9"},
    {"Mod ( -7 ; 3 )", "number", "2"},
    {"Div ( -2.5 ; 2 )", "number", "-2"},
};
INSTANTIATE_TEST_SUITE_P(DecimalNumbers, ReferenceTest, ::testing::ValuesIn(kDecimalNumbers));

// Variance and VarianceP differ only in the divisor: for 5 through 9 the mean is 7 and the squared
// deviations sum to 10, so the results are 10/4 = 2.5 and 10/5 = 2. For the eight StDev values the
// mean is 5 and the squares sum to 32, giving sqrt(32/7) ≈ 2.138. Factorial ( 10 ; 3 ) multiplies
// three factors, 10*9*8 = 720. Count skips the empty argument. Random is checked only by its range
// and by two calls differing.
const Case kNumberFunctions[] = {
    {"Sqrt ( 4 )", "number", "2"},
    {"Sqrt ( 2 )", "number", "1.414213562373095"},
    {"Exp ( 1 )", "number", "2.7182818284590452"},
    {"Exp ( 0 )", "number", "1"},
    {"Ln ( 2.7182818 )", "number", ".9999999895305023"},
    {"Lg ( 1024 )", "number", "10"},
    {"Log ( 100 )", "number", "2"},
    {"Log ( 1 )", "number", "0"},
    {"Sin ( Pi / 2 )", "number", "1"},
    {"Cos ( 0 )", "number", "1"},
    {"Tan ( 0 )", "number", "0"},
    {"Atan ( 1 ) * 4", "number", "3.1415926535897932"},
    {"Degrees ( Pi )", "number", "180"},
    {"Radians ( 180 ) = Pi", "number", "1"},
    {"Factorial ( 3 )", "number", "6"},
    {"Factorial ( 10 ; 3 )", "number", "720"},
    {"Factorial ( 0 )", "number", "1"},
    {"Combination ( 13 ; 13 )", "number", "1"},
    {"Combination ( 13 ; 1 )", "number", "13"},
    {"Combination ( 13 ; 2 )", "number", "78"},
    {"Sum ( 1 ; 2 ; 3.5 )", "number", "6.5"},
    {"Average ( 1 ; 2 ; 4 )", "number", "2.3333333333333333"},
    {"Count ( 1 ; \"\" ; \"a\" )", "number", "2"},
    {"Variance ( 5 ; 6 ; 7 ; 8 ; 9 )", "number", "2.5"},
    {"VarianceP ( 5 ; 6 ; 7 ; 8 ; 9 )", "number", "2"},
    {"StDevP ( 5 ; 6 ; 7 ; 8 ; 9 )", "number", "1.414213562373095"},
    {"StDev ( 2 ; 4 ; 4 ; 4 ; 5 ; 5 ; 7 ; 9 )", "number", "2.1380899352993951"},
    {"Let ( r = Random ; r >= 0 and r < 1 )", "number", "1"},
    {"Random = Random", "number", "0"},
};
INSTANTIATE_TEST_SUITE_P(NumberFunctions, ReferenceTest, ::testing::ValuesIn(kNumberFunctions));

// List results end every value with a carriage return, the ¶ of the source text. FilterValues and
// the default SortValues ignore case, and FilterValues keeps the order of the text, not of the
// filter. SerialIncrement changes only the last run of digits, keeps its zero padding (INV0099
// becomes INV0100) and truncates the step, so 1.2 adds 1. UniqueValues keeps the first spelling it
// meets, and with type 2 it compares as numbers, so 1.0 counts as a repeat of 1.
const Case kTextAndLists[] = {
    {"WordCount ( \"The quick brown fox jumps over the lazy dog\" )", "number", "9"},
    {"WordCount ( \"Plant trees; save the planet!\" )", "number", "5"},
    {"LeftWords ( \"Plant trees in the spring\" ; 2 )", "text", "Plant trees"},
    {"RightWords ( \"Plant trees in the spring\" ; 2 )", "text", "the spring"},
    {"MiddleWords ( \"Plant trees in the spring\" ; 2 ; 2 )", "text", "trees in"},
    {"MiddleWords ( \"Plant trees\" ; 5 ; 2 )", "text", ""},
    {"TrimAll ( \"  Hello    World  \" ; 1 ; 0 )", "text", "Hello World"},
    {"TrimAll ( \"a  b\" ; 0 ; 2 )", "text", "ab"},
    {"GetAsURLEncoded ( \"Ändern Sie den Wert\" )", "text", "%C3%84ndern%20Sie%20den%20Wert"},
    {"SerialIncrement ( \"abc12\" ; 1 )", "text", "abc13"},
    {"SerialIncrement ( \"abc12\" ; -1 )", "text", "abc11"},
    {"SerialIncrement ( \"abc12\" ; 1.2 )", "text", "abc13"},
    {"SerialIncrement ( \"abc1.2\" ; 1.2 )", "text", "abc1.3"},
    {"SerialIncrement ( \"abc123;999\" ; 1 )", "text", "abc123;1000"},
    {"SerialIncrement ( \"INV0099\" ; 1 )", "text", "INV0100"},
    {"FilterValues ( \"Plate¶Cup¶Saucer¶Spoon\" ; \"cup¶spoon\" )", "text", "Cup\rSpoon\r"},
    {"SortValues ( \"b¶C¶a\" )", "text", "a\rb\rC\r"},
    {"SortValues ( \"10¶9¶100\" ; 2 )", "text", "9\r10\r100\r"},
    {"SortValues ( \"10¶9¶100\" ; -2 )", "text", "100\r10\r9\r"},
    {"UniqueValues ( \"a¶B¶A¶b¶c\" )", "text", "a\rB\rc\r"},
    {"UniqueValues ( \"1¶1.0¶2\" ; 2 )", "text", "1\r2\r"},
    {"Code ( \"Hello\" )", "number", "11100108001080010100072"},
    {"Char ( Code ( \"Hello\" ) )", "text", "Hello"},
    {"Extend ( 5 )", "number", "5"},
    {"GetRepetition ( \"a\" ; 1 )", "text", "a"},
    {"GetRepetition ( \"a\" ; 2 )", "text", ""},
};
INSTANTIATE_TEST_SUITE_P(TextAndLists, ReferenceTest, ::testing::ValuesIn(kTextAndLists));

// The $x rows show that $x and $x[1] name the same variable, that an unset repetition reads as
// empty, and that an index as large as 2^40 is accepted. In the first While, i is raised before it
// is appended, so out collects 1, 2 and 3. The EvaluationError rows are told apart only by their
// numeric codes.
const Case kLogical[] = {
    {"IsValid ( 1 )", "number", "1"},
    {"GetAsBoolean ( \"abc\" )", "number", "0"},
    {"GetAsBoolean ( \"2\" )", "number", "1"},
    {"GetAsBoolean ( 0 )", "number", "0"},
    {"IsValidExpression ( \"1 + 1\" )", "number", "1"},
    {"IsValidExpression ( \"1 + \" )", "number", "0"},
    {"EvaluationError ( Evaluate ( \"(\" ) )", "number", "1207"},
    {"EvaluationError ( Evaluate ( \"1 + 1\" ) )", "number", "0"},
    {"EvaluationError ( 1 / 0 )", "number", "15"},
    {"While ( [ i = 0 ; out = \"\" ] ; i < 3 ; [ i = i + 1 ; out = out & i ] ; out )", "text", "123"},
    {"Let ( [ $x[2] = \"two\" ; $x = \"one\" ] ; $x & $x[1] & $x[2] & $x[3] )", "text", "oneonetwo"},
    {"Let ( $x[2^40] = 7 ; $x[2^40] )", "number", "7"},
    {"While ( [ i = 0 ] ; i < 3 ; [ i = i + 1 ; $v[i] = i * 10 ] ; $v[1] + $v[2] + $v[3] )", "number", "60"},
};
INSTANTIATE_TEST_SUITE_P(Logical, ReferenceTest, ::testing::ValuesIn(kLogical));

// DayName of empty text gives empty text rather than an error. The YearName rows sit on each side
// of an era change: format 0 writes the era name, format 1 its first character in parentheses and
// format 2 a Latin letter. The first year of an era is 元 in formats 0 and 1 but 1 in format 2.
const Case kDates[] = {
    {"DayName ( Date ( 12 ; 12 ; 2026 ) )", "text", "Saturday"},
    {"MonthName ( Date ( 2 ; 1 ; 2026 ) )", "text", "February"},
    {"DayOfYear ( Date ( 3 ; 1 ; 2024 ) )", "number", "61"},
    {"WeekOfYear ( Date ( 1 ; 1 ; 2026 ) )", "number", "1"},
    {"WeekOfYear ( Date ( 1 ; 4 ; 2026 ) )", "number", "2"},
    {"WeekOfYearFiscal ( Date ( 1 ; 1 ; 2026 ) ; 2 )", "number", "1"},
    {"WeekOfYearFiscal ( Date ( 1 ; 1 ; 2027 ) ; 2 )", "number", "53"},
    {"DayName ( \"\" )", "text", ""},
    {"YearName ( Date ( 7 ; 15 ; 2008 ) ; 0 )", "text", "平成20"},
    {"YearName ( Date ( 4 ; 30 ; 2019 ) ; 0 )", "text", "平成31"},
    {"YearName ( Date ( 4 ; 30 ; 2019 ) ; 1 )", "text", "(平)31"},
    {"YearName ( Date ( 4 ; 30 ; 2019 ) ; 2 )", "text", "H31"},
    {"YearName ( Date ( 5 ; 1 ; 2019 ) ; 0 )", "text", "令和元"},
    {"YearName ( Date ( 5 ; 1 ; 2019 ) ; 1 )", "text", "(令)元"},
    {"YearName ( Date ( 5 ; 1 ; 2019 ) ; 2 )", "text", "R1"},
};
INSTANTIATE_TEST_SUITE_P(Dates, ReferenceTest, ::testing::ValuesIn(kDates));

// Digests are binary, so they pass through Base64Encode to be compared as text; the md5 row also
// shows the algorithm name is accepted in lower case. In the KanaHankaku row, the space and ABC
// pass through unchanged.
const Case kEncodingsAndJapanese[] = {
    {"Base64Encode ( CryptDigest ( \"abc\" ; \"SHA256\" ) )", "text", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
    {"Base64Encode ( CryptDigest ( \"\" ; \"md5\" ) )", "text", "1B2M2Y8AsgTpgAmY7PhCfg=="},
    {"Base64EncodeRFC ( 4648 ; \"Hello\" )", "text", "SGVsbG8="},
    {"Hiragana ( \"カタカナ\" )", "text", "かたかな"},
    {"Katakana ( \"ひらがな\" )", "text", "ヒラガナ"},
    {"KanaHankaku ( \"カタカナ ABC\" )", "text", "ｶﾀｶﾅ ABC"},
    {"KanaZenkaku ( \"ｶﾀｶﾅ\" )", "text", "カタカナ"},
    {"RomanHankaku ( \"ＡＢＣ１２３\" )", "text", "ABC123"},
    {"RomanZenkaku ( \"AB1\" )", "text", "ＡＢ１"},
    {"NumToJText ( 123456789 ; 2 ; 0 )", "text", "1億2345万6789"},
    {"NumToJText ( 123456789 ; 3 ; 2 )", "text", "一億二千三百四十五万六千七百八十九"},
};
INSTANTIATE_TEST_SUITE_P(EncodingsAndJapanese, ReferenceTest, ::testing::ValuesIn(kEncodingsAndJapanese));

// Objects come out with their keys in sorted order: b is set before a.c[1], yet a comes first.
// Setting index 1 of a new array fills index 0 with null, [+] appends, and a non-number given as
// JSONNumber becomes 0. JSONGetElement returns numbers as decimals, so 1.15 * 100 is exactly 115.
// A malformed document yields an error text, of which only the first ten characters are compared.
const Case kJson[] = {
    {"JSONSetElement ( \"{ \\\"a\\\" : 11 }\" ; \"d\" ; 33 ; JSONNumber )", "text", "{\"a\":11,\"d\":33}"},
    {"JSONSetElement ( \"\" ; [ \"b\" ; .5 ; JSONNumber ] ; [ \"a.c[1]\" ; \"x\" ; JSONString ] )", "text",
     "{\"a\":{\"c\":[null,\"x\"]},\"b\":0.5}"},
    {"JSONSetElement ( \"[1]\" ; \"[+]\" ; \"{\\\"k\\\":true}\" ; JSONRaw )", "text", "[1,{\"k\":true}]"},
    {"JSONGetElement ( \"{\\\"p\\\":[{\\\"id\\\":\\\"a\\\"},{\\\"id\\\":\\\"b\\\"}]}\" ; \"p[1].id\" )", "text", "b"},
    {"JSONGetElement ( \"{\\\"n\\\":1.15}\" ; \"n\" ) * 100", "number", "115"},
    {"JSONGetElement ( \"[10,20]\" ; 1 )", "number", "20"},
    {"JSONGetElement ( \"{\\\"t\\\":true}\" ; \"t\" )", "number", "1"},
    {"JSONGetElement ( \"{}\" ; \"missing\" )", "text", ""},
    {"JSONListKeys ( \"{ \\\"a\\\" : { \\\"z\\\" : 1 , \\\"y\\\" : 2 } }\" ; \"a\" )", "text", "y\rz"},
    {"JSONListKeys ( \"[5,6,7]\" ; \"\" )", "text", "0\r1\r2"},
    {"JSONListValues ( \"{\\\"a\\\":1,\\\"b\\\":[2]}\" ; \"\" )", "text", "1\r[2]"},
    {"JSONDeleteElement ( \"{\\\"a\\\":1,\\\"b\\\":2}\" ; \"a\" )", "text", "{\"b\":2}"},
    {"JSONGetElementType ( \"{\\\"a\\\":[]}\" ; \"a\" ) = JSONArray", "number", "1"},
    {"JSONFormatElements ( \"{ \\\"a\\\" : { \\\"lnk\\\" : false, \\\"id\\\" : 12 } }\" )", "text",
     "{\r\t\"a\" : \r\t{\r\t\t\"id\" : 12,\r\t\t\"lnk\" : false\r\t}\r}"},
    {"JSONMakeArray ( \"1¶2¶x\" ; \"¶\" ; JSONNumber )", "text", "[1,2,0]"},
    {"Left ( JSONGetElement ( \"{\" ; \"a\" ) ; 10 )", "text", "? * Line 1"},
};
INSTANTIATE_TEST_SUITE_P(Json, ReferenceTest, ::testing::ValuesIn(kJson));

// Host facts set through setHostInfo come back from Get, while UUID, UUIDNumber and the clock are
// checked only by their form or a bound, since their values change from call to call.
TEST(GetSelectors, AnswerFromTheHostAndTheClock) {
    Engine engine;
    HostInfo host;
    host.device = 4;
    host.screenWidth = 390;
    host.screenHeight = 844;
    host.scriptName = "Ask for a name";
    engine.setHostInfo(host);
    calc::Run run;
    EXPECT_EQ(testing::evaluate(engine, run, "Get ( Device )").text, "4");
    EXPECT_EQ(testing::evaluate(engine, run, "Get ( ScreenWidth ) & \"x\" & Get ( ScreenHeight )").text, "390x844");
    EXPECT_EQ(testing::evaluate(engine, run, "Get ( ScriptName )").text, "Ask for a name");
    const std::string uuid = testing::evaluate(engine, run, "Get ( UUID )").text;
    // The pattern accepts only a version 4 UUID in upper-case hex, whose variant digit is 8, 9, A
    // or B.
    EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << uuid;
    // A second call must produce a new value, not the one from the first call.
    EXPECT_NE(uuid, testing::evaluate(engine, run, "Get ( UUID )").text);
    EXPECT_EQ(testing::evaluate(engine, run, "Length ( Get ( UUIDNumber ) )").text, "31");
    EXPECT_EQ(testing::evaluate(engine, run, "Get ( CurrentTimeUTCMilliseconds ) > 63900000000000").text, "1");
    // An unknown selector fails with an error code instead of yielding text.
    EXPECT_EQ(testing::evaluate(engine, run, "Get ( NoSuchThing )").code, 1215);
}

}  // namespace
}  // namespace calc
