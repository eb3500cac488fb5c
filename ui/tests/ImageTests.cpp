// Screen profiles and image decoding: what the host can choose, and what bytes become images.
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "ui/Image.h"
#include "ui/Screen.h"

namespace {

using ui::Image;
using ui::Screen;
using ui::ScreenProfile;
using ui::UserInterfaceIdiom;

// Each case parses a profile string and checks its size, idiom and keyboard height. The custom WxH
// cases show that the idiom follows the shorter side: 768x1024 has 768 and is pad, while 1024x767
// has 767 and is phone. A custom profile takes the keyboard height of its idiom: 398 for pad, 336
// for phone.
TEST(ScreenProfileTest, ParsesNamedAndCustomProfiles) {
    struct Case {
        const char* text;
        double width, height;
        UserInterfaceIdiom idiom;
        double keyboard;
    };
    const Case cases[] = {
        {"ipad", 1024, 768, UserInterfaceIdiom::pad, 398},
        {"iphone", 390, 844, UserInterfaceIdiom::phone, 336},
        {"1366x1024", 1366, 1024, UserInterfaceIdiom::pad, 398},
        {"768x1024", 768, 1024, UserInterfaceIdiom::pad, 398},   // shorter side exactly 768
        {"1024x767", 1024, 767, UserInterfaceIdiom::phone, 336},  // one point short of it
        {"320x480", 320, 480, UserInterfaceIdiom::phone, 336},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags every failure in this iteration with the case's text, so a failing row
        // can be told apart from the others.
        SCOPED_TRACE(c.text);
        auto profile = ScreenProfile::parse(c.text);
        // ASSERT_TRUE returns from the whole test on the first string that fails to parse, so the
        // dereferences below never touch an empty optional.
        ASSERT_TRUE(profile.has_value());
        EXPECT_EQ(profile->size, (ui::Size{c.width, c.height}));
        EXPECT_EQ(profile->idiom, c.idiom);
        EXPECT_EQ(profile->keyboardHeight, c.keyboard);
    }
}

// The list pins down the grammar. Names are exact and lower-case. There may be no whitespace or
// sign around or before a number. The separator is a lower-case x between exactly two positive
// decimal integers, with no exponent. Values too large, whether twenty digits or 100001, are
// refused rather than wrapped or clamped.
TEST(ScreenProfileTest, RefusesMalformedProfiles) {
    for (const char* text : {"", "IPAD", "ipad ", "x", "100x", "x100", "0x100", "-5x100",
                             "100x100x100", "1e3x100", "100X100", "99999999999999999999x1",
                             "100001x100", " 100x100", "+100x100"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ScreenProfile::parse(text).has_value());
    }
}

// setProfile with a string answers whether it parsed. A bad string must leave the iphone profile
// set just before fully in place: bounds, idiom and keyboard height.
TEST(ScreenTest, InvalidProfileLeavesScreenUnchanged) {
    Screen& screen = Screen::main();
    ASSERT_TRUE(screen.setProfile("iphone"));
    EXPECT_FALSE(screen.setProfile("bogus"));
    EXPECT_EQ(screen.bounds(), ui::Rect(0, 0, 390, 844));
    EXPECT_EQ(screen.idiom(), UserInterfaceIdiom::phone);
    EXPECT_EQ(screen.keyboardHeight(), 336);
    // The ScreenProfile overload is used to put the shared Screen::main() back on the ipad
    // profile, so later tests start from it.
    screen.setProfile(ScreenProfile::ipad());
    EXPECT_EQ(screen.bounds(), ui::Rect(0, 0, 1024, 768));
    EXPECT_FALSE(screen.reduceTransparency());
}

// Reads on one thread while another switches profiles never see a torn profile.
TEST(ScreenTest, ReadsDuringChangesSeeWholeProfiles) {
    Screen& screen = Screen::main();
    // stop is atomic, so the reading loop sees the writer's final store without a data race.
    std::atomic<bool> stop{false};
    // The writer alternates between the two named profiles 20000 times while the main thread keeps
    // reading.
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            screen.setProfile(i % 2 ? ScreenProfile::ipad() : ScreenProfile::iphone());
        }
        stop = true;
    });
    int torn = 0;
    while (!stop) {
        // profile() answers a copy. A copy that mixed fields of the two profiles would equal
        // neither of them, which is what the count records.
        ScreenProfile p = screen.profile();
        bool pad = p == ScreenProfile::ipad();
        bool phone = p == ScreenProfile::iphone();
        // The bool converts to 0 or 1, so torn counts the reads that matched neither profile.
        torn += !(pad || phone);
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    // The writer's last iteration, i = 19999, is odd and so already sets ipad. This call keeps the
    // ending profile fixed even if the loop count changes.
    screen.setProfile(ScreenProfile::ipad());
}

