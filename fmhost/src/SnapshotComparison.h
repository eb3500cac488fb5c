// Compares a drawn screen with a reviewed picture, the way a person comparing the two would:
// anti-aliasing noise (small colour changes, edges that moved by less than a pixel) passes; a
// control that moved, changed or went missing does not. Plain value; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace fmhost {

class SnapshotComparison {
public:
    // A pixel whose colour channels all lie within this of the other picture's matches it.
    static constexpr int kChannelTolerance = 48;
    // A pixel that does not match its twin still matches when it matches a neighbour within
    // this many pixels, and its twin matches one of its own: an edge drawn a little aside.
    static constexpr int kNeighbourhood = 1;
    // How many pixels in a million may differ before the pictures count as different, and at
    // least this many in any picture.
    static constexpr double kDifferingPerMillion = 10;
    static constexpr int kMinDifferingAllowed = 8;

    SnapshotComparison(const ui::Image& expected, const ui::Image& actual);

    bool matches() const { return sameSize_ && differing_ <= allowed_; }
    bool sameSize() const { return sameSize_; }
    // Pixels that differ beyond the tolerance.
    std::int64_t differingPixels() const { return differing_; }
    // A sentence saying how the pictures differ ("" when they match).
    std::string summary() const;
    // The reviewed picture faded to grey with the differing pixels in red, as straight RGBA
    // (empty when the sizes differ).
    const std::vector<std::uint8_t>& diffRgba() const { return diff_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Writes straight RGBA pixels as a PNG file. Throws std::runtime_error.
    static void writePng(const std::filesystem::path& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba);
    // Reads a PNG (or any picture the toolkit decodes); nullptr when unreadable.
    static std::shared_ptr<const ui::Image> readPicture(const std::filesystem::path& path);

private:
    bool sameSize_ = false;
    int width_ = 0;
    int height_ = 0;
    int expectedWidth_ = 0;
    int expectedHeight_ = 0;
    std::int64_t differing_ = 0;
    std::int64_t allowed_ = 0;
    std::vector<std::uint8_t> diff_;
};

}  // namespace fmhost
