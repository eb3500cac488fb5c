// Where the plug-in tells the host why it refused a call. The channel is a local socket whose
// sending end the plug-in finds in BRELKA_REASON_FD; the plug-in sends one line per reason
// before its call returns. A reader thread collects the lines, and take() hands over what has
// come since the previous take(), so that each calculation gets the reasons of its own calls.
//
// Owned by the run; take() is called from the calculation thread, between calculations. When
// the socket cannot be made, the channel stays silent and take() answers nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fmhost {

class ReasonChannel {
public:
    // Makes the socket, starts the reader and sets BRELKA_REASON_FD; the plug-in must be
    // loaded after this.
    ReasonChannel();
    ~ReasonChannel();
    ReasonChannel(const ReasonChannel&) = delete;
    ReasonChannel& operator=(const ReasonChannel&) = delete;

    // The lines the plug-in has sent since the last call, in order. Many lines are cut short:
    // the last one then says how many more there were.
    std::vector<std::string> take();

    // The most lines kept for one calculation.
    static constexpr std::size_t kMostLines = 100;

private:
    void read();
    void receive(std::string_view message);

    int readEnd_ = -1;
    int sendEnd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable marked_;
    std::vector<std::string> lines_;
    std::size_t dropped_ = 0;
    std::uint64_t marksSent_ = 0;
    std::uint64_t marksSeen_ = 0;
    bool closed_ = false;
};

}  // namespace fmhost
