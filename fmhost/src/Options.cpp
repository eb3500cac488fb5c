/*
 * Turns fmhost's command line into Options with CLI11 in three forms: the plain run, `test`, which
 * gets an App of its own, and `serve`, which adds --port and --backdrop to the plain App. Either
 * word is recognised only as the first argument and is then dropped by shifting argv, so it takes
 * the program name's slot that CLI11 skips. Value checks are CLI11 validators whose non-empty
 * return is the error message. Any parse error is printed with the nearest long option suggested
 * and ends with status 2.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string_view>

#include "Action.h"

namespace fmhost {

namespace {

const char* kFooter = R"(A SCRIPT is UTF-8 text with one statement per line; empty lines and lines starting with # are
ignored. A calculation continues over the following lines until its parentheses, brackets and
text literals are balanced. A line starting with @ is a scripted user action for the next
Brelka_InputDialog call:
  @tap "T"  @type "T" "text"  @type #N "text"  @return  @toggle "T"  @select "T" "E"
  @tapOutside  @tapPanel  @wait SECONDS  @snapshot FILE.png  @dump  @alert "B"
  @expect-snapshot FILE.png   (FILE relative to the script's folder)
A SCRIPT of - is read from standard input.

Screen profiles: ipad (1024x768, tablet), iphone (390x844, phone), or WIDTHxHEIGHT (tablet when
the shorter side is at least 768 points), in any letter case.

Output: one line per calculation with its result (carriage returns as line breaks; an error
prints ? and its message goes to standard error). With --json, one object per line:
  {"calc": "...", "type": "text|number|date|time|timestamp|container|boolean|error", "text": "..."}
and for an error also "error" (the message) and "code" (FileMaker's error code). When the
plug-in says why it refused a call (or passed over an argument), its reasons follow the result
on standard error ("fmhost: LINE: why: ..."), or with --json as "why": ["...", ...].

Exit status: 0 when every statement ran (an error result still ran); 1 when every statement ran
but an @expect-snapshot picture differs from the screen; 2 for bad usage, a script
that cannot run (reported with its line) or a plug-in that cannot be loaded or started; 3 when a
scripted user action cannot be carried out or is left over, or when a dialog stays open with no
action and no automatic close left.

Examples:
  fmhost -e 'Brelka_Version ( "long" )'
  fmhost --json -e 'Brelka_Set ( "dialog-position" ; 100 ; 200 )' -e 'Brelka_Get ( "dialog-position" )'
  fmhost --screen iphone examples/demo.fmscript
  fmhost test docs/examples          (see fmhost test --help))";

const char* kTestDescription =
    "Runs every *.fmscript under the given files and folders (the current folder when none is given)\n"
    "with fmhost --json, several at a time, and compares what each prints with NAME.expected.jsonl\n"
    "beside it. Prints one line for each script that fails, saying how its output differs, and then\n"
    "'N passed, N failed'. A script may say in comment lines of its own:\n"
    "  # fmhost-args: --screen iphone     options its run needs\n"
    "  # fmhost-exit: 3                   the exit status its run must end with (default 0)\n"
    "@expect-snapshot FILE.png in a script compares the screen with a reviewed picture; a\n"
    "difference writes FILE.actual.png and FILE.diff.png beside it and fails the script.\n"
    "--update writes the expected files and pictures from this run instead: review them (git diff)\n"
    "before you keep them.\n\n"
    "Exit status: 0 when every script passed, 1 when one failed, 2 for bad usage or nothing to run,\n"
    "130 when interrupted (the scripts still running are stopped).";

const char* kServeDescription =
    "Runs the calculations and the script as fmhost does, on the real clock, and shows the screen live\n"
    "in a browser page at http://127.0.0.1:PORT/: clicks, typing, Return and the wheel reach the dialog,\n"
    "results appear as the script goes on, and further calculations can be typed on the page. Scripted\n"
    "user actions are skipped: the person at the page is the user. The host stays up after the script\n"
    "until the page is closed or Ctrl-C is pressed; then it shuts the plug-in down and exits with 0,\n"
    "or with 3 when a calculation was still waiting for its dialog (the plug-in cannot be shut down\n"
    "then). Only 127.0.0.1 is served, one page at a time.";

// Bytes go through unsigned char because std::tolower is undefined for negative values, which
// UTF-8 bytes become where char is signed. The change is made byte by byte.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Levenshtein distance kept in one row. While row i is computed, row[j] still holds the distance
// from a's first i-1 bytes to b's first j, and `diagonal` holds the old row[j-1]. Example: "--jsn"
// against "--json" gives 1, one insertion.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // row[0] is about to become i, so its old value is saved as the diagonal for j = 1.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // Takes the cheapest of a deletion from a, an insertion into a, or keeping or
            // substituting the byte.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "Did you mean --json?" for the first word of the command line that looks like a long option
// but is none of `app`'s; empty when no option is near.
std::string suggestion(const CLI::App& app, int argc, char** argv) {
    std::vector<std::string> known;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Words after "--" are positional, so they are not checked.
        if (word == "--") break;
        if (!word.starts_with("--")) continue;
        // An attached value is cut off: "--jsno=1" is looked up as "--jsno".
        word = word.substr(0, word.find('='));
        if (std::find(known.begin(), known.end(), word) != known.end()) continue;
        const std::string* best = nullptr;
        size_t bestDistance = 3;  // at most two edits, or a prefix
        for (const std::string& name : known) {
            // A word that begins a known name counts as one edit only when it is longer than three
            // bytes, dashes included. So "--sna" scores 1 against "--snapshot", while "--s" is
            // measured by edits. Ties keep the earlier name in option order, since only a smaller
            // distance replaces the best.
            const size_t distance = name.starts_with(word) && word.size() > 3 ? 1 : editDistance(word, name);
            if (distance < bestDistance) {
                best = &name;
                bestDistance = distance;
            }
        }
        // Only the first unknown word with a near name gets a suggestion. An unknown word with
        // none lets the loop try the next word.
        if (best) return "Did you mean " + *best + "?\n";
    }
    return {};
}

// Parses the command line with `app`. Nothing when the command goes on; else its exit status:
// 0 after --help, 2 after a mistake (with the nearest option suggested).
std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv, std::ostream& out, std::ostream& err,
                                    const std::string& command) {
    // CLI::CallForHelp derives from CLI::ParseError, so it must be caught first, or --help would
    // be reported as a mistake.
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        // Messages from the validators below also arrive here as a ParseError.
        err << command << ": " << e.what() << "\n"
            << suggestion(app, argc, argv) << "Run '" << command << " --help' for usage.\n";
        return 2;
    }
}

// fmhost test [--update] [--junit FILE] [--filter TEXT] [--timeout S] [--jobs N] [--plugin PATH] [PATH...]
ParsedOptions parseTestOptions(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Only the options `test` takes are filled in; the rest keep their defaults, e.g. the ipad
    // screen.
    Options options;
    Options::Test test;
    CLI::App app{kTestDescription, "fmhost test"};
    app.get_formatter()->column_width(22);
    app.add_flag("--update", test.update, "write the expected files and pictures from this run, for review");
    app.add_option("--junit", test.junit, "also write a JUnit XML report to FILE, for CI")->type_name("FILE");
    app.add_option("--filter", test.filter, "run only the scripts whose path contains TEXT")->type_name("TEXT");
    // An empty description keeps CLI11 from adding the range text to the help line.
    app.add_option("--timeout", test.timeoutSeconds, "time limit of one script, in seconds (default 120)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.1, 86400.0).description(""));
    // Without --jobs, jobs stays 0, which the field documents as one per core. A given value must
    // be from 1 to 256.
    app.add_option("--jobs", test.jobs, "scripts run at a time (default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1, 256).description(""));
    app.add_option("--plugin", options.plugin, "the plug-in module every script loads (default: the one built with fmhost)")
        ->type_name("PATH");
    app.add_option("PATH", test.paths, "*.fmscript files, or folders searched for them")->type_name("");
    if (const auto ended = parseCommandLine(app, argc, argv, out, err, "fmhost test")) return {std::nullopt, *ended};
    // options.test is set only here, after a successful parse, and only for a test run.
    options.test = std::move(test);
    return {std::move(options), 0};
}

}  // namespace

// Builds the plain App first. The test branch then leaves it unused, while serve extends it before
// parsing.
ParsedOptions parseOptions(int argc, char** argv, std::ostream& out, std::ostream& err) {
    Options options;
    CLI::App app{"Runs FileMaker calculations and scripts with the Brelka plug-in loaded, the way the\n"
                 "host application does: calculations on a calculation thread, the toolkit's run loop\n"
                 "on the main thread, and a scripted user for the dialogs that open.",
                 "fmhost"};
    app.footer(kFooter);
    app.get_formatter()->column_width(22);

    // Each -e takes exactly one value, so in `-e A B` the B is taken as SCRIPT rather than as a
    // second calculation.
    app.add_option("-e,--eval", options.evals, "evaluate one calculation; may be repeated; runs before SCRIPT")
        ->type_name("CALC")
        ->allow_extra_args(false);
    app.add_flag("--json", options.json, "print each result as one JSON object per line");
    app.add_option("--plugin", options.plugin, "the plug-in module to load (default: the one built with fmhost)")
        ->type_name("PATH");
    // The transform lowercases before the check runs, so "IPhone" passes and screenName is stored
    // lowercased. The check accepts whatever ScreenProfile::parse accepts and returns the message
    // otherwise.
    app.add_option("--screen", options.screenName, "ipad (default) | iphone | WIDTHxHEIGHT")
        ->type_name("PROFILE")
        ->transform([](std::string text) { return lowercased(std::move(text)); })
        ->check(
            [](const std::string& text) -> std::string {
                return ui::ScreenProfile::parse(text)
                           ? std::string()
                           : "unknown screen profile '" + text +
                                 "' (use ipad, iphone or WIDTHxHEIGHT in whole points, e.g. 800x600)";
            },
            "");
    app.add_flag("--no-window", options.noWindow, "start without a key window to show a dialog over");
    app.add_option("--snapshot", options.snapshotDir, "write DIR/dialog-N.png each time a dialog is shown")
        ->type_name("DIR");
    app.add_option("--think", options.thinkSeconds,
                   "simulated time the scripted user takes before each action (default 0.5)")
        ->type_name("SECONDS")
        ->check(
            [](const std::string& text) -> std::string {
                // The whole text must be a number: "1s" leaves `used` short, "nan" and "inf" fail
                // isfinite, and text std::stod cannot read throws and falls through to the
                // message.
                try {
                    size_t used = 0;
                    const double v = std::stod(text, &used);
                    if (used == text.size() && std::isfinite(v) && v >= 0 && v <= 3600) return {};
                } catch (const std::exception&) {
                }
                return "--think needs a number of seconds from 0 to 3600, not '" + text + "'";
            },
            "");
    app.add_flag("--log", options.log, "echo the plug-in's diagnostic lines to standard error");
    app.add_flag("--version", options.version, "print the versions of fmhost and of the plug-in, then end");
    app.add_option("--scale", options.scale, "pixels per point of snapshots: 1, 2 (default, as the device draws) or 3")
        ->type_name("N")
        ->check(
            [](const std::string& text) -> std::string {
                // Only the exact strings 1, 2 and 3 pass, so "2.0" is refused even though scale is
                // a double.
                return text == "1" || text == "2" || text == "3" ? std::string()
                                                                 : "--scale needs 1, 2 or 3, not '" + text + "'";
            },
            "");
    app.add_flag("--update-snapshots", options.updatePictures,
                 "write the pictures of @expect-snapshot from the screen instead of comparing");
    // Positional, so a word no option consumes lands here; a second such word is a parse error.
    app.add_option("SCRIPT", options.script, "a script file to run after the -e calculations (- for stdin)")
        ->type_name("");

    // argv + 1 puts "test" in argv[0]'s place, which CLI11 skips as the program name. The plain
    // App built above is then not used.
    if (argc >= 2 && std::string(argv[1]) == "test") return parseTestOptions(argc - 1, argv + 1, out, err);

    // fmhost serve [--port N] [OPTIONS] [SCRIPT]: the same options, parsed after the word.
    if (argc >= 2 && std::string(argv[1]) == "serve") {
        options.serve = true;
        // Renaming changes the usage line of the help, and the footer set earlier still follows
        // it.
        app.name("fmhost serve");
        app.description(kServeDescription);
        app.add_option("--port", options.port, "the port on 127.0.0.1 to serve the page on (default 8808; 0: any free one)")
            ->type_name("N")
            ->check(
                [](const std::string& text) -> std::string {
                    // std::stoi throws for text beyond int's range, which is caught like text that
                    // is no number. 0 is allowed and picks any free port.
                    try {
                        size_t used = 0;
                        const int v = std::stoi(text, &used);
                        if (used == text.size() && v >= 0 && v <= 65535) return {};
                    } catch (const std::exception&) {
                    }
                    return "--port needs a port number from 0 to 65535, not '" + text + "'";
                },
                "");
        app.add_option("--backdrop", options.backdrop,
                       "a picture (PNG or JPEG) of your own layout to show behind dialogs, scaled to the screen "
                       "(default: a neutral app screen)")
            ->type_name("FILE.png");
        // Shifts past "serve" the same way `test` does, after its options are added so that
        // parsing knows them.
        --argc;
        ++argv;
    }

    if (const auto ended = parseCommandLine(app, argc, argv, out, err, "fmhost")) return {std::nullopt, *ended};

    // --version and serve are complete on their own; a plain run needs at least one -e or a
    // SCRIPT.
    if (options.evals.empty() && !options.script && !options.serve && !options.version) {
        err << "fmhost: nothing to run: give a calculation with -e or a SCRIPT\nRun 'fmhost --help' for usage.\n";
        return {std::nullopt, 2};
    }
    // The dereference relies on the --screen check having accepted screenName, or on the default
    // "ipad" parsing. The test branch returned before this point, so a test run's screen stays the
    // ipad default.
    options.screen = *ui::ScreenProfile::parse(options.screenName);
    return {std::move(options), 0};
}

}  // namespace fmhost
