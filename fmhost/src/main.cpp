// fmhost: the desktop host program. Parses the command line and the script before anything
// runs, then hands the statements to a Host.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Host.h"
#include "Options.h"
#include "ScriptParser.h"
#include "Version.h"
#include "TestRunner.h"
#include "serve/LiveHost.h"

namespace {

// Scripts are read whole; anything this large is not a script.
constexpr std::uintmax_t kMaxScriptBytes = 256u << 20;

// Fills `text` with the whole script and answers true, or writes the reason to std::cerr and
// answers false. "-" reads standard input with no size limit; a path is rejected when it is a
// directory or larger than kMaxScriptBytes (256 MiB), before anything is read.
bool readScript(const std::string& path, std::string& text) {
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        text = buffer.str();
        return true;
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::cerr << "fmhost: cannot read the script " << path << ": it is a directory\n";
        return false;
    }
    const auto size = std::filesystem::file_size(path, error);
    // When the size cannot be found, `error` is set and the check is skipped, so opening the file
    // decides what is reported.
    if (!error && size > kMaxScriptBytes) {
        std::cerr << "fmhost: the script " << path << " is too large (" << size << " bytes; at most "
                  << kMaxScriptBytes << ")\n";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Only existence is checked, so any failure to open an existing file is reported as
        // permission denied.
        std::cerr << "fmhost: cannot read the script " << path << ": "
                  << (std::filesystem::exists(path, error) ? "permission denied" : "no such file") << "\n";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

// --version and --test return before the script is touched; every other run parses all statements
// first and exits with status 2 on any read, parse or snapshot-directory failure, before anything
// runs.
int main(int argc, char** argv) {
    auto outcome = fmhost::parseOptions(argc, argv, std::cout, std::cerr);
    if (!outcome.options) return outcome.exitStatus;
    fmhost::Options& options = *outcome.options;
    if (options.version) return fmhost::printVersions(options, std::cout, std::cerr);
    if (options.test) {
        std::error_code error;
        // On Linux /proc/self/exe names the running binary; when it cannot be read, argv[0] made
        // absolute is used, so the runner is given this program's own path.
        auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) self = std::filesystem::absolute(argv[0], error);
        fmhost::TestRunner runner(std::move(options), self, std::cout, std::cerr);
        return runner.run();
    }

    std::vector<fmhost::Statement> statements;
    try {
        // The -e calculations come first, each named by its 1-based position ("-e #1", "-e #2"),
        // and the script's statements are appended after them in order.
        for (size_t i = 0; i < options.evals.size(); ++i)
            statements.push_back(fmhost::ScriptParser::parseCalculation(options.evals[i], "-e #" + std::to_string(i + 1)));
        if (options.script) {
            std::string text;
            if (!readScript(*options.script, text)) return 2;
            const std::string name = *options.script == "-" ? "<stdin>" : *options.script;
            auto scriptStatements = fmhost::ScriptParser::parseScript(text, name);
            statements.insert(statements.end(), std::make_move_iterator(scriptStatements.begin()),
                              std::make_move_iterator(scriptStatements.end()));
        }
    } catch (const fmhost::ScriptError& e) {
        std::cerr << "fmhost: " << e.what() << std::endl;
        return 2;
    }

    if (!options.snapshotDir.empty()) {
        std::error_code error;
        // create_directories succeeds without error when the directory already exists, so
        // is_directory is what rejects a path that names an existing regular file.
        std::filesystem::create_directories(options.snapshotDir, error);
        if (error || !std::filesystem::is_directory(options.snapshotDir)) {
            std::cerr << "fmhost: cannot use " << options.snapshotDir << " for snapshots: "
                      << (error ? error.message() : "not a directory") << std::endl;
            return 2;
        }
    }

    // `options` is moved into the host that runs, so it must not be read after this point.
    if (options.serve) {
        fmhost::LiveHost live(std::move(options), std::cout, std::cerr);
        return live.run(statements);
    }
    fmhost::Host host(std::move(options), std::cout, std::cerr);
    return host.run(statements);
}
