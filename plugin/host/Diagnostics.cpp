#include "host/Diagnostics.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace brelka {

namespace {

// Where the system logger listens. Without it, each syslog() call would try (and fail) to
// connect, at a cost of microseconds, so the sink counts as active only while it exists.
constexpr const char* kLogSocket = "/dev/log";
constexpr std::int64_t kRecheckNanoseconds = 1'000'000'000;

// A coarse clock is enough for the recheck and costs a few nanoseconds instead of tens; the
// check runs on every external function call.
std::int64_t coarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Sinks {
    std::atomic<bool> toStderr{false};
    std::atomic<int> reasonFd{-1};
    std::atomic<bool> syslogPresent{false};
    std::atomic<std::int64_t> nextCheck{0};  // coarse monotonic nanoseconds
    std::once_flag opened;

    Sinks() {
        const char* flag = std::getenv("BRELKA_LOG_STDERR");
        toStderr = flag != nullptr && std::strcmp(flag, "1") == 0;
        reasonFd = descriptorFrom(std::getenv("BRELKA_REASON_FD"));
    }

    // A descriptor number in decimal digits only; -1 for anything else.
    static int descriptorFrom(const char* text) {
        if (text == nullptr || *text == '\0' || std::strlen(text) > 9) return -1;
        int fd = 0;
        for (const char* c = text; *c != '\0'; ++c) {
            if (*c < '0' || *c > '9') return -1;
            fd = fd * 10 + (*c - '0');
        }
        return fd;
    }

    bool syslogActive() {
        std::int64_t now = coarseNow();
        if (now >= nextCheck.load(std::memory_order_relaxed)) {
            struct stat info {};
            bool present = ::stat(kLogSocket, &info) == 0 && S_ISSOCK(info.st_mode);
            syslogPresent.store(present, std::memory_order_relaxed);
            nextCheck.store(now + kRecheckNanoseconds, std::memory_order_relaxed);
        }
        return syslogPresent.load(std::memory_order_relaxed);
    }
};

Sinks& sinks() {
    static Sinks instance;
    return instance;
}

}  // namespace

namespace {
thread_local int quietDepth = 0;
}  // namespace

Diagnostics::Quiet::Quiet() { ++quietDepth; }
Diagnostics::Quiet::~Quiet() { --quietDepth; }

bool Diagnostics::enabled() {
    if (quietDepth > 0) return false;
    Sinks& s = sinks();
    return s.toStderr.load(std::memory_order_relaxed) || s.syslogActive();
}

void Diagnostics::log(std::string_view line) {
    if (quietDepth > 0) return;
    Sinks& s = sinks();
    if (s.syslogActive()) {
        std::call_once(s.opened, [] { ::openlog("Brelka", LOG_PID, LOG_USER); });
        ::syslog(LOG_INFO, "%.*s", static_cast<int>(line.size()), line.data());
    }
    if (s.toStderr.load(std::memory_order_relaxed)) {
        // One write per line, so that lines from two threads never interleave.
        std::string out = "Brelka: ";
        out.append(line);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
}

namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of `text` of at most `bytes` bytes that ends at a character boundary.
std::string_view prefixAtBoundary(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && isContinuationByte(text[bytes])) --bytes;
    return text.substr(0, bytes);
}

// One line, whole or not at all as far as the writer can help it: a socket gets the line
// without a broken-pipe signal should the host have gone; anything else gets write().
void writeLine(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the host stopped listening; the line is dropped
        done += static_cast<std::size_t>(n);
    }
}

std::mutex captureLock;
std::vector<std::string>* captured = nullptr;

}  // namespace

void Diagnostics::reason(std::string_view line) {
    if (quietDepth > 0) return;
    // Room for the ellipsis and the line break.
    constexpr std::size_t kRoom = kLongestReason - 1 - kEllipsis.size();
    std::string_view shown = prefixAtBoundary(line, kRoom);
    std::string out;
    out.reserve(shown.size() + kEllipsis.size() + 1);
    for (char c : shown) {
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
    if (shown.size() < line.size()) out += kEllipsis;
    log(out);
    {
        const std::lock_guard<std::mutex> hold(captureLock);
        if (captured) captured->push_back(out);
    }
    const int fd = sinks().reasonFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        out += '\n';
        writeLine(fd, out);
    }
}

void Diagnostics::captureReasonsForTesting(std::vector<std::string>* lines) {
    const std::lock_guard<std::mutex> hold(captureLock);
    captured = lines;
}

std::string Diagnostics::quoted(std::string_view text, std::size_t longest) {
    std::string out;
    appendQuoted(out, text, longest);
    return out;
}

void Diagnostics::appendQuoted(std::string& out, std::string_view text, std::size_t longest) {
    out += '"';
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isContinuationByte(c) && characters++ == longest) {
            out += kEllipsis;
            break;
        }
        switch (c) {
        case '\r': out += "\u00B6"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                out += '?';
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void Diagnostics::setStderrForTesting(bool on) { sinks().toStderr = on; }

void Diagnostics::setReasonFdForTesting(int fd) { sinks().reasonFd = fd; }

}  // namespace brelka
