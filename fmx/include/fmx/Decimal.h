// A decimal number as the host computes with it: an integer coefficient of any size times a
// power of ten that is never positive, so 1.15 is exactly 115 × 10^-2 and 10^30 is exactly its
// 31 digits. Sums, differences and products are exact; a quotient is rounded to the number of
// decimals asked for. Values are plain objects, copied freely; not shared between threads while
// one of them changes.
//
// A coefficient that fits in a signed 128-bit integer (about 38 digits: every number a
// calculation meets at the default precision) is held inline and computed with checked machine
// arithmetic, so that such values allocate nothing; a result that would not fit, and every
// larger value, is computed by GMP.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fmx/Types.h"

namespace fmx {

class Decimal {
public:
    // The host's numbers reach 10^400 and carry 400 decimals; a product may carry up to twice
    // that before it is rounded back.
    static constexpr int32 kMaxDigits = 400;

    enum class Rounding { HalfAwayFromZero, TowardZero, Floor, Ceiling };

    Decimal() = default;
    Decimal(long value) : small_(value) {}  // NOLINT: integers are decimals
    Decimal(const mpz_class& coefficient, int32 exponent);
    Decimal(const Decimal& other) : exponent_(other.exponent_), big_(other.big_) {
        if (big_) copyBig(other);
        else small_ = other.small_;
    }
    Decimal(Decimal&& other) noexcept { take(other); }
    Decimal& operator=(const Decimal& other);
    Decimal& operator=(Decimal&& other) noexcept;
    ~Decimal() {
        if (big_) releaseBig(mpz_);
    }

    // The shortest decimal that reads back as `value`; NaN and infinities have none.
    static std::optional<Decimal> fromDouble(double value);
    // ASCII "[-+]digits[.digits][e[-+]digits]" (".5" and "5." count); nothing else may follow.
    // Exponents that would put the value beyond the host's range give no number.
    static std::optional<Decimal> parse(std::string_view ascii);

    // The nearest double (correctly rounded).
    double toDouble() const;
    // The integer part, saturated to the range of `long`.
    long toLong() const;
    // The host's text form: plain digits, never an exponent; rounded to `decimals` places;
    // no trailing zeros after the point; no zero before it (".5", "-.25").
    std::string toText(int32 decimals = 16) const;

    int sign() const { return big_ ? mpz_sgn(mpz_) : (small_ > 0) - (small_ < 0); }
    bool isZero() const { return sign() == 0; }
    bool isInteger() const;
    // Digits before the point (0 for a value below 1 in magnitude).
    std::size_t integerDigits() const;
    // Digits after the point, as stored (trailing zeros count).
    int32 decimals() const { return -exponent_; }

    mpz_class coefficient() const;
    int32 exponent() const { return exponent_; }

    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    Decimal abs() const;
    // a / b rounded half away from zero to `decimals` places; b must not be zero.
    static Decimal divide(const Decimal& a, const Decimal& b, int32 decimals);
    // Rounded to `places` decimals (negative places round to tens, hundreds, …).
    Decimal rounded(long places, Rounding mode) const;
    // Drops trailing zeros after the point; the value is unchanged.
    void trim();

private:
    friend struct DecimalAccess;
    __extension__ typedef __int128 Small;

    // Takes the coefficient from `coefficient` (left empty), held inline when it fits.
    void adopt(mpz_class& coefficient);
    void copyBig(const Decimal& other);
    // Takes `other`'s value (its GMP coefficient, if any, without copying); `other` is left 0.
    // This value must hold no GMP coefficient.
    void take(Decimal& other) noexcept {
        exponent_ = other.exponent_;
        big_ = other.big_;
        if (big_) {
            mpz_[0] = other.mpz_[0];
            other.big_ = false;
            other.small_ = 0;
        } else {
            small_ = other.small_;
        }
    }
    // Ends a coefficient held in GMP (its limbs may be kept for the next product).
    static void releaseBig(__mpz_struct* coefficient) noexcept;

    union {
        Small small_ = 0;  // the coefficient while !big_
        __mpz_struct mpz_[1];   // the coefficient while big_ (initialised only then)
    };
    int32 exponent_ = 0;  // ≤ 0
    bool big_ = false;
};

// -1, 0 or 1 as a is less than, equal to or greater than b.
int compare(const Decimal& a, const Decimal& b);

}  // namespace fmx
