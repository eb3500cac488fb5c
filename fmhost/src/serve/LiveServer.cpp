#include "serve/LiveServer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include <sys/socket.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "serve/LivePage.h"
#include "ui/PngEncoder.h"

namespace fmhost {

namespace {

using nlohmann::json;

// Texts from the plug-in may hold anything; ill-formed UTF-8 is replaced, not fatal.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The data is the JSON on a single line (dump with indent -1 adds no newline), and the blank line
// ends the event.
std::string sseEvent(const char* name, const json& data) {
    return std::string("event: ") + name + "\ndata: " + dump(data) + "\n\n";
}

// Standard base64 with '=' padding, carrying PNG bytes inside JSON. Example: 4 bytes make one full
// group (4 characters) plus a one-byte tail (2 characters and "=="), 8 in all, as the reserve of
// (4 + 2) / 3 * 4 = 8 expects.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // The loop stops at the first incomplete group of three, so the tail below holds 0, 1 or 2
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        // Missing bytes of the tail count as zero bits; a two-byte tail gives three characters and
        // one '=', a one-byte tail two characters and two.
        const unsigned v = (unsigned{bytes[i]} << 16) | (i + 1 < bytes.size() ? unsigned{bytes[i + 1]} << 8 : 0u);
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The session's token: 32 hex digits, each from one draw of std::random_device taken modulo 16,
// handed to the page in its hello event.
std::string randomToken() {
    std::random_device device;
    std::string token;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token += hex[device() % 16];
    return token;
}

void plain(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

// Whether a Content-Type names JSON: exactly application/json, with at most a UTF-8 charset.
bool isJson(const std::string& contentType) {
    // Spaces and tabs are dropped and letters lowered first, so "Application/JSON; charset=UTF-8"
    // matches, while any other parameter or charset does not.
    std::string lower;
    for (char c : contentType)
        if (c != ' ' && c != '\t') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "application/json" || lower == "application/json;charset=utf-8";
}

// The body of a request whose headers were checked, read up to LiveServer::kMaxBody bytes
// however it is sent (with a length or in chunks). Answers false after setting the response.
bool readBody(const httplib::ContentReader& read, std::string& body, httplib::Response& res) {
    bool tooLarge = false;
    // Returning false from the callback stops the read at the first piece that would pass
    // kMaxBody, and read then answers false too.
    const bool complete = read([&](const char* data, std::size_t size) {
        if (body.size() + size > LiveServer::kMaxBody) {
            tooLarge = true;
            return false;
        }
        body.append(data, size);
        return true;
    });
    // tooLarge is tested before complete, so an overflow answers 413 rather than 400; a 413
    // already on res is rewritten with the same text.
    if (tooLarge || res.status == 413) {
        plain(res, 413, "the request body is larger than " + std::to_string(LiveServer::kMaxBody) + " bytes");
        return false;
    }
    if (!complete) {
        plain(res, 400, "the request body could not be read");
        return false;
    }
    return true;
}

// The body of such a request as a JSON object whose `key` holds a value `fits` accepts; nothing
// after answering 413, 400 or 400 with `shape` (the form the body must have).
std::optional<json> readJsonField(const httplib::ContentReader& read, httplib::Response& res, const char* key,
                                  bool (json::*fits)() const noexcept, const std::string& shape) {
    std::string text;
    if (!readBody(read, text, res)) return std::nullopt;
    // Parsing without exceptions: text that is not JSON becomes a discarded value instead of
    // throwing.
    json body = json::parse(text, nullptr, false);
    // fits is a member of json such as is_string, called on the field; the checks short-circuit,
    // so body[key] is read only once contains has found it.
    if (body.is_discarded() || !body.is_object() || !body.contains(key) || !(body[key].*fits)()) {
        plain(res, 400, "the body must be " + shape);
        return std::nullopt;
    }
    return std::move(body[key]);
}

// The viewer's token of a request: in its header, or for an event stream (which a browser
// opens without headers of the page's own) in the query.
std::string tokenOf(const httplib::Request& req) {
    std::string token = req.get_header_value(LiveServer::kViewerHeader);
    // Only /events may carry the token in its query; other paths must send the header.
    if (token.empty() && req.path == "/events") token = req.get_param_value("viewer");
    return token;
}

void refuse(httplib::Response& res, const LiveServer::Handlers::Refusal& refusal) {
    // A 429 asks the client to try again after one second.
    if (refusal.status == 429) res.set_header("Retry-After", "1");
    plain(res, refusal.status, refusal.reason);
}

// Longest wait in nextMessages before it answers, with a ping when nothing changed, so every
// stream writes at least this often.
constexpr auto kHeartbeat = std::chrono::milliseconds(500);

}  // namespace

// One connected /events stream: what it has already been sent.
struct LiveServer::Viewer {
    // A refused stream only receives a "refused" event and ends; its close leaves the session
    // alone.
    bool refused = false;
    std::string token;
    // Which stream of the session this is; once a newer stream raises viewerGeneration_, this one
    // finishes.
    std::uint64_t generation = 0;
    bool helloSent = false;
    // Versions already sent; line counts every line ever published, so line n sits at lines_[n -
    // firstLine_].
    std::uint64_t frame = 0;
    std::uint64_t line = 0;
    std::uint64_t status = 0;
    std::uint64_t state = 0;
};

LiveServer::LiveServer(Handlers handlers, double screenWidth, double screenHeight, double scale)
    : handlers_(std::move(handlers)),
      width_(screenWidth),
      height_(screenHeight),
      scale_(scale),
      server_(std::make_unique<httplib::Server>()) {
    // Routes are set here, before start binds the port.
    routes();
}

LiveServer::~LiveServer() { stop(); }

void LiveServer::start(int port) {
    // With port 0 the library picks a free port; the number is kept in port_ because the Host and
    // Origin checks compare against it.
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw ServeError(std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno));
    } else {
        if (!server_->bind_to_port("127.0.0.1", port)) {
            // errno is read at once, before any other call can change it.
            const int error = errno;
            throw ServeError("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             (error == EADDRINUSE ? std::string("the port is in use (choose another with --port)")
                                                  : std::string(std::strerror(error))));
        }
        port_ = port;
    }
    // start returns once bound, so a bind failure throws to the caller; only the serving runs on
    // the thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// Sets the ended event, wakes the streams so nextMessages sends it and finishes, waits up to 500
