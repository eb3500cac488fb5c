// Decimal arithmetic on GMP integers. Every operation works on coefficients aligned to a
// common power of ten; powers of ten up to twice the host's digit limit come from a table made
// once, so aligning costs one multiplication.
#include "fmx/Decimal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

namespace fmx {

namespace {

constexpr unsigned long kTablePowers = 2 * Decimal::kMaxDigits + 40;

// 10^n; those below kTablePowers come from a table built on first use.
const mpz_class& tablePower(unsigned long n) {
    static const std::vector<mpz_class> table = [] {
        std::vector<mpz_class> powers(kTablePowers);
        powers[0] = 1;
        for (unsigned long i = 1; i < kTablePowers; ++i) powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    return table[n];
}

mpz_class pow10(unsigned long n) {
    if (n < kTablePowers) return tablePower(n);
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, n);
    return p;
}

// x *= 10^n.
void scaleUp(mpz_class& x, unsigned long n) {
    if (n == 0) return;
    if (n <= 19) {
        static constexpr unsigned long kSmall[] = {1UL,
                                                   10UL,
                                                   100UL,
                                                   1000UL,
                                                   10000UL,
                                                   100000UL,
                                                   1000000UL,
                                                   10000000UL,
                                                   100000000UL,
                                                   1000000000UL,
                                                   10000000000UL,
                                                   100000000000UL,
                                                   1000000000000UL,
                                                   10000000000000UL,
                                                   100000000000000UL,
                                                   1000000000000000UL,
                                                   10000000000000000UL,
                                                   100000000000000000UL,
                                                   1000000000000000000UL,
                                                   10000000000000000000UL};
        mpz_mul_ui(x.get_mpz_t(), x.get_mpz_t(), kSmall[n]);
        return;
    }
    if (n < kTablePowers) {
        mpz_mul(x.get_mpz_t(), x.get_mpz_t(), tablePower(n).get_mpz_t());
        return;
    }
    x *= pow10(n);
}

// q = x / 10^n rounded as `mode` says.
mpz_class dropDigits(const mpz_class& x, unsigned long n, Decimal::Rounding mode) {
    const mpz_class divisor = pow10(n);
    mpz_class q, r;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), x.get_mpz_t(), divisor.get_mpz_t());
    const int rs = mpz_sgn(r.get_mpz_t());
    if (rs == 0) return q;
    switch (mode) {
    case Decimal::Rounding::HalfAwayFromZero: {
        mpz_class twice = r * 2;
        if (mpz_cmpabs(twice.get_mpz_t(), divisor.get_mpz_t()) >= 0) q += rs;
        break;
    }
    case Decimal::Rounding::TowardZero:
        break;
    case Decimal::Rounding::Floor:
        if (rs < 0) q -= 1;
        break;
    case Decimal::Rounding::Ceiling:
        if (rs > 0) q += 1;
        break;
    }
    return q;
}

}  // namespace

