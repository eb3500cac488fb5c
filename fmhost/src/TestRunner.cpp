/*
 * Runs a test suite of scripts. collect() gathers script paths, and run() hands them to worker
 * threads that claim indices from an atomic counter. Each worker calls runOne(), which forks a
 * child fmhost in a scratch folder with stdout and stderr sent to files there, polls it against a
 * deadline, and compares its stdout line by line as JSON with the expected file (or rewrites that
 * file in update mode). The one shared state beyond the outcome slots is the `interrupted` flag,
 * which run() clears and then lets its SIGINT/SIGTERM handler set; every worker and child poll
 * checks it. Outcomes are stored by script index, so reports keep the collected order.
 */
#include "TestRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace fmhost {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The suffix finds scripts and is cut off a script's file name to name its expected file and its
// JUnit test case: "menu.fmscript" pairs with "menu.expected.jsonl".
constexpr std::string_view kScriptSuffix = ".fmscript";
constexpr std::string_view kExpectedSuffix = ".expected.jsonl";
// Set by Ctrl-C or a termination request: running scripts are stopped and their scratch
// folders removed, and no further script starts.
// A lock-free atomic, as the handler runs on any thread and the workers read it.
std::atomic<bool> interrupted{false};
// The handler stores into this flag, so it must not take a lock.
static_assert(std::atomic<bool>::is_always_lock_free);
// Only stores the flag, which is an async-signal-safe action; workers and the wait loop act on it.
extern "C" void onInterrupt(int) { interrupted.store(true); }

// What is shown of a long value in a difference.
constexpr size_t kShownChars = 160;

// Reads the whole file as bytes. When it cannot be opened, ok is false and the result is "".
std::string readFile(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream buffer;
    if (ok) buffer << in.rdbuf();
    return buffer.str();
}

// A trailing \r is dropped so CRLF and LF files compare equal. Trailing empty lines are removed
// but inner ones kept: "a\n\nb\n\n" gives ["a", "", "b"].
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// A UTF-8 text cut to `limit` bytes at a character boundary.
std::string shortened(const std::string& text, size_t limit = kShownChars) {
    // If the byte at `limit` is a continuation byte, the cut backs up to that character's lead
    // byte so the whole character is dropped. The ellipsis is added only when something was cut.
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "…";
}

std::string shown(const nlohmann::json& value) {
    // The dump is compact, and invalid UTF-8 inside strings is replaced instead of making dump
    // throw.
    return shortened(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Where two JSON values first differ: a path such as `sections[2].frame`, and the two values.
bool firstDifference(const nlohmann::json& expected, const nlohmann::json& actual, std::string& path,
                     std::string& sentence) {
    // `path` comes in as the prefix and, on true, goes out as the full path of the difference.
    // Each branch works on a copy, so a branch without a difference leaves it unchanged. Objects
    // are walked key by key in expected's iteration order: a missing key first, then recursion,
    // then keys only actual has. For example, {"sections":[{"frame":1}]} against the same with 2
    // gives path "sections[0].frame" and "is 2, expected 1".
    if (expected == actual) return false;
    if (expected.is_object() && actual.is_object()) {
        for (const auto& [key, value] : expected.items()) {
            const std::string here = path.empty() ? key : path + "." + key;
            if (!actual.contains(key)) {
                path = here;
                sentence = "is missing, expected " + shown(value);
                return true;
            }
            std::string sub = here;
            if (firstDifference(value, actual[key], sub, sentence)) {
                path = sub;
                return true;
            }
        }
        for (const auto& [key, value] : actual.items()) {
            if (!expected.contains(key)) {
                path = path.empty() ? key : path + "." + key;
                sentence = "is " + shown(value) + ", not expected at all";
                return true;
            }
        }
    }
    // The comparison only goes into arrays of the same length whose first element is an object or
    // array. Arrays of scalars or of other lengths are reported whole by the fallback below.
    if (expected.is_array() && actual.is_array() && expected.size() == actual.size() && !expected.empty() &&
        (expected[0].is_object() || expected[0].is_array())) {
        for (size_t i = 0; i < expected.size(); ++i) {
            std::string sub = path + "[" + std::to_string(i) + "]";
            if (firstDifference(expected[i], actual[i], sub, sentence)) {
                path = sub;
                return true;
            }
        }
    }
    // This handles scalars, type mismatches and arrays not walked above: both whole values are
    // shown, each cut to kShownChars.
    sentence = "is " + shown(actual) + ", expected " + shown(expected);
    return true;
}

// How a line is named in a difference: the calculation it shows, or @dump.
std::string lineLabel(const nlohmann::json& line) {
    // A line with a string "calc" is named by it, cut to 60 bytes. A line with "dump" is named
    // @dump, and anything else by its own compact text.
    if (line.is_object() && line.contains("calc") && line["calc"].is_string())
        return shortened(line["calc"].get<std::string>(), 60);
    if (line.is_object() && line.contains("dump")) return "@dump";
    return shown(line);
}

// Splits on whitespace with no quoting, so one argument can never contain a space.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Used for both attribute values and element text. Attributes are written in double quotes, so "
// is escaped; the apostrophe is left as it is.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\n': case '\t': out += static_cast<char>(c); break;
        // A raw CR would be normalised away by XML parsers; the character reference keeps it.
        case '\r': out += "&#13;"; break;
        default:
            // Control characters are not allowed in XML 1.0, even escaped.
            if (c < 0x20) out += "?";
            else out += static_cast<char>(c);
        }
    }
    return out;
}

