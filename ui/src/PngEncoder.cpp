/*
 * Encodes a rectangle of a Canvas, whose pixels are 32-bit alpha-red-green-blue words, into PNG
 * bytes with libpng. libpng reports errors by calling onError, which records the message in the
 * Writer and long-jumps back to the setjmp in encode. There the struct is destroyed and a
 * RenderError is thrown. Output reaches the vector through onWrite. A region with no pixel below
 * full alpha is written as RGB; any other region is written as RGBA, with colours divided back by
 * alpha.
 */
#include "ui/PngEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <string>

#include <png.h>
#include <zlib.h>

namespace ui {

namespace {

// Carries the output vector and the last error message between libpng's callbacks and encode.
struct Writer {
    std::vector<std::uint8_t>* out;
    std::string error;
};

void onError(png_structp png, png_const_charp message) {
    // libpng expects this callback not to return, hence png_longjmp; a null message becomes a
    // fixed text.
    static_cast<Writer*>(png_get_error_ptr(png))->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    writer->out->insert(writer->out->end(), data, data + length);
}

void onFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> PngEncoder::encode(const Canvas& canvas, int x, int y, int width, int height) {
    // Writing x > canvas.width - width instead of x + width avoids the sum. The size check keeps
    // row reads inside a pixels vector that is shorter than its stated size.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > canvas.width - width || y > canvas.height - height ||
        canvas.pixels.size() < static_cast<std::size_t>(canvas.width) * canvas.height) {
        throw RenderError("the region " + std::to_string(width) + " x " + std::to_string(height) + " at " +
                          std::to_string(x) + ", " + std::to_string(y) + " is not within the canvas");
    }
    // One scan picks the colour type: it stops at the first pixel whose alpha is below 255, which
    // makes the image RGBA.
    bool opaque = true;
    for (int row = 0; row < height && opaque; ++row) {
        const std::uint32_t* p = &canvas.pixels[static_cast<std::size_t>(y + row) * canvas.width + x];
        for (int i = 0; i < width; ++i)
            if ((p[i] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    const int channels = opaque ? 3 : 4;

    std::vector<std::uint8_t> bytes;
    // The reserve is only a starting guess; onWrite grows the vector as needed.
    bytes.reserve(static_cast<std::size_t>(width) * height / 4 + 1024);
    Writer writer{&bytes, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, onError, onWarning);
    if (!png) throw RenderError("PNG encoding failed: no memory");
    png_infop info = png_create_info_struct(png);
    // One row buffer, sized for the chosen channel count, is reused for every row.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width) * channels);
    // setjmp answers non-zero when onError jumps back, so both a missing info struct and any later
    // libpng error end here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        throw RenderError("PNG encoding failed: " + (writer.error.empty() ? std::string("no memory") : writer.error));
    }
    png_set_write_fn(png, &writer, onWrite, onFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Interface pictures are mostly runs of flat colour, which the fastest zlib level finds
    // without a row filter; measured, any filter cost more time than the bytes it saved.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* p = &canvas.pixels[static_cast<std::size_t>(y + row) * canvas.width + x];
        std::uint8_t* o = line.data();
        for (int i = 0; i < width; ++i) {
            const std::uint32_t v = p[i];
            const unsigned a = v >> 24;
            unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (opaque) {
                *o++ = static_cast<std::uint8_t>(r);
                *o++ = static_cast<std::uint8_t>(g);
                *o++ = static_cast<std::uint8_t>(b);
                continue;
            }
            // The colour is divided back by alpha with rounding: red 64 at alpha 128 gives (64 *
            // 255 + 64) / 128 = 128. The min caps values that would exceed 255.
            if (a != 0 && a != 0xFF) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            } else if (a == 0) {
                // A fully transparent pixel carries no colour and is written as zero.
                r = g = b = 0;
            }
            *o++ = static_cast<std::uint8_t>(r);
            *o++ = static_cast<std::uint8_t>(g);
            *o++ = static_cast<std::uint8_t>(b);
            *o++ = static_cast<std::uint8_t>(a);
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, info);
    // On success the struct is destroyed here; on error the setjmp branch does it.
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace ui
