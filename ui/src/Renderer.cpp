/*
 * Draws a View tree with Cairo onto an ARGB32 canvas, whole or, through FrameRenderer, only within
 * damaged pixel rectangles. draw sizes and clears the canvas, applies the scale and hands the root
 * to TreePainter. TreePainter recurses through the subviews, drawing shadow, background, content,
 * subviews, separators, scroll indicator and border, and groups translucent views. In a partial
 * drawing it skips views outside the rectangles and fails when it cannot match a whole drawing;
 * FrameRenderer then draws whole. Blur views reuse a per-thread cache of their last blurred
 * backdrop. Renderer turns a whole drawing into an Image, PNG bytes, a Canvas or a file.
 */
#include "ui/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include <cairo.h>

#include "TextEngine.h"
#include "TextPainter.h"
#include "ui/BlurView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/View.h"

namespace ui {

namespace {

using detail::TextLayout;
using detail::TextPainter;

// The platform's tint: carets and default controls.
constexpr Color kTint = Color::rgb255(0, 122, 255);
// Fixed colours for a text field's placeholder, a field's border and an off switch's border.
constexpr Color kPlaceholder = Color::rgb255(199, 199, 205);
constexpr Color kFieldBorder = Color::rgb255(204, 204, 204);
constexpr Color kSwitchOffBorder = Color::rgb255(229, 229, 234);

// Holds one surface reference and destroys it on leaving scope, so early returns and exceptions
// release it.
struct CairoSurface {
    cairo_surface_t* s;
    explicit CairoSurface(cairo_surface_t* surface) : s(surface) {}
    ~CairoSurface() { cairo_surface_destroy(s); }
    CairoSurface(const CairoSurface&) = delete;
    CairoSurface& operator=(const CairoSurface&) = delete;
};

// Creates a context on the surface and destroys it on leaving scope; declared after the surface it
// draws on, so it goes first.
struct CairoContext {
    cairo_t* cr;
    explicit CairoContext(cairo_surface_t* surface) : cr(cairo_create(surface)) {}
    ~CairoContext() { cairo_destroy(cr); }
    CairoContext(const CairoContext&) = delete;
    CairoContext& operator=(const CairoContext&) = delete;
};

// Colour components are fractions, and alpha multiplies the colour's own: a 0.5-alpha colour
// painted at 0.5 paints at 0.25.
void setColor(cairo_t* cr, Color c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

// The radius is capped at half the shorter side, so 40 on an 80x30 rectangle becomes 15, giving a
// capsule. Zero, negative and NaN radii fail r > 0 and give a plain rectangle. Each arc adds one
// corner, starting from the top-right.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    if (!(r > 0)) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Pixels per point at the current transformation.
double deviceScale(cairo_t* cr) {
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    // Gives the length of one user unit along x, in device pixels: 2 on a 2x canvas, with any
    // transform scale multiplied in. The 1e-6 floor keeps the callers' 1 / ds divisions finite.
    return std::max(std::hypot(dx, dy), 1e-6);
}

// One box-blur pass over each channel of an image surface, horizontally then vertically,
// with running sums (edges repeat the border pixel). Three passes approach a Gaussian.
void boxBlur(cairo_surface_t* surface, int radius) {
    if (radius < 1) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // An A8 surface has one byte per pixel; any other format is treated as four.
    const int channels = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8 ? 1 : 4;
    if (!data || w <= 0 || h <= 0) return;
    const int span = 2 * radius + 1;
    // Each row or column is copied out first, because results are written back in place while the
    // running sum still needs the old values.
    std::vector<unsigned char> line(static_cast<size_t>(std::max(w, h)) * channels);
    auto pass = [&](int count, int length, auto at) {
        for (int k = 0; k < count; ++k) {
            for (int i = 0; i < length; ++i) {
                std::memcpy(&line[static_cast<size_t>(i) * channels], at(k, i), channels);
            }
            for (int c = 0; c < channels; ++c) {
                // Clamping the index repeats the edge pixel beyond both ends.
                auto px = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, length - 1)) * channels + c]; };
                int sum = 0;
                // The first window is centred on pixel 0: with radius 1 it sums px(-1), px(0) and
                // px(1), where px(-1) is pixel 0 again.
                for (int i = -radius; i <= radius; ++i) sum += px(i);
                for (int i = 0; i < length; ++i) {
                    at(k, i)[c] = static_cast<unsigned char>(sum / span);
                    // The window slides one place by adding the pixel entering it and removing the
                    // one leaving; each average is truncated by integer division.
                    sum += px(i + radius + 1) - px(i - radius);
                }
            }
        }
    };
    // Rows are blurred first, then columns. Addresses go through the stride because rows may be
    // padded.
    pass(h, w, [&](int y, int x) { return data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels; });
    pass(w, h, [&](int x, int y) { return data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels; });
    cairo_surface_mark_dirty(surface);
}

