/*
 * Compares two RGBA pictures pixel by pixel and builds a diff picture. It also has helpers that
 * write RGBA as a PNG through cairo and read a picture file through ui::Image::decode. The
 * constructor does all of the comparison: it records both sizes and stops early when they differ.
 * Otherwise it classes each pixel as same or differing and counts the differing ones against an
 * allowance that grows with the pixel count. matches(), summary() and the accessors only read what
 * the constructor stored.
 */
#include "SnapshotComparison.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "ui/Image.h"

namespace fmhost {

namespace {

// True only when each of the four RGBA channels differs by at most kChannelTolerance; with 48, 100
// against 148 passes and 100 against 149 fails.
bool close(const std::uint8_t* a, const std::uint8_t* b) {
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > SnapshotComparison::kChannelTolerance) return false;
    return true;
}

// Whether the pixel at (x, y) of `a` matches some pixel of `b` near (x, y).
bool matchesNear(const std::uint8_t* a, const std::uint8_t* b, int width, int height, int x, int y) {
    // Both buffers must be width*height*4 bytes in the same row-major layout. The search window is
    // clamped to the picture, so at a corner with kNeighbourhood 1 only 4 of the usual 9 pixels
    // are tried.
    const std::uint8_t* pixel = a + (std::size_t(y) * width + x) * 4;
    const int r = SnapshotComparison::kNeighbourhood;
    for (int ny = std::max(0, y - r); ny <= std::min(height - 1, y + r); ++ny)
        for (int nx = std::max(0, x - r); nx <= std::min(width - 1, x + r); ++nx)
            if (close(pixel, b + (std::size_t(ny) * width + nx) * 4)) return true;
    return false;
}

}  // namespace

SnapshotComparison::SnapshotComparison(const ui::Image& expected, const ui::Image& actual)
    : width_(actual.pixelWidth()),
      height_(actual.pixelHeight()),
      expectedWidth_(expected.pixelWidth()),
      expectedHeight_(expected.pixelHeight()) {
    // When the sizes differ nothing else is computed: differing_ and allowed_ stay 0, diff_ stays
    // empty, and matches() is false through sameSize_.
    sameSize_ = width_ == expectedWidth_ && height_ == expectedHeight_;
    if (!sameSize_) return;
    const std::uint8_t* e = expected.rgba().data();
    const std::uint8_t* a = actual.rgba().data();
    const std::size_t pixels = std::size_t(width_) * height_;
    // The allowance is pixels * kDifferingPerMillion / 1e6, truncated, with kMinDifferingAllowed
    // as a floor. For example, 800x600 gives 4.8, so 8 applies; 1920x1080 gives 20.
    allowed_ = std::max<std::int64_t>(kMinDifferingAllowed, std::int64_t(double(pixels) * kDifferingPerMillion / 1e6));
    diff_.resize(pixels * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = (std::size_t(y) * width_ + x) * 4;
            // A pixel passes if it is close to its twin, or if each picture's pixel has a close
            // neighbour in the other. Both directions are needed. A one-pixel line present only in
            // the expected picture has no close neighbour in the actual one, even though the
            // actual background pixel beside it finds background in the expected picture.
            const bool same = close(e + i, a + i) ||
                              (matchesNear(e, a, width_, height_, x, y) && matchesNear(a, e, width_, height_, x, y));
            std::uint8_t* out = &diff_[i];
            if (same) {
                // Matching pixels show the expected pixel's luma mapped into 180..255, so black
                // becomes 180 and white becomes 255. The layout stays visible but pale behind the
                // red.
                const int luma = (e[i] * 30 + e[i + 1] * 59 + e[i + 2] * 11) / 100;
                const auto faded = std::uint8_t(180 + luma * 75 / 255);
                out[0] = out[1] = out[2] = faded;
            } else {
                ++differing_;
                out[0] = 255;
                out[1] = out[2] = 0;
            }
            out[3] = 255;
        }
    }
}

std::string SnapshotComparison::summary() const {
    if (!sameSize_)
        return "the picture is " + std::to_string(expectedWidth_) + "x" + std::to_string(expectedHeight_) +
               " pixels, the screen " + std::to_string(width_) + "x" + std::to_string(height_);
    if (matches()) return "";
    return std::to_string(differing_) + " pixels differ (at most " + std::to_string(allowed_) + " may)";
}

void SnapshotComparison::writePng(const std::filesystem::path& path, int width, int height,
                                  const std::vector<std::uint8_t>& rgba) {
    // The buffer must hold exactly width*height*4 bytes. A mismatch throws before any surface is
    // made; this includes an empty diff from pictures of different sizes.
    if (rgba.size() != std::size_t(width) * height * 4) throw std::runtime_error("the picture has no pixels");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("the picture is too large to draw");
    }
    // Cairo needs a flush before its pixel memory is written directly and mark_dirty afterwards.
    // Rows are stride bytes apart, which can be more than width*4.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            // Cairo keeps premultiplied ARGB in native words.
            const std::uint32_t alpha = p[3];
            // Rounds to nearest: alpha 128 turns a channel of 255 into (32640+127)/255 = 128.
            const auto premultiply = [alpha](std::uint32_t c) { return (c * alpha + 127) / 255; };
            row[x] = alpha << 24 | premultiply(p[0]) << 16 | premultiply(p[1]) << 8 | premultiply(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    // The surface is destroyed before the status is checked, so a failed write still releases it.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string() + ": " + cairo_status_to_string(status));
}

std::shared_ptr<const ui::Image> SnapshotComparison::readPicture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable or empty file gives nullptr without calling the decoder; otherwise the result
    // is whatever decode returns.
    if (!in) return nullptr;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return nullptr;
    return ui::Image::decode(bytes.data(), bytes.size());
}

}  // namespace fmhost
