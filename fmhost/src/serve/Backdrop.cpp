/*
 * Supplies the view the live preview draws behind a dialog. `load` reads a file whole and decodes
 * it into an image, rejecting unreadable, oversized and undecodable files with a BackdropError.
 * `make` builds a view tree of the given size: with a picture, one full-size image view on a white
 * root; without one, a mock app screen made of a 64-point bar holding the clock, a title and two
 * tinted buttons, a hairline rule, a "TODAY" heading and as many 60-point record rows from a fixed
 * table as fit in the height.
 */
#include "serve/Backdrop.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextStyle.h"

namespace fmhost {

namespace {

// Larger files are not a layout's picture.
constexpr std::uintmax_t kMaxFile = 64u << 20;

// Builds one label with its frame, text, font, colour and alignment set; alignment defaults to
// left.
std::shared_ptr<ui::Label> label(ui::Rect frame, std::string text, ui::FontSpec font, ui::Color color,
                                 ui::TextAlignment alignment = ui::TextAlignment::left) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(std::move(text));
    l->setFont(std::move(font));
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    return l;
}

}  // namespace

// The size is checked before any byte is read, so an oversized file is rejected without loading
// it; the message gives the limit in MB by shifting it right 20 bits, which turns 64 << 20 into
// 64.
std::shared_ptr<const ui::Image> Backdrop::load(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) throw BackdropError("cannot read the backdrop " + file.string() + ": " + error.message());
    if (size > kMaxFile)
        throw BackdropError("the backdrop " + file.string() + " is larger than " + std::to_string(kMaxFile >> 20) + " MB");
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This fires when the stream is not good and has not reached end of file, as when the file
    // could not be opened.
    if (!in.good() && !in.eof()) throw BackdropError("cannot read the backdrop " + file.string());
    // Image::decode answers null for bytes it cannot decode, which becomes the BackdropError
    // below.
    auto image = ui::Image::decode(bytes.data(), bytes.size());
    if (!image) throw BackdropError("the backdrop " + file.string() + " is not a picture fmhost can read (PNG or JPEG)");
    return image;
}

std::shared_ptr<ui::View> Backdrop::make(ui::Size size, const std::shared_ptr<const ui::Image>& picture) {
    const double w = size.width, h = size.height;
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, w, h));
    // A picture replaces the mock screen entirely; the white root lies behind the image view,
    // which covers the same full rectangle.
    if (picture) {
        auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
        image->setImage(picture);
        root->setBackgroundColor(ui::Color::white());
        root->addSubview(image);
        return root;
    }
    const ui::Color grey = ui::Color::rgb255(242, 242, 247);
    const ui::Color line = ui::Color::rgb255(198, 198, 200);
    const ui::Color ink = ui::Color::rgb255(28, 28, 30);
    const ui::Color muted = ui::Color::rgb255(138, 138, 142);
    const ui::Color tint = ui::Color::rgb255(0, 122, 255);
    root->setBackgroundColor(grey);
    // The status bar and the navigation bar.
    auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, w, 64));
    bar->setBackgroundColor(ui::Color::rgb255(249, 249, 249));
    bar->addSubview(label(ui::Rect(12, 4, 80, 16), "9:41", ui::FontSpec::boldSystem(12), ink));
    bar->addSubview(label(ui::Rect(0, 26, w, 30), "Deliveries", ui::FontSpec::boldSystem(17), ink, ui::TextAlignment::center));
    bar->addSubview(label(ui::Rect(12, 26, 90, 30), "‹ Routes", ui::FontSpec::system(17), tint));
    bar->addSubview(label(ui::Rect(w - 60, 26, 48, 30), "Edit", ui::FontSpec::system(17), tint, ui::TextAlignment::right));
    root->addSubview(bar);
    auto rule = std::make_shared<ui::View>(ui::Rect(0, 64, w, 0.5));
    rule->setBackgroundColor(line);
    root->addSubview(rule);
    // A list of records, as a FileMaker layout in list view shows them.
    static const char* const kRows[][2] = {
        {"Anna Berg", "Harbour Street 4 · 09:30"}, {"Jonas Lind", "Mill Lane 12 · 10:15"},
        {"Maria Holm", "Station Road 7 · 11:00"},  {"Erik Sand", "Church Square 2 · 11:45"},
        {"Lena Dahl", "Park Avenue 19 · 13:00"},   {"Oskar Nyberg", "Bridge Street 3 · 13:40"},
        {"Sofia Ek", "Market Place 8 · 14:20"},    {"Nils Strand", "Lake View 21 · 15:05"},
        {"Karin Vik", "North Road 5 · 15:50"},     {"Per Lund", "Old Town 11 · 16:30"},
        {"Ida Moberg", "Forest Way 6 · 17:10"},    {"Axel Borg", "Quay 14 · 17:55"},
    };
    // Rows start at y = 99: the 64-point bar plus 35 points that hold the "TODAY" heading, placed
    // at 76 and 18 points high.
    double y = 64 + 35;
    root->addSubview(label(ui::Rect(16, 64 + 12, w - 32, 18), "TODAY", ui::FontSpec::system(13), muted));
    for (const auto& row : kRows) {
        // A row is added only if its full 60 points fit. For a height of 667, nine rows fit (the
        // last ending at 639); the tenth would end at 699, so the loop stops there.
        if (y + 60 > h) break;
        auto cell = std::make_shared<ui::View>(ui::Rect(0, y, w, 60));
        cell->setBackgroundColor(ui::Color::white());
        cell->addSubview(label(ui::Rect(16, 9, w - 48, 22), row[0], ui::FontSpec::system(17), ink));
        cell->addSubview(label(ui::Rect(16, 32, w - 48, 18), row[1], ui::FontSpec::system(14), muted));
        // The chevron sits 28 points from the right edge, drawn in the separator colour.
        cell->addSubview(label(ui::Rect(w - 28, 18, 14, 24), "›", ui::FontSpec::system(20), line));
        // The separator lies in the cell's last half point and starts 16 points in, so it reaches
        // the right edge but not the left.
        auto separator = std::make_shared<ui::View>(ui::Rect(16, 59.5, w - 16, 0.5));
        separator->setBackgroundColor(line);
        cell->addSubview(separator);
        root->addSubview(cell);
        y += 60;
    }
    return root;
}

}  // namespace fmhost