// ms for the viewer's stream to close, then marks stopped and stops the library. A second call
// returns at once through stopped_.
void LiveServer::stop(int status, const std::string& message) {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    // Only the first status and message are kept.
    if (!ended_) ended_ = sseEvent("ended", {{"status", status}, {"message", message}});
    changed_.notify_all();
    // A connected page gets a moment to hear that the host has ended.
    changed_.wait_for(lock, std::chrono::milliseconds(500), [this] { return !viewerConnected_; });
    stopped_ = true;
    changed_.notify_all();
    lock.unlock();
    // thread_ is joinable only after start, so a server never started has no library thread to
    // stop.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

// Patches are base64-encoded and serialized once, outside the lock, for all streams; the kept list
// holds at most kKeptVersions versions, and a stream older than all of them gets the whole screen
// from nextMessages instead.
void LiveServer::publishFrame(std::shared_ptr<const ui::Canvas> screen, std::vector<Patch> patches,
                              std::optional<Area> keyboard) {
    json list = json::array();
    for (const Patch& patch : patches)
        list.push_back({patch.x, patch.y, patch.width, patch.height, base64(patch.png)});
    std::string encoded = list.dump();
    std::lock_guard lock(mutex_);
    frame_ = std::move(screen);
    keyboard_ = keyboard;
    ++frameVersion_;
    patches_.emplace_back(frameVersion_, std::move(encoded));
    while (patches_.size() > kKeptVersions) patches_.pop_front();
    changed_.notify_all();
}

// Encodes under its own mutex so that mutex_ is not held while encoding; callers asking for the
// same version share one PNG, and a different version replaces the cached one.
std::shared_ptr<const std::vector<std::uint8_t>> LiveServer::wholeScreen(std::shared_ptr<const ui::Canvas> screen,
                                                                         std::uint64_t version) {
    std::lock_guard lock(wholeMutex_);
    if (!wholePng_ || wholeVersion_ != version) {
        wholePng_ = std::make_shared<const std::vector<std::uint8_t>>(ui::PngEncoder::encode(*screen));
        wholeVersion_ = version;
    }
    return wholePng_;
}

std::string LiveServer::frameEvent(std::uint64_t version, const std::string& patches) const {
    // nextMessages calls this with mutex_ held, since it reads keyboard_, frame_ and the screen
    // size. "screen" is the size in points, "size" the frame's pixels; keyboard is null while
    // hidden.
    json frame = {{"version", version}, {"keyboard", nullptr}, {"screen", {width_, height_}}};
    if (keyboard_) frame["keyboard"] = {keyboard_->x, keyboard_->y, keyboard_->width, keyboard_->height};
    if (frame_) frame["size"] = {frame_->width, frame_->height};
    // The patches are spliced in as they were encoded.
    std::string text = dump(frame);
    // The object's closing brace is removed so the patches text can be appended as one more member
    // and the brace closed again: {"version":3,...} becomes {"version":3,...,"patches":[...]}.
    text.pop_back();
    return "event: frame\ndata: " + text + ",\"patches\":" + patches + "}\n\n";
}

void LiveServer::publishLine(const std::string& stream, const std::string& text) {
    std::string event;
    if (text.size() > kMaxLineBytes) {
        // Cut at a character boundary; the terminal has the whole line.
        std::size_t cut = kMaxLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        event = sseEvent("output", {{"stream", stream},
                                    {"text", text.substr(0, cut) + " … (" + std::to_string(text.size() - cut) +
                                                 " more bytes; the terminal shows the whole line)"}});
    } else {
        event = sseEvent("output", {{"stream", stream}, {"text", text}});
    }
    std::lock_guard lock(mutex_);
    lineBytes_ += event.size();
    lines_.push_back(std::move(event));
    // Kept lines are bounded by count and by bytes; each dropped line advances firstLine_, so the
    // line counts held by viewers stay valid.
    while (lines_.size() > kMaxKeptLines || lineBytes_ > kMaxKeptBytes) {
        lineBytes_ -= lines_.front().size();
        lines_.pop_front();
        ++firstLine_;
    }
    changed_.notify_all();
}

void LiveServer::publishStatus(const std::string& text) {
    std::lock_guard lock(mutex_);
    // An unchanged status raises no version, so no event is sent; LiveHost calls this on every
    // pass of its loop.
    if (text == status_) return;
    status_ = text;
    ++statusVersion_;
    changed_.notify_all();
}

// Raises no event; only later hello and frame events carry the new size.
void LiveServer::setScreen(double width, double height) {
    std::lock_guard lock(mutex_);
    width_ = width;
    height_ = height;
}

void LiveServer::publishState(const std::string& json) {
    std::lock_guard lock(mutex_);
    // The text becomes an event's data as it stands, so it must hold no newline.
    if (json == state_) return;
    state_ = json;
    ++stateVersion_;
    changed_.notify_all();
}

std::optional<double> LiveServer::secondsSinceViewerLeft() const {
    std::lock_guard lock(mutex_);
    // Nothing while a viewer is connected, or before any viewer has left.
    if (viewerConnected_ || !viewerLeftAt_) return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - *viewerLeftAt_).count();
}

