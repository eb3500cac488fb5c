// Host numbers and their text form.
#include "fmx/FixPt.h"

#include <cmath>
#include <limits>

namespace fmx {

namespace {

// The widest precision any formatter accepts follows Decimal's own digit limit, so text is never
// asked for more places than a Decimal holds.
constexpr int32 kMaxPrecision = Decimal::kMaxDigits;

// Pins a precision into 0..kMaxPrecision, so -3 becomes 0 and anything above the limit becomes the
// limit.
int32 clampedPrecision(int32 precision) { return precision < 0 ? 0 : precision > kMaxPrecision ? kMaxPrecision : precision; }

}  // namespace

// Starts from zero at the wanted precision and then assigns, so the precision is kept whether or
// not the double has a decimal form.
FixPt FixPt::fromDouble(double value, int32 precision) {
    FixPt number(0, precision);
    number.AssignDouble(value);
    return number;
}

void FixPt::AssignInt(int32 value) {
    value_ = Decimal(static_cast<long>(value));
    nonFinite_ = 0;
}

// When Decimal cannot represent the double (the tests show NaN and both infinities), the value is
// zeroed and the double is kept in nonFinite_. A nonzero nonFinite_ then takes precedence in
// AsLong and AsFloat.
void FixPt::AssignDouble(double value) {
    if (auto d = Decimal::fromDouble(value)) {
        value_ = std::move(*d);
        nonFinite_ = 0;
    } else {
        value_ = Decimal();
        nonFinite_ = value;
    }
}

void FixPt::AssignDecimal(Decimal value) {
    value_ = std::move(value);
    nonFinite_ = 0;
}

// NaN maps to 0 and the infinities to the int32 bounds; a finite value is truncated by toLong and
// then clamped, so 2.9 gives 2 and 4294967296 gives the int32 maximum.
int32 FixPt::AsLong() const {
    if (nonFinite_ != 0) {
        if (std::isnan(nonFinite_)) return 0;
        return nonFinite_ > 0 ? std::numeric_limits<int32>::max() : std::numeric_limits<int32>::min();
    }
    const long whole = value_.toLong();
    if (whole >= std::numeric_limits<int32>::max()) return std::numeric_limits<int32>::max();
    if (whole <= std::numeric_limits<int32>::min()) return std::numeric_limits<int32>::min();
    return static_cast<int32>(whole);
}

double FixPt::AsFloat() const { return nonFinite_ != 0 ? nonFinite_ : value_.toDouble(); }

// The precision is clamped before formatting, so 3.14159 at precision 2 gives "3.14". A double
// with no Decimal form gives "?".
std::string formatNumber(double value, int32 precision) {
    auto d = Decimal::fromDouble(value);
    if (!d) return "?";
    return d->toText(clampedPrecision(precision));
}

std::string formatNumber(const Decimal& value, int32 precision) { return value.toText(clampedPrecision(precision)); }

std::string formatNumber(const FixPt& value) {
    if (!value.isFinite()) return "?";
    return formatNumber(value.decimal(), value.GetPrecision());
}

}  // namespace fmx
