// Shared pieces of the store and frame tests: a fixture that starts every test from the store
// of a freshly loaded plug-in, and small image files made in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "store/Plugin.h"
#include "ui/Screen.h"

namespace brelka {

class PluginTestApi {
public:
    static void reset() { Plugin::resetAll(); }
};

namespace testing {

// The committed icons, found from this file's place in the source tree.
inline std::filesystem::path resourceFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "resources";
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PluginTestApi::reset();
        ::setenv("BRELKA_BUNDLE", resourceFolder().c_str(), 1);
        ui::Screen::main().setProfile(ui::ScreenProfile::ipad());
    }
    void TearDown() override {
        PluginTestApi::reset();
        ::unsetenv("BRELKA_BUNDLE");
    }
};

// A PNG file around deflated image data `zlib`: 8 bits per channel, grey (colour type 0) or
// RGBA (6).
inline std::vector<unsigned char> pngFile(std::uint32_t width, std::uint32_t height, unsigned char colourType,
                                          const std::vector<unsigned char>& zlib) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<unsigned char>(data.size() >> shift));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<unsigned char>(crc >> shift));
    };
    std::vector<unsigned char> header;
    for (std::uint32_t v : {width, height}) {
        for (int shift : {24, 16, 8, 0}) header.push_back(static_cast<unsigned char>(v >> shift));
    }
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return out;
}

// A PNG of width x height pixels, all of one colour, with uncompressed ("stored") deflate
// blocks: valid for every decoder.
inline std::vector<unsigned char> pngBytes(std::uint32_t width, std::uint32_t height,
                                           std::uint32_t rgba = 0x336699FF) {
    std::vector<unsigned char> raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int shift : {24, 16, 8, 0}) raw.push_back(static_cast<unsigned char>(rgba >> shift));
        }
    }
    std::vector<unsigned char> zlib = {0x78, 0x01};
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<unsigned char>(n));
        zlib.push_back(static_cast<unsigned char>(n >> 8));
        zlib.push_back(static_cast<unsigned char>(~n));
        zlib.push_back(static_cast<unsigned char>(~n >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
        if (last) break;
    }
    const auto adler = static_cast<std::uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size())));
    for (int shift : {24, 16, 8, 0}) zlib.push_back(static_cast<unsigned char>(adler >> shift));
    return pngFile(width, height, 6, zlib);
}

// A grey PNG of side x side pixels, all zero, deflated: a few hundred kilobytes that decode
// to side² bytes and more (11585 x 11585: 130 KB of file, 537 MB as RGBA pixels).
inline std::vector<unsigned char> bombPngBytes(std::uint32_t side) {
    std::vector<unsigned char> zlib(1 << 16);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::vector<unsigned char> row(side + 1, 0);  // filter byte, then the pixels
    std::size_t written = 0;
    for (std::uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        stream.next_in = last ? nullptr : row.data();
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            if (zlib.size() - written < 4096) zlib.resize(zlib.size() * 2);
            stream.next_out = zlib.data() + written;
            stream.avail_out = static_cast<uInt>(zlib.size() - written);
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            written = zlib.size() - stream.avail_out;
        } while (stream.avail_in > 0 || (last && stream.avail_out == 0));
    }
    deflateEnd(&stream);
    zlib.resize(written);
    return pngFile(side, side, 0, zlib);
}

}  // namespace testing
}  // namespace brelka
