// fmhost test: finds the *.fmscript files under the paths given, runs each in a child fmhost
// (--json, in a scratch folder, with a time limit), several at a time, and compares what each
// prints with NAME.expected.jsonl beside it. Reports one line per failing script and the
// totals, and optionally a JUnit XML report. Created and run on the main thread; each child
// is waited for by one worker thread.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "Options.h"

namespace fmhost {

class TestRunner {
public:
    // `self` is the fmhost executable the scripts are run with.
    TestRunner(Options options, std::filesystem::path self, std::ostream& out, std::ostream& err);

    // Runs every script and answers the exit status: 0 when all passed, 1 when one failed,
    // 2 when there is nothing to run or a path cannot be used.
    int run();

    // The first difference between expected and actual JSON lines, as one readable sentence,
    // or "" when they match. Throws std::invalid_argument when `expected` holds a line that is
    // not JSON (the message names the line).
    static std::string difference(const std::string& expected, const std::string& actual);
    // A file name as it can be shown: bytes that are not UTF-8 written as \xHH.
    static std::string printablePath(const std::filesystem::path& path);

private:
    struct Outcome {
        std::filesystem::path script;
        std::string name;        // as shown: the path as found
        bool passed = false;
        std::string reason;      // why it failed: one line
        std::string stderrText;  // what the run wrote to standard error
        double seconds = 0;
        std::vector<std::string> updated;  // files written by --update
    };

    // The scripts to run, in order; false (with a message written) when a path cannot be used.
    bool collect(std::vector<std::filesystem::path>& scripts);
    Outcome runOne(const std::filesystem::path& script);
    void writeJunit(const std::vector<Outcome>& outcomes, double seconds);

    Options options_;
    Options::Test test_;
    std::filesystem::path self_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace fmhost