// Valid UTF-8 as it is; every other byte as \xHH. Run output and file names go into messages
// and the XML report, which must be UTF-8.
std::string validUtf8(const std::string& bytes) {
    // Finds the sequence length from the lead byte: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
    // 4, else 0 (a stray continuation byte or 0xF8 and above). On any failure only the lead byte
    // is written as \xHH and consumed, so decoding starts again at the next byte. For example,
    // "\xC3(" becomes "\xC3(" with the literal backslash form followed by "(".
    std::string out;
    size_t i = 0;
    const auto hex = [&out](unsigned char c) {
        static const char* digits = "0123456789ABCDEF";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; ok && k < length; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (ok && length > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
            std::uint32_t cp = c & (0x7F >> length);
            for (size_t k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            hex(c);
            ++i;
            continue;
        }
        out.append(bytes, i, length);
        i += length;
    }
    return out;
}

std::string lastLines(const std::string& text, size_t count) {
    auto lines = splitLines(text);
    // Keeps the last `count` lines and joins them with " / ". Trailing empty lines were already
    // removed by splitLines.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
    std::string out;
    for (const auto& line : lines) out += (out.empty() ? "" : " / ") + line;
    return out;
}

}  // namespace

std::string TestRunner::printablePath(const fs::path& path) { return validUtf8(path.string()); }

std::string TestRunner::difference(const std::string& expectedText, const std::string& actualText) {
    const auto expected = splitLines(expectedText);
    const auto actual = splitLines(actualText);
    std::vector<nlohmann::json> expectedJson;
    for (size_t i = 0; i < expected.size(); ++i) {
        try {
            expectedJson.push_back(nlohmann::json::parse(expected[i]));
        } catch (const nlohmann::json::parse_error& e) {
            throw std::invalid_argument("line " + std::to_string(i + 1) + " is not a JSON line (" +
                                        shortened(validUtf8(expected[i]), 60) + ")");
        }
    }
    std::vector<nlohmann::json> actualJson;
    for (const auto& line : actual) {
        // The run's own lines are JSON; anything else is compared as the text it is.
        try {
            actualJson.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::parse_error&) {
            actualJson.push_back(validUtf8(line));
        }
    }
    size_t differing = 0;
    std::string sentence;
    // When the sizes differ, `common` is the shorter length, so index `common` is the first extra
    // line of the longer side.
    const size_t common = std::min(expectedJson.size(), actualJson.size());
    for (size_t i = 0; i < common; ++i) {
        std::string path, what;
        if (!firstDifference(expectedJson[i], actualJson[i], path, what)) continue;
        if (differing++ == 0) {
            sentence = "line " + std::to_string(i + 1) + " (" + lineLabel(expectedJson[i]) + "): " +
                       (path.empty() ? "" : path + " ") + what;
        }
    }
    if (expectedJson.size() != actualJson.size()) {
        std::string more;
        if (actualJson.size() < expectedJson.size())
            more = "the output ended after " + std::to_string(actualJson.size()) + " of " +
                   std::to_string(expectedJson.size()) + " lines; next expected " + shown(expectedJson[common]);
        else
            more = "the output has " + std::to_string(actualJson.size() - expectedJson.size()) +
                   " line(s) more than expected, from line " + std::to_string(common + 1) + ": " +
                   shown(actualJson[common]);
        if (differing == 0) return more;
        return sentence + "; and " + more;
    }
    if (differing > 1) sentence += " (" + std::to_string(differing - 1) + " more line(s) differ)";
    return sentence;
}