// An image's pixels as a premultiplied Cairo surface, averaged down by whole factors while
// the image is more than twice the pixels it is drawn at (an 8000 x 8000 photo in a 100 point
// view needs no 256 MB copy).
cairo_surface_t* imageSurface(const Image::Pixels& image, double drawnWidth, double drawnHeight) {
    const int iw = image.width();
    const int ih = image.height();
    int factor = 1;
    if (drawnWidth > 0 && drawnHeight > 0) {
        // The factor is half the ratio of image pixels to drawn pixels, floored, taken on the less
        // reduced axis. A 1000-pixel side drawn at 240 gives floor(4.17 / 2) = 2. The surface then
        // gets 500 pixels, still more than twice the drawn size.
        factor = static_cast<int>(std::floor(std::min(iw / drawnWidth, ih / drawnHeight) / 2));
        factor = std::max(factor, 1);
    }
    // Pixels left over when a side is not a multiple of the factor are dropped, and a side never
    // shrinks below 1.
    const int w = std::max(iw / factor, 1);
    const int h = std::max(ih / factor, 1);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A failed surface is still answered; the caller checks its status and destroys it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto rgba = image.rgba();
    const size_t rowBytes = static_cast<size_t>(iw) * 4;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = y * factor; sy < std::min((y + 1) * factor, ih); ++sy) {
                for (int sx = x * factor; sx < std::min((x + 1) * factor, iw); ++sx) {
                    const std::uint8_t* p = rgba.data() + static_cast<size_t>(sy) * rowBytes + static_cast<size_t>(sx) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++n;
                }
            }
            n = std::max(n, 1);
            // Each channel is averaged over the block, then multiplied by the averaged alpha,
            // since Cairo's ARGB32 stores colour that way. Red 200 at alpha 128 stores (200 * 128
            // + 127) / 255 = 100.
            const unsigned a = sum[3] / n;
            auto pre = [&](unsigned v) { return (v / n * a + 127) / 255; };
            // One native 32-bit word per pixel, with alpha in the top byte and blue in the low
            // byte.
            row[x] = (a << 24) | (pre(sum[0]) << 16) | (pre(sum[1]) << 8) | pre(sum[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool isEmptyRect(const Rect& r) {
    // The negated comparisons make NaN sizes count as empty.
    return !(r.size.width > 0) || !(r.size.height > 0);
}

bool contains(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// Walks a view tree on one Cairo context. At each step the current transformation maps the view's
// content to canvas pixels. Each painter serves one drawing. failed_ can only become true when
// clip_ is set, and once true it stops all further drawing.
class TreePainter {
public:
    // With `clip`, only those pixel rectangles are drawn, and views wholly outside them are
    // skipped; failed() then says whether the drawing could not be made exactly so.
    TreePainter(cairo_t* cr, cairo_surface_t* canvas, const std::vector<PixelRect>* clip = nullptr)
        : cr_(cr), canvas_(canvas), clip_(clip) {}

    bool failed() const { return failed_; }

    void drawView(View& view) {
        // Once failed, the rest of the tree is skipped, because the caller will draw everything
        // again.
        if (failed_) return;
        // !(alpha > 0) also skips a NaN alpha.
        if (view.isHidden() || !(view.alpha() > 0)) return;
        const double scale = view.transformScale();
        // A zero or non-finite scale would give Cairo a matrix it cannot invert, so nothing is
        // drawn.
        if (!(std::abs(scale) > 0) || !std::isfinite(scale)) return;
        const Rect bounds = view.bounds();
        const double w = bounds.width();
        const double h = bounds.height();
        // Geometry that is not a number, or absurdly large, draws nothing rather than
        // putting Cairo into an error state for the rest of the tree.
        constexpr double kFar = 1e7;
        for (double v : {w, h, bounds.x(), bounds.y(), view.center().x, view.center().y}) {
            if (!(std::abs(v) < kFar)) return;
        }
        if (w < 0 || h < 0) return;
        cairo_save(cr_);
        // The view scales about its centre. The three steps move to the centre in the parent's
        // content coordinates, scale, and move back by half the size, so (0, 0) becomes the view's
        // top-left corner.
        cairo_translate(cr_, view.center().x, view.center().y);
        cairo_scale(cr_, scale, scale);
        cairo_translate(cr_, -w / 2, -h / 2);
        // The clip test needs the view's own transformation, so it comes after the translations
        // and must restore before returning.
        if (clip_ && !touchesClip(view.subtreeExtent(), bounds)) {
            cairo_restore(cr_);
            return;
        }
        // Whether the view's own drawing (not its subviews') reaches the pixels being drawn.
        const bool own = !clip_ || touchesClip(view.drawingExtent(), bounds);

        // A translucent view is drawn into a group and painted once at its alpha, so its
        // background and subviews do not show through each other.
        const bool group = view.alpha() < 1;
        if (group) cairo_push_group(cr_);
        const Layer& layer = std::as_const(view).layer();
        // The shadow goes down before the background, so the background covers its inner part.
        if (own && !layer.masksToBounds && layer.shadowOpacity > 0 && view.backgroundColor().a > 0) {
            drawShadow(layer, w, h);
        }
        if (own && view.backgroundColor().a > 0) {
            roundedRect(cr_, 0, 0, w, h, layer.cornerRadius);
            setColor(cr_, view.backgroundColor());
            cairo_fill(cr_);
        }
        // This save holds the masksToBounds clip, which covers the content, subviews, separators
        // and scroll indicator but not the border.
        cairo_save(cr_);
        if (layer.masksToBounds) {
            roundedRect(cr_, 0, 0, w, h, layer.cornerRadius);
            cairo_clip(cr_);
        }
        if (own) drawContent(view, w, h);
        cairo_save(cr_);
        // Subviews are placed in this view's bounds coordinates, so a bounds origin other than
        // zero shifts all of them.
        cairo_translate(cr_, -bounds.x(), -bounds.y());
        for (const auto& sub : view.subviews()) {
            if (sub) drawView(*sub);
        }
        // Separators share the subviews' shifted coordinates and come after the rows, so they lie
        // on top.
        if (auto* table = dynamic_cast<TableView*>(&view); table && own) drawSeparators(*table);
        cairo_restore(cr_);
        if (auto* scroll = dynamic_cast<ScrollView*>(&view); scroll && own) {
            // A fading indicator changes with time alone: it asks to be drawn again.
            if (drawScrollIndicator(*scroll, w, h)) scroll->setNeedsContentDisplay();
        }
        cairo_restore(cr_);
        // The border is stroked after the clip is gone and inset by half its width, so the whole
        // stroke lies inside the bounds. Width 2 on a 100-wide view strokes a 98-wide path
        // starting at x 1.
        if (own && layer.borderWidth > 0) {
            const double bw = layer.borderWidth;
            roundedRect(cr_, bw / 2, bw / 2, w - bw, h - bw, layer.cornerRadius - bw / 2);
            cairo_set_line_width(cr_, bw);
            setColor(cr_, layer.borderColor);
            cairo_stroke(cr_);
        }
        if (group) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, view.alpha());
        }
        cairo_restore(cr_);
    }

private:
    // Whether `extent` (in the view's bounds coordinates, the current transformation being the
    // view's content) reaches any of the pixel rectangles being drawn.
    bool touchesClip(const Rect& extent, const Rect& bounds) const {
        // Subtracting the bounds origin puts the extent in the coordinates the current
        // transformation maps from. The four corners are mapped to device pixels and boxed, which
        // stays right under scaling. The overlap test is strict, so a rectangle that only shares
        // an edge does not touch.
        if (isEmptyRect(extent)) return false;
        double xs[4] = {extent.minX() - bounds.x(), extent.maxX() - bounds.x(), extent.minX() - bounds.x(),
                        extent.maxX() - bounds.x()};
        double ys[4] = {extent.minY() - bounds.y(), extent.minY() - bounds.y(), extent.maxY() - bounds.y(),
                        extent.maxY() - bounds.y()};
        for (int i = 0; i < 4; ++i) cairo_user_to_device(cr_, &xs[i], &ys[i]);
        const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
        const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
        for (const PixelRect& r : *clip_)
            if (x0 < r.x + r.width && r.x < x1 && y0 < r.y + r.height && r.y < y1) return true;
        return false;
    }

    // Records what the view drew beyond its bounds (`ink`, in its content's coordinates), so
    // that a change to it marks that too. A partial drawing whose view now reaches further
    // than before cannot have cleared what it reaches: it fails, and is made whole instead.
    void drewInk(View& view, Rect ink, double w, double h) {
        const Rect bounds = view.bounds();
        Rect overflow;
        // overflow stays empty while the ink fits the w x h box; otherwise it is the ink moved
        // into bounds coordinates.
        if (!contains(Rect(0, 0, w, h), ink)) overflow = Rect(ink.x() + bounds.x(), ink.y() + bounds.y(), ink.width(), ink.height());
        // In a partial drawing, a changed overflow fails the drawing unless the drawing extent
        // covers it. The new overflow is recorded either way.
        if (clip_ && !(overflow == view.drawnOverflow()) && !contains(view.drawingExtent(), overflow)) failed_ = true;
        view.setDrawnOverflow(overflow);
    }

    void drawContent(View& view, double w, double h) {
        // Only the first matching cast draws, so this order decides for a view that is more than
        // one of these types; any other view draws no content.
        if (auto* label = dynamic_cast<Label*>(&view)) {
            drawLabel(*label, w, h);
        } else if (auto* button = dynamic_cast<Button*>(&view)) {
            drawButton(*button, w, h);
        } else if (auto* control = dynamic_cast<Switch*>(&view)) {
            drawSwitch(*control, w, h);
        } else if (auto* field = dynamic_cast<TextField*>(&view)) {
            drawTextField(*field, w, h);
        } else if (auto* text = dynamic_cast<TextView*>(&view)) {
            drawTextView(*text, w, h);
        } else if (auto* image = dynamic_cast<ImageView*>(&view)) {
            drawImage(*image, w, h);
        } else if (auto* blur = dynamic_cast<BlurView*>(&view)) {
            drawBlur(*blur, w, h);
        }
    }

    // A soft shadow of the view's rounded rectangle: the shape drawn into an alpha mask at
    // device resolution, blurred, and painted in the shadow colour at the shadow offset.
    void drawShadow(const Layer& layer, double w, double h) {
        const double ds = deviceScale(cr_);
        // NaN or infinite radii count as 0, and others are clamped to 0..1000. The pad leaves room
        // for the blur to spread: radius 10 gives 21.
        const double radius = std::isfinite(layer.shadowRadius) ? std::clamp(layer.shadowRadius, 0.0, 1000.0) : 0;
        const double pad = std::ceil(radius * 2) + 1;
        // The mask is sized in device pixels: a 100x40 view at scale 2 with pad 21 gives 284x164.
        const double mwd = std::ceil((w + 2 * pad) * ds);
        const double mhd = std::ceil((h + 2 * pad) * ds);
        // A mask above kMaxPixels, or a non-finite offset, draws no shadow; the negated comparison
        // also catches NaN sizes.
        if (!(mwd * mhd <= static_cast<double>(Renderer::kMaxPixels)) || !std::isfinite(layer.shadowOffset.width) ||
            !std::isfinite(layer.shadowOffset.height)) {
            return;
        }
        const int mw = static_cast<int>(mwd);
        const int mh = static_cast<int>(mhd);
        CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh));
        if (cairo_surface_status(mask.s) != CAIRO_STATUS_SUCCESS) return;
        {
            CairoContext m(mask.s);
            cairo_scale(m.cr, ds, ds);
            roundedRect(m.cr, pad, pad, w, h, layer.cornerRadius);
            cairo_set_source_rgba(m.cr, 0, 0, 0, 1);
            cairo_fill(m.cr);
        }
        // The shadow radius reads as a Gaussian of half that deviation; three box passes of
        // this width come close to it.
        const double sigma = radius / 2 * ds;
        // Radius 10 at scale 2 gives sigma 10, and sqrt(401) / 2 is about 10.01, so the box radius
        // is 10.
        const int box = static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2));
        for (int i = 0; i < 3; ++i) boxBlur(mask.s, box);
        cairo_save(cr_);
        // The mask is painted in device-pixel units. The translation puts its origin pad points up
        // and left of the view, moved by the offset, and the 1 / ds scale undoes the mask's own
        // scaling.
        cairo_translate(cr_, layer.shadowOffset.width - pad, layer.shadowOffset.height - pad);
        cairo_scale(cr_, 1 / ds, 1 / ds);
        setColor(cr_, layer.shadowColor, std::clamp(layer.shadowOpacity, 0.0, 1.0));
        cairo_mask_surface(cr_, mask.s, 0, 0);
        cairo_restore(cr_);
    }

    // What lies behind the view on the canvas, blurred, then the style's tint over it.
    void drawBlur(const BlurView& view, double w, double h) {
        // This save holds the rounded clip; every exit below restores it.
        cairo_save(cr_);
        roundedRect(cr_, 0, 0, w, h, view.layer().cornerRadius);
        cairo_clip(cr_);
        double x0 = 0, y0 = 0, x1 = w, y1 = h;
        double xs[4] = {0, w, 0, w}, ys[4] = {0, 0, h, h};
        // The view's corners in device space, rounded outward and clamped to the canvas, give the
        // pixel region behind it.
        for (int i = 0; i < 4; ++i) cairo_user_to_device(cr_, &xs[i], &ys[i]);
        const int cw = cairo_image_surface_get_width(canvas_);
        const int ch = cairo_image_surface_get_height(canvas_);
        x0 = std::clamp(std::floor(*std::min_element(xs, xs + 4)), 0.0, double(cw));
        x1 = std::clamp(std::ceil(*std::max_element(xs, xs + 4)), 0.0, double(cw));
        y0 = std::clamp(std::floor(*std::min_element(ys, ys + 4)), 0.0, double(ch));
        y1 = std::clamp(std::ceil(*std::max_element(ys, ys + 4)), 0.0, double(ch));
        // Blurring at a quarter of the resolution is four times smoother per pass and
        // sixteen times cheaper; the result is scaled back up with bilinear filtering.
        constexpr int kDown = 4;
        // A region 203 pixels wide is blurred at ceil(50.75) = 51 pixels.
        const int sw = static_cast<int>(std::ceil((x1 - x0) / kDown));
        const int sh = static_cast<int>(std::ceil((y1 - y0) / kDown));
        if (sw > 0 && sh > 0) {
            // Flushed so that reading the canvas bytes sees everything Cairo has drawn so far.
            cairo_surface_flush(canvas_);
            // Six device pixels per point at quarter resolution: at scale 2, lround(3) = 3, and
            // never less than 1.
            const int box = std::max(1, static_cast<int>(std::lround(6 * deviceScale(cr_) / kDown)));
            // A partial drawing may only reuse the cached blur. A whole drawing looks the blur up
            // and, on a miss, stores the backdrop for keepBlur.
            cairo_surface_t* blurred =
                clip_ ? unchangedBlur(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                                      static_cast<int>(y1), box)
                      : cachedBlur(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                                   static_cast<int>(y1), box);
            if (clip_ && !blurred) {
                // What lies under the blur changed: only a whole drawing can blur it again.
                failed_ = true;
                cairo_restore(cr_);
                return;
            }
            if (!blurred) {
                CairoSurface small(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh));
                if (cairo_surface_status(small.s) == CAIRO_STATUS_SUCCESS) {
                    {
                        CairoContext s(small.s);
                        cairo_scale(s.cr, 1.0 / kDown, 1.0 / kDown);
                        // The region is drawn at quarter scale with PAD extend, so the edges
                        // repeat instead of fading to transparent.
                        cairo_set_source_surface(s.cr, canvas_, -x0, -y0);
                        cairo_pattern_set_filter(cairo_get_source(s.cr), CAIRO_FILTER_GOOD);
                        cairo_pattern_set_extend(cairo_get_source(s.cr), CAIRO_EXTEND_PAD);
                        cairo_paint(s.cr);
                    }
                    // About 20 points of blur, as the platform's dark material.
                    for (int i = 0; i < 3; ++i) boxBlur(small.s, box);
                    // Scaled back up once, with bilinear filtering, into a picture of the
                    // region that later drawings can paint as it is.
                    CairoSurface large(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(x1 - x0),
                                                                  static_cast<int>(y1 - y0)));
                    if (cairo_surface_status(large.s) == CAIRO_STATUS_SUCCESS) {
                        CairoContext l(large.s);
                        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(small.s);
                        cairo_matrix_t m;
                        cairo_matrix_init_scale(&m, 1.0 / kDown, 1.0 / kDown);
                        cairo_pattern_set_matrix(pattern, &m);
                        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
                        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
                        // SOURCE replaces instead of blending, so the large surface holds exactly
                        // the scaled-up blur.
                        cairo_set_operator(l.cr, CAIRO_OPERATOR_SOURCE);
                        cairo_set_source(l.cr, pattern);
                        cairo_paint(l.cr);
                        cairo_pattern_destroy(pattern);
                        cairo_surface_flush(large.s);
                        // keepBlur answers its own reference, apart from the cache's, so
                        // destroying large at the end of this scope leaves both alive.
                        blurred = keepBlur(large.s);
                    }
                }
            }
            if (blurred) {
                // CairoSurface takes over the answered reference; the cache keeps its own.
                CairoSurface large(blurred);
                cairo_save(cr_);
                // The blur is painted in device space at the region's pixel origin, still inside
                // the rounded clip set above.
                cairo_identity_matrix(cr_);
                cairo_set_source_surface(cr_, large.s, x0, y0);
                cairo_paint(cr_);
                cairo_restore(cr_);
            }
        }
        Color tint;
        // The tint is painted over the whole clipped view, even when the region behind it was
        // empty.
        switch (view.style()) {
        case BlurStyle::dark: tint = Color{0.11, 0.11, 0.11, 0.73}; break;
        case BlurStyle::light: tint = Color{1, 1, 1, 0.3}; break;
        case BlurStyle::extraLight: tint = Color{0.97, 0.97, 0.97, 0.8}; break;
        case BlurStyle::regular: tint = Color{1, 1, 1, 0.55}; break;
        }
        setColor(cr_, tint);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    // The last blur drawn on this thread, with the canvas pixels it was made from: a screen
    // whose backdrop has not changed (a dialog being typed into) reuses it instead of blurring
    // again. The pixels are compared in full, so the picture is the same as without it.
    struct BlurCache {
        // A cache entry is identified by the region, the box radius and the canvas stride.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0, box = 0, stride = 0;
        std::vector<unsigned char> source;
        // The cache's own reference, released when the thread ends.
        cairo_surface_t* blurred = nullptr;
        ~BlurCache() {
            if (blurred) cairo_surface_destroy(blurred);
        }
    };
    static BlurCache& blurCache() {
        // Each thread has its own cache, so painters on different threads never share it.
        thread_local BlurCache cache;
        return cache;
    }

    // The region's pixels of the canvas, row after row.
    std::vector<unsigned char> canvasRegion(int x0, int y0, int x1, int y1) const {
        // Rows are copied tightly packed at four bytes per pixel, dropping the canvas's stride
        // padding. The only caller passes a region that is not empty.
        const unsigned char* data = cairo_image_surface_get_data(canvas_);
        const int stride = cairo_image_surface_get_stride(canvas_);
        const size_t row = static_cast<size_t>(x1 - x0) * 4;
        std::vector<unsigned char> out(row * static_cast<size_t>(y1 - y0));
        for (int y = y0; y < y1; ++y)
            std::memcpy(&out[row * static_cast<size_t>(y - y0)], data + static_cast<size_t>(y) * stride + x0 * 4, row);
        return out;
    }

    // A new reference to the cached blur of this region when the canvas under it is unchanged,
    // or nothing (and the region's pixels are remembered for keepBlur).
    cairo_surface_t* cachedBlur(int x0, int y0, int x1, int y1, int box) {
        BlurCache& cache = blurCache();
        const int stride = cairo_image_surface_get_stride(canvas_);
        // A hit needs the same region, box and stride, and then byte-equal pixels across the whole
        // region.
        const bool same = cache.blurred && cache.x0 == x0 && cache.y0 == y0 && cache.x1 == x1 && cache.y1 == y1 &&
                          cache.box == box && cache.stride == stride;
        const unsigned char* data = cairo_image_surface_get_data(canvas_);
        const size_t row = static_cast<size_t>(x1 - x0) * 4;
        if (same) {
            bool equal = true;
            for (int y = y0; y < y1 && equal; ++y)
                equal = std::memcmp(&cache.source[row * static_cast<size_t>(y - y0)],
                                    data + static_cast<size_t>(y) * stride + x0 * 4, row) == 0;
            // The answered reference is the caller's to destroy.
            if (equal) return cairo_surface_reference(cache.blurred);
        }
        // On a miss, the old blur is dropped and the region's current pixels are remembered, so
        // the keepBlur that follows pairs the new blur with them.
        if (cache.blurred) cairo_surface_destroy(cache.blurred);
        cache.blurred = nullptr;
        cache.x0 = x0, cache.y0 = y0, cache.x1 = x1, cache.y1 = y1, cache.box = box, cache.stride = stride;
        cache.source = canvasRegion(x0, y0, x1, y1);
        return nullptr;
    }

    // For a partial drawing: a new reference to the cached blur of this region when the pixels
    // just drawn under it, within the rectangles being drawn, are those it was made from (the
    // rest of the canvas is the last drawing's, unchanged); otherwise nothing.
    cairo_surface_t* unchangedBlur(int x0, int y0, int x1, int y1, int box) const {
        const BlurCache& cache = blurCache();
        const int stride = cairo_image_surface_get_stride(canvas_);
        // Any difference in the key answers nothing, which fails the partial drawing.
        if (!cache.blurred || cache.x0 != x0 || cache.y0 != y0 || cache.x1 != x1 || cache.y1 != y1 ||
            cache.box != box || cache.stride != stride)
            return nullptr;
        const unsigned char* data = cairo_image_surface_get_data(canvas_);
        const size_t row = static_cast<size_t>(x1 - x0) * 4;
        // Only pixels inside both a clip rectangle and the region are compared, since only those
        // were just drawn. A clip spanning x 0..50 against a region spanning 40..200 compares
        // columns 40..50.
        for (const PixelRect& r : *clip_) {
            const int rx0 = std::max(r.x, x0), rx1 = std::min(r.x + r.width, x1);
            const int ry0 = std::max(r.y, y0), ry1 = std::min(r.y + r.height, y1);
            if (rx0 >= rx1 || ry0 >= ry1) continue;
            const size_t length = static_cast<size_t>(rx1 - rx0) * 4;
            for (int y = ry0; y < ry1; ++y) {
                const unsigned char* was = &cache.source[row * static_cast<size_t>(y - y0) + static_cast<size_t>(rx0 - x0) * 4];
                if (std::memcmp(was, data + static_cast<size_t>(y) * stride + static_cast<size_t>(rx0) * 4, length) != 0)
                    return nullptr;
            }
        }
        return cairo_surface_reference(cache.blurred);
    }

    // Keeps `blurred` as the blur of the region cachedBlur last remembered; answers a new
    // reference to it.
    static cairo_surface_t* keepBlur(cairo_surface_t* blurred) {
        // Adds two references: one kept by the cache and one for the caller to release.
        BlurCache& cache = blurCache();
        if (cache.blurred) cairo_surface_destroy(cache.blurred);
        cache.blurred = cairo_surface_reference(blurred);
        return cairo_surface_reference(blurred);
    }

    void drawLabel(Label& label, double w, double h) {
        if (label.text().empty()) {
            // An empty label records its bounds as ink, which clears any overflow noted before.
            drewInk(label, Rect(0, 0, w, h), w, h);
            return;
        }
        const Font font(label.font().name, label.font().size);
        // The 0.01 slack absorbs rounding: height 40 with 20-point lines fits 2. At least one line
        // is always allowed.
        const int fit = static_cast<int>(std::clamp(std::floor((h + 0.01) / font.lineHeight()), 1.0, 100000.0));
        // numberOfLines 0 means as many lines as fit.
        const int lines = label.numberOfLines() == 0 ? fit : std::min(label.numberOfLines(), fit);
        const bool ellipsis = label.lineBreakMode() != LineBreakMode::clip;
        const TextLayout layout = TextPainter::layout(label.text(), font, w, lines, ellipsis);
        // Labels centre their text vertically.
        const double top = (h - layout.height()) / 2;
        TextPainter::draw(cr_, layout, 0, top, w, label.textAlignment(), label.textColor());
        // The ink spans the bounds and every line's aligned extent, so a line wider than w widens
        // it.
        double left = 0, right = w;
        for (const detail::TextLine& line : layout.lines) {
            const double x = TextPainter::alignedLeft(line.width, line.rightToLeft, 0, w, label.textAlignment());
            left = std::min(left, x);
            right = std::max(right, x + line.width);
        }
        drewInk(label, Rect(left, std::min(top, 0.0), right - left, std::max(top + layout.height(), h) - std::min(top, 0.0)), w, h);
    }

    void drawButton(Button& button, double w, double h) {
        double alpha = 1;
        // A disabled button draws at 0.35 even when highlighted.
        if (!button.isEnabled()) alpha = 0.35;
        else if (button.isHighlighted()) alpha = 0.3;
        struct Piece {
            TextLayout layout;
            Color color;
            bool underline;
            double size;
        };
        std::vector<Piece> pieces;
        // An attributed title lays each run out on one unwrapped line and places the runs side by
        // side.
        if (auto attributed = button.currentAttributedTitle(); attributed && !attributed->empty()) {
            for (const TextRun& run : attributed->runs) {
                const Font font(run.font.name, run.font.size);
                pieces.push_back({TextPainter::layout(run.text, font, detail::kNoWrap, 1, false),
                                  run.color, run.underline, font.pointSize()});
            }
        } else {
            const std::string title = button.currentTitle();
            if (title.empty()) {
                drewInk(button, Rect(0, 0, w, h), w, h);
                return;
            }
            const Font font(button.titleFont().name, button.titleFont().size);
            pieces.push_back({TextPainter::layout(title, font, w, 1), button.currentTitleColor(),
                              false, font.pointSize()});
        }
        // total sums the run widths. baseline and lineHeight take the largest values, so runs of
        // different sizes share one baseline.
        double total = 0, baseline = 0, lineHeight = 0;
        for (const Piece& p : pieces) {
            if (!p.layout.lines.empty()) total += p.layout.lines.front().width;
            baseline = std::max(baseline, p.layout.baseline);
            lineHeight = std::max(lineHeight, p.layout.lineHeight);
        }
        double x = 0;
        switch (button.contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::center: x = (w - total) / 2; break;
        case ContentHorizontalAlignment::right: x = w - total; break;
        case ContentHorizontalAlignment::left:
        case ContentHorizontalAlignment::fill: break;
        }
        const double y = (h - lineHeight) / 2 + baseline;
        const double inkTop = std::min((h - lineHeight) / 2, 0.0);
        // The ink reaches a quarter line height below the centred line. With h 44 and lineHeight
        // 20 that is 37, so the bounds' 44 is kept.
        drewInk(button, Rect(std::min(x, 0.0), inkTop, std::max(x + total, w) - std::min(x, 0.0),
                             std::max((h + lineHeight) / 2 + lineHeight * 0.25, h) - inkTop),
                w, h);
        for (const Piece& p : pieces) {
            if (p.layout.lines.empty()) continue;
            const detail::TextLine& line = p.layout.lines.front();
            const Color color{p.color.r, p.color.g, p.color.b, p.color.a * alpha};
            TextPainter::drawLine(cr_, line, x, y, color);
            if (p.underline) {
                // The underline is a sixteenth of the point size thick but never thinner than one
                // device pixel, drawn 0.12 of the size below the baseline.
                const double thickness = std::max(p.size / 16, 1 / deviceScale(cr_));
                cairo_rectangle(cr_, x, y + p.size * 0.12, line.width, thickness);
                setColor(cr_, color);
                cairo_fill(cr_);
            }
            x += line.width;
        }
    }

    void drawSwitch(const Switch& control, double w, double h) {
        // A disabled switch draws everything at half alpha.
        const double alpha = control.isEnabled() ? 1 : 0.5;
        roundedRect(cr_, 0, 0, w, h, h / 2);
        if (control.isOn()) {
            setColor(cr_, control.onTintColor(), alpha);
            cairo_fill(cr_);
        } else {
            setColor(cr_, Color::white(), alpha);
            cairo_fill_preserve(cr_);
            cairo_new_path(cr_);
            // The border path is inset by 1, so the 2-point stroke lies inside the track.
            roundedRect(cr_, 1, 1, w - 2, h - 2, h / 2 - 1);
            cairo_set_line_width(cr_, 2);
            setColor(cr_, kSwitchOffBorder, alpha);
            cairo_stroke(cr_);
        }
        // The knob keeps a 2-point margin: with h 31 it is 27 across, centred at x 15.5 when off.
        const double d = h - 4;
        const double cx = control.isOn() ? w - 2 - d / 2 : 2 + d / 2;
        const double cy = h / 2;
        // The knob's soft shadow: two faint discs below it.
        for (auto [dy, grow, a] : {std::tuple{2.0, 1.0, 0.08}, std::tuple{1.0, 0.5, 0.1}}) {
            cairo_arc(cr_, cx, cy + dy, d / 2 + grow, 0, 2 * M_PI);
            cairo_set_source_rgba(cr_, 0, 0, 0, a * alpha);
            cairo_fill(cr_);
        }
        cairo_arc(cr_, cx, cy, d / 2, 0, 2 * M_PI);
        setColor(cr_, Color::white(), alpha);
        cairo_fill_preserve(cr_);
        cairo_set_line_width(cr_, 0.5);
        cairo_set_source_rgba(cr_, 0, 0, 0, 0.06 * alpha);
        cairo_stroke(cr_);
    }

    void drawTextField(const TextField& field, double w, double h) {
        double inset = 0;
        // Each border style draws its frame and sets the inset that the text keeps from both
        // sides.
        switch (field.borderStyle()) {
        case TextBorderStyle::roundedRect:
            roundedRect(cr_, 0.25, 0.25, w - 0.5, h - 0.5, 5);
            setColor(cr_, Color::white());
            cairo_fill_preserve(cr_);
            cairo_set_line_width(cr_, 0.5);
            setColor(cr_, kFieldBorder);
            cairo_stroke(cr_);
            inset = 7;
            break;
        case TextBorderStyle::line:
            // Strokes on half-point coordinates make a 1-point line cover whole pixels at scale 1.
            cairo_rectangle(cr_, 0.5, 0.5, w - 1, h - 1);
            cairo_set_line_width(cr_, 1);
            setColor(cr_, Color::black());
            cairo_stroke(cr_);
            inset = 4;
            break;
        case TextBorderStyle::bezel:
            cairo_rectangle(cr_, 0.5, 0.5, w - 1, h - 1);
            cairo_set_line_width(cr_, 1);
            setColor(cr_, Color::rgb255(150, 150, 150));
            cairo_stroke(cr_);
            inset = 4;
            break;
        case TextBorderStyle::none: break;
        }
        const double textWidth = std::max(w - 2 * inset, 0.0);
        const Font font(field.font().name, field.font().size);
        const std::string shown = field.displayText();
        const bool placeholder = shown.empty();
        const std::string& text = placeholder ? field.placeholder() : shown;
        // The text is laid out on one unwrapped line; the clip below hides whatever exceeds the
        // field.
        const TextLayout layout = TextPainter::layout(text, font, detail::kNoWrap, 1, false);
        const double lineWidth = layout.lines.empty() ? 0 : layout.lines.front().width;
        const bool rightToLeft = !layout.lines.empty() && layout.lines.front().rightToLeft;
        double x = TextPainter::alignedLeft(lineWidth, rightToLeft, inset, textWidth, field.textAlignment());
        // While editing, a text longer than the field shows its end, where the caret is: the
        // right end, or the left end of a right-to-left text.
        if (field.isEditing() && !placeholder && lineWidth > textWidth) {
            x = rightToLeft ? inset : inset + textWidth - lineWidth;
        }
        const double top = (h - font.lineHeight()) / 2;
        cairo_save(cr_);
        cairo_rectangle(cr_, inset, 0, textWidth, h);
        cairo_clip(cr_);
        if (!layout.lines.empty()) {
            TextPainter::drawLine(cr_, layout.lines.front(), x, top + layout.baseline,
                                  placeholder ? kPlaceholder : field.textColor());
        }
        cairo_restore(cr_);
        if (field.isEditing()) {
            // The caret goes at the logical end of the text. For a placeholder it goes at the left
            // edge of the text area, or its centre or right edge under those alignments.
            double caretX = placeholder ? inset : rightToLeft ? x : x + lineWidth;
            if (placeholder && field.textAlignment() == TextAlignment::center) caretX = inset + textWidth / 2;
            if (placeholder && field.textAlignment() == TextAlignment::right) caretX = inset + textWidth;
            // The caret is 2 points wide: at the right edge it stays inside the field.
            drawCaret(std::max(std::min(caretX, w - inset - 2), inset), (h - font.lineHeight()) / 2, font.lineHeight());
        }
    }

    void drawTextView(const TextView& view, double w, double h) {
        const double left = TextView::kInsetLeft;
        const double width = std::max(w - TextView::kInsetLeft - TextView::kInsetRight, 0.0);
        // The height left for text inside the top and bottom insets.
        const double visible = h - TextView::kInsetTop - TextView::kInsetBottom;
        const Font font(view.font().name, view.font().size);
        const TextLayout layout = TextPainter::layout(view.text(), font, width);
        double top = TextView::kInsetTop;
        // A text view being edited keeps its last line, where the caret is, in sight.
        double lines = static_cast<double>(layout.lines.size());
        // A trailing line break counts as one more line, and the caret goes at its start.
        const bool endsInBreak = !view.text().empty() && (view.text().back() == '\n' || view.text().back() == '\r');
        if (endsInBreak) lines += 1;
        if (view.isEditing() && lines * layout.lineHeight > visible) {
            // The text shifts up by the excess: 10 lines of 20 points in 150 visible points put
            // top at kInsetTop - 50.
            top = TextView::kInsetTop + visible - lines * layout.lineHeight;
        }
        TextPainter::draw(cr_, layout, left, top, width, view.textAlignment(), view.textColor());
        if (view.isEditing()) {
            double caretX = left;
            double caretTop = top;
            if (!layout.lines.empty() && !endsInBreak) {
                const auto& last = layout.lines.back();
                // The logical end of the last line: its right end, or its left end when the
                // paragraph runs right to left.
                const double lineLeft =
                    TextPainter::alignedLeft(last.width, last.rightToLeft, left, width, view.textAlignment());
                caretX = last.rightToLeft ? lineLeft : lineLeft + last.width;
                caretTop = top + (lines - 1) * layout.lineHeight;
            } else if (endsInBreak) {
                caretTop = top + (lines - 1) * layout.lineHeight;
            }
            drawCaret(caretX, caretTop, font.lineHeight());
        }
    }

    void drawCaret(double x, double top, double height) {
        cairo_rectangle(cr_, x, top, 2, height);
        setColor(cr_, kTint);
        cairo_fill(cr_);
    }

    void drawImage(const ImageView& view, double w, double h) {
        if (!view.image() || w <= 0 || h <= 0) return;
        // The pixels come through the view, which holds them, so the image is not decoded again on
        // every frame.
        const auto pixels = view.pixels();
        if (!pixels) return;
        const double ds = deviceScale(cr_);
        // The drawn size is given in device pixels, so the downscaling follows the canvas
        // resolution.
        CairoSurface surface(imageSurface(*pixels, w * ds, h * ds));
        if (cairo_surface_status(surface.s) != CAIRO_STATUS_SUCCESS) return;
        const int sw = cairo_image_surface_get_width(surface.s);
        const int sh = cairo_image_surface_get_height(surface.s);
        cairo_save(cr_);
        cairo_rectangle(cr_, 0, 0, w, h);
        cairo_clip(cr_);
        // Stretched to fill the bounds.
        cairo_scale(cr_, w / sw, h / sh);
        cairo_set_source_surface(cr_, surface.s, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    // Hairlines under the visible rows, inset like the rows' text; none under the last row.
    void drawSeparators(TableView& table) {
        if (table.separatorStyle() != TableSeparatorStyle::singleLine) return;
        const int rows = table.numberOfRows();
        // One device pixel thick, at the bottom of each row's rectangle; all separators are filled
        // together at the end.
        const double thickness = 1 / deviceScale(cr_);
        for (int row : table.visibleRows()) {
            if (row >= rows - 1) continue;
            const Rect r = table.rectForRow(row);
            cairo_rectangle(cr_, r.x() + TableViewCell::kTextInset, r.maxY() - thickness,
                            r.width() - TableViewCell::kTextInset, thickness);
        }
        setColor(cr_, table.separatorColor());
        cairo_fill(cr_);
    }

    // The vertical indicator shows while the content moves and shortly after (fading), and
    // when the view flashes it, while the content is taller than the view.
    // Answers whether it drew the indicator.
    bool drawScrollIndicator(const ScrollView& view, double w, double h) {
        const double content = view.contentSize().height;
        const double opacity = view.scrollIndicatorOpacity();
        // Nothing is drawn when the indicator is turned off, fully faded, not needed because the
        // content fits, or when the view is 12 points tall or less.
        if (!view.showsVerticalScrollIndicator() || opacity <= 0 || content <= h || h <= 12) {
            return false;
        }
        const double track = h - 6;
        // The thumb's length follows the visible share, with a 36-point minimum: h 300 with
        // content 1200 gives track 294 and length 73.5.
        const double length = std::max(track * h / content, 36.0);
        const double maxOffset = view.maxContentOffset().y;
        // The fraction scrolled places the thumb within the track. The thumb is 3 points wide, 6
        // points from the right edge and 3 points from the top at rest.
        const double fraction = maxOffset > 0 ? std::clamp(view.contentOffset().y / maxOffset, 0.0, 1.0) : 0;
        roundedRect(cr_, w - 6, 3 + (track - length) * fraction, 3, length, 1.5);
        cairo_set_source_rgba(cr_, 0, 0, 0, 0.35 * opacity);
        cairo_fill(cr_);
        return true;
    }

    cairo_t* cr_;
    cairo_surface_t* canvas_;
    const std::vector<PixelRect>* clip_;
    bool failed_ = false;
};


// Draws the tree on a new canvas, or on `into`'s pixels (kept and reused) when given; the
// surface answered refers to those pixels then.
cairo_surface_t* draw(View& root, double scale, Canvas* into = nullptr) {
    // A scale outside 1..4, or NaN, throws before anything is drawn.
    if (!std::isfinite(scale) || scale < 1 || scale > 4) {
        throw RenderError("scale " + std::to_string(scale) + " is out of range (1 to 4)");
    }
    // Layout runs first, so the bounds read below are current.
    root.layoutIfNeeded();
    const Size size = root.bounds().size;
    // The pixel size rounds up: 100.5 points at scale 2 gives 201 pixels. Negative sizes count as
    // zero, and a zero canvas becomes 1x1 below.
    const double pw = std::ceil(std::max(size.width, 0.0) * scale);
    const double ph = std::ceil(std::max(size.height, 0.0) * scale);
    // The negated comparison also refuses NaN.
    if (!(pw <= Renderer::kMaxSide && ph <= Renderer::kMaxSide) ||
        pw * ph > static_cast<double>(Renderer::kMaxPixels)) {
        throw RenderError("a canvas of " + std::to_string(static_cast<long long>(pw)) + " x " +
                          std::to_string(static_cast<long long>(ph)) + " pixels is too large");
    }
    const int width = std::max(static_cast<int>(pw), 1);
    const int height = std::max(static_cast<int>(ph), 1);
    cairo_surface_t* canvas = nullptr;
    if (into) {
        into->width = width;
        into->height = height;
        // Cairo draws straight into the resized vector with a stride of width * 4, so into.pixels
        // must not be resized while the surface lives.
        into->pixels.resize(static_cast<size_t>(width) * height);
        canvas = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(into->pixels.data()),
                                                     CAIRO_FORMAT_ARGB32, width, height, width * 4);
    } else {
        canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS) {
        // The failed surface is released before throwing.
        cairo_surface_destroy(canvas);
        throw RenderError("no memory for a canvas of " + std::to_string(width) + " x " + std::to_string(height));
    }
    CairoContext context(canvas);
    cairo_set_source_rgb(context.cr, 0, 0, 0);
    // Opaque black is painted under everything, so uncovered pixels are black.
    cairo_paint(context.cr);
    cairo_scale(context.cr, scale, scale);
    // The root is drawn at the canvas's origin whatever its own frame.
    cairo_translate(context.cr, -root.frame().x(), -root.frame().y());
    TreePainter(context.cr, canvas).drawView(root);
    cairo_surface_flush(canvas);
    // The caller owns the surface answered.
    return canvas;
}

