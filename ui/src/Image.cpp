/*
 * Keeps an image as its encoded bytes and decodes them to RGBA pixels on demand, or holds pixels
 * the caller supplied. decodeLabelled is the path for bytes: it names the format from the
 * signature, refuses cut-off BMP and JPEG data, and reads the size from the header, refusing sizes
 * beyond kMaxSide or kMaxPixels. It then stores a copy of the bytes and, when the size fits
 * checkWithin, decodes once to prove they decode. pixels() reuses a weakly cached decode guarded
 * by cacheLock_, so pixels live only while someone holds them, and rgba() pins one decode for
 * good. fromPixels instead owns a copied buffer outright.
 */
#include "ui/Image.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Only formats with a signature: a format without one (TGA) would turn random bytes into a
// "picture".
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

namespace ui {

namespace {

// Names the format from its leading bytes, checking the length before each comparison so short
// input is never read past n. A null answer makes decodeLabelled refuse the bytes. Two bytes "BM"
// are already enough to answer BMP; whether the rest is there is judged later by looksComplete.
const char* formatOf(const unsigned char* b, std::size_t n) {
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
        return "PNG";
    }
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        return "JPEG";
    }
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
        return "GIF";
    }
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') {
        return "BMP";
    }
    return nullptr;
}

// Reads four bytes as an unsigned little-endian value, the byte order of the BMP header fields;
// the caller must make sure four bytes exist at b.
std::uint32_t little32(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The decoder reads past the end of short input as zeros and would turn a cut-off file into a
// partly black picture. These checks catch the cut-offs it cannot notice itself; PNG and GIF
// carry their own checks.
bool looksComplete(const char* format, const unsigned char* b, std::size_t n) {
    if (std::strcmp(format, "BMP") == 0) {
        // Uncompressed rows start at the pixel offset and must all be there.
        if (n < 26) {
            return false;
        }
        auto little16 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
        };
        // The pixel data offset, taken from byte 10; it is held in 64 bits so adding the row total
        // below cannot wrap.
        std::uint64_t offset = little32(b + 10);
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint32_t bits = 0;
        if (little32(b + 14) == 12) {  // the old OS/2 header: 16-bit fields
            width = static_cast<std::int32_t>(little16(18));
            height = static_cast<std::int32_t>(little16(20));
            bits = little16(24);
        } else {
            // In the larger headers, width and height are 32-bit fields at bytes 18 and 22 and the
            // bit count sits at byte 28, so 30 bytes are needed before any of them is read.
            if (n < 30) {
                return false;
            }
            width = static_cast<std::int32_t>(little32(b + 18));
            height = static_cast<std::int32_t>(little32(b + 22));
            bits = little16(28);
        }
        // A zero or negative width, a zero height or a zero bit count cannot be sized, so the data
        // is refused instead.
        if (width <= 0 || height == 0 || bits == 0) {
            return false;
        }
        // A negative height marks rows stored top-down; only its magnitude counts rows.
        std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
        // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, and (72 + 31) / 32
        // * 4 gives 12 bytes.
        std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        // Worked example: offset 54 with two 12-byte rows needs at least 78 bytes of input.
        return offset + rowBytes * rows <= n;
    }
    if (std::strcmp(format, "JPEG") == 0) {
        // The end-of-image marker; after the entropy-coded data an 0xFF 0xD9 pair is nothing else.
        for (std::size_t i = n - 1; i > 2; --i) {
            if (b[i - 1] == 0xFF && b[i] == 0xD9) {
                return true;
            }
        }
        return false;
    }
    return true;
}

// The product is formed in 64 bits, so 100000 x 100000 is compared as ten billion rather than
// wrapping; zero and negative sides are refused first.
bool sizeAllowed(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
               Image::kMaxPixels;
}

// Produces text such as "<Image PNG 640x480>", kept as the image's description.
std::string describe(std::string_view what, int width, int height) {
    return "<Image " + std::string(what) + " " + std::to_string(width) + "x" +
           std::to_string(height) + ">";
}

// Each Pixels is given one of these two release functions. One frees buffers from the stb decoder
// and the other frees buffers from new[]; a buffer must be paired with the function matching where
// it came from.
void freeDecoded(std::uint8_t* data) { stbi_image_free(data); }
void freeCopied(std::uint8_t* data) { delete[] data; }

}  // namespace

// Pixels takes over data; the destructor hands it to release_ exactly once.
Image::Pixels::Pixels(int width, int height, std::uint8_t* data, void (*release)(std::uint8_t*))
    : width_(width), height_(height), data_(data), release_(release) {}

Image::Pixels::~Pixels() { release_(data_); }

std::span<const std::uint8_t> Image::Pixels::rgba() const {
    // The length is width * height * 4, computed in size_t, matching the four channels the decoder
    // is asked for.
    return {data_, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4};
}

namespace {

// Decodes encoded bytes whose header was already checked; nullptr when they do not decode.
std::shared_ptr<const Image::Pixels> decodePixels(const std::vector<std::uint8_t>& bytes) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 4 channels makes every image come out as RGBA whatever it stores; channels only
    // receives the stored count.
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) return nullptr;
    // The decoded dimensions are checked too, not only the header's, before the buffer reaches
    // Pixels.
    if (!sizeAllowed(width, height)) {
        stbi_image_free(pixels);
        return nullptr;
    }
    try {
        return std::make_shared<const Image::Pixels>(width, height, pixels, freeDecoded);
    } catch (const std::bad_alloc&) {
        stbi_image_free(pixels);
        return nullptr;
    }
}

}  // namespace