std::optional<std::string> LiveServer::foreignRequest(const std::string& host, const std::string& origin,
                                                      const std::string& fetchSite) const {
    // An empty header passes its test, so a client that sends none of Sec-Fetch-Site, Host and
    // Origin is accepted.
    const std::string port = std::to_string(port_);
    // Browsers say where a request comes from; only the page itself (same-origin) and a
    // person typing the address (none) are this server's own.
    if (fetchSite == "cross-site" || fetchSite == "same-site")
        return "requests from other sites' pages are refused";
    // A page of another site that got its name pointed at 127.0.0.1 still sends its own name.
    if (!host.empty() && host != "127.0.0.1:" + port && host != "localhost:" + port)
        return "this server answers only requests for 127.0.0.1:" + port;
    if (!origin.empty() && origin != "http://127.0.0.1:" + port && origin != "http://localhost:" + port)
        return "requests from other sites' pages are refused";
    return std::nullopt;
}

bool LiveServer::fromViewer(const std::string& token) const {
    std::lock_guard lock(mutex_);
    // An empty token never matches, even once viewerToken_ has been cleared after the viewer left.
    return viewerConnected_ && !token.empty() && token == viewerToken_;
}

// Returns the next chunk for one stream, which its provider calls again and again. The first call
// sends hello at once; later calls wait up to kHeartbeat for a change. finished asks the provider
// to end the stream after this chunk.
std::string LiveServer::nextMessages(Viewer& viewer, bool& finished) {
    std::unique_lock lock(mutex_);
    std::string out;
    if (viewer.refused) {
        finished = true;
        return sseEvent("refused", {{"message", "another page already shows this session; close it, or close "
                                                "this one and keep using the other"}});
    }
    const auto lineEnd = [this] { return firstLine_ + lines_.size(); };
    // Checked before hello, so a stream replaced before its first chunk ends without one.
    if (viewer.generation != viewerGeneration_) {
        // The same page has opened a newer stream (after a dropped connection).
        finished = true;
        return ": replaced\n\n";
    }
    if (!viewer.helloSent) {
        viewer.helloSent = true;
        out += sseEvent("hello", {{"viewer", viewer.token}, {"screen", {width_, height_}}, {"scale", scale_}});
    } else {
        // The predicate also wakes on ended or stopped, so the ending is sent without waiting for
        // the heartbeat.
        changed_.wait_for(lock, kHeartbeat, [&] {
            return stopped_ || ended_ || viewer.frame != frameVersion_ || viewer.line != lineEnd() ||
                   viewer.status != statusVersion_ || viewer.state != stateVersion_ ||
                   viewer.generation != viewerGeneration_;
        });
    }
    if (viewer.line < firstLine_) {
        out += sseEvent("output", {{"stream", "err"},
                                   {"text", "(" + std::to_string(firstLine_ - viewer.line) + " earlier lines dropped)"}});
        viewer.line = firstLine_;
    }
    for (; viewer.line < lineEnd(); ++viewer.line) out += lines_[viewer.line - firstLine_];
    if (viewer.status != statusVersion_) {
        viewer.status = statusVersion_;
        out += sseEvent("status", {{"text", status_}});
    }
    if (viewer.state != stateVersion_) {
        viewer.state = stateVersion_;
        // The state is JSON already and is passed on without being parsed again.
        out += "event: state\ndata: " + state_ + "\n\n";
    }
    if (viewer.frame != frameVersion_ && frame_) {
        // Behind means the kept patches no longer start at the version after the viewer's.
        // Example: viewer.frame 4 with kept versions from 7: 5 < 7, so versions 5 and 6 are gone
        // and the whole screen is sent; at viewer.frame 6, 7 < 7 fails and patches from 7 are
        // sent.
        const bool behind = patches_.empty() || viewer.frame + 1 < patches_.front().first;
        if (viewer.frame == 0 || behind) {
            // The whole screen, encoded outside the lock.
            const std::uint64_t version = frameVersion_;
            const auto screen = frame_;
            // While unlocked, frameVersion_ may move on; the viewer is then left at the older
            // version, and the next call sends the newer patches.
            lock.unlock();
            const auto png = wholeScreen(screen, version);
            lock.lock();
            json whole = json::array();
            whole.push_back({0, 0, screen->width, screen->height, base64(*png)});
            out += frameEvent(version, whole.dump());
            viewer.frame = version;
        } else {
            for (const auto& [version, patches] : patches_)
                if (version > viewer.frame) out += frameEvent(version, patches);
            viewer.frame = frameVersion_;
        }
    }
    // The ended event follows any last data in the same chunk, and the stream finishes on stop
    // even without one.
    if (ended_ || stopped_) {
        if (ended_) out += *ended_;
        finished = true;
    }
    // A comment keeps the stream alive and shows soon when the page has gone away.
    if (out.empty()) out = ": ping\n\n";
    return out;
}

