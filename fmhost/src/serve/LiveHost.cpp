#include "serve/LiveHost.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Evaluation.h"
#include "PluginModule.h"
#include "ReasonChannel.h"
#include "ResultWriter.h"
#include "ScriptParser.h"
#include "calc/Engine.h"
#include "fmx/Engine.h"
#include "serve/Backdrop.h"
#include "serve/CalculationQueue.h"
#include "serve/FrameDiff.h"
#include "serve/InterruptWatcher.h"
#include "serve/LiveServer.h"
#include "serve/Recorder.h"
#include "ui/Application.h"
#include "ui/Keyboard.h"
#include "ui/MainQueue.h"
#include "ui/PngEncoder.h"
#include "ui/Renderer.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace fmhost {

namespace {

// The screen is drawn at most this often: a display's rate, now that a frame costs a few
// milliseconds to draw and only its changes are encoded.
constexpr double kFrameInterval = 1.0 / 60;
// Longest calculation the page may send.
constexpr std::size_t kMaxPageCalculation = 64 * 1024;
// Calculations from the page that may wait for the calculation thread, by count and bytes.
constexpr std::size_t kMaxWaitingCalculations = 100;
constexpr std::size_t kMaxWaitingCalculationBytes = 1u << 20;
// Input from the page handed to the main thread and not yet delivered, by events and by
// bytes of text: a person never gets this far ahead of the screen.
constexpr std::size_t kMaxPendingEvents = 2048;
constexpr std::size_t kMaxPendingText = 256 * 1024;
// How long a calculation still running at the end gets to finish before the host gives up on
// shutting the plug-in down (one waiting for a dialog does not get it: it cannot finish).
constexpr double kFinishGrace = 0.4;

// The page's input on its way to the main thread: what has been taken and not yet delivered.
// Any thread.
class InputBacklog {
public:
    // Takes a batch when it fits within the bounds, or when nothing waits (a body is bounded
    // by the server, so one batch on its own is never too much).
    bool admit(const std::vector<PageEvent>& events) {
        const std::size_t text = textOf(events);
        std::lock_guard lock(mutex_);
        if (events_ > 0 && (events_ + events.size() > kMaxPendingEvents || text_ + text > kMaxPendingText))
            return false;
        events_ += events.size();
        text_ += text;
        return true;
    }
    void delivered(const std::vector<PageEvent>& events) {
        const std::size_t text = textOf(events);
        std::lock_guard lock(mutex_);
        events_ -= events.size();
        text_ -= text;
    }

private:
    static std::size_t textOf(const std::vector<PageEvent>& events) {
        std::size_t bytes = 0;
        for (const PageEvent& event : events) bytes += event.text.size();
        return bytes;
    }
    std::mutex mutex_;
    std::size_t events_ = 0;
    std::size_t text_ = 0;
};

// Everything the run says goes both to the terminal, as a scripted run says it, and to the
// page's log. Any thread; lines are never interleaved.
class Output {
public:
    Output(std::ostream& out, std::ostream& err, bool json) : out_(out), err_(err), json_(json) {}

    void attach(LiveServer* server) {
        std::lock_guard lock(mutex_);
        server_ = server;
    }

    void starting(const Statement& statement) {
        std::lock_guard lock(mutex_);
        if (server_) server_->publishLine("calc", statement.origin + ": " + statement.source);
    }

    void result(const Statement& statement, const calc::Result& result, const std::vector<std::string>& why) {
        std::ostringstream out, err;
        ResultWriter(out, err, json_).write(statement.origin, statement.source, result, why);
        std::lock_guard lock(mutex_);
        out_ << out.str() << std::flush;
        err_ << err.str() << std::flush;
        publishLines("out", out.str());
        publishLines("err", err.str());
    }

    void message(const std::string& text, const char* stream = "err") {
        std::lock_guard lock(mutex_);
        err_ << "fmhost: " << text << std::endl;
        if (server_) server_->publishLine(stream, text);
    }

private:
    void publishLines(const char* stream, const std::string& text) {
        if (!server_) return;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) server_->publishLine(stream, line);
    }