// test_ is copied from *options_.test after options_ is moved in, so options.test must hold a
// value. This relies on options_ being declared before test_.
TestRunner::TestRunner(Options options, fs::path self, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), test_(*options_.test), self_(std::move(self)), out_(out), err_(err) {}

// Fails at the first unusable path, with a message on err_. Scripts found in a folder are sorted,
// while the order of the given paths is kept. The filter applies to all collected paths.
// Duplicates are removed last, keeping the first occurrence.
bool TestRunner::collect(std::vector<fs::path>& scripts) {
    std::vector<std::string> paths = test_.paths;
    // With no paths given, the current folder is searched.
    if (paths.empty()) paths.push_back(".");
    for (const std::string& given : paths) {
        const fs::path path(given);
        std::error_code error;
        const auto status = fs::status(path, error);
        // A missing path gives a not-found status with `error` set, so exists is false rather than
        // an exception being thrown.
        if (!fs::exists(status)) {
            err_ << "fmhost test: " << printablePath(path) << ": no such file or folder" << std::endl;
            return false;
        }
        if (fs::is_directory(status)) {
            std::vector<fs::path> found;
            for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
                const std::string name = it->path().filename().string();
                // A name longer than the suffix is needed, so a file called just ".fmscript" is
                // skipped. Files whose status cannot be read are skipped too.
                if (name.size() > kScriptSuffix.size() && name.ends_with(kScriptSuffix) && it->is_regular_file(error))
                    found.push_back(it->path());
            }
            // An error from creating or advancing the iterator ends the loop, and this reports it.
            if (error) {
                err_ << "fmhost test: cannot read the folder " << printablePath(path) << ": " << error.message()
                     << std::endl;
                return false;
            }
            // A folder with no scripts is an error even when other paths supply some.
            if (found.empty()) {
                err_ << "fmhost test: no *.fmscript files under " << printablePath(path) << std::endl;
                return false;
            }
            std::sort(found.begin(), found.end());
            scripts.insert(scripts.end(), found.begin(), found.end());
        } else if (!fs::is_regular_file(status)) {
            err_ << "fmhost test: " << printablePath(path) << " is not a regular file" << std::endl;
            return false;
        } else if (!path.string().ends_with(kScriptSuffix)) {
            err_ << "fmhost test: " << printablePath(path) << " is not a *.fmscript file" << std::endl;
            return false;
        } else {
            scripts.push_back(path);
        }
    }
    // The filter is a plain substring test on the path as given. Filtering everything away is an
    // error.
    if (!test_.filter.empty()) {
        std::erase_if(scripts, [&](const fs::path& p) { return p.string().find(test_.filter) == std::string::npos; });
        if (scripts.empty()) {
            err_ << "fmhost test: no script's path contains '" << validUtf8(test_.filter) << "'" << std::endl;
            return false;
        }
    }
    // The same script named twice runs once.
    std::vector<fs::path> unique;
    // Paths are compared after weakly_canonical, so "a/x.fmscript" and "./a/x.fmscript" count as
    // one. This is quadratic in the script count.
    for (const auto& p : scripts) {
        std::error_code error;
        const auto canonical = fs::weakly_canonical(p, error);
        if (std::none_of(unique.begin(), unique.end(), [&](const fs::path& q) {
                std::error_code e;
                return fs::weakly_canonical(q, e) == canonical;
            }))
            unique.push_back(p);
    }
    scripts = std::move(unique);
    return true;
}