Image::Image(int width, int height, std::string description)
    : width_(width), height_(height), description_(std::move(description)) {}

Image::~Image() = default;

// Owned pixels need no lock. Otherwise the weak cache is read under cacheLock_, and on a miss the
// bytes are decoded while the lock is still held, so concurrent callers wait instead of decoding
// twice. The result is cached only weakly and is freed when the last holder lets go. A failed
// decode caches an empty pointer and is tried again on the next call.
std::shared_ptr<const Image::Pixels> Image::pixels() const {
    if (owned_) return owned_;
    const std::lock_guard<std::mutex> hold(cacheLock_);
    if (auto cached = cache_.lock()) return cached;
    auto decoded = decodePixels(encoded_);
    cache_ = decoded;
    return decoded;
}

// The span must outlive this call, so the first successful decode is kept in pinned_ from then on.
// pixels() runs before cacheLock_ is taken because it takes the same lock itself. A failed decode
// leaves pinned_ empty and answers an empty span.
std::span<const std::uint8_t> Image::rgba() const {
    if (owned_) return owned_->rgba();
    auto pixels = this->pixels();
    const std::lock_guard<std::mutex> hold(cacheLock_);
    if (!pinned_) pinned_ = std::move(pixels);
    return pinned_ ? pinned_->rgba() : std::span<const std::uint8_t>();
}

// Never decodes; true while the pixels are owned or while some holder keeps the cached decode
// alive.
bool Image::hasPixelsInMemory() const {
    if (owned_) return true;
    const std::lock_guard<std::mutex> hold(cacheLock_);
    return !cache_.expired();
}

std::shared_ptr<const Image> Image::decode(const void* bytes, std::size_t length,
                                           std::optional<Size> checkWithin) {
    // With no label, the description names the format.
    return decodeLabelled(bytes, length, {}, checkWithin);
}

std::shared_ptr<const Image> Image::decodeLabelled(const void* bytes, std::size_t length,
                                                   std::string_view label,
                                                   std::optional<Size> checkWithin) {
    // Null and empty input is refused, and so are lengths above INT32_MAX, because the stb calls
    // take the length as int.
    if (bytes == nullptr || length == 0 || length > static_cast<std::size_t>(INT32_MAX)) {
        return nullptr;
    }
    auto data = static_cast<const unsigned char*>(bytes);
    const char* format = formatOf(data, length);
    // Bytes with no known signature, or cut off, never reach the decoder.
    if (format == nullptr || !looksComplete(format, data, length)) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The header alone says how big the image is; refuse absurd sizes before decoding.
    if (!stbi_info_from_memory(data, static_cast<int>(length), &width, &height, &channels) ||
        !sizeAllowed(width, height)) {
        return nullptr;
    }
    try {
        // An empty label falls back to the format name, e.g. "<Image PNG 16x16>".
        auto image = std::shared_ptr<Image>(
            new Image(width, height, describe(label.empty() ? format : label, width, height)));
        // The bytes are copied so the caller's buffer need not outlive the call; every later
        // decode reads this copy.
        image->encoded_.assign(data, data + length);
        // Without checkWithin every image is test-decoded. With it, only images that fit inside it
        // are: a checkWithin of 100x100 skips the test for a 200x50 image, whose bytes are first
        // decoded when its pixels are asked for.
        const bool checkable = !checkWithin || (width <= checkWithin->width && height <= checkWithin->height);
        if (checkable) {
            // Decoded once to be sure the bytes hold a whole picture; the pixels are kept only
            // while somebody draws them.
            const auto pixels = decodePixels(image->encoded_);
            // A failed decode, or one whose size disagrees with the header, refuses the image; the
            // test pixels are released when pixels leaves scope.
            if (!pixels || pixels->width() != width || pixels->height() != height) return nullptr;
        }
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<const Image> Image::named(std::string_view name,
                                          const std::filesystem::path& folder) {
    // A name holding a slash or a NUL is refused, so it stays one file name inside folder. The
    // two-character view is needed to include the NUL in the search set.
    if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return nullptr;
    }
    try {
        // ".png" is appended, so the name is given without an extension.
        std::ifstream file(folder / (std::string(name) + ".png"), std::ios::binary);
        if (!file) {
            return nullptr;
        }
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        // Passing nullopt means a file is always test-decoded before an Image is answered.
        return decodeLabelled(bytes.data(), bytes.size(), name, std::nullopt);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<const Image> Image::fromPixels(int width, int height,
                                               std::span<const std::uint8_t> rgba,
                                               std::string description) {
    // The buffer must hold exactly width * height * 4 bytes; 2x3 needs 24.
    if (!sizeAllowed(width, height) ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return nullptr;
    }
    try {
        auto copy = std::make_unique<std::uint8_t[]>(rgba.size());
        std::memcpy(copy.get(), rgba.data(), rgba.size());
        auto pixels = std::make_shared<const Pixels>(width, height, copy.get(), freeCopied);
        // The unique_ptr gives up the buffer only after make_shared has succeeded. A bad_alloc
        // thrown there still frees the copy.
        copy.release();
        if (description.empty()) {
            description = describe("bitmap", width, height);
        }
        auto image = std::shared_ptr<Image>(new Image(width, height, std::move(description)));
        // With owned_ set, pixels() and rgba() skip the cache entirely.
        image->owned_ = std::move(pixels);
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace ui