    std::mutex mutex_;
    std::ostream& out_;
    std::ostream& err_;
    bool json_;
    LiveServer* server_ = nullptr;
};

// What the calculation thread is doing, for the page's status line and for the ending.
class Progress {
public:
    explicit Progress(std::size_t scriptStatements) : scriptLeft_(scriptStatements) {}

    void begin(const std::string& origin) {
        std::lock_guard lock(mutex_);
        running_ = origin;
    }
    void end() {
        std::lock_guard lock(mutex_);
        running_.clear();
        if (scriptLeft_ > 0) --scriptLeft_;
    }
    // The origin of the calculation running now, or empty.
    std::string running() const {
        std::lock_guard lock(mutex_);
        return running_;
    }
    bool scriptDone() const {
        std::lock_guard lock(mutex_);
        return scriptLeft_ == 0;
    }

private:
    mutable std::mutex mutex_;
    std::string running_;
    std::size_t scriptLeft_;
};

// Canvases of the screen's size, handed back when the last holder lets go, so that drawing a
// frame does not allocate (and fault in) a new 12 MB canvas each time. Any thread.
class CanvasPool : public std::enable_shared_from_this<CanvasPool> {
public:
    std::shared_ptr<ui::Canvas> take() {
        std::unique_ptr<ui::Canvas> canvas;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                canvas = std::move(free_.back());
                free_.pop_back();
            }
        }
        if (!canvas) canvas = std::make_unique<ui::Canvas>();
        return std::shared_ptr<ui::Canvas>(canvas.release(), [pool = shared_from_this()](ui::Canvas* c) {
            std::lock_guard lock(pool->mutex_);
            if (pool->free_.size() < kKept) pool->free_.emplace_back(c);
            else delete c;
        });
    }

private:
    static constexpr std::size_t kKept = 4;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ui::Canvas>> free_;
};

// Turns the main thread's drawings of the screen into frames for the page on a thread of its
// own, so that comparing and encoding never hold input back: the main thread hands over its
// newest drawing (replacing one not yet taken), and this thread compares it with the last one
// published, encodes only the parts that changed, and publishes them; an unchanged screen
// sends nothing.
class FramePublisher {
public:
    explicit FramePublisher(LiveServer& server) : server_(server), thread_([this] { run(); }) {}
    ~FramePublisher() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_all();
        thread_.join();
    }
    FramePublisher(const FramePublisher&) = delete;
    FramePublisher& operator=(const FramePublisher&) = delete;

    void offer(std::shared_ptr<const ui::Canvas> screen, std::optional<LiveServer::Area> keyboard) {
        {
            std::lock_guard lock(mutex_);
            next_ = std::move(screen);
            nextKeyboard_ = keyboard;
            waiting_ = true;
        }
        ready_.notify_all();
    }

private:
    static bool same(const std::optional<LiveServer::Area>& a, const std::optional<LiveServer::Area>& b) {
        if (!a || !b) return !a && !b;
        return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
    }

    void run() {
        auto last = std::make_shared<const ui::Canvas>();
        std::optional<LiveServer::Area> lastKeyboard;
        while (true) {
            std::shared_ptr<const ui::Canvas> current;
            std::optional<LiveServer::Area> keyboard;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return done_ || waiting_; });
                if (done_) return;
                current = std::move(next_);
                keyboard = nextKeyboard_;
                waiting_ = false;
            }
            const std::vector<PixelRect> changes = FrameDiff::changes(*last, *current);
            if (changes.empty() && same(keyboard, lastKeyboard)) continue;
            std::vector<LiveServer::Patch> patches;
            try {
                for (const PixelRect& r : changes)
                    patches.push_back({r.x, r.y, r.width, r.height,
                                       ui::PngEncoder::encode(*current, r.x, r.y, r.width, r.height)});
            } catch (const ui::RenderError&) {
                continue;
            }
            server_.publishFrame(current, std::move(patches), keyboard);
            last = std::move(current);
            lastKeyboard = keyboard;
        }
    }

    LiveServer& server_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::shared_ptr<const ui::Canvas> next_;
    std::optional<LiveServer::Area> nextKeyboard_;
    bool waiting_ = false;
    bool done_ = false;
    std::thread thread_;
};

