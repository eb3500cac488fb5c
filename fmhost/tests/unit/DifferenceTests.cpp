// How fmhost test describes a script's output that differs from its expected JSON lines: the
// first differing line, by its calculation and the path inside it, and lines missing or extra.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestRunner.h"

namespace {

using fmhost::TestRunner;

// Three `fmhost --json` lines reused by the cases. kDump has no "calc" key, and a difference in it
// is named "@dump" where a calculation's line would show its calc.
const std::string kButton = R"j({"calc": "Brelka_Get ( \"dialog-button\" )", "type": "text", "text": "1"})j";
const std::string kVersion = R"j({"calc": "Brelka_Version ( \"long\" )", "type": "text", "text": "6.0.6"})j";
const std::string kDump = R"j({"dump": {"panel": [10, 20, 300, 200], "sections": [{"class": "A", "frame": [0, 0, 1, 2]}]}})j";

// Each case pairs the expected and actual output with what difference answers; "" means no
// difference. The first differing line is named by its 1-based number and calc. The path goes down
// through keys and [index], and values are printed as compact JSON. A key found only in the output
// is "not expected at all". Missing or extra lines are counted, and the next one is shown compact
// with sorted keys. Later differing lines are only counted.
TEST(TestRunnerDifference, DescribesTheFirstDifference) {
    const struct {
        std::string expected, actual, description;
    } cases[] = {
        {kButton + "\n" + kVersion + "\n", kButton + "\n" + kVersion + "\n", ""},
        // Key order and spacing are not differences.
        {R"j({"text": "1", "type": "text", "calc": "Brelka_Get ( \"dialog-button\" )"})j", kButton, ""},
        {kButton, R"j({"calc": "Brelka_Get ( \"dialog-button\" )", "type": "text", "text": "2"})j",
         R"j(line 1 (Brelka_Get ( "dialog-button" )): text is "2", expected "1")j"},
        {kVersion + "\n" + kButton, kVersion + "\n" + R"j({"calc": "Brelka_Get ( \"dialog-button\" )", "type": "number", "text": "1"})j",
         R"j(line 2 (Brelka_Get ( "dialog-button" )): type is "number", expected "text")j"},
        {kDump, R"j({"dump": {"panel": [10, 20, 300, 200], "sections": [{"class": "A", "frame": [0, 4, 1, 2]}]}})j",
         "line 1 (@dump): dump.sections[0].frame is [0,4,1,2], expected [0,0,1,2]"},
        {kButton, R"j({"calc": "Brelka_Get ( \"dialog-button\" )", "type": "text", "text": "1", "why": ["x"]})j",
         R"j(line 1 (Brelka_Get ( "dialog-button" )): why is ["x"], not expected at all)j"},
        {kButton + "\n" + kVersion, kButton,
         R"j(the output ended after 1 of 2 lines; next expected {"calc":"Brelka_Version ( \"long\" )","text":"6.0.6","type":"text"})j"},
        {kButton, kButton + "\n" + kVersion,
         R"j(the output has 1 line(s) more than expected, from line 2: {"calc":"Brelka_Version ( \"long\" )","text":"6.0.6","type":"text"})j"},
        {kButton + "\n" + kButton, R"j({"calc": "Brelka_Get ( \"dialog-button\" )", "type": "text", "text": "2"})j" + std::string("\n") +
                                        R"j({"calc": "Brelka_Get ( \"dialog-button\" )", "type": "text", "text": "3"})j",
         R"j(line 1 (Brelka_Get ( "dialog-button" )): text is "2", expected "1" (1 more line(s) differ))j"},
    };
    // Streaming c.actual names the failing case, since the descriptions alone need not tell the
    // cases apart.
    for (const auto& c : cases) EXPECT_EQ(TestRunner::difference(c.expected, c.actual), c.description) << c.actual;
}

// An expected line that is not JSON is an error thrown as std::invalid_argument, naming its line
// number and its text, rather than a difference.
TEST(TestRunnerDifference, ExpectedLinesThatAreNotJsonAreNamed) {
    try {
        TestRunner::difference(kButton + "\nOK 1\n", kButton + "\n" + kButton);
        // Reached only when difference returned instead of throwing.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "line 2 is not a JSON line (OK 1)");
    }
}

// Bytes that do not form valid UTF-8 are shown as \x and two upper-case hex digits, while valid
// multi-byte text passes unchanged.
TEST(TestRunnerDifference, FileNamesThatAreNotUtf8AreShownEscaped) {
    EXPECT_EQ(TestRunner::printablePath("docs/caf\xE9.fmscript"), "docs/caf\\xE9.fmscript");
    EXPECT_EQ(TestRunner::printablePath("docs/café.fmscript"), "docs/café.fmscript");
    // All three bytes are escaped, not just the ones after the first, even though \xED can begin a
    // valid sequence.
    EXPECT_EQ(TestRunner::printablePath("a\xED\xA0\x80z"), "a\\xED\\xA0\\x80z");
}

}  // namespace