// PNG bytes of a width x height image, every pixel `rgba`, written by Cairo.
std::vector<unsigned char> pngBytes(int width, int height, uint32_t argb) {
    // In ARGB32 each pixel is one native 32-bit word, so the argb value is stored unchanged. The
    // stride is in bytes and may exceed width * 4, so it is divided by 4 and used as the row step.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    int stride = cairo_image_surface_get_stride(surface) / 4;
    // Flushing before writing straight into the surface's memory, and marking it dirty afterwards,
    // is the order Cairo requires for direct pixel access.
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            data[y * stride + x] = argb;
        }
    }
    cairo_surface_mark_dirty(surface);
    std::vector<unsigned char> out;
    // The capture-less lambda converts to the C function pointer Cairo expects. It appends each
    // chunk to the vector passed as closure, and returning success lets the write continue.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* bytes, unsigned int length) {
            auto* v = static_cast<std::vector<unsigned char>*>(closure);
            v->insert(v->end(), bytes, bytes + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    return out;
}

// A 1-bit BMP: small on disk however large the picture, so huge sizes are cheap to make.
std::vector<unsigned char> monochromeBmp(int32_t width, int32_t height, bool writePixels = true) {
    // Rows of 1-bit pixels are padded to whole 32-bit words. For a width of 33, (33 + 31) / 32 = 2
    // words, which is 8 bytes per row.
    uint32_t rowBytes = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
    // With writePixels false, the file is header only: its declared dimensions have no pixel data
    // behind them, which the refusal cases rely on.
    uint32_t pixelBytes = writePixels ? rowBytes * static_cast<uint32_t>(height) : 0;
    // The pixel data starts after the 14-byte file header, the 40-byte info header and two 4-byte
    // palette entries.
    uint32_t offset = 14 + 40 + 8;
    std::vector<unsigned char> b(offset + pixelBytes, 0);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    // The total file size goes at offset 2, and the pixel data offset at 10.
    put32(2, offset + pixelBytes);
    put32(10, offset);
    // The info header size, 40, goes at 14, then width, a positive height, and a plane count of 1
    // at 26.
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 1);  // bits per pixel
    put32(34, pixelBytes);
    put32(46, 2);  // palette entries
    // Palette: 0 black, 1 white (blue, green, red, reserved).
    b[58] = b[59] = b[60] = 255;
    if (writePixels) {
        // 0xFF sets every bit, so each pixel selects palette entry 1. The padding bits are set as
        // well.
        std::fill(b.begin() + offset, b.end(), 0xFF);  // all white
    }
    return b;
}

// The same in the old OS/2 layout: a 12-byte header with 16-bit fields, 3-byte palette.
std::vector<unsigned char> os2MonochromeBmp(uint16_t width, uint16_t height) {
    // The pixel data starts after the 14-byte file header, the 12-byte OS/2 header and two 3-byte
    // palette entries.
    uint32_t rowBytes = ((width + 31u) / 32u) * 4u;
    uint32_t offset = 14 + 12 + 6;
    // Filling with 0xFF makes every pixel bit set and also leaves the second palette entry white.
    std::vector<unsigned char> b(offset + rowBytes * height, 0xFF);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    // The two reserved fields must be zeroed explicitly, because the 0xFF fill would otherwise
    // leave them set.
    put16(6, 0);
    put16(8, 0);
    put32(10, offset);
    // A header size of 12 marks the OS/2 layout. Width and height follow as 16-bit fields at 18
    // and 20, then planes at 22 and bits per pixel at 24.
    put32(14, 12);
    put16(18, width);
    put16(20, height);
    put16(22, 1);
    put16(24, 1);
    b[26] = b[27] = b[28] = 0;  // black, then white
    return b;
}

// Decoded pixels are straight RGBA bytes in order, so the word 0xFF336699 comes back as 0x33,
// 0x66, 0x99, 0xFF. The description names the format and size.
TEST(ImageTest, DecodesPngWithSizeAndPixels) {
    auto bytes = pngBytes(3, 2, 0xFF336699);  // opaque
    auto image = Image::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (ui::Size{3, 2}));
    EXPECT_EQ(image->scale(), 1);
    ASSERT_EQ(image->pixels()->rgba().size(), 3u * 2 * 4);
    EXPECT_EQ(image->pixels()->rgba()[0], 0x33);
    EXPECT_EQ(image->pixels()->rgba()[1], 0x66);
    EXPECT_EQ(image->pixels()->rgba()[2], 0x99);
    EXPECT_EQ(image->pixels()->rgba()[3], 0xFF);
    EXPECT_EQ(image->description(), "<Image PNG 3x2>");
}

std::vector<unsigned char> jpegBytes(int width, int height) {
    // Three bytes per pixel give RGB. i * 37, cut to a byte, varies the content so the encoder has
    // more than a flat colour to work on.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>(i * 37);
    }
    std::vector<unsigned char> out;
    stbi_write_jpg_to_func(
        [](void* closure, void* data, int size) {
            auto* v = static_cast<std::vector<unsigned char>*>(closure);
            auto* bytes = static_cast<unsigned char*>(data);
            v->insert(v->end(), bytes, bytes + size);
        },
        &out, width, height, 3, pixels.data(), 90);
    return out;
}

