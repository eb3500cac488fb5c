#include "host/Diagnostics.h"

#include <sys/stat.h>
#include <syslog.h>
#include <time.h>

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
    std::atomic<bool> syslogPresent{false};
    std::atomic<std::int64_t> nextCheck{0};  // coarse monotonic nanoseconds
    std::once_flag opened;

    Sinks() {
        const char* flag = std::getenv("BRELKA_LOG_STDERR");
        toStderr = flag != nullptr && std::strcmp(flag, "1") == 0;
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
std::mutex captureLock;
std::vector<std::string>* captured = nullptr;
}  // namespace

void Diagnostics::reason(std::string_view line) {
    if (quietDepth > 0) return;
    log(line);
    const std::lock_guard<std::mutex> hold(captureLock);
    if (captured) captured->emplace_back(line);
}

void Diagnostics::captureReasonsForTesting(std::vector<std::string>* lines) {
    const std::lock_guard<std::mutex> hold(captureLock);
    captured = lines;
}

std::string Diagnostics::quoted(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Count characters, not bytes, and never cut one in two.
        if ((byte & 0xC0) != 0x80 && characters++ == limit) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        switch (text[i]) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\xC2\xB6"; break;  // ¶, as a calculation writes it
        case '\n': out += "\\n"; break;
        default: out += text[i];
        }
    }
    out += '"';
    return out;
}

void Diagnostics::setStderrForTesting(bool on) { sinks().toStderr = on; }

}  // namespace brelka