Decimal::Decimal(mpz_class coefficient, int32 exponent) : coefficient_(std::move(coefficient)), exponent_(exponent) {
    if (exponent_ > 0) {
        scaleUp(coefficient_, static_cast<unsigned long>(exponent_));
        exponent_ = 0;
    }
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return std::nullopt;
    return parse(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

std::optional<Decimal> Decimal::parse(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::string digits;
    long fraction = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            // Leading zeros carry nothing; skipping them keeps "000…1" cheap.
            if (!(digits.empty() && c == '0')) digits += c;
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const bool anyDigit = !digits.empty() || s.find_first_of("0123456789") < i;
    if (!anyDigit) return std::nullopt;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativeExponent = s[i++] == '-';
        if (i >= s.size()) return std::nullopt;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000L);
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;
    if (digits.empty()) return Decimal();
    exponent -= fraction;
    // The value has digits.size() + exponent digits before the point.
    if (static_cast<long>(digits.size()) + exponent > kMaxDigits + 1) return std::nullopt;
    if (static_cast<long>(digits.size()) + exponent < -kMaxDigits - 1) return Decimal();
    mpz_class coefficient(digits, 10);
    if (negative) coefficient = -coefficient;
    Decimal d;
    if (exponent >= 0) {
        scaleUp(coefficient, static_cast<unsigned long>(exponent));
        d.coefficient_ = std::move(coefficient);
        return d;
    }
    d.coefficient_ = std::move(coefficient);
    d.exponent_ = static_cast<int32>(exponent);
    if (exponent < -2 * kMaxDigits) d = d.rounded(kMaxDigits, Rounding::HalfAwayFromZero);
    return d;
}

double Decimal::toDouble() const {
    if (exponent_ == 0 && mpz_sizeinbase(coefficient_.get_mpz_t(), 2) <= 53) return mpz_get_d(coefficient_.get_mpz_t());
    std::string text = coefficient_.get_str();
    text += 'e';
    text += std::to_string(exponent_);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        if (exponent_ < 0 && integerDigits() == 0) return 0.0;
        return sign() < 0 ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

long Decimal::toLong() const {
    const Decimal whole = rounded(0, Rounding::TowardZero);
    if (mpz_fits_slong_p(whole.coefficient_.get_mpz_t())) return mpz_get_si(whole.coefficient_.get_mpz_t());
    return whole.sign() < 0 ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
}

std::string Decimal::toText(int32 decimals) const {
    const Decimal r = rounded(std::max<int32>(decimals, 0), Rounding::HalfAwayFromZero);
    if (r.isZero()) return "0";
    std::string digits = r.coefficient_.get_str();
    if (digits[0] == '-') digits.erase(0, 1);
    std::size_t places = static_cast<std::size_t>(-r.exponent_);
    // Trailing zeros after the point say nothing.
    while (places > 0 && digits.back() == '0') {
        digits.pop_back();
        --places;
    }
    std::string out;
    if (r.sign() < 0) out += '-';
    if (places == 0) return out + digits;
    if (digits.size() <= places) {
        out += '.';
        out.append(places - digits.size(), '0');
        return out + digits;
    }
    out.append(digits, 0, digits.size() - places);
    out += '.';
    out.append(digits, digits.size() - places, std::string::npos);
    return out;
}

bool Decimal::isInteger() const {
    if (exponent_ == 0) return true;
    return mpz_divisible_p(coefficient_.get_mpz_t(), pow10(static_cast<unsigned long>(-exponent_)).get_mpz_t()) != 0;
}

std::size_t Decimal::integerDigits() const {
    if (isZero()) return 0;
    // sizeinbase may count one digit too many; the exact count is needed only near a limit,
    // which the caller checks with this estimate first.
    long n = static_cast<long>(mpz_sizeinbase(coefficient_.get_mpz_t(), 10));
    if (n > 1 && mpz_cmpabs(coefficient_.get_mpz_t(), pow10(static_cast<unsigned long>(n - 1)).get_mpz_t()) < 0) --n;
    return static_cast<std::size_t>(std::max(0L, n + exponent_));
}

int compare(const Decimal& a, const Decimal& b) {
    if (a.exponent_ == b.exponent_) {
        const int c = mpz_cmp(a.coefficient_.get_mpz_t(), b.coefficient_.get_mpz_t());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const int sa = a.sign(), sb = b.sign();
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    mpz_class x = a.coefficient_, y = b.coefficient_;
    if (a.exponent_ > b.exponent_) scaleUp(x, static_cast<unsigned long>(a.exponent_ - b.exponent_));
    else scaleUp(y, static_cast<unsigned long>(b.exponent_ - a.exponent_));
    const int c = mpz_cmp(x.get_mpz_t(), y.get_mpz_t());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

template <bool kAdd>
Decimal addOrSubtract(const Decimal& a, const Decimal& b) {
    mpz_class sum;
    int32 exponent = a.exponent();
    if (a.exponent() == b.exponent()) {
        if constexpr (kAdd) mpz_add(sum.get_mpz_t(), a.coefficient().get_mpz_t(), b.coefficient().get_mpz_t());
        else mpz_sub(sum.get_mpz_t(), a.coefficient().get_mpz_t(), b.coefficient().get_mpz_t());
    } else if (a.exponent() > b.exponent()) {
        sum = a.coefficient();
        scaleUp(sum, static_cast<unsigned long>(a.exponent() - b.exponent()));
        if constexpr (kAdd) sum += b.coefficient();
        else sum -= b.coefficient();
        exponent = b.exponent();
    } else {
        sum = b.coefficient();
        scaleUp(sum, static_cast<unsigned long>(b.exponent() - a.exponent()));
        if constexpr (kAdd) sum = a.coefficient() + sum;
        else sum = a.coefficient() - sum;
    }
    return Decimal(std::move(sum), exponent);
}

}  // namespace

Decimal operator+(const Decimal& a, const Decimal& b) { return addOrSubtract<true>(a, b); }
Decimal operator-(const Decimal& a, const Decimal& b) { return addOrSubtract<false>(a, b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    Decimal product;
    mpz_mul(product.coefficient_.get_mpz_t(), a.coefficient_.get_mpz_t(), b.coefficient_.get_mpz_t());
    product.exponent_ = a.exponent_ + b.exponent_;
    // Exact products of long fractions would grow without end in a loop. A product of two
    // values within the host's decimals is kept exact (at most twice kMaxDigits decimals, no
    // rounding on the common path); beyond that it is rounded back to kMaxDigits.
    if (product.exponent_ < -2 * Decimal::kMaxDigits)
        product = product.rounded(Decimal::kMaxDigits, Decimal::Rounding::HalfAwayFromZero);
    return product;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    mpz_neg(d.coefficient_.get_mpz_t(), d.coefficient_.get_mpz_t());
    return d;
}

Decimal Decimal::abs() const { return sign() < 0 ? -*this : *this; }

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int32 decimals) {
    // a / b = (ca / cb) × 10^(ea - eb); the result's coefficient is that times 10^decimals.
    // The operands are scaled straight into scratch integers (no copies of the coefficients);
    // the scratch integers are the thread's own and keep their room between calls, so that a
    // quotient allocates nothing but itself.
    const long shift = static_cast<long>(a.exponent_) - b.exponent_ + decimals;
    thread_local mpz_class scaled, r;
    mpz_srcptr numerator = a.coefficient_.get_mpz_t();
    mpz_srcptr denominator = b.coefficient_.get_mpz_t();
    if (shift > 0) {
        const unsigned long n = static_cast<unsigned long>(shift);
        if (n < kTablePowers) mpz_mul(scaled.get_mpz_t(), numerator, tablePower(n).get_mpz_t());
        else mpz_mul(scaled.get_mpz_t(), numerator, pow10(n).get_mpz_t());
        numerator = scaled.get_mpz_t();
    } else if (shift < 0) {
        const unsigned long n = static_cast<unsigned long>(-shift);
        if (n < kTablePowers) mpz_mul(scaled.get_mpz_t(), denominator, tablePower(n).get_mpz_t());
        else mpz_mul(scaled.get_mpz_t(), denominator, pow10(n).get_mpz_t());
        denominator = scaled.get_mpz_t();
    }
    Decimal result;
    result.exponent_ = -decimals;
    mpz_ptr q = result.coefficient_.get_mpz_t();
    mpz_tdiv_qr(q, r.get_mpz_t(), numerator, denominator);
    if (mpz_sgn(r.get_mpz_t()) != 0) {
        // Half away from zero: |2r| ≥ |denominator| rounds the quotient's magnitude up.
        mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), 1);
        if (mpz_cmpabs(r.get_mpz_t(), denominator) >= 0) {
            if (mpz_sgn(numerator) * mpz_sgn(denominator) > 0) mpz_add_ui(q, q, 1);
            else mpz_sub_ui(q, q, 1);
        }
    } else {
        result.trim();
    }
    return result;
}

Decimal Decimal::rounded(long places, Rounding mode) const {
    if (places >= -static_cast<long>(exponent_)) return *this;
    // Beyond the host's range every digit goes; keep the drop small enough to compute.
    places = std::max(places, -static_cast<long>(kMaxDigits) - 2);
    const unsigned long drop = static_cast<unsigned long>(-static_cast<long>(exponent_) - places);
    mpz_class q = dropDigits(coefficient_, drop, mode);
    if (places >= 0) return Decimal(std::move(q), static_cast<int32>(-places));
    scaleUp(q, static_cast<unsigned long>(-places));
    return Decimal(std::move(q), 0);
}

void Decimal::trim() {
    if (exponent_ == 0) return;
    if (isZero()) {
        exponent_ = 0;
        return;
    }
    while (exponent_ < 0 && mpz_divisible_ui_p(coefficient_.get_mpz_t(), 10)) {
        mpz_divexact_ui(coefficient_.get_mpz_t(), coefficient_.get_mpz_t(), 10);
        ++exponent_;
    }
}

}  // namespace fmx
