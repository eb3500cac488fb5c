// The reasons the plug-in gives when it refuses a call or passes over an argument: which
// argument, which item kind and which rule for a description; which selector and why for the
// store. The lines are read where a host reads them, from the descriptor it hands over.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "dialog/InputDialog.h"
#include "host/Diagnostics.h"
#include "parser/InputDialogParamParser.h"
#include "store/Plugin.h"

namespace brelka {
namespace {

// Carriage returns written as "¶", as scripts show them.
std::string cr(std::string text) {
    // The two bytes are the UTF-8 form of "¶", so one pilcrow in a test text becomes one "\r"; for
    // example "a¶b" (four bytes) becomes "a\rb" (three).
    const std::string mark = "\xc2\xb6";
    // The next search starts at `at`, which now points at the inserted "\r". That byte cannot
    // begin a mark, so the loop moves on without rescanning text it has already replaced.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), "\r");
    }
    return text;
}

using Arg = std::optional<Value>;
// Every text argument goes through cr(), so a test can write a multi-line item section such as
// "text¶Name¶focus=1" on one source line.
Arg T(const std::string& text) { return Value(cr(text)); }
Arg N(double number) { return Value(number); }
Arg B(bool flag) { return Value(flag); }
const Arg gap = std::nullopt;  // an argument that leaves no key, such as a date

// Builds the dictionary a host call would carry: argument i+1 is stored under "param_i". A gap
// adds no key but still uses up its index, so every later argument keeps its number.
Dictionary call(const std::vector<Arg>& args) {
    Dictionary dictionary;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i]) dictionary.emplace("param_" + std::to_string(i), *args[i]);
    }
    return dictionary;
}

// A 4 x 4 picture needs 64 RGBA bytes (4 * 4 * 4), which matches the byte count fromPixels checks.
// All bytes are the same grey, so the test does not depend on the picture's content.
ImageRef picture() {
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 0x7f);
    return ui::Image::fromPixels(4, 4, rgba, "<picture>");
}

// Collects the reason lines from a pipe handed to the plug-in as a host would hand it.
class ReasonLines {
public:
    // The pipe is non-blocking so that take() can read until the pipe is empty without waiting for
    // a writer. Its write end is handed to Diagnostics, where the plug-in writes reason lines as
    // it would to a host's descriptor.
    ReasonLines() {
        EXPECT_EQ(::pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
        Diagnostics::setReasonFdForTesting(fds_[1]);
    }
    // Detaches Diagnostics from the pipe before closing both ends, so that nothing is written to a
    // descriptor this object has closed.
    ~ReasonLines() {
        Diagnostics::setReasonFdForTesting(-1);
        ::close(fds_[0]);
        ::close(fds_[1]);
    }

    // The lines written since the last take, without their line breaks.
    std::vector<std::string> take() {
        // All the bytes written since the last take are gathered first, and only then split into
        // lines, so a line that arrives across two reads is not split in the wrong place.
        std::string bytes;
        char buffer[65536];
        // The loop stops when read() returns 0 or -1. With O_NONBLOCK an empty pipe gives -1,
        // which ends the drain instead of blocking.
        for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Cuts the bytes at each '\n' and leaves the break out of the line. Anything after the
        // last break stays uncut and is caught by the check below.
        for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(bytes.substr(start, end - start));
        }
        // `start` equals the byte count only when the bytes are empty or end in '\n'. A reason
        // written without its line break therefore fails the test.
        EXPECT_EQ(start, bytes.size()) << "a line without its line break";
        return lines;
    }

private:
    // Both ends start at -1, so a failed pipe2 leaves no valid-looking descriptor behind.
    int fds_[2] = {-1, -1};
};

// StoreTest's SetUp resets the plug-in before each test. The members below are built for each
// test, so every test gets its own dialog and its own pipe.
class ReasonTest : public testing::StoreTest {
protected:
    std::shared_ptr<InputDialog> dialog = std::make_shared<InputDialog>();
    // This is declared after the dialog, so the pipe is in place before SetUp runs and before any
    // call made in the test body.
    ReasonLines reasons;

