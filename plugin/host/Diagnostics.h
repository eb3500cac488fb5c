// Diagnostic lines of the plug-in: the system log (ident "Brelka") and, when the host asks for
// it with BRELKA_LOG_STDERR=1 in the environment, standard error as well. The lines are for
// people reading logs, not an interface. Safe from any thread.
//
// Reasons (why a call was refused, why an argument was left out) go to the same sinks and,
// when the host sets BRELKA_REASON_FD=<fd> in the environment before it loads the plug-in, to
// that file descriptor too: one write of one line ending in "\n" per reason, at most
// kLongestReason bytes, so that a pipe or socket delivers each line whole. Every reason of a
// call is written before the call returns to the host, so a host that evaluates one
// calculation at a time knows that the lines it has received when a calculation ends belong
// to that calculation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brelka {

class Diagnostics {
public:
    // Whether any sink would receive a line now. Callers test it before building an expensive
    // line, so that calls on the hot path pay nothing when nobody listens. Cheap.
    static bool enabled();
    // Writes one line (without a trailing newline) to every active sink.
    static void log(std::string_view line);
    // Writes why the call in progress was refused (a -50, -5611 or 2400 answer, or a
    // validation that kept the dialog open): one line, to every active sink, marked so that a
    // host can show it under the call. Never pass a password's text.
    // Line breaks and other control characters become spaces, and a longer line is cut at a
    // character boundary and ends in "…".
    static void reason(std::string_view line);

    // Appends `text` quoted for a reason line: line breaks shown as "¶", as FileMaker shows
    // them, quotes escaped, and a text longer than `longest` characters cut with "…".
    static void appendQuoted(std::string& out, std::string_view text, std::size_t longest = kLongestQuote);

    // `text` quoted as appendQuoted writes it.
    static std::string quoted(std::string_view text, std::size_t longest = kLongestQuote);

    // Silences the lines of the thread that holds it, for as long as it lives: for work that
    // repeats what was said already (a dialog filled again to fit the screen).
    class Quiet {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    // The most bytes of one reason line, the line break included; below PIPE_BUF.
    static constexpr std::size_t kLongestReason = 1000;
    // The most characters of a quoted value in a reason line.
    static constexpr std::size_t kLongestQuote = 60;

    // Forces the standard-error sink on or off, overriding the environment; for tests.
    static void setStderrForTesting(bool on);
    // Sends reasons to `fd` (-1: nowhere), overriding the environment; for tests.
    static void setReasonFdForTesting(int fd);
    // Appends every reason line to `lines` as well, until called with nullptr; for tests.
    static void captureReasonsForTesting(std::vector<std::string>* lines);
};

}  // namespace brelka
