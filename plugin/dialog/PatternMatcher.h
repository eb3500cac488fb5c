// PatternMatcher: checks texts against validation patterns (ICU regular expressions, no
// options) with a bounded amount of work. Some patterns backtrack exponentially on texts that
// almost match ("(a+)+$" on "aaaa…!"); left alone, one such check would freeze the main thread
// for minutes. Every match therefore runs under the matcher's time limit and stack limit, and
// all the matches made through one PatternMatcher share one work budget: a press of the
// default button checks every pattern of the dialog through one instance, so the whole press
// stays well under a second of work whatever the patterns and the typed texts.
//
// The budget is counted in the matcher's own steps (about ten thousand operations of its
// engine each), not in time, so an outcome never depends on how busy the machine is.
//
// Ownership: a value type; make one per press. Thread: any, one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brelka {

class PatternMatcher {
public:
    enum class Outcome {
        matched,   // the pattern matches somewhere in the text
        noMatch,   // it matches nowhere
        invalid,   // the pattern does not compile
        tooLong,   // the check ran out of its work or stack limit
    };

    struct Result {
        Outcome outcome = Outcome::noMatch;
        // The engine's name for what went wrong (U_REGEX_MISSING_CLOSE_BRACKET,
        // U_REGEX_TIME_OUT, …); empty when nothing did.
        std::string error;
        // All matched texts, in order; only filled by allMatches().
        std::vector<std::string> found;
    };

    // The work one press of the default button may spend on all of its patterns together, in
    // the matcher's steps; a few hundred milliseconds on this kind of machine.
    static constexpr std::int32_t kPressBudget = 200;
    // The backtracking stack one match may use.
    static constexpr std::int32_t kStackLimitBytes = 8 * 1024 * 1024;

    explicit PatternMatcher(std::int32_t budget = kPressBudget) : remaining_(budget) {}

    // Whether `pattern` matches anywhere in `text`; stops at the first match.
    Result firstMatch(std::string_view pattern, std::string_view text);
    // Every non-overlapping match of `pattern` in `text`, zero-length ones included.
    Result allMatches(std::string_view pattern, std::string_view text);

    // Steps left of the budget.
    std::int32_t remaining() const { return remaining_; }

private:
    Result run(std::string_view pattern, std::string_view text, bool all);

    std::int32_t remaining_;
};

}  // namespace brelka
