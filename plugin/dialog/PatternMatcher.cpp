#include "dialog/PatternMatcher.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <memory>
#include <utility>

namespace brelka {

namespace {

// Called by the matcher once per step of work; ends the match when the budget is spent.
UBool U_CALLCONV spendStep(const void* context, int32_t /*steps*/) {
    auto* remaining = static_cast<std::int32_t*>(const_cast<void*>(context));
    if (*remaining <= 0) return false;
    --*remaining;
    return *remaining > 0;
}

bool ranOut(UErrorCode status) {
    return status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW || status == U_REGEX_STOPPED_BY_CALLER;
}

}  // namespace

PatternMatcher::Result PatternMatcher::firstMatch(std::string_view pattern, std::string_view text) {
    return run(pattern, text, false);
}

PatternMatcher::Result PatternMatcher::allMatches(std::string_view pattern, std::string_view text) {
    return run(pattern, text, true);
}

PatternMatcher::Result PatternMatcher::run(std::string_view pattern, std::string_view text, bool all) {
    Result result;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    const std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, 0, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        result.outcome = Outcome::invalid;
        result.error = u_errorName(U_FAILURE(status) ? status : U_MEMORY_ALLOCATION_ERROR);
        return result;
    }
    const icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) {
        result.outcome = Outcome::invalid;
        result.error = u_errorName(U_FAILURE(status) ? status : U_MEMORY_ALLOCATION_ERROR);
        return result;
    }
    if (remaining_ <= 0) {
        result.outcome = Outcome::tooLong;
        result.error = u_errorName(U_REGEX_TIME_OUT);
        return result;
    }
    // The time limit alone would bound this one match; the callback makes every match of the
    // press draw from the same budget.
    matcher->setTimeLimit(remaining_, status);
    matcher->setStackLimit(kStackLimitBytes, status);
    matcher->setMatchCallback(spendStep, &remaining_, status);
    if (U_FAILURE(status)) {
        result.outcome = Outcome::tooLong;
        result.error = u_errorName(status);
        return result;
    }
    // find() steps past a zero-length match by itself, so matches never overlap and the loop
    // ends.
    bool any = false;
    while (matcher->find(status) && U_SUCCESS(status)) {
        any = true;
        if (!all) break;
        std::string piece;
        matcher->group(status).toUTF8String(piece);
        if (U_FAILURE(status)) break;
        result.found.push_back(std::move(piece));
    }
    if (ranOut(status)) {
        result.outcome = Outcome::tooLong;
        result.error = u_errorName(status);
        result.found.clear();
        return result;
    }
    result.outcome = any ? Outcome::matched : Outcome::noMatch;
    return result;
}

}  // namespace brelka
