// Diagnostic lines of the plug-in: the system log (ident "Brelka") and, when the host asks for
// it with BRELKA_LOG_STDERR=1 in the environment, standard error as well. The lines are for
// people reading logs, not an interface. Safe from any thread.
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
    static void reason(std::string_view line);

    // `text` in double quotes for a diagnostic line: quotes, backslashes and line breaks
    // escaped, cut with "…" after `limit` characters so that no line grows without bound.
    static std::string quoted(std::string_view text, std::size_t limit = 60);

    // Silences the lines of the thread that holds it, for as long as it lives: for work that
    // repeats what was said already (a dialog filled again to fit the screen).
    class Quiet {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    // Forces the standard-error sink on or off, overriding the environment; for tests.
    static void setStderrForTesting(bool on);
    // Appends every reason line to `lines` as well, until called with nullptr; for tests.
    static void captureReasonsForTesting(std::vector<std::string>* lines);
};

}  // namespace brelka