// Draws the rectangles `clip` of the tree again on `into`, which holds the tree's last drawing
// at this scale. Answers false when that cannot be done exactly; `into` is then to be drawn
// whole.
bool drawPartly(View& root, double scale, Canvas& into, const std::vector<PixelRect>& clip) {
    // into's stored width and height are used as they are, with no resize.
    CairoSurface canvas(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(into.pixels.data()),
                                                            CAIRO_FORMAT_ARGB32, into.width, into.height, into.width * 4));
    if (cairo_surface_status(canvas.s) != CAIRO_STATUS_SUCCESS) return false;
    bool ok = false;
    {
        CairoContext context(canvas.s);
        // Only the union of the rectangles is cleared to black and drawn.
        for (const PixelRect& r : clip) cairo_rectangle(context.cr, r.x, r.y, r.width, r.height);
        cairo_clip(context.cr);
        cairo_set_source_rgb(context.cr, 0, 0, 0);
        cairo_paint(context.cr);
        cairo_scale(context.cr, scale, scale);
        cairo_translate(context.cr, -root.frame().x(), -root.frame().y());
        TreePainter painter(context.cr, canvas.s, &clip);
        painter.drawView(root);
        // The painter's verdict is read while the context still lives; the flush comes after the
        // context is gone.
        ok = !painter.failed();
    }
    cairo_surface_flush(canvas.s);
    return ok;
}