void LiveServer::routes() {
    httplib::Server& server = *server_;
    // The library itself enforces kMaxBody as well as readBody.
    server.set_payload_max_length(kMaxBody);
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // The second argument is microseconds, hence kReadTimeoutMs * 1000.
    server.set_read_timeout(0, kReadTimeoutMs * 1000);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    // The library's default lets a second process bind the same port and take half of the
    // page's requests; address reuse alone still lets the host restart right after a run.
    server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    // Everything that decides whether a request is the page's own is in its headers, and is
    // checked here, before the library reads any body.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (auto reason = foreignRequest(req.get_header_value("Host"), req.get_header_value("Origin"),
                                         req.get_header_value("Sec-Fetch-Site"))) {
            plain(res, 403, *reason);
            return httplib::Server::HandlerResponse::Handled;
        }
        // HEAD is routed like GET.
        const bool get = req.method == "GET" || req.method == "HEAD";
        const bool page = get && req.path == "/";
        const bool events = get && req.path == "/events";
        const bool screen = get && req.path == "/screen.png";
        const bool post =
            req.method == "POST" && (req.path == "/event" || req.path == "/eval" || req.path == "/device" ||
                                       req.path == "/record");
        if (!page && !events && !screen && !post) {
            plain(res, 404, req.method + " " + req.path +
                                " is not part of the live preview (it serves GET /, /screen.png, /events and "
                                "POST /event, /eval, /device, /record)");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string token = tokenOf(req);
        // The page itself, and its event stream: a page without the token (or with one of a
        // session that has ended) may start a session while no other page holds one.
        if (page || events) return httplib::Server::HandlerResponse::Unhandled;
        // Everything else, /screen.png and the POSTs, needs the session's token.
        if (!fromViewer(token)) {
            plain(res, 409, "this page does not hold the session (another tab does, or it has ended)");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (post) {
            if (!isJson(req.get_header_value("Content-Type"))) {
                plain(res, 415, "the body must be JSON (Content-Type: application/json)");
                return httplib::Server::HandlerResponse::Handled;
            }
            // A declared length is checked before any body is read; at most 18 digits keeps
            // strtoull in range. The unread body stays on the connection, so it is closed.
            if (req.has_header("Content-Length")) {
                const std::string length = req.get_header_value("Content-Length");
                if (length.size() > 18 || std::strtoull(length.c_str(), nullptr, 10) > kMaxBody) {
                    plain(res, 413, "the request body is larger than " + std::to_string(kMaxBody) + " bytes");
                    res.set_header("Connection", "close");
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Errors the library answers by itself get a reason a person can read.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                    httplib::Response& res) {
        // An answer a handler already wrote, such as one from plain, is kept.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 404)
            plain(res, 404, req.method + " " + req.path + " is not part of the live preview");
        else if (res.status == 413)
            plain(res, 413, "the request body is larger than " + std::to_string(kMaxBody) + " bytes");
        else
            plain(res, res.status, "the request could not be handled (HTTP " + std::to_string(res.status) + ")");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            // Anything thrown by a handler becomes a 500 carrying its message, or "unknown error"
            // when it is no std::exception.
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        plain(res, 500, "internal error: " + what);
    });

    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        const std::string_view page = livePage();
        res.set_header("Cache-Control", "no-store");
        // The page is never shown inside another site's page.
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
        res.set_content(page.data(), page.size(), "text/html; charset=utf-8");
    });

    server.Get("/screen.png", [this](const httplib::Request&, httplib::Response& res) {
        std::shared_ptr<const ui::Canvas> screen;
        std::uint64_t version = 0;
        {
            std::lock_guard lock(mutex_);
            screen = frame_;
            version = frameVersion_;
        }
        if (!screen) {
            plain(res, 503, "the screen has not been drawn yet");
            return;
        }
        const auto frame = wholeScreen(screen, version);
        res.set_header("Cache-Control", "no-store");
        // The provider holds its own pointer to the PNG, so the bytes live until written even if
        // the cache moves to a newer version.
        res.set_content_provider(frame->size(), "image/png",
                                 [frame](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     return sink.write(reinterpret_cast<const char*>(frame->data()) + offset, length);
                                 });
    });

    server.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
        auto viewer = std::make_shared<Viewer>();
        const std::string token = tokenOf(req);
        {
            // The session is decided under mutex_: after stop every stream is refused; the
            // holder's token replaces its old stream by raising the generation; any other page is
            // refused while a viewer is connected; otherwise a new session and token begin.
            std::lock_guard lock(mutex_);
            if (stopped_) {
                viewer->refused = true;
            } else if (viewerConnected_ && !token.empty() && token == viewerToken_) {
                // The viewer's page again, on a new connection: the new stream replaces the old.
                viewer->token = viewerToken_;
                viewer->generation = ++viewerGeneration_;
                changed_.notify_all();
            } else if (viewerConnected_) {
                viewer->refused = true;
            } else {
                viewerConnected_ = true;
                viewerLeftAt_.reset();
                viewerToken_ = randomToken();
                viewer->token = viewerToken_;
                viewer->generation = ++viewerGeneration_;
            }
        }
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, viewer](std::size_t, httplib::DataSink& sink) {
                bool finished = false;
                const std::string messages = nextMessages(*viewer, finished);
                // A failed write, as when the page has gone, ends the stream.
                if (!sink.write(messages.data(), messages.size())) return false;
                if (finished) sink.done();
                return true;
            },
            [this, viewer](bool) {
                // Only the current generation's close ends the session, clearing the token and
                // starting the time LiveHost measures with secondsSinceViewerLeft; an older
                // replaced stream closing leaves the newer one holding it.
                if (viewer->refused) return;
                std::lock_guard lock(mutex_);
                if (viewerConnected_ && viewerGeneration_ == viewer->generation) {
                    viewerConnected_ = false;
                    viewerToken_.clear();
                    viewerLeftAt_ = Clock::now();
                    changed_.notify_all();
                }
            });
    });

    server.Post("/event", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
        std::string body;
        if (!readBody(read, body, res)) return;
        std::vector<PageEvent> events;
        try {
            events = PageEvent::parseBatch(body);
        } catch (const PageEventError& e) {
            plain(res, 400, std::string("malformed events: ") + e.what());
            return;
        }
        // An empty batch is answered 204 without reaching the handler.
        if (!events.empty()) {
            if (auto refusal = handlers_.events(std::move(events))) {
                refuse(res, *refusal);
                return;
            }
        }
        res.status = 204;
    });

    server.Post("/eval", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
        const auto calc = readJsonField(read, res, "calc", &json::is_string, "{\"calc\": \"...\"}");
        if (!calc) return;
        if (auto refusal = handlers_.evaluate(calc->get<std::string>())) {
            refuse(res, *refusal);
            return;
        }
        // 202 only means queued; LiveHost publishes the result later as output lines on the event
        // stream.
        plain(res, 202, "queued");
    });

    server.Post("/device", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
        const auto screen = readJsonField(read, res, "screen", &json::is_string,
                                          "{\"screen\": \"ipad\" | \"iphone\" | \"WIDTHxHEIGHT\"}");
        if (!screen) return;
        if (auto refusal = handlers_.device(screen->get<std::string>())) {
            refuse(res, *refusal);
            return;
        }
        plain(res, 202, "taken");
    });

    server.Post("/record", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
        const auto record = readJsonField(read, res, "record", &json::is_boolean,
                                          "{\"record\": true} or {\"record\": false}");
        if (!record) return;
        res.set_header("Cache-Control", "no-store");
        // The handler's answer is already JSON text and is sent unchanged.
        res.set_content(handlers_.record(record->get<bool>()), "application/json");
    });
}

}  // namespace fmhost
