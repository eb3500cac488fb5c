// Pictures for the live preview: the fast PNG writer gives back exactly the pixels of the
// region it was asked for (opaque and translucent), refuses regions outside the canvas, and a
// blur whose backdrop changed is blurred again rather than taken from the last drawing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/BlurView.h"
#include "ui/Image.h"
#include "ui/PngEncoder.h"
#include "ui/Renderer.h"
#include "ui/View.h"

namespace {

using namespace ui;

// The pixel at (x, y) of a decoded picture as straight RGBA.
std::vector<int> pixel(const Image& image, int x, int y) {
    const auto p = image.rgba().subspan((static_cast<size_t>(y) * image.pixelWidth() + x) * 4, 4);
    return {p[0], p[1], p[2], p[3]};
}

TEST(PngEncoderTest, ARegionDecodesToExactlyItsPixels) {
    Canvas canvas{5, 4, std::vector<std::uint32_t>(20)};
    for (int i = 0; i < 20; ++i) canvas.pixels[i] = 0xFF000000u | (i * 10u) << 16 | (255u - i) << 8 | 7u;
    struct Case {
        int x, y, w, h;
    };
    for (const Case c : {Case{0, 0, 5, 4}, Case{1, 2, 3, 2}, Case{4, 3, 1, 1}}) {
        const auto png = PngEncoder::encode(canvas, c.x, c.y, c.w, c.h);
        const auto image = Image::decode(png.data(), png.size());
        ASSERT_TRUE(image);
        ASSERT_EQ(image->pixelWidth(), c.w);
        ASSERT_EQ(image->pixelHeight(), c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int i = (c.y + y) * 5 + c.x + x;
                EXPECT_EQ(pixel(*image, x, y), (std::vector<int>{i * 10, 255 - i, 7, 255})) << x << "," << y;
            }
    }
}

TEST(PngEncoderTest, TranslucentPixelsAreUnpremultiplied) {
    // Half-transparent pure red, premultiplied: 0x80800000; and fully transparent.
    const Canvas canvas{2, 1, {0x80800000u, 0x00000000u}};
    const auto png = PngEncoder::encode(canvas);
    const auto image = Image::decode(png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(pixel(*image, 0, 0), (std::vector<int>{255, 0, 0, 128}));
    EXPECT_EQ(pixel(*image, 1, 0)[3], 0);
}

TEST(PngEncoderTest, RegionsOutsideTheCanvasAreRefused) {
    const Canvas canvas{4, 4, std::vector<std::uint32_t>(16, 0xFF000000u)};
    struct Case {
        int x, y, w, h;
    };
    for (const Case c : {Case{0, 0, 0, 4}, Case{-1, 0, 2, 2}, Case{3, 0, 2, 1}, Case{0, 3, 1, 2}, Case{0, 0, 5, 5}})
        EXPECT_THROW(PngEncoder::encode(canvas, c.x, c.y, c.w, c.h), RenderError) << c.x << "," << c.y;
    const Canvas torn{4, 4, std::vector<std::uint32_t>(3)};
    EXPECT_THROW(PngEncoder::encode(torn), RenderError);
}

TEST(RendererBlurTest, ABlurFollowsItsBackdropAcrossDrawings) {
    auto root = std::make_shared<View>(Rect(0, 0, 80, 60));
    root->setBackgroundColor(Color::white());
    auto behind = std::make_shared<View>(Rect(0, 0, 80, 60));
    behind->setBackgroundColor(Color::rgb255(255, 0, 0));
    root->addSubview(behind);
    root->addSubview(std::make_shared<BlurView>(BlurStyle::light, Rect(10, 10, 60, 40)));
    const Canvas red = Renderer::renderCanvas(*root, 2);
    // The same tree drawn again gives the same picture.
    EXPECT_EQ(Renderer::renderCanvas(*root, 2).pixels, red.pixels);
    behind->setBackgroundColor(Color::rgb255(0, 0, 255));
    const Canvas blue = Renderer::renderCanvas(*root, 2);
    const std::uint32_t centre = blue.pixels[static_cast<size_t>(60) * blue.width + 80];
    EXPECT_GT(centre & 0xFF, 200u) << std::hex << centre;          // blue shows through
    EXPECT_LT((centre >> 16) & 0xFF, 120u) << std::hex << centre;  // no red is left
    // And back: the first picture again, exactly.
    behind->setBackgroundColor(Color::rgb255(255, 0, 0));
    EXPECT_EQ(Renderer::renderCanvas(*root, 2).pixels, red.pixels);
}

}  // namespace