// The damaged rectangles (in the root's coordinates) as pixel rectangles of the canvas, a
// pixel wider each way, and joined where they overlap.
std::vector<PixelRect> damagedPixels(const std::vector<Rect>& damage, const View& root, double scale, int width,
                                     int height) {
    const Rect b = root.bounds();
    std::vector<PixelRect> out;
    for (const Rect& r : damage) {
        // A rectangle spanning x 10.2..20.7 at scale 2, with bounds origin 0, covers pixels 19..43
        // after the one-pixel margin.
        const int x0 = std::max(0, static_cast<int>(std::floor((r.minX() - b.x()) * scale)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor((r.minY() - b.y()) * scale)) - 1);
        const int x1 = std::min(width, static_cast<int>(std::ceil((r.maxX() - b.x()) * scale)) + 1);
        const int y1 = std::min(height, static_cast<int>(std::ceil((r.maxY() - b.y()) * scale)) + 1);
        if (x1 <= x0 || y1 <= y0) continue;
        PixelRect p{x0, y0, x1 - x0, y1 - y0};
        // Each new rectangle swallows every earlier one it overlaps, repeating while it grows,
        // because a grown rectangle may reach others. The list therefore stays free of overlaps.
        for (bool joined = true; joined;) {
            joined = false;
            for (auto it = out.begin(); it != out.end(); ++it) {
                if (it->x < p.x + p.width && p.x < it->x + it->width && it->y < p.y + p.height && p.y < it->y + it->height) {
                    const int nx = std::min(p.x, it->x), ny = std::min(p.y, it->y);
                    p = PixelRect{nx, ny, std::max(p.x + p.width, it->x + it->width) - nx,
                                  std::max(p.y + p.height, it->y + it->height) - ny};
                    out.erase(it);
                    joined = true;
                    break;
                }
            }
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace

FrameRenderer::FrameRenderer(View& root, double scale) : root_(root), scale_(scale) {
    root_.collectDamage();
}

std::vector<PixelRect> FrameRenderer::drawWhole() {
    // draw's surface reference is released at once; the pixels stay in canvas_.
    cairo_surface_destroy(draw(root_, scale_, &canvas_));
    whole_ = false;
    // The bounds drawn are remembered, so update can tell when the root moved or resized.
    drawnX_ = root_.bounds().x();
    drawnY_ = root_.bounds().y();
    drawnWidth_ = root_.bounds().width();
    drawnHeight_ = root_.bounds().height();
    // The whole canvas is answered as the one changed rectangle.
    return {PixelRect{0, 0, canvas_.width, canvas_.height}};
}

std::vector<PixelRect> FrameRenderer::update() {
    root_.layoutIfNeeded();
    const std::vector<Rect> damage = root_.takeDamage();
    const Rect b = root_.bounds();
    // A requested whole drawing, any change to the root's bounds, a transform scale other than 1,
    // or an empty canvas all redraw everything.
    if (whole_ || b.x() != drawnX_ || b.y() != drawnY_ || b.width() != drawnWidth_ || b.height() != drawnHeight_ ||
        root_.transformScale() != 1 || canvas_.pixels.empty())
        return drawWhole();
    // No damage means nothing changed, and the answer is empty.
    if (damage.empty()) return {};
    const std::vector<PixelRect> rects = damagedPixels(damage, root_, scale_, canvas_.width, canvas_.height);
    if (rects.empty()) return {};
    double area = 0;
    for (const PixelRect& r : rects) area += static_cast<double>(r.width) * r.height;
    // The rectangles no longer overlap, so their area is not counted twice. Once it passes
    // kWholeShare of the canvas, a whole drawing is made instead.
    if (area > kWholeShare * canvas_.width * canvas_.height) return drawWhole();
    // A partial drawing that failed is replaced by a whole one.
    if (!drawPartly(root_, scale_, canvas_, rects)) return drawWhole();
    return rects;
}

std::shared_ptr<const Image> Renderer::render(View& root, double scale) {
    CairoSurface canvas(draw(root, scale));
    const int w = cairo_image_surface_get_width(canvas.s);
    const int h = cairo_image_surface_get_height(canvas.s);
    const int stride = cairo_image_surface_get_stride(canvas.s);
    const unsigned char* data = cairo_image_surface_get_data(canvas.s);
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            // Colour is divided back by alpha with rounding: red 64 at alpha 128 becomes 128.
            // Alpha 0 gives black.
            auto un = [a](unsigned v) { return a ? static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a)) : 0; };
            std::uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            out[0] = un((p >> 16) & 0xFF);
            out[1] = un((p >> 8) & 0xFF);
            out[2] = un(p & 0xFF);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    auto image = Image::fromPixels(w, h, rgba, "<Image rendering " + std::to_string(w) + "x" + std::to_string(h) + ">");
    // A null Image is turned into a RenderError.
    if (!image) throw RenderError("the rendering cannot be kept as an image");
    return image;
}

std::vector<std::uint8_t> Renderer::renderPng(View& root, double scale) {
    CairoSurface canvas(draw(root, scale));
    std::vector<std::uint8_t> bytes;
    // Cairo's PNG stream writer appends each chunk through the lambda, with the vector passed as
    // the closure.
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        canvas.s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    if (status != CAIRO_STATUS_SUCCESS) throw RenderError(std::string("PNG encoding failed: ") + cairo_status_to_string(status));
    return bytes;
}

Canvas Renderer::renderCanvas(View& root, double scale) {
    Canvas out;
    renderCanvas(root, scale, out);
    return out;
}

void Renderer::renderCanvas(View& root, double scale, Canvas& into) {
    // Draws into the caller's Canvas; CairoSurface only releases the surface, and the pixels stay
    // in into.
    CairoSurface canvas(draw(root, scale, &into));
}

void Renderer::writePng(View& root, const std::filesystem::path& path, double scale) {
    CairoSurface canvas(draw(root, scale));
    const cairo_status_t status = cairo_surface_write_to_png(canvas.s, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw RenderError("cannot write " + path.string() + ": " + cairo_status_to_string(status));
    }
}

}  // namespace ui
