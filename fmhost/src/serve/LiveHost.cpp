#include "serve/LiveHost.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A part of the screen drawn again: where it is, and its pixels.
struct Region {
    ui::PixelRect at;
    ui::Canvas pixels;
};

// The regions of the screen drawn again, each with a copy of its pixels. Main thread.
std::vector<Region> copyRegions(const ui::Canvas& screen, const std::vector<ui::PixelRect>& rects) {
    std::vector<Region> out;
    for (const ui::PixelRect& r : rects) {
        Region region{r, ui::Canvas{r.width, r.height, {}}};
        region.pixels.pixels.resize(static_cast<std::size_t>(r.width) * r.height);
        for (int y = 0; y < r.height; ++y)
            std::memcpy(&region.pixels.pixels[static_cast<std::size_t>(y) * r.width],
                        &screen.pixels[static_cast<std::size_t>(r.y + y) * screen.width + r.x],
                        static_cast<std::size_t>(r.width) * 4);
        out.push_back(std::move(region));
    }
    return out;
}

// Turns the parts of the screen the main thread drew again into frames for the page, on a
// thread of its own, so that encoding never holds input back. The main thread hands over
// copies of the redrawn regions (added to those not yet taken); this thread encodes each and
// publishes them with a whole picture of the screen for pages that connect later. It keeps two
// such pictures, one published and one brought up to date for the next frame, so that neither
// is copied whole for a small change.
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

    // Regions of `screen` drawn again (none when only the keyboard moved).
    void offer(const ui::Canvas& screen, const std::vector<ui::PixelRect>& rects,
               std::optional<LiveServer::Area> keyboard) {
        std::vector<Region> regions = copyRegions(screen, rects);
        {
            std::lock_guard lock(mutex_);
            std::size_t pending = 0;
            for (const Region& r : next_) pending += r.pixels.pixels.size();
            for (const Region& r : regions) pending += r.pixels.pixels.size();
            // Behind by more than a screen: one copy of the whole screen replaces the backlog.
            if (pending > screen.pixels.size() && !(rects.size() == 1 && rects.front() == whole(screen))) {
                next_.clear();
                regions = copyRegions(screen, {whole(screen)});
            }
            for (Region& r : regions) next_.push_back(std::move(r));
            nextWidth_ = screen.width;
            nextHeight_ = screen.height;
            nextKeyboard_ = keyboard;
            waiting_ = true;
        }
        ready_.notify_all();
    }

private:
    static ui::PixelRect whole(const ui::Canvas& c) { return ui::PixelRect{0, 0, c.width, c.height}; }

    static bool same(const std::optional<LiveServer::Area>& a, const std::optional<LiveServer::Area>& b) {
        if (!a || !b) return !a && !b;
        return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
    }

    static void paste(ui::Canvas& into, const ui::PixelRect& at, const std::uint32_t* from, int fromWidth) {
        for (int y = 0; y < at.height; ++y)
            std::memcpy(&into.pixels[static_cast<std::size_t>(at.y + y) * into.width + at.x],
                        from + static_cast<std::size_t>(y) * fromWidth, static_cast<std::size_t>(at.width) * 4);
    }

    void run() {
        std::shared_ptr<ui::Canvas> front, back;
        std::vector<ui::PixelRect> backMissing;  // drawn into front but not yet into back
        std::optional<LiveServer::Area> lastKeyboard;
        while (true) {
            std::vector<Region> regions;
            std::optional<LiveServer::Area> keyboard;
            int width = 0, height = 0;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return done_ || waiting_; });
                if (done_) return;
                regions = std::move(next_);
                next_.clear();
                keyboard = nextKeyboard_;
                width = nextWidth_;
                height = nextHeight_;
                waiting_ = false;
            }
            if (regions.empty() && same(keyboard, lastKeyboard)) continue;
            std::vector<LiveServer::Patch> patches;
            try {
                for (const Region& r : regions)
                    patches.push_back({r.at.x, r.at.y, r.at.width, r.at.height, ui::PngEncoder::encode(r.pixels)});
            } catch (const ui::RenderError&) {
                continue;
            }
            // The next picture: the back one brought level with the front one, or a new one
            // (the first, one of another size, or one a page is still being sent).
            const bool sized = back && back->width == width && back->height == height;
            if (!sized || back.use_count() > 1 || !front || front->width != width || front->height != height) {
                back = front && front->width == width && front->height == height
                           ? std::make_shared<ui::Canvas>(*front)
                           : std::make_shared<ui::Canvas>(ui::Canvas{
                                 width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFF000000u)});
            } else {
                for (const ui::PixelRect& r : backMissing)
                    paste(*back, r, &front->pixels[static_cast<std::size_t>(r.y) * front->width + r.x], front->width);
            }
            backMissing.clear();
            for (const Region& r : regions) {
                paste(*back, r.at, r.pixels.pixels.data(), r.pixels.width);
                backMissing.push_back(r.at);
            }
            server_.publishFrame(back, std::move(patches), keyboard);
            std::swap(front, back);
            lastKeyboard = keyboard;
        }
    }

    LiveServer& server_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Region> next_;
    int nextWidth_ = 0;
    int nextHeight_ = 0;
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
        recorder.touching(at);
        if (window) window->sendTouch(ui::TouchPhase::began, at);
        break;
    case PageEvent::Kind::touchMoved:
        recorder.moving(at);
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
        recorder.typed();
        break;
    case PageEvent::Kind::backspace:
        ui::Keyboard::shared().deleteBackward();
        recorder.typed();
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
    ui::FrameRenderer pictures(root, kScale);
    FramePublisher frames(server);
    std::optional<LiveServer::Area> lastKeyboard;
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
        // Damage left over from a drawing (an indicator still fading) asks for the next frame.
        if (root.hasDamage()) dirty = true;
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
        if (nowPresented && nowPresented != presented) recorder->dialogShown();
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
                // Only what the views marked is drawn again, and only that is sent.
                const std::vector<ui::PixelRect> redrawn = pictures.update();
                const bool keyboardMoved =
                    keyboard.has_value() != lastKeyboard.has_value() ||
                    (keyboard && (keyboard->x != lastKeyboard->x || keyboard->y != lastKeyboard->y ||
                                  keyboard->width != lastKeyboard->width || keyboard->height != lastKeyboard->height));
                if (!redrawn.empty() || keyboardMoved) frames.offer(pictures.canvas(), redrawn, keyboard);
                lastKeyboard = keyboard;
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