// What the plug-in holds, read the way a script reads it: every key that Brelka_Get answers
// (the joined values and texts of the last dialog joined by ¶), as one JSON object of texts.
// Calculation thread; the reads use a run of their own and change nothing.
std::string inspect(calc::Engine& engine) {
    static const char* const kKeys[] = {
        "dialog-title",   "blur",          "dialog-width",     "dialog-min_width",     "dialog-timeout",
        "dialog-position", "compatibility-mode", "progress-position", "calculation-period", "lastError",
        "lastErrorMessage", "dialog-button", "dialog-all-values", "dialog-all-text", "last-dialog-position",
        "screen-width",   "screen-height", "device-family"};
    calc::Run run;
    nlohmann::json state = nlohmann::json::object();
    for (const char* key : kKeys) {
        // The joined values and texts take their separator as data.
        const std::string name = key;
        const std::string more = name == "dialog-all-values" || name == "dialog-all-text" ? " ; ¶" : "";
        const std::string calc = "Brelka_Get ( \"" + name + "\"" + more + " )";
        const calc::Result result = evaluateSafely(engine, calc, run);
        const auto line = nlohmann::json::parse(ResultWriter::jsonLine(calc, result), nullptr, false);
        state[key] = line.is_object() ? line.value("text", "") : "";
    }
    return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Hands one event of the page to the toolkit, as the device would deliver it. Main thread.
void deliver(ui::Window* window, const PageEvent& event, Recorder& recorder) {
    const ui::Point at(event.x, event.y);
    switch (event.kind) {
    case PageEvent::Kind::touchBegan:
        if (window) window->sendTouch(ui::TouchPhase::began, at);
        break;
    case PageEvent::Kind::touchMoved:
        if (window) window->sendTouch(ui::TouchPhase::moved, at);
        break;
    case PageEvent::Kind::touchEnded:
        if (window) recorder.tapping(*window, at);
        if (window) window->sendTouch(ui::TouchPhase::ended, at);
        break;
    case PageEvent::Kind::touchCancelled:
        if (window) window->sendTouch(ui::TouchPhase::cancelled, at);
        break;
    case PageEvent::Kind::scroll:
        if (window) window->sendScroll(at, event.dx, event.dy);
        break;
    case PageEvent::Kind::text:
        ui::Keyboard::shared().type(event.text);
        break;
    case PageEvent::Kind::backspace:
        ui::Keyboard::shared().deleteBackward();
        break;
    case PageEvent::Kind::returnKey:
        recorder.returning();
        ui::Keyboard::shared().pressReturn();
        break;
    }
}

}  // namespace

