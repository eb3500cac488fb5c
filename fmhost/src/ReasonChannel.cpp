#include "ReasonChannel.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace fmhost {

namespace {

// The host's own marks travel on the same socket as the plug-in's lines, so a mark arrives
// after every line sent before it. A line of the plug-in never starts with this byte.
constexpr char kMark = '\x01';
constexpr std::string_view kStop = "\x01stop";

// Larger than any line the plug-in sends.
constexpr std::size_t kLargestMessage = 8192;

bool sendAll(int fd, std::string_view message) {
    while (true) {
        const ssize_t n = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        if (n >= 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

ReasonChannel::ReasonChannel() {
    int fds[2];
    // Datagram boundaries keep each line whole; the socket is closed on exec, so programs the
    // host may start never hold it.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return;
    readEnd_ = fds[0];
    sendEnd_ = fds[1];
    ::setenv("BRELKA_REASON_FD", std::to_string(sendEnd_).c_str(), 1);
    reader_ = std::thread([this] { read(); });
}

ReasonChannel::~ReasonChannel() {
    if (readEnd_ < 0) return;
    ::unsetenv("BRELKA_REASON_FD");
    if (sendAll(sendEnd_, kStop)) reader_.join();
    else reader_.detach();
    // The sending end stays open: the plug-in stays loaded until the process ends and may still
    // send a line, which then goes nowhere instead of to a descriptor opened since.
    ::close(readEnd_);
}

void ReasonChannel::read() {
    std::string buffer(kLargestMessage, '\0');
    while (true) {
        const ssize_t n = ::recv(readEnd_, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::string_view message(buffer.data(), static_cast<std::size_t>(n));
        if (message == kStop) break;
        receive(message);
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
    marked_.notify_all();
}

void ReasonChannel::receive(std::string_view message) {
    std::lock_guard lock(mutex_);
    if (!message.empty() && message.front() == kMark) {
        ++marksSeen_;
        marked_.notify_all();
        return;
    }
    // One message is one line; a writer that is not a socket may have run lines together.
    while (!message.empty()) {
        const std::size_t end = message.find('\n');
        const std::string_view line = message.substr(0, end);
        if (!line.empty()) {
            if (lines_.size() < kMostLines) lines_.emplace_back(line);
            else ++dropped_;
        }
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
}

std::vector<std::string> ReasonChannel::take() {
    if (readEnd_ < 0) return {};
    std::unique_lock lock(mutex_);
    const std::uint64_t mark = ++marksSent_;
    lock.unlock();
    const bool sent = sendAll(sendEnd_, std::string(1, kMark));
    lock.lock();
    if (sent) marked_.wait(lock, [&] { return marksSeen_ >= mark || closed_; });
    std::vector<std::string> out = std::move(lines_);
    lines_.clear();
    if (dropped_ > 0) {
        out.push_back("and " + std::to_string(dropped_) + " more line" + (dropped_ == 1 ? "" : "s"));
        dropped_ = 0;
    }
    return out;
}

}  // namespace fmhost
