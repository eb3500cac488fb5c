#include "Host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "Evaluation.h"
#include "PluginModule.h"
#include "ReasonChannel.h"
#include "ResultWriter.h"
#include "ScriptedUser.h"
#include "calc/Engine.h"
#include "fmx/Engine.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace fmhost {

namespace {

// A plug-in's error code as the result: a whole number other than 0.
std::optional<long long> refusalCode(const calc::Result& result) {
    if (result.isError()) return std::nullopt;
    const std::string text = result.value.GetAsText().utf8();
    if (text.empty() || text.size() > 9) return std::nullopt;
    size_t used = 0;
    try {
        const long long code = std::stoll(text, &used);
        if (used == text.size() && code != 0) return code;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// When the actions queued for a calculation's dialog were left over: after the dialog closed,
// or when the plug-in refused it, with its reasons.
std::string whenLeftOver(const std::string& origin, const calc::Result& result, const std::vector<std::string>& why) {
    const std::optional<long long> code = refusalCode(result);
    if (!code) return "after the dialog of " + origin + " closed";
    std::string when = "because the dialog of " + origin + " was refused (" + std::to_string(*code);
    for (size_t i = 0; i < why.size(); ++i) when += (i == 0 ? ": " : "; ") + why[i];
    return when + ")";
}

}  // namespace

void Host::reportLeftOver(const std::vector<ActionQueue::Entry>& leftOver, const std::string& when) {
    err_ << "fmhost: " << leftOver.size() << " user action" << (leftOver.size() == 1 ? " was" : "s were")
         << " left over " << when << ":";
    for (const auto& entry : leftOver) err_ << "\n  " << entry.origin << ": " << entry.action.source();
    err_ << std::endl;
}

Host::Host(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

int Host::run(const std::vector<Statement>& statements) {
    // Scripted runs use simulated time: a dialog's automatic close happens without waiting.
    ui::RunLoop& loop = ui::RunLoop::main();
    loop.adoptCurrentThreadAsMain();
    loop.useVirtualClock();
    ui::Screen::main().setProfile(options_.screen);
    // The application's window that dialogs are shown over; --no-window leaves it out.
    std::shared_ptr<ui::Window> window;
    if (!options_.noWindow) {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
    }
    // The plug-in reads this when it is loaded to decide where its diagnostic lines go.
    if (options_.log) ::setenv("BRELKA_LOG_STDERR", "1", 1);

    calc::Engine engine;
    EngineInstallation installation(engine, scriptNameOf(options_.script));

    // Made before the plug-in is loaded, which reads where to send its reasons.
    ReasonChannel reasons;
    const std::unique_ptr<PluginModule> plugin = PluginModule::start(options_.plugin, err_);
    if (!plugin) return 2;
    // What the host reads of every plug-in it starts: its name, its about text and its
    // configuration (the plug-in's identifier and option flags).
    const std::string name = plugin->getString(fmx::kStrName);
    const std::string about = plugin->getString(fmx::kStrAbout);
    const std::string configuration = plugin->getString(fmx::kStrConfig);
    if (options_.log)
        err_ << "fmhost: started " << (name.empty() ? "a plug-in without a name" : name) << " (" << configuration
             << ") from " << plugin->path() << "\nfmhost: about: " << about << std::endl;
    plugin->idle();

    std::atomic<bool> finished{false};
    std::atomic<int> status{0};
    ResultWriter writer(out_, err_, options_.json);
    ScriptedUser::Settings settings;
    settings.thinkSeconds = options_.thinkSeconds;
    settings.snapshotDir = options_.snapshotDir;
    settings.scale = options_.scale;
    settings.updatePictures = options_.updatePictures;
    if (options_.script && *options_.script != "-") {
        std::error_code error;
        settings.pictureFolder = std::filesystem::absolute(*options_.script, error).parent_path().string();
    }
    ScriptedUser user(window.get(), settings, actions_, out_, err_);
    calc::Run run;

    std::thread calculationThread([&] {
        for (const Statement& statement : statements) {
            if (statement.isAction()) {
                actions_.push({statement.origin, *statement.action});
                continue;
            }
            const int shownBefore = user.dialogsShown();
            const calc::Result result = evaluateSafely(engine, statement.calculation, run);
            const std::vector<std::string> why = reasons.take();
            writer.write(statement.origin, statement.source, result, why);
            // Queued actions belong to the next dialog; once it has come and gone, what is left
            // of them could never be carried out.
            auto leftOver = user.takeLeftOver();
            if (user.dialogsShown() > shownBefore) {
                auto rest = actions_.drain();
                leftOver.insert(leftOver.end(), std::make_move_iterator(rest.begin()),
                                std::make_move_iterator(rest.end()));
            }
            if (!leftOver.empty()) {
                reportLeftOver(leftOver, whenLeftOver(statement.origin, result, why));
                status = 3;
                break;
            }
            // Between calculations the host is idle, and says so to the plug-in.
            loop.post([&plugin] { plugin->idle(); });
        }
        finished = true;
        loop.post([] {});
    });
    const int userStatus = user.run(finished);
    if (userStatus != 0 && !finished.load()) {
        // The calculation thread waits for a dialog that will never close: end here rather
        // than hang. The plug-in is not shut down, as one of its calls is still running.
        out_.flush();
        err_.flush();
        std::fflush(nullptr);
        std::_Exit(userStatus);
    }
    calculationThread.join();
    loop.runUntilIdle();
    if (userStatus != 0) status = userStatus;
    if (status == 0 && !actions_.empty()) {
        reportLeftOver(actions_.drain(), "with no dialog to act on");
        status = 3;
    }
    plugin->shutdown();
    // Everything ran, but a picture did not look as reviewed.
    if (status == 0 && user.failedExpectations() > 0) status = 1;
    return status;
}

}  // namespace fmhost
