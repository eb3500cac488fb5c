// The HTTP side of `fmhost serve`: one page on 127.0.0.1 that shows the screen and takes the
// person's input, built on cpp-httplib.
//
//   GET  /            the page
//   GET  /screen.png  the latest rendered screen, whole
//   GET  /events      Server-Sent Events: hello (the viewer's token), frame, output, status,
//                     ended; a second page at the same time gets refused and nothing else.
//                     A frame carries the parts of the screen that changed since the one
//                     before, as PNG pictures to paint over it; the first frame of a stream,
//                     and one after the stream fell behind, is the whole screen.
//   POST /event       a batch of input events (PageEvent), from the viewer only
//   POST /eval        {"calc": "..."}: a further calculation for the running host
//   POST /device      {"screen": "ipad" | "iphone" | "WIDTHxHEIGHT"}: the screen to show
//   POST /record      {"record": true | false}: starts recording the person's actions, or
//                     ends it and answers {"script": ..., "expected": ...}
//
// Only one page at a time is the viewer: every request but the page itself and its first
// event stream carries the token the page got with hello, and one without it is refused, so
// that two tabs cannot feed one dialog and another site's page cannot read the screen or take
// the session. A request that is not the page's own (another host name, origin or site, a
// wrong path or content type, an oversized or malformed body) gets an HTTP error with a
// plain-text reason and changes nothing; all of that is decided from the headers, before any
// body is read. Work the host cannot take yet is refused with 429 instead of queued without
// end, and the output kept for the page is bounded by count and by bytes.
//
// Threads: the server runs its own threads; the handlers given here are called on them and
// must hand work to the main thread themselves. publish*() may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "serve/PageEvent.h"
#include "ui/Renderer.h"

namespace httplib {
class Server;
}

namespace fmhost {

// The server cannot start (the port is taken or not allowed).
class ServeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LiveServer {
public:
    struct Handlers {
        // Why a request's work was not taken: `status` is 400 for bad input, 429 when the
        // host is busy; the text goes back to the page.
        struct Refusal {
            int status;
            std::string reason;
        };
        // A checked batch of input events from the viewer; nothing when it was taken.
        std::function<std::optional<Refusal>(std::vector<PageEvent>)> events;
        // A calculation typed on the page; nothing when it was queued.
        std::function<std::optional<Refusal>(const std::string& calc)> evaluate;
        // A screen profile chosen on the page; nothing when it was taken.
        std::function<std::optional<Refusal>(const std::string& screen)> device;
        // Recording switched on or off; answers the JSON body for the page.
        std::function<std::string(bool record)> record;
    };

    // Largest request body; anything larger is refused with 413.
    static constexpr std::size_t kMaxBody = 1u << 20;
    // Output lines kept for a page that connects later, by count and by bytes; older ones
    // are dropped, and the page is told how many.
    static constexpr std::size_t kMaxKeptLines = 5000;
    static constexpr std::size_t kMaxKeptBytes = 8u << 20;
    // Longest output line kept; the rest of a longer one is left to the terminal.
    static constexpr std::size_t kMaxLineBytes = 64u << 10;
    // Connections served at the same time; a browser opens about six, so idle or slow ones
    // cannot crowd the page out.
    static constexpr int kThreads = 64;
    // How long a connection may stay silent in the middle of a request, and idle between two.
    static constexpr int kReadTimeoutMs = 1000;
    static constexpr int kKeepAliveSeconds = 2;
    // The header that carries the viewer's token.
    static constexpr const char* kViewerHeader = "X-Brelka-Viewer";

    // `screenWidth` and `screenHeight` in points; the screen is rendered at `scale`.
    LiveServer(Handlers handlers, double screenWidth, double screenHeight, double scale);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and starts serving. Throws ServeError.
    void start(int port);
    int port() const { return port_; }
    // Tells the page the host has ended (status and a message), gives the page a moment to
    // hear it, and stops serving. Safe to call twice.
    void stop(int status = 0, const std::string& message = {});

    // --- from the host (any thread)
    // A new screen; `keyboard` is where the on-screen keyboard covers it, in points, while it
    // is up (the page draws it, as the renderer draws only the views).
    struct Area {
        double x, y, width, height;
    };
    // A changed part of the screen, in pixels, and its picture.
    struct Patch {
        int x, y, width, height;
        std::vector<std::uint8_t> png;
    };
    // `screen` is the whole new screen; `patches` what changed since the last one published.
    void publishFrame(std::shared_ptr<const ui::Canvas> screen, std::vector<Patch> patches,
                      std::optional<Area> keyboard);
    // A line for the page's log; `stream` is "out", "err", "calc" (a statement starting) or
    // "link" (a URL the dialog asked to open).
    void publishLine(const std::string& stream, const std::string& text);
    void publishStatus(const std::string& text);
    // The screen now has this size in points (the page scales its picture to it).
    void setScreen(double width, double height);
    // What the plug-in holds now, for the page's data viewer: a JSON object.
    void publishState(const std::string& json);

    // How long ago the last viewer went away, when one had come and none is there now.
    std::optional<double> secondsSinceViewerLeft() const;

private:
    struct Viewer;
    using Clock = std::chrono::steady_clock;

    void routes();
    // The reason to refuse a request that does not come from this server's own page, or
    // nothing: another host name, origin or site.
    std::optional<std::string> foreignRequest(const std::string& host, const std::string& origin,
                                              const std::string& fetchSite) const;
    // Whether the request carries the current viewer's token.
    bool fromViewer(const std::string& token) const;
    std::string nextMessages(Viewer& viewer, bool& finished);
    // The whole screen of `version` as PNG, encoded once per version.
    std::shared_ptr<const std::vector<std::uint8_t>> wholeScreen(std::shared_ptr<const ui::Canvas> screen,
                                                                 std::uint64_t version);
    // The frame event of one version.
    std::string frameEvent(std::uint64_t version, const std::string& patches) const;

    Handlers handlers_;
    double width_;
    double height_;
    double scale_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<const ui::Canvas> frame_;
    std::uint64_t frameVersion_ = 0;
    // The patches of the latest versions, JSON-encoded, oldest first: a stream that is at most
    // this far behind gets them instead of the whole screen.
    static constexpr std::size_t kKeptVersions = 16;
    std::deque<std::pair<std::uint64_t, std::string>> patches_;
    std::mutex wholeMutex_;
    std::uint64_t wholeVersion_ = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> wholePng_;
    std::optional<Area> keyboard_;
    std::deque<std::string> lines_;  // SSE-encoded output lines
    std::size_t lineBytes_ = 0;      // their size
    std::uint64_t firstLine_ = 0;    // number of the oldest line kept
    std::string status_;
    std::uint64_t statusVersion_ = 0;
    std::string state_;
    std::uint64_t stateVersion_ = 0;
    std::optional<std::string> ended_;  // the ended message, once the host ends
    bool stopped_ = false;
    // The viewer: its token while a page is connected.
    std::string viewerToken_;
    std::uint64_t viewerGeneration_ = 0;
    bool viewerConnected_ = false;
    std::optional<Clock::time_point> viewerLeftAt_;
};

}  // namespace fmhost
