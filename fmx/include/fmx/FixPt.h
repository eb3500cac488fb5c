// A host number: a decimal value (see Decimal) and the precision it is shown with (decimals in
// its text form, 16 unless a calculation asked for more). A number made from a double that is
// not finite keeps that double, so that its integer view still saturates; its text is "?".
// The 32-bit integer view saturates.
#pragma once

#include <cmath>
#include <string>

#include "fmx/Decimal.h"
#include "fmx/Types.h"

namespace fmx {

class FixPt {
public:
    explicit FixPt(int32 value = 0, int32 precision = 16) : value_(static_cast<long>(value)), precision_(precision) {}
    FixPt(Decimal value, int32 precision) : value_(std::move(value)), precision_(precision) {}
    static FixPt fromDouble(double value, int32 precision = 16);

    void AssignInt(int32 value);
    void AssignDouble(double value);
    void AssignDecimal(Decimal value);
    // The integer part, truncated towards zero and saturated to the 32-bit range; NaN gives 0.
    int32 AsLong() const;
    // The nearest double.
    double AsFloat() const;
    bool AsBool() const { return nonFinite_ != 0 ? !std::isnan(nonFinite_) : !value_.isZero(); }
    int32 GetPrecision() const { return precision_; }
    void SetPrecision(int32 precision) { precision_ = precision; }

    // The exact value; 0 for a number made from a double that is not finite.
    const Decimal& decimal() const { return value_; }
    bool isFinite() const { return nonFinite_ == 0; }

    friend bool operator==(const FixPt& a, const FixPt& b) {
        if (a.nonFinite_ != 0 || b.nonFinite_ != 0) return a.nonFinite_ == b.nonFinite_;
        return a.value_ == b.value_;
    }

private:
    Decimal value_;
    double nonFinite_ = 0;  // NaN or ±infinity when made from one, else 0
    int32 precision_;
};

// The host's text form of a number, as FileMaker writes it: plain decimal digits, never an
// exponent, no trailing zeros, no zero before the point, at most `precision` digits after the
// point. A double is first read as the shortest decimal that gives it back. NaN and
// infinities give "?".
std::string formatNumber(double value, int32 precision = 16);
std::string formatNumber(const Decimal& value, int32 precision = 16);
std::string formatNumber(const FixPt& value);

}  // namespace fmx