    // Parses a description after the prompt and the buttons; answers the lines it gave.
    std::vector<std::string> parse(const std::vector<Arg>& items, bool expectValid) {
        // The prompt and the buttons take arguments 1 and 2, so items[0] is reported as "argument
        // 3", items[1] as "argument 4", and so on.
        std::vector<Arg> args = {T("Prompt"), T("OK")};
        args.insert(args.end(), items.begin(), items.end());
        // The lines are taken whether or not the result matches `expectValid`. This empties the
        // pipe, so the next parse returns only its own lines.
        EXPECT_EQ(InputDialogParamParser::prepareComponents(call(args), *dialog), expectValid);
        return reasons.take();
    }
};

using Lines = std::vector<std::string>;

// One refusal case. `name` labels the case through SCOPED_TRACE, and `lines` are the exact reason
// lines expected, in order.
struct Refusal {
    const char* name;
    std::vector<Arg> items;  // after the prompt (argument 1) and the buttons (argument 2)
    Lines lines;
};

// This is the rule text shared by the checkbox and radio state reasons. Each case adds its own
// "here it is …" ending.
constexpr const char* kStateRule =
    "must be a boolean, a number or one of the texts True, true, yes, 1, False, false, no, 0";

// Every case must be refused, and it must give exactly the lines listed, no more and no fewer.
TEST_F(ReasonTest, EachRefusedDescriptionNamesTheArgumentTheKindAndTheRule) {
    const std::vector<Refusal> cases = {
        {"link address", {T("link¶two words"), T("Visit")},
         {"argument 3 (link): the second line must be a URL, here it is \"two words\""}},
        {"link without address", {T("link"), T("Visit")},
         {"argument 3 (link): the second line must be the address (a URL), and the section has one line"}},
        {"check box state a date", {T("checkbox¶Agree"), gap, T("more")},
         {std::string("argument 4 (checkbox state): ") + kStateRule +
          ", here it is a date, a time, a timestamp or a container without a picture"}},
        {"radio state a word", {T("radio¶Red"), T("maybe")},
         {std::string("argument 4 (radio state): ") + kStateRule + ", here it is the text \"maybe\""}},
        {"check box at the end", {T("checkbox¶Agree")},
         {std::string("argument 4 (checkbox state): ") + kStateRule +
          ", here it is missing, or a date, a time, a timestamp or a container without a picture"}},
        {"field without value", {T("text¶Name")},
         {"argument 4 (text value): must be given (a text, a number or \"\"), here it is missing, or "
          "a date, a time, a timestamp or a container without a picture"}},
        {"unknown option", {T("text¶Name¶colour=red"), T("")},
         {"argument 3 (text): line 3 \"colour=red\" is not an option: the options are validation, focus, lines "
          "and minlines"}},
        {"option without =", {T("text¶Name¶focus"), T("")},
         {"argument 3 (text): line 3 \"focus\" is not an option: an option line is key=value, with one \"=\""}},
        {"validation in capitals", {T("text¶Name¶Validation=regexp¶a+"), T("")},
         {"argument 3 (text): line 3 \"Validation=regexp\" is not an option: \"validation\" is written in lower "
          "case"}},
        {"unknown validation", {T("text¶Name¶validation=phone"), T("")},
         {"argument 3 (text): line 3 \"validation=phone\" names no validation: use NONE, CREDIT_CARD, SSN, SIN, "
          "CZECH_ID, REGEXP or FILEMAKER"}},
        {"pattern missing", {T("text¶Name¶validation=regexp"), T("")},
         {"argument 3 (text): line 3 \"validation=regexp\" needs the pattern on the next line, and the section "
          "ends here"}},
        {"calculation missing", {T("text¶Name¶focus=1¶validation=filemaker"), T("")},
         {"argument 3 (text): line 4 \"validation=filemaker\" needs the calculation on the next line, and the "
          "section ends here"}},
        {"list lines not a number", {T("list¶L¶lines=three"), T("a¶b"), N(1)},
         {"argument 3 (list): line 3 \"lines=three\" needs a whole number of lines, written with digits only"}},
        {"text area too short", {T("textArea¶Notes¶lines=2"), T("")},
         {"argument 3 (textArea): needs lines=4 or more, here lines=2"}},
        {"text area validation", {T("textArea¶Notes¶validation=ssn"), T("")},
         {"argument 3 (textArea): takes no validation option"}},
        {"text area minlines", {T("textArea¶Notes¶minlines=5"), T("")},
         {"argument 3 (textArea): takes no minlines option"}},
        {"text area placeholder", {T("textArea¶Notes"), N(3)},
         {"argument 4 (textArea placeholder): must be a text, here it is the number 3"}},
        {"caption description", {T("caption¶Note"), B(true)},
         {"argument 4 (caption description): must be a text, here it is a boolean"}},
        {"image from a text", {T("image¶Logo"), T("logo.png")},
         {"argument 4 (image picture): must be a container holding a picture, here it is the text \"logo.png\""}},
        {"menu entries", {T("menu¶Size"), N(2), N(1)},
         {"argument 4 (menu entries): must be a text, one entry per line, here it is the number 2"}},
        {"menu choice after ids", {T("menu¶Size"), T("s¶m"), T("Small¶Medium")},
         {"argument 6 (menu choice): must be given after return values and entries (a text, an entry number or "
          "\"\"), here it is missing, or a date, a time, a timestamp or a container without a picture"}},
        {"untitled menu choice", {T("menu"), T("a¶b"), N(1)},
         {"argument 5 (menu choice): must be a text in a menu section without a title, here it is the number 1"}},
        {"untitled list lengths", {T("list"), T("1¶2"), T("a¶b¶c"), N(1)},
         {"argument 3 (list): its return values (argument 4) have 2 lines and its rows (argument 5) 3; they must "
          "have as many"}},
        {"list choice missing", {T("list¶L"), T("a¶b")},
         {"argument 5 (list choice): must be given (a row number, a row's text or \"\"), here it is missing, or "
          "a date, a time, a timestamp or a container without a picture"}},
        // Lines for the arguments passed over come first, then the refusal.
        {"after a misspelled kind", {T("chekbox¶Agree"), T("link¶two words"), T("Go")},
         {"argument 3 is not an item section: \"chekbox\" is no item kind; did you mean \"checkbox\"?",
          "argument 4 (link): the second line must be a URL, here it is \"two words\""}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // A failing case is reported with its name through the trace set on the line above.
        EXPECT_EQ(parse(c.items, false), c.lines);
    }
}

// Whatever a description holds, a refusal ends with a line that names an argument.
TEST_F(ReasonTest, EveryRefusalGivesAReason) {
    // Sections of every kind, with and without a title, plus option lines that are bad or allowed,
    // so that most kinds meet values they refuse.
    const std::vector<std::string> sections = {
        "text¶T", "password¶T", "checkbox¶T", "radio¶T", "menu", "menu¶T", "list", "list¶T", "textArea¶T",
        "caption¶T", "image¶T", "link", "link¶https://example.com", "link¶two words", "text¶T¶lines=x",
        "textArea¶T¶lines=9¶focus=1", "list¶T¶minlines=2¶lines=3", "menu¶T¶validation=regexp"};
    // Candidate values cover a multi-line text, a plain word, a state word, the empty text, a
    // whole number, a fraction, a boolean, a gap and a picture.
    const std::vector<Arg> values = {T("a¶b"), T("-"), T("yes"), T(""), N(1), N(2.5), B(false), gap,
                                     Value(picture())};
    // Counted so that the sweep must reach at least one refusal; otherwise the checks in the loop
    // could pass without ever running.
    int refusals = 0;
    for (const std::string& section : sections) {
        for (const Arg& first : values) {
            for (const Arg& second : values) {
                // The third value is drawn from only three candidates, which gives 18 * 9 * 9 * 3
                // = 4374 calls in all.
                for (const Arg& third : {T("a¶b"), N(1), gap}) {
                    // A closing "separator" gives every description one more section after the
                    // values under test.
                    std::vector<Arg> items = {T(section), first, second, third, T("separator")};
                    std::vector<Arg> args = {T("Prompt"), T("OK")};
                    args.insert(args.end(), items.begin(), items.end());
                    if (InputDialogParamParser::prepareComponents(call(args), *dialog)) {
                        // A description that is accepted may still give lines for arguments it
                        // passed over. These are drained so they do not mix into the next call's
                        // lines.
                        reasons.take();
                        continue;
                    }
                    ++refusals;
                    const Lines lines = reasons.take();
                    // A refusal must leave at least one line, and the last line must be the
                    // refusal itself. That line names an argument and is not a passed-over line.
                    ASSERT_FALSE(lines.empty()) << section;
                    EXPECT_TRUE(lines.back().starts_with("argument ")) << lines.back();
                    EXPECT_EQ(lines.back().find("is not an item section"), std::string::npos) << lines.back();
                }
            }
        }
    }
    EXPECT_GT(refusals, 0);
}

TEST_F(ReasonTest, PromptAndButtonsMustBeTexts) {
    // The prompt is checked first: a number as argument 1 is refused before the buttons or any
    // item is read.
    EXPECT_FALSE(InputDialogParamParser::prepareComponents(call({N(5), T("OK")}), *dialog));
    EXPECT_EQ(reasons.take(), Lines{"argument 1 (the prompt): must be a text, here it is the number 5"});
    // The gap leaves no "param_1" key, so argument 2 is reported as missing or of a kind that
    // leaves no key.
    EXPECT_FALSE(InputDialogParamParser::prepareComponents(call({T("Prompt"), gap, T("x")}), *dialog));
    EXPECT_EQ(reasons.take(), Lines{"argument 2 (the buttons): must be a text, here it is a date, a time, a "
                                    "timestamp or a container without a picture"});
}

TEST_F(ReasonTest, ArgumentsPassedOverGetALineEachAndTheDialogStillOpens) {
    // Argument 4 (true) follows a section that was passed over, so it is itself read as a section.
    // The two gaps, arguments 6 and 7, share one range line. The separator, argument 5, gives no
    // line, and the result must still be true.
    const Lines lines = parse({T("chekbox¶Agree"), B(true), T("separator"), gap, gap, T("# a comment"),
                               N(4), T("tex¶Name"), T("")},
                              true);
    EXPECT_EQ(lines, (Lines{
                         "argument 3 is not an item section: \"chekbox\" is no item kind; did you mean \"checkbox\"?",
                         "argument 4 is not an item section: it is a boolean",
                         "arguments 6 to 7 are not item sections: each is a date, a time, a timestamp or a "
                         "container without a picture",
                         "argument 8 is not an item section: \"# a comment\" is no item kind",
                         "argument 9 is not an item section: it is the number 4",
                         "argument 10 is not an item section: \"tex\" is no item kind; did you mean \"text\"?",
                         "argument 11 is not an item section: \"\" is no item kind",
                     }));
}

TEST_F(ReasonTest, AMenuWithAFractionalChoiceIsLeftOutWithAReason) {
    // The menu is dropped because its choice is 1.5. Its return values (argument 4) and its choice
    // (argument 5) are then read as sections of their own, which explains the two lines that
    // follow.
    const Lines lines = parse({T("menu¶Size"), T("a¶b"), N(1.5)}, true);
    EXPECT_EQ(lines, (Lines{
                         "argument 3 (menu) is left out: its choice, argument 5, must be a text or a whole "
                         "number, here it is the number 1.5",
                         "argument 4 is not an item section: \"a\" is no item kind",
                         "argument 5 is not an item section: it is the number 1.5",
                     }));
}

TEST_F(ReasonTest, AHundredThousandArgumentsNameTheFirstFaultInOneBoundedLine) {
    // Separators take no value: 99,995 of them, then a check box whose state is a long text.
    std::vector<Arg> items(99'995, T("separator"));
    items.push_back(T("checkbox¶Agree"));
    items.push_back(T(std::string(5'000'000, 'y')));
    // This second checkbox has no state and would be a fault of its own, but only one line is
    // expected: the first fault ends the parse.
    items.push_back(T("checkbox¶Second fault"));
    const Lines lines = parse(items, false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("argument 99999 (checkbox state): must be a boolean")) << lines[0];
    // The line is counted with its '\n' and must fit within kLongestReason, although the
    // 5,000,000-byte text it quotes is far longer.
    EXPECT_LE(lines[0].size() + 1, Diagnostics::kLongestReason);
    // The quoted text is cut and closed with a three-byte mark and a closing quote.
    EXPECT_TRUE(lines[0].ends_with("yyy\xE2\x80\xA6\"")) << lines[0];

    // As many stray texts give a few lines and one count, not a line each.
    std::vector<Arg> stray(100'000, T("note"));
    const Lines strayLines = parse(stray, true);
    ASSERT_EQ(strayLines.size(), 11u);
    EXPECT_EQ(strayLines.back(), "and 99990 more arguments are not item sections");
}

TEST_F(ReasonTest, NoLineShowsAPassword) {
    const std::string secret = "s3cr3t-Pw";
    // In every case a later section is refused, so the lines are read after the password value has
    // been met.
    const std::vector<std::vector<Arg>> descriptions = {
        // A refusal after a password field.
        {T("password¶PIN"), T(secret), T("checkbox¶A"), T("maybe")},
        // A mistyped password section: its value is read as the next section.
        {T("pasword¶PIN"), T(secret), T("checkbox¶A"), T("x")},
        {T("Password field¶PIN"), T(secret + "¶more"), T("image¶A"), T("x")},
        {T("passwort¶PIN"), N(12345), T("link¶two words"), T("x")},
    };
    for (const auto& items : descriptions) {
        const Lines lines = parse(items, false);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            // Both the secret text and the number must be absent from every line, including lines
            // for arguments that were passed over.
            EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
            EXPECT_EQ(line.find("12345"), std::string::npos) << line;
        }
    }
}

TEST_F(ReasonTest, ReasonLinesAreOneBoundedLineEach) {
    // "\r", "\n" and "\t" each become a space, so one reason stays one line: "first second third
    // end".
    Diagnostics::reason("first\rsecond\nthird\tend");
    // The 600 bytes of 0xC3 are lead bytes with nothing after them. The cut must still fit the
    // bound and end in the mark.
    Diagnostics::reason(std::string(600, 'a') + std::string(600, '\xC3') /* cut in a character */);
    std::string text(3000, 'x');
    // The bytes at odd positions are filled first, then the even ones, giving 1,500 two-byte
    // characters (0xC3 0xA9) in 3,000 bytes.
    for (std::size_t i = 1; i < text.size(); i += 2) text[i] = '\xA9';  // "é"-like pairs
    for (std::size_t i = 0; i < text.size(); i += 2) text[i] = '\xC3';
    Diagnostics::reason(text);
    const Lines lines = reasons.take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "first second third end");
    for (const std::string& line : {lines[1], lines[2]}) {
        EXPECT_LE(line.size() + 1, Diagnostics::kLongestReason);
        EXPECT_TRUE(line.ends_with("\xE2\x80\xA6")) << line.size();
    }
    // Cut between characters, never inside one.
    EXPECT_TRUE(lines[2].substr(0, lines[2].size() - 3).ends_with("\xC3\xA9"));

    std::string quoted;
    // Quotes "a\r\"b\"" followed by 100 'z' with a limit of 10. The trace shows that characters of
    // the source are counted: a, the carriage return, the quote, b, the quote and five z make 10.
    // The "\r" is written back as "¶", the quotes are escaped with backslashes, and the mark and a
    // closing quote follow.
    Diagnostics::appendQuoted(quoted, cr("a¶\"b\"") + std::string(100, 'z'), 10);
    EXPECT_EQ(quoted, "\"a\xC2\xB6\\\"b\\\"zzzzz\xE2\x80\xA6\"");
}

// ---------------------------------------------------------------- the store

struct StoreRefusal {
    const char* name;
    bool get;  // Brelka_Get, else Brelka_Set
    // The arguments of a Brelka_Get or Brelka_Set call: the selector first, then its value or
    // separator, numbered as in call().
    std::vector<Arg> args;
    std::string line;
};

// Every store case must answer "-50" and write exactly one line naming the selector and the
// reason.
TEST_F(ReasonTest, StoreRefusalsNameTheSelectorAndWhy) {
    const std::vector<StoreRefusal> cases = {
        {"case", true, {T("Dialog-Button")},
         "no selector \"Dialog-Button\"; selectors are case-sensitive: did you mean \"dialog-button\"?"},
        {"case in Set", false, {T("LastError"), N(1)},
         "no selector \"LastError\"; selectors are case-sensitive: did you mean \"lastError\"?"},
        {"typo", true, {T("dialog-buton")}, "no selector \"dialog-buton\"; did you mean \"dialog-button\"?"},
        {"hyphen for underscore", false, {T("dialog-min-width"), N(300)},
         "no selector \"dialog-min-width\"; did you mean \"dialog-min_width\"?"},
        {"far from all", true, {T("frobnicate")}, "no selector \"frobnicate\""},
        {"only for Set", true, {T("reset")}, "no selector \"reset\" in Brelka_Get; it is only for Brelka_Set"},
        {"only for Get", false, {T("dialog-button"), T("x")},
         "no selector \"dialog-button\" in Brelka_Set; it is only for Brelka_Get"},
        {"selector a number", true, {N(3)},
         "Brelka_Get: the first argument must be a selector (a text), here it is the number 3"},
        {"no selector", false, {}, "Brelka_Set: the first argument must be a selector (a text), there is none"},
        {"separator missing", true, {T("dialog-all-values")},
         "\"dialog-all-values\" needs the separator (a text) as its second argument, there is none"},
        {"separator a number", true, {T("dialog-all-text"), N(1)},
         "\"dialog-all-text\" needs the separator (a text) as its second argument, here it is the number 1"},
        {"no values yet", true, {T("dialog-all-values"), T(",")}, "\"dialog-all-values\": no dialog has given values yet"},
        {"item missing", true, {T("dialog-value")},
         "\"dialog-value\" needs the item number as its second argument, there is none"},
        {"no such item", true, {T("dialog-text"), N(7)},
         "\"dialog-text\": the last dialog gave no value for item \"7\" (items count from 1, in the order of the "
         "description)"},
        {"icon name", false, {T("dialog-icon"), T("smile")},
         "\"dialog-icon\" needs a picture, a number from 0 to 3 or one of the texts stop, note, question and "
         "caution as its second argument, here it is the text \"smile\""},
        {"icon name in capitals", false, {T("dialog-icon"), T("Caution")},
         "\"dialog-icon\" needs a picture, a number from 0 to 3 or one of the texts stop, note, question and "
         "caution as its second argument, here it is the text \"Caution\"; did you mean \"caution\"?"},
    };
    for (const StoreRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entry points take the same kind of dictionary, so one loop tests them through the
        // `get` flag.
        const std::string answer = c.get ? Plugin::get(call(c.args)) : Plugin::set(call(c.args));
        EXPECT_EQ(answer, "-50");
        EXPECT_EQ(reasons.take(), Lines{c.line});
    }
    // Answers that are no refusal give no line.
    Plugin::set(call({T("dialog-title"), T("Hi")}));
    Plugin::get(call({T("dialog-title")}));
    Plugin::set(call({T("dialog-icon"), Value(picture())}));
    EXPECT_EQ(reasons.take(), Lines{});
}

}  // namespace
}  // namespace brelka
