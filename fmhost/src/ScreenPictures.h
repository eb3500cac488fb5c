// The scripted user's pictures of the screen: @snapshot writes one, @expect-snapshot compares
// the screen with a reviewed one (or writes it when updating), and counts the differences.
// Main thread only; failed() may be read from any thread.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <utility>

namespace ui {
class Window;
}  // namespace ui

namespace fmhost {

class ScreenPictures {
public:
    struct Settings {
        double scale = 2;  // pixels per point
        // Where the pictures of @expect-snapshot are looked for when their path is relative.
        std::string pictureFolder;
        // Write the pictures of @expect-snapshot from the screen instead of comparing.
        bool updatePictures = false;
    };

    // `window` may be null: then there is nothing to draw. Messages go to `err`.
    ScreenPictures(ui::Window* window, Settings settings, std::ostream& err)
        : window_(window), settings_(std::move(settings)), err_(err) {}

    // Writes the screen as a PNG, creating the folder it goes into; throws ActionError.
    void snapshot(const std::string& path);
    // Compares the screen with a reviewed picture (or writes it when updating); a difference
    // is reported with its origin and counted, and the run goes on.
    void expect(const std::string& path, const std::string& origin);
    // How many comparisons failed so far.
    int failed() const { return failed_.load(); }

private:
    ui::Window* window_;
    Settings settings_;
    std::ostream& err_;
    std::atomic<int> failed_{0};
};

}  // namespace fmhost