LiveHost::LiveHost(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

int LiveHost::run(const std::vector<Statement>& statements) {
    // A page that goes away mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    ui::RunLoop& loop = ui::RunLoop::main();
    // Before any other thread starts, so that all of them leave the signals to the watcher.
    InterruptWatcher interrupts([&loop](int) { loop.post([] {}); });

    loop.adoptCurrentThreadAsMain();
    loop.useRealClock();
    ui::Screen::main().setProfile(options_.screen);
    const ui::Rect screen = ui::Screen::main().bounds();
    std::shared_ptr<const ui::Image> backdropPicture;
    if (!options_.backdrop.empty()) {
        try {
            backdropPicture = Backdrop::load(options_.backdrop);
        } catch (const BackdropError& e) {
            err_ << "fmhost: " << e.what() << std::endl;
            return 2;
        }
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> backdrop;
    if (!options_.noWindow) {
        window = std::make_shared<ui::Window>(screen);
        auto app = std::make_shared<ui::ViewController>();
        window->setRootViewController(app);
        // What the app shows under the dialog, as on the device.
        backdrop = Backdrop::make(screen.size, backdropPicture);
        app->view().addSubview(backdrop);
        window->makeKeyAndVisible();
    }
    // Without a window the page shows an empty screen.
    auto blank = std::make_shared<ui::View>(screen);
    blank->setBackgroundColor(ui::Color::black());
    if (options_.log) ::setenv("BRELKA_LOG_STDERR", "1", 1);

    calc::Engine engine;
    EngineInstallation installation(engine);
    // Made before the plug-in is loaded, which reads where to send its reasons.
    ReasonChannel reasons;
    const std::unique_ptr<PluginModule> plugin = PluginModule::start(options_.plugin, err_);
    if (!plugin) return 2;
    if (options_.log)
        err_ << "fmhost: started " << plugin->getString(fmx::kStrName) << " ("
             << plugin->getString(fmx::kStrConfig) << ") from " << plugin->path() << std::endl;
    plugin->idle();

    Output output(out_, err_, options_.json);
    CalculationQueue queue;
    std::size_t scriptStatements = 0;
    std::vector<const Statement*> skipped;
    for (const Statement& statement : statements) {
        if (statement.isAction()) {
            skipped.push_back(&statement);
            continue;
        }
        queue.push(statement);
        ++scriptStatements;
    }
    Progress progress(scriptStatements);

    std::weak_ptr<ui::Window> weakWindow = window;
    std::atomic<int> pageCalculations{0};
    LiveServer::Handlers handlers;
    auto backlog = std::make_shared<InputBacklog>();
    // Set on the main thread when the page's input has been delivered: its effect is drawn
    // at once, not at the next tick of the frame interval (which paces animations).
    auto inputDelivered = std::make_shared<bool>(false);
    auto recorder = std::make_shared<Recorder>();
    handlers.record = [recorder](bool on) {
        if (on) {
            recorder->start();
            return nlohmann::json{{"recording", true}}.dump();
        }
        const Recorder::Recording recording = recorder->stop();
        return nlohmann::json{{"recording", false}, {"script", recording.script}, {"expected", recording.expected}}
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    handlers.events = [weakWindow, backlog, recorder, inputDelivered](std::vector<PageEvent> events) -> std::optional<LiveServer::Handlers::Refusal> {
        if (!backlog->admit(events))
            return LiveServer::Handlers::Refusal{429, "the host is still busy with earlier input; send it again in a moment"};
        ui::MainQueue::async([weakWindow, backlog, recorder, inputDelivered, events = std::move(events)] {
            const auto target = weakWindow.lock();
            for (const PageEvent& event : events) deliver(target.get(), event, *recorder);
            backlog->delivered(events);
            *inputDelivered = true;
        });
        return std::nullopt;
    };
    handlers.evaluate = [&queue, &pageCalculations](const std::string& text) -> std::optional<LiveServer::Handlers::Refusal> {
        const auto bad = [](std::string reason) { return LiveServer::Handlers::Refusal{400, std::move(reason)}; };
        if (text.size() > kMaxPageCalculation)
            return bad("the calculation is longer than " + std::to_string(kMaxPageCalculation) + " bytes");
        std::vector<Statement> parsed;
        try {
            parsed = ScriptParser::parseScript(text, "page #" + std::to_string(pageCalculations + 1));
        } catch (const ScriptError& e) {
            return bad(e.what());
        }
        if (parsed.empty()) return bad("there is no calculation to evaluate");
        for (const Statement& statement : parsed)
            if (statement.isAction())
                return bad("user actions (" + statement.source + ") are for scripted runs; on this page you are the user");
        switch (queue.pushBounded(std::move(parsed), kMaxWaitingCalculations, kMaxWaitingCalculationBytes)) {
        case CalculationQueue::Admission::queued: ++pageCalculations; return std::nullopt;
        case CalculationQueue::Admission::full:
            return LiveServer::Handlers::Refusal{
                429, "too many calculations are waiting (" + std::to_string(kMaxWaitingCalculations) +
                         " or 1 MB); send this one again when some have run"};
        case CalculationQueue::Admission::closed: break;
        }
        return LiveServer::Handlers::Refusal{409, "the host is ending"};
    };
    // A screen chosen on the page, waiting for no dialog to be open (main thread only).
    auto nextScreen = std::make_shared<std::optional<std::pair<std::string, ui::ScreenProfile>>>();
    handlers.device = [nextScreen](const std::string& text) -> std::optional<LiveServer::Handlers::Refusal> {
        const auto profile = ui::ScreenProfile::parse(text);
        if (!profile)
            return LiveServer::Handlers::Refusal{
                400, "unknown screen profile '" + text + "' (ipad, iphone or WIDTHxHEIGHT, such as 800x600)"};
        ui::MainQueue::async([nextScreen, text, profile = *profile] { *nextScreen = std::pair(text, profile); });
        return std::nullopt;
    };
    LiveServer server(std::move(handlers), screen.width(), screen.height(), kScale);
    try {
        server.start(options_.port);
    } catch (const ServeError& e) {
        err_ << "fmhost: " << e.what() << std::endl;
        plugin->shutdown();
        return 2;
    }
    output.attach(&server);
    err_ << "fmhost: live preview at http://127.0.0.1:" << server.port()
         << "/ ; open it in a browser. Close the page or press Ctrl-C to end." << std::endl;
    if (!skipped.empty())
        output.message(std::to_string(skipped.size()) + " scripted user action" +
                       (skipped.size() == 1 ? " is" : "s are") + " skipped (the first at " + skipped.front()->origin +
                       "): in the live preview the person at the page is the user");

    calc::Run run;
    std::thread calculationThread([&] {
        // The data viewer's own reads are no calculation of the person's: what the plug-in
        // says of them is dropped.
        const auto publishState = [&] {
            server.publishState(inspect(engine));
            reasons.take();
        };
        publishState();
        while (auto statement = queue.take()) {
            progress.begin(statement->origin);
            output.starting(*statement);
            const calc::Result result = evaluateSafely(engine, statement->calculation, run);
            const std::vector<std::string> why = reasons.take();
            output.result(*statement, result, why);
            recorder->finished(statement->source, ResultWriter::jsonLine(statement->source, result, why));
            publishState();
            progress.end();
            loop.post([&plugin] { plugin->idle(); });
        }
    });

    // The main thread: the toolkit's work, the page's input, and the pictures of the screen.
    ui::View& root = window ? static_cast<ui::View&>(*window) : *blank;
    const auto canvases = std::make_shared<CanvasPool>();
    FramePublisher frames(server);
    double lastRender = -kFrameInterval;
    bool dirty = true;
    bool renderFailed = false;
    ui::ViewController* presented = nullptr;
    bool screenWaitTold = false;
    int dialogs = 0;
    std::size_t urlsSeen = 0;
    std::string ending;
    while (true) {
        if (interrupts.received()) {
            ending = "interrupted";
            break;
        }
        if (const auto gone = server.secondsSinceViewerLeft(); gone && *gone >= kReconnectGrace) {
            ending = "the page was closed";
            break;
        }
        const double sinceRender = loop.now() - lastRender;
        loop.waitForWork(dirty ? std::max(0.0, kFrameInterval - sinceRender) : 0.1);
        if (loop.runUntilIdle() > 0) dirty = true;

        // A dialog that has just been presented: snapshot it once its transition is over.
        ui::ViewController* nowPresented =
            window && window->rootViewController() ? window->rootViewController()->presentedViewController() : nullptr;
        if (nowPresented && nowPresented != presented && !options_.snapshotDir.empty()) {
            const auto file = std::filesystem::path(options_.snapshotDir) / ("dialog-" + std::to_string(++dialogs) + ".png");
            loop.postAfter(ui::ViewController::kTransitionDuration, [&root, &output, file] {
                try {
                    ui::Renderer::writePng(root, file);
                } catch (const std::exception& e) {
                    output.message("cannot write the snapshot " + file.string() + ": " + e.what());
                }
            });
        }
        presented = nowPresented;

        // A screen chosen on the page: taken while no dialog is open, so the next one opens on it.
        if (*nextScreen && !presented) {
            const auto [name, profile] = **nextScreen;
            nextScreen->reset();
            ui::Screen::main().setProfile(profile);
            const ui::Rect bounds = ui::Screen::main().bounds();
            blank->setFrame(bounds);
            if (window) {
                window->setFrame(bounds);
                ui::View& appView = window->rootViewController()->view();
                appView.setFrame(bounds);
                if (backdrop) backdrop->removeFromSuperview();
                backdrop = Backdrop::make(bounds.size, backdropPicture);
                appView.addSubview(backdrop);
            }
            server.setScreen(bounds.width(), bounds.height());
            dirty = true;
            output.message("the screen is now " + name + " (" + std::to_string(static_cast<int>(bounds.width())) + " x " +
                               std::to_string(static_cast<int>(bounds.height())) + "); the next dialog opens on it",
                           "calc");
        } else if (*nextScreen && !screenWaitTold) {
            screenWaitTold = true;
            output.message("the screen changes once the open dialog closes", "calc");
        }
        if (!*nextScreen) screenWaitTold = false;

        // The device would open these; here the person gets them as links on the page.
        const auto urls = ui::Application::shared().openedURLs();
        for (; urlsSeen < urls.size(); ++urlsSeen) output.message("the dialog opened " + urls[urlsSeen], "link");

        const std::string running = progress.running();
        if (!running.empty())
            server.publishStatus(presented ? "A dialog is waiting for you (" + running + ")" : "Running " + running);
        else if (progress.scriptDone() && queue.size() == 0)
            server.publishStatus("Ready: the script has run. Evaluate a calculation below, or close the page to end.");

        if (dirty && (loop.now() - lastRender >= kFrameInterval || *inputDelivered)) {
            dirty = false;
            *inputDelivered = false;
            lastRender = loop.now();
            try {
                std::optional<LiveServer::Area> keyboard;
                if (auto frame = ui::Keyboard::shared().frame())
                    keyboard = LiveServer::Area{frame->x(), frame->y(), frame->width(), frame->height()};
                const std::shared_ptr<ui::Canvas> canvas = canvases->take();
                ui::Renderer::renderCanvas(root, kScale, *canvas);
                frames.offer(canvas, keyboard);
            } catch (const ui::RenderError& e) {
                if (!renderFailed) output.message(std::string("cannot draw the screen: ") + e.what());
                renderFailed = true;
            }
        }
    }

    output.message(ending + "; ending");
    if (const std::size_t dropped = queue.close())
        output.message(std::to_string(dropped) + " calculation" + (dropped == 1 ? " was" : "s were") +
                       " still waiting and did not run");
    // A quick calculation may finish; one that waits for a dialog will not.
    const double deadline = loop.now() + (presented ? 0 : kFinishGrace);
    while (!progress.running().empty() && loop.now() < deadline) {
        loop.waitForWork(0.05);
        loop.runUntilIdle();
    }
    if (const std::string running = progress.running(); !running.empty()) {
        const std::string message = running + (presented ? " was still waiting for its dialog" : " was still running") +
                                    "; the plug-in was not shut down";
        output.message(message);
        server.stop(3, message);
        out_.flush();
        err_.flush();
        std::fflush(nullptr);
        std::_Exit(3);
    }
    calculationThread.join();
    loop.runUntilIdle();
    plugin->shutdown();
    output.message("the plug-in was shut down");
    server.stop(0, "The host has ended (" + ending + ").");
    loop.runUntilIdle();
    return 0;
}

}  // namespace fmhost