// count must not exceed bytes.size(). The helper makes the truncated inputs below.
std::vector<unsigned char> firstBytes(const std::vector<unsigned char>& bytes, size_t count) {
    return std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(count));
}

// Both BMP layouts must be reported as "BMP". The 33-wide one needs two words per row, so row
// padding is exercised.
TEST(ImageTest, DecodesEachFormat) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        double width, height;
    };
    const Case cases[] = {
        {"PNG", pngBytes(7, 5, 0xFF102030), 7, 5},
        {"JPEG", jpegBytes(9, 4), 9, 4},
        {"BMP", monochromeBmp(33, 3), 33, 3},
        {"BMP", os2MonochromeBmp(12, 7), 12, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::decode(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (ui::Size{c.width, c.height}));
        EXPECT_EQ(image->description(), std::string("<Image ") + c.name + " " +
                                            std::to_string(int(c.width)) + "x" +
                                            std::to_string(int(c.height)) + ">");
    }
}

// An 8000x8000 1-bit BMP holds only 1000 * 8000 bytes of pixels, yet it decodes to 256,000,000
// RGBA bytes. back() is the last pixel's alpha.
TEST(ImageTest, DecodesTheLargestSupportedPictures) {
    auto bytes = monochromeBmp(8000, 8000);
    auto image = Image::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (ui::Size{8000, 8000}));
    EXPECT_EQ(image->pixels()->rgba().back(), 255);
}

TEST(ImageTest, RefusesWhatIsNotAnImage) {
    auto png = pngBytes(16, 16, 0xFF000000);
    auto jpeg = jpegBytes(16, 16);
    auto bmp = monochromeBmp(64, 64);
    std::vector<unsigned char> random(4096);
    // A fixed seed makes the "random" bytes the same on every run.
    std::mt19937 generator(7);
    for (auto& byte : random) {
        byte = static_cast<unsigned char>(generator());
    }
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Inputs range from no bytes, through cut-off files of each format, to headers whose
    // dimensions are zero, too large or unbacked by pixel data. Every one must answer nullptr.
    const Case cases[] = {
        {"empty", {}},
        {"random", random},
        {"signature only", std::vector<unsigned char>(png.begin(), png.begin() + 8)},
        {"truncated png", firstBytes(png, png.size() / 2)},
        {"truncated jpeg", firstBytes(jpeg, jpeg.size() - 2)},
        {"truncated bmp", firstBytes(bmp, bmp.size() - 1)},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        // Headers that claim sizes no picture has; refused before any pixel memory is taken.
        {"bmp 100000 x 100000", monochromeBmp(100000, 100000, false)},
        {"bmp 30000 x 30000", monochromeBmp(30000, 30000, false)},
        {"bmp 0 x 10", monochromeBmp(0, 10, false)},
        {"bmp 10 x 10 without pixels", monochromeBmp(10, 10, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Image::decode(c.bytes.data(), c.bytes.size()), nullptr);
    }
    // A null pointer with a nonzero length is refused too, rather than read.
    EXPECT_EQ(Image::decode(nullptr, 100), nullptr);
}

// named finds "dot" through the file dot.png, and the description carries the name instead of the
// format. The following are all refused: a missing file, an undecodable file, an empty name, a
// path that climbs out with .. (even one leading back into the same folder), and a folder that
// does not exist.
TEST(ImageTest, NamedImagesComeFromTheFolder) {
    auto folder = std::filesystem::temp_directory_path() / "ui_image_named_test";
    std::filesystem::create_directories(folder);
    auto bytes = pngBytes(5, 4, 0xFFFFFFFF);
    {
        // Each ofstream is a temporary, so its file is written and closed at the end of its
        // statement, before Image::named reads it.
        std::ofstream(folder / "dot.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        std::ofstream(folder / "broken.png") << "not a png";
    }
    auto dot = Image::named("dot", folder);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size(), (ui::Size{5, 4}));
    EXPECT_EQ(dot->description(), "<Image dot 5x4>");
    EXPECT_EQ(Image::named("missing", folder), nullptr);
    EXPECT_EQ(Image::named("broken", folder), nullptr);
    EXPECT_EQ(Image::named("", folder), nullptr);
    EXPECT_EQ(Image::named("../ui_image_named_test/dot", folder), nullptr);
    EXPECT_EQ(Image::named("dot", folder / "nowhere"), nullptr);
    // Removing the folder keeps repeated runs from seeing stale files.
    std::filesystem::remove_all(folder);
}

// The byte count must be exactly width * height * 4. 2x2 needs 16 bytes and passes, with index 15
// its last byte. 2x3 needs 24 and is refused, and a 0x0 image is refused even with matching empty
// data.
TEST(ImageTest, FromPixelsChecksTheByteCount) {
    std::vector<uint8_t> pixels(2 * 2 * 4, 9);
    auto image = Image::fromPixels(2, 2, pixels);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels()->rgba()[15], 9);
    EXPECT_EQ(Image::fromPixels(2, 3, pixels), nullptr);
    EXPECT_EQ(Image::fromPixels(0, 0, {}), nullptr);
}

}  // namespace