// Every early return leaves passed false with a reason, so a script that cannot be set up counts
// as failed.
TestRunner::Outcome TestRunner::runOne(const fs::path& script) {
    Outcome outcome;
    outcome.script = script;
    outcome.name = printablePath(script);
    const auto started = Clock::now();

    bool ok = false;
    const std::string source = readFile(script, ok);
    if (!ok) {
        outcome.reason = "cannot read the script";
        return outcome;
    }
    std::vector<std::string> extraArgs;
    int wantStatus = 0;
    // These headers may appear on any line and accumulate. Each "# fmhost-args:" adds words, and
    // the last "# fmhost-exit:" wins; atoi gives 0 for text that is not a number. Both prefixes
    // are 14 characters.
    for (const auto& line : splitLines(source)) {
        if (line.starts_with("# fmhost-args:")) {
            auto words = splitWords(line.substr(14));
            extraArgs.insert(extraArgs.end(), words.begin(), words.end());
        } else if (line.starts_with("# fmhost-exit:")) {
            wantStatus = std::atoi(line.c_str() + 14);
        }
    }

    // Each run gets a scratch folder as its working folder: pictures it writes with @snapshot
    // go there, not into the tree under test.
    std::string pattern = (fs::temp_directory_path() / "fmhost-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place in the writable buffer. On failure no folder exists to
    // remove.
    if (!::mkdtemp(pattern.data())) {
        outcome.reason = "cannot make a scratch folder";
        return outcome;
    }
    const fs::path work(pattern);
    // Built before fork so the child only uses ready C strings.
    const std::string outPath = (work / "stdout").string(), errPath = (work / "stderr").string();
    std::error_code error;
    // Absolute, because the child's working folder is the scratch folder, not the caller's.
    const fs::path absoluteScript = fs::absolute(script, error).lexically_normal();

    std::vector<std::string> args = {self_.string(), "--json"};
    if (!options_.plugin.empty()) {
        args.push_back("--plugin");
        args.push_back(fs::absolute(options_.plugin, error).string());
    }
    if (test_.update) args.push_back("--update-snapshots");
    // Paths a script names in its own options are relative to the script's folder, as its
    // pictures are; the run itself happens in the scratch folder.
    for (size_t i = 0; i + 1 < extraArgs.size(); ++i) {
        if (extraArgs[i] != "--plugin" && extraArgs[i] != "--snapshot") continue;
        const fs::path given(extraArgs[i + 1]);
        if (given.is_relative()) extraArgs[i + 1] = (absoluteScript.parent_path() / given).lexically_normal().string();
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    args.push_back(absoluteScript.string());
    // argv points into the strings of `args`, which must stay alive and unchanged until execv.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec. The child stays in our process
        // group, so that Ctrl-C at the terminal ends it with us.
        if (::chdir(work.c_str()) != 0) ::_exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    bool timedOut = false;
    // A failed fork leaves no child, so only the scratch folder needs removing.
    if (pid < 0) {
        outcome.reason = "cannot start fmhost";
        fs::remove_all(work, error);
        return outcome;
    }
    // The deadline counts from `started`, so reading the script and making the folder use part of
    // the limit.
    const auto deadline = started + std::chrono::duration<double>(test_.timeoutSeconds);
    while (true) {
        // Polls with WNOHANG every 5 ms so interruption and the deadline are noticed without
        // blocking. EINTR is retried; any other waitpid error ends the wait.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        // The child is killed and reaped so no zombie remains. Its folder is removed and the
        // outcome stays failed with reason "interrupted".
        if (interrupted) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            fs::remove_all(work, error);
            outcome.reason = "interrupted";
            return outcome;
        }
        if (Clock::now() >= deadline) {
            // The child is reaped after SIGKILL, and its status is not used because a timeout is
            // reported on its own.
            timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // Missing output files read as "". The scratch folder, including any pictures the run wrote
    // there, is removed only after both files are read.
    const std::string actual = readFile(outPath, ok);
    outcome.stderrText = validUtf8(readFile(errPath, ok));
    fs::remove_all(work, error);

    if (timedOut) {
        std::ostringstream message;
        message << "did not finish within " << test_.timeoutSeconds
                << " seconds and was stopped (a longer limit: --timeout SECONDS)";
        outcome.reason = message.str();
        return outcome;
    }
    // Death by a signal maps to 128 + signal number, as shells report it: SIGKILL (9) gives 137.
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const std::string scriptName = script.filename().string();
    // Collected scripts always end with the suffix, so cutting its length off the file name is
    // exact.
    const fs::path expectedPath =
        script.parent_path() / (scriptName.substr(0, scriptName.size() - kScriptSuffix.size()) + std::string(kExpectedSuffix));

    std::vector<std::string> reasons;
    if (exitStatus != wantStatus) {
        // The last two lines of stderr, cut to 300 bytes, are added as the likely cause.
        std::string why = lastLines(outcome.stderrText, 2);
        reasons.push_back("exit status " + std::to_string(exitStatus) + ", expected " + std::to_string(wantStatus) +
                          (why.empty() ? "" : " (" + shortened(why, 300) + ")"));
    }
    // Update mode does not compare output. It rewrites the expected file only when it is missing
    // or different, so unchanged files are not reported as written. An exit status mismatch still
    // fails the script.
    if (test_.update) {
        // The pictures the run rewrote, as it reported them.
        constexpr std::string_view kWrotePicture = "fmhost: wrote the picture ";
        for (const auto& line : splitLines(outcome.stderrText))
            if (line.starts_with(kWrotePicture)) outcome.updated.push_back(line.substr(kWrotePicture.size()));
        bool existed = false;
        const std::string before = readFile(expectedPath, existed);
        if (!existed || before != actual) {
            std::ofstream file(expectedPath, std::ios::binary | std::ios::trunc);
            file << actual;
            if (!file) reasons.push_back("cannot write " + printablePath(expectedPath));
            else outcome.updated.push_back(printablePath(expectedPath));
        }
    } else {
        bool exists = false;
        const std::string expected = readFile(expectedPath, exists);
        // A missing expected file fails the script with a hint to create it with --update.
        if (!exists) {
            reasons.push_back("there is no expected output " + printablePath(expectedPath.filename()) +
                              " beside it; fmhost test --update " + outcome.name +
                              " writes it from this run (review it before you keep it)");
        } else {
            try {
                const std::string diff = difference(expected, actual);
                if (!diff.empty()) reasons.push_back(diff);
            } catch (const std::invalid_argument& e) {
                reasons.push_back(printablePath(expectedPath.filename()) + " " + e.what() +
                                  "; it must hold one JSON object per line, as fmhost --json prints");
            }
        }
    }
    // Reasons are joined with "; ", and a script passes only when there are none.
    for (const auto& reason : reasons) outcome.reason += (outcome.reason.empty() ? "" : "; ") + reason;
    outcome.passed = reasons.empty();
    return outcome;
}

void TestRunner::writeJunit(const std::vector<Outcome>& outcomes, double seconds) {
    // Every failure is counted under failures, and errors is always 0.
    const auto failures = std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return !o.passed; });
    std::ostringstream xml;
    xml << std::fixed << std::setprecision(3);
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    // The timestamp is UTC. gethostname gets one byte less than the buffer, so the last byte stays
    // zero and the name ends even if it is truncated; "localhost" remains if the call fails.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", std::gmtime(&now));
    char host[256] = "localhost";
    ::gethostname(host, sizeof host - 1);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"fmhost test\" tests=\"" << outcomes.size() << "\" failures=\"" << failures
        << "\" errors=\"0\" time=\"" << seconds << "\">\n"
        << "  <testsuite name=\"fmhost test\" tests=\"" << outcomes.size() << "\" failures=\"" << failures
        << "\" errors=\"0\" skipped=\"0\" time=\"" << seconds << "\" timestamp=\"" << stamp << "\" hostname=\""
        << xmlEscaped(validUtf8(host)) << "\" id=\"0\" package=\"fmhost\">\n"
        << "    <properties/>\n";
    for (const Outcome& o : outcomes) {
        const fs::path parent = o.script.parent_path();
        // The test case name is the file name without ".fmscript". The class name is the parent
        // folder, or "." for a script given without one.
        std::string stem = o.script.filename().string();
        stem.resize(stem.size() - kScriptSuffix.size());
        xml << "    <testcase name=\"" << xmlEscaped(validUtf8(stem)) << "\" classname=\""
            << xmlEscaped(parent.empty() ? std::string(".") : printablePath(parent)) << "\" file=\""
            << xmlEscaped(o.name) << "\" time=\"" << o.seconds << "\"";
        if (o.passed) {
            xml << "/>\n";
            continue;
        }
        // The message attribute is cut to 1000 bytes, while the element body holds the full
        // reason. The run's stderr goes in system-err.
        xml << ">\n      <failure message=\"" << xmlEscaped(shortened(o.reason, 1000)) << "\" type=\"failure\">"
            << xmlEscaped(o.reason) << "</failure>\n";
        if (!o.stderrText.empty()) xml << "      <system-err>" << xmlEscaped(o.stderrText) << "</system-err>\n";
        xml << "    </testcase>\n";
    }
    xml << "    <system-out/>\n    <system-err/>\n  </testsuite>\n</testsuites>\n";
    std::ofstream file(test_.junit, std::ios::binary | std::ios::trunc);
    file << xml.str();
    // A failed report write is only reported; it does not change the exit status.
    if (!file) err_ << "fmhost test: cannot write the JUnit report " << printablePath(test_.junit) << std::endl;
}

// A collect failure returns 2 before any handler is installed. The handlers stay only while
// workers run and are restored after all are joined.
int TestRunner::run() {
    std::vector<fs::path> scripts;
    if (!collect(scripts)) return 2;
    const auto started = Clock::now();

    interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction previousInt {}, previousTerm {};
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);

    std::vector<Outcome> outcomes(scripts.size());
    std::atomic<size_t> next{0};
    std::mutex printing;
    // hardware_concurrency can return 0, so at least one core is assumed. --jobs overrides this,
    // and the worker count never exceeds the script count.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min<size_t>(scripts.size(), test_.jobs > 0 ? unsigned(test_.jobs) : cores);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            // fetch_add gives each script index to exactly one worker. A worker stops claiming
            // once interrupted is set.
            for (size_t i; !interrupted && (i = next.fetch_add(1)) < scripts.size();) {
                outcomes[i] = runOne(scripts[i]);
                // A failure is shown as soon as it is known, so a long run shows progress.
                std::lock_guard lock(printing);
                // Printing happens under the mutex so lines from different workers never
                // interleave. A script stopped by interruption gets no FAIL line.
                for (const auto& file : outcomes[i].updated) out_ << "wrote " << file << "\n";
                if (!outcomes[i].passed && !interrupted) out_ << "FAIL " << outcomes[i].name << ": " << outcomes[i].reason << "\n";
                out_.flush();
            }
        });
    }
    for (auto& t : threads) t.join();
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    // On interruption there is no report or total, only status 130 (128 + SIGINT).
    if (interrupted) {
        err_ << "fmhost test: interrupted; the scripts still running were stopped" << std::endl;
        return 130;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const auto failed = std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return !o.passed; });
    if (!test_.junit.empty()) writeJunit(outcomes, seconds);
    // Totals come from all outcomes, and the status is 1 if any script failed.
    out_ << (outcomes.size() - failed) << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}

}  // namespace fmhost
