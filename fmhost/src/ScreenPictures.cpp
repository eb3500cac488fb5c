/*
 * Draws the window and either saves the picture or checks it against a reviewed PNG. snapshot()
 * renders straight into a file, making its folder first. expect() renders into memory, reads the
 * reviewed picture through SnapshotComparison, and then either rewrites it (update mode) or
 * compares the two. A failed comparison is counted in failed_, reported on err_ and leaves
 * NAME.actual.png and NAME.diff.png beside the reviewed picture, while a match removes them. Both
 * methods throw ActionError when there is no window.
 */
#include "ScreenPictures.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "SnapshotComparison.h"
#include "UserActions.h"
#include "ui/Image.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace fmhost {

void ScreenPictures::snapshot(const std::string& path) {
    if (!window_) throw ActionError("there is no window to draw");
    // A picture asked for under a folder that does not exist yet gets the folder, as a
    // person saving a file would expect.
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error) throw ActionError("cannot create the folder " + parent.string() + ": " + error.message());
    }
    ui::Renderer::writePng(*window_, path, settings_.scale);
}

void ScreenPictures::expect(const std::string& file, const std::string& origin) {
    if (!window_) throw ActionError("there is no window to draw");
    std::filesystem::path path(file);
    // Only a relative path is joined to the picture folder: "shots/a.png" with folder "/s" becomes
    // "/s/shots/a.png", while an absolute path is kept as given.
    if (path.is_relative() && !settings_.pictureFolder.empty()) path = settings_.pictureFolder / path;
    path = path.lexically_normal();
    const auto screen = ui::Renderer::render(*window_, settings_.scale);
    const std::vector<std::uint8_t> pixels(screen->rgba().begin(), screen->rgba().end());
    // Beside the reviewed picture: NAME.actual.png and NAME.diff.png.
    const auto beside = [&path](const char* kind) {
        // replace_extension() with no argument drops the extension, so "shots/login.png" with kind
        // "diff" gives "shots/login.diff.png".
        auto name = path.filename().replace_extension().string() + "." + kind + ".png";
        return path.parent_path() / name;
    };
    std::error_code ignored;
    if (!path.parent_path().empty()) std::filesystem::create_directories(path.parent_path(), ignored);
    // An empty result covers both a missing file and one that cannot be decoded; the message below
    // tells the two apart by checking whether the file exists.
    const auto reviewed = SnapshotComparison::readPicture(path);
    if (settings_.updatePictures) {
        // A picture that still matches is kept as it is, so that an update leaves no churn of
        // pictures that differ only by noise.
        if (!reviewed || !SnapshotComparison(*reviewed, *screen).matches()) {
            SnapshotComparison::writePng(path, screen->pixelWidth(), screen->pixelHeight(), pixels);
            err_ << "fmhost: wrote the picture " << path.string() << std::endl;
        }
        // Side pictures left by an earlier failed run are removed, so that they do not suggest a
        // failure that the update has settled.
        std::filesystem::remove(beside("actual"), ignored);
        std::filesystem::remove(beside("diff"), ignored);
        return;
    }
    std::string problem;
    std::optional<SnapshotComparison> comparison;
    if (!reviewed) {
        problem = std::filesystem::exists(path, ignored)
                      ? "the picture " + path.string() + " cannot be read as a PNG"
                      : "there is no reviewed picture " + path.string() +
                            " (fmhost test --update writes it from the screen; review it before you keep it)";
    } else {
        comparison.emplace(*reviewed, *screen);
        if (comparison->matches()) {
            std::filesystem::remove(beside("actual"), ignored);
            std::filesystem::remove(beside("diff"), ignored);
            return;
        }
        problem = "the screen differs from " + path.string() + ": " + comparison->summary();
    }
    // Counted before the side pictures are written, so a failure to write them still counts as a
    // failed comparison.
    ++failed_;
    std::string written;
    try {
        SnapshotComparison::writePng(beside("actual"), screen->pixelWidth(), screen->pixelHeight(), pixels);
        written = "; the screen is in " + beside("actual").string();
        // A difference picture needs both pictures to be the same size; when the sizes differ,
        // only the screen itself is written.
        if (comparison && comparison->sameSize()) {
            SnapshotComparison::writePng(beside("diff"), comparison->width(), comparison->height(),
                                         comparison->diffRgba());
            written += ", the differences in red in " + beside("diff").string();
        }
    } catch (const std::exception& e) {
        // When writing fails, the exception's message takes the place of the note about the
        // written files, and the failure is still reported below.
        written = "; " + std::string(e.what());
    }
    err_ << "fmhost: " << origin << ": @expect-snapshot failed: " << problem << written << std::endl;
}

}  // namespace fmhost
