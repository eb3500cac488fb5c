// A bitmap image (PNG, JPEG, GIF or BMP). An image made from encoded bytes keeps those bytes,
// not its pixels: the pixels are decoded when somebody draws it, and freed again once nobody
// holds them (Pixels), so images kept for later (a store's history, say) cost their compressed
// size. Images are immutable once made and shared as std::shared_ptr<const Image>, so any
// thread may hold and read one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Geometry.h"

namespace ui {

class Image {
public:
    // Decoded pixels: straight (not premultiplied) RGBA, 4 * width bytes per row, top row
    // first. Held as std::shared_ptr<const Pixels> for as long as they are drawn.
    class Pixels {
    public:
        Pixels(int width, int height, std::uint8_t* data, void (*release)(std::uint8_t*));
        ~Pixels();
        Pixels(const Pixels&) = delete;
        Pixels& operator=(const Pixels&) = delete;

        int width() const { return width_; }
        int height() const { return height_; }
        std::span<const std::uint8_t> rgba() const;

    private:
        int width_;
        int height_;
        std::uint8_t* data_;
        void (*release_)(std::uint8_t*);
    };

    // Largest image accepted, in pixels (about 16384 x 8192); bigger ones are refused before
    // any pixel memory is taken.
    static constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;
    static constexpr int kMaxSide = 1 << 15;

    // Reads PNG, JPEG, GIF (first frame) or BMP bytes. Anything else, damaged bytes, and
    // images larger than the limits above give nullptr. The bytes are decoded once in full to
    // check them, unless the header says the image is larger than `checkWithin` (the screen it
    // would be shown on): such an image can never be shown there whole, and decoding a
    // compressed "bomb" of zeros would take gigabytes, so it is taken on its header's word.
    static std::shared_ptr<const Image> decode(const void* bytes, std::size_t length,
                                               std::optional<Size> checkWithin = std::nullopt);
    // Loads "<name>.png" from `folder`; nullptr when the file is missing or undecodable.
    static std::shared_ptr<const Image> named(std::string_view name,
                                              const std::filesystem::path& folder);
    // An image from straight (not premultiplied) RGBA pixels, four bytes each, row by row.
    // nullptr when the byte count does not match the size or the size is out of range.
    static std::shared_ptr<const Image> fromPixels(int width, int height,
                                                   std::span<const std::uint8_t> rgba,
                                                   std::string description = {});

    // Size in points; images are at scale 1, so one pixel is one point.
    Size size() const { return Size{static_cast<double>(width_), static_cast<double>(height_)}; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return 1; }
    // The decoded pixels: shared with whoever else draws the image right now, else decoded
    // again from the kept bytes; nullptr when the bytes do not decode after all.
    std::shared_ptr<const Pixels> pixels() const;
    // Whether decoded pixels are in memory now (held by somebody, or owned by the image).
    bool hasPixelsInMemory() const;
    // The pixels, decoded on first use and then kept for the image's life; empty when they do
    // not decode. For images inspected as a whole and then let go (a snapshot compared with
    // its reference, a test's picture), not for images kept for later: those use pixels().
    std::span<const std::uint8_t> rgba() const;
    // A short readable text such as "<Image PNG 32x32>" or "<Image note_icon 32x32>".
    const std::string& description() const { return description_; }

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

private:
    static std::shared_ptr<const Image> decodeLabelled(const void* bytes, std::size_t length,
                                                       std::string_view label,
                                                       std::optional<Size> checkWithin);
    Image(int width, int height, std::string description);

    int width_;
    int height_;
    std::string description_;
    // Either the encoded bytes (pixels decoded on demand and cached weakly) or, for an image
    // made from pixels, the pixels themselves.
    std::vector<std::uint8_t> encoded_;
    std::shared_ptr<const Pixels> owned_;
    mutable std::mutex cacheLock_;
    mutable std::weak_ptr<const Pixels> cache_;
    mutable std::shared_ptr<const Pixels> pinned_;  // what rgba() keeps
};

}  // namespace ui
