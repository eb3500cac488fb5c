// Decimal arithmetic. Coefficients that fit in 128 bits are computed inline with checked
// machine operations; when a step would overflow, or a coefficient is larger, the operation is
// done by GMP on coefficients aligned to a common power of ten. Powers of ten up to twice the
// host's digit limit come from a table made once, so aligning costs one multiplication.
#include "fmx/Decimal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fmx {

static_assert(GMP_LIMB_BITS == 64, "inline coefficients are read as two 64-bit limbs");

namespace {

// A product of two inline coefficients needs four limbs at most. When such a product ends,
// its limbs stay in a small stock of the thread's for the next one, so that a loop of
// products allocates nothing: the allocation and its release cost more than the product
// itself. The limbs come from GMP's own allocation function and go back to it when the
// thread ends. The stock is reached through the initial-exec model (a few bytes of the
// static TLS block that the library loader keeps), as a lookup through __tls_get_addr on
// every product would cost as much as the allocation it saves.
constexpr int kStockLimbs = 4;

struct LimbStock {
    static constexpr int kKept = 8;
    mp_limb_t* kept[kKept] = {};
    int count = 0;
    bool open = true;  // false once the thread's stock is gone: releases go to GMP then
    ~LimbStock() {
        void (*release)(void*, std::size_t) = nullptr;
        mp_get_memory_functions(nullptr, nullptr, &release);
        for (int i = 0; i < count; ++i) release(kept[i], kStockLimbs * sizeof(mp_limb_t));
        count = 0;
        open = false;
    }
};

thread_local LimbStock stock __attribute__((tls_model("initial-exec")));

// A zero coefficient with room for four limbs.
void initFourLimbs(mpz_ptr z) {
    if (stock.count > 0) {
        z->_mp_d = stock.kept[--stock.count];
        z->_mp_alloc = kStockLimbs;
        z->_mp_size = 0;
    } else {
        mpz_init2(z, kStockLimbs * GMP_NUMB_BITS);
    }
}

}  // namespace

void Decimal::releaseBig(__mpz_struct* coefficient) noexcept {
    if (coefficient->_mp_alloc == kStockLimbs && stock.open && stock.count < LimbStock::kKept) {
        stock.kept[stock.count++] = coefficient->_mp_d;
        return;
    }
    mpz_clear(coefficient);
}

struct DecimalAccess {
    using Small = Decimal::Small;
    __extension__ typedef unsigned __int128 Unsigned;

    // The inline range leaves out the most negative value, so that negating never overflows.
    static constexpr Small kMax = static_cast<Small>(~static_cast<Unsigned>(0) >> 1);
    static constexpr int kMaxPower = 38;  // 10^38 < kMax < 10^39

    static bool isSmall(const Decimal& d) { return !d.big_; }
    static Small small(const Decimal& d) { return d.small_; }
    static mpz_srcptr big(const Decimal& d) { return d.mpz_; }
    static mpz_ptr big(Decimal& d) { return d.mpz_; }

    // A zero held in GMP, for a result computed in place.
    static Decimal makeBig(int32 exponent, mp_bitcnt_t room = 0) {
        Decimal d;
        if (room > 0) mpz_init2(d.mpz_, room);
        else mpz_init(d.mpz_);
        d.big_ = true;
        d.exponent_ = exponent;
        return d;
    }
    // A result computed in GMP, held inline when it fits.
    static void settle(Decimal& d) {
        if (!d.big_ || mpz_size(d.mpz_) > 2 || mpz_sizeinbase(d.mpz_, 2) > 126) return;
        const Unsigned m = static_cast<Unsigned>(mpz_getlimbn(d.mpz_, 0)) | (static_cast<Unsigned>(mpz_getlimbn(d.mpz_, 1)) << 64);
        const Small x = mpz_sgn(d.mpz_) < 0 ? -static_cast<Small>(m) : static_cast<Small>(m);
        Decimal::releaseBig(d.mpz_);
        d.big_ = false;
        d.small_ = x;
    }

    static Decimal make(Small coefficient, int32 exponent) {
        Decimal d;
        d.small_ = coefficient;
        d.exponent_ = exponent;
        return d;
    }
    static Decimal make(mpz_class& coefficient, int32 exponent) {
        Decimal d;
        d.adopt(coefficient);
        d.exponent_ = exponent;
        return d;
    }
    static void setExponent(Decimal& d, int32 exponent) { d.exponent_ = exponent; }

    static Small power(int n) {
        static constexpr auto kTable = [] {
            struct {
                Small p[kMaxPower + 1];
            } t{};
            t.p[0] = 1;
            for (int i = 1; i <= kMaxPower; ++i) t.p[i] = t.p[i - 1] * 10;
            return t;
        }();
        return kTable.p[n];
    }
    static Unsigned magnitude(Small x) { return x < 0 ? -static_cast<Unsigned>(x) : static_cast<Unsigned>(x); }
    // Bits of a magnitude (0 for 0).
    static int bits(Unsigned m) {
        const auto high = static_cast<unsigned long long>(m >> 64), low = static_cast<unsigned long long>(m);
        return high != 0 ? 128 - __builtin_clzll(high) : low != 0 ? 64 - __builtin_clzll(low) : 0;
    }
    static int bits(Small x) { return bits(magnitude(x)); }
    // Whether x × y surely stays inline: the product has at most bits(x) + bits(y) bits.
    static bool productFits(Small x, Small y) { return bits(x) + bits(y) <= 126; }

    // x × 10^n, or false when it leaves the inline range.
    static bool scaled(Small x, unsigned long n, Small& out) {
        if (x == 0 || n == 0) {
            out = x;
            return true;
        }
        if (n > static_cast<unsigned long>(kMaxPower)) return false;
        const Small p = power(static_cast<int>(n));
        if (productFits(x, p)) {
            out = x * p;
            return true;
        }
        return !__builtin_mul_overflow(x, p, &out) && out != -kMax - 1;
    }
    static bool fits(Small x) { return x != -kMax - 1; }
};

namespace {

using Access = DecimalAccess;
using Small = Access::Small;
using Unsigned = Access::Unsigned;

// A read-only GMP view of a coefficient; an inline one is laid out in limbs on the stack.
class View {
public:
    explicit View(const Decimal& d) {
        if (!Access::isSmall(d)) {
            ptr_ = Access::big(d);
            return;
        }
        const Small x = Access::small(d);
        const Unsigned m = Access::magnitude(x);
        limbs_[0] = static_cast<mp_limb_t>(m);
        limbs_[1] = static_cast<mp_limb_t>(m >> 64);
        const mp_size_t n = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
        ptr_ = mpz_roinit_n(view_, limbs_, x < 0 ? -n : n);
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    mpz_srcptr get() const { return ptr_; }

private:
    mp_limb_t limbs_[2];
    mpz_t view_;
    mpz_srcptr ptr_;
};

// The decimal digits of a magnitude.
std::string digitsOf(Unsigned m) {
    char buffer[40];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    return std::string(p, end);
}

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
void scaleUp(mpz_ptr x, unsigned long n) {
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
        mpz_mul_ui(x, x, kSmall[n]);
        return;
    }
    if (n < kTablePowers) {
        mpz_mul(x, x, tablePower(n).get_mpz_t());
        return;
    }
    mpz_mul(x, x, pow10(n).get_mpz_t());
}

void scaleUp(mpz_class& x, unsigned long n) { scaleUp(x.get_mpz_t(), n); }

// q = x / 10^n rounded as `mode` says.
mpz_class dropDigits(mpz_srcptr x, unsigned long n, Decimal::Rounding mode) {
    const mpz_class divisor = pow10(n);
    mpz_class q, r;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), x, divisor.get_mpz_t());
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

void Decimal::adopt(mpz_class& coefficient) {
    mpz_srcptr c = coefficient.get_mpz_t();
    if (mpz_sizeinbase(c, 2) <= 126) {
        const Unsigned m = static_cast<Unsigned>(mpz_getlimbn(c, 0)) | (static_cast<Unsigned>(mpz_getlimbn(c, 1)) << 64);
        const Small x = mpz_sgn(c) < 0 ? -static_cast<Small>(m) : static_cast<Small>(m);
        if (big_) releaseBig(mpz_);
        big_ = false;
        small_ = x;
        return;
    }
    if (!big_) {
        mpz_init(mpz_);
        big_ = true;
    }
    mpz_swap(mpz_, coefficient.get_mpz_t());
}

Decimal::Decimal(const mpz_class& coefficient, int32 exponent) {
    mpz_class c = coefficient;
    if (exponent > 0) {
        scaleUp(c, static_cast<unsigned long>(exponent));
        exponent = 0;
    }
    adopt(c);
    exponent_ = exponent;
}

void Decimal::copyBig(const Decimal& other) { mpz_init_set(mpz_, other.mpz_); }

Decimal& Decimal::operator=(const Decimal& other) {
    if (this == &other) return *this;
    if (other.big_) {
        if (big_) mpz_set(mpz_, other.mpz_);
        else mpz_init_set(mpz_, other.mpz_);
        big_ = true;
    } else {
        if (big_) releaseBig(mpz_);
        big_ = false;
        small_ = other.small_;
    }
    exponent_ = other.exponent_;
    return *this;
}

Decimal& Decimal::operator=(Decimal&& other) noexcept {
    if (this == &other) return *this;
    if (big_) releaseBig(mpz_);
    take(other);
    return *this;
}

mpz_class Decimal::coefficient() const {
    const View v(*this);
    return mpz_class(v.get());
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
    if (digits.size() <= static_cast<std::size_t>(Access::kMaxPower)) {
        Small x = 0;
        for (const char c : digits) x = x * 10 + (c - '0');
        if (negative) x = -x;
        if (exponent < 0) {
            Decimal d = Access::make(x, static_cast<int32>(exponent));
            if (exponent < -2 * kMaxDigits) d = d.rounded(kMaxDigits, Rounding::HalfAwayFromZero);
            return d;
        }
        Small scaled = 0;
        if (Access::scaled(x, static_cast<unsigned long>(exponent), scaled)) return Access::make(scaled, 0);
    }
    mpz_class coefficient(digits, 10);
    if (negative) coefficient = -coefficient;
    if (exponent >= 0) {
        scaleUp(coefficient, static_cast<unsigned long>(exponent));
        return Access::make(coefficient, 0);
    }
    Decimal d = Access::make(coefficient, static_cast<int32>(exponent));
    if (exponent < -2 * kMaxDigits) d = d.rounded(kMaxDigits, Rounding::HalfAwayFromZero);
    return d;
}

double Decimal::toDouble() const {
    if (!big_) {
        // Both parts exact as doubles: one correctly rounded operation gives the nearest double.
        constexpr Small kExact = Small(1) << 53;
        if (small_ <= kExact && small_ >= -kExact && exponent_ >= -22) {
            static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            return static_cast<double>(small_) / kPowers[-exponent_];
        }
    }
    std::string text = coefficient().get_str();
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
    if (!whole.big_) {
        if (whole.small_ > std::numeric_limits<long>::max()) return std::numeric_limits<long>::max();
        if (whole.small_ < std::numeric_limits<long>::min()) return std::numeric_limits<long>::min();
        return static_cast<long>(whole.small_);
    }
    if (mpz_fits_slong_p(whole.mpz_)) return mpz_get_si(whole.mpz_);
    return whole.sign() < 0 ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
}

std::string Decimal::toText(int32 decimals) const {
    const Decimal r = rounded(std::max<int32>(decimals, 0), Rounding::HalfAwayFromZero);
    if (r.isZero()) return "0";
    std::string digits;
    if (r.big_) {
        // Room for the digits, a sign and the terminating NUL; GMP may need one digit less.
        digits.assign(mpz_sizeinbase(r.mpz_, 10) + 2, '\0');
        mpz_get_str(digits.data(), 10, r.mpz_);
        digits.resize(std::char_traits<char>::length(digits.c_str()));
        if (digits[0] == '-') digits.erase(0, 1);
    } else {
        digits = digitsOf(Access::magnitude(r.small_));
    }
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
    if (!big_) {
        if (-exponent_ > Access::kMaxPower) return small_ == 0;
        return small_ % Access::power(-exponent_) == 0;
    }
    return mpz_divisible_p(mpz_, pow10(static_cast<unsigned long>(-exponent_)).get_mpz_t()) != 0;
}

std::size_t Decimal::integerDigits() const {
    if (isZero()) return 0;
    long n = 0;
    if (!big_) {
        const Unsigned m = Access::magnitude(small_);
        n = 1;
        while (n <= Access::kMaxPower && m >= static_cast<Unsigned>(Access::power(static_cast<int>(n)))) ++n;
    } else {
        // sizeinbase may count one digit too many; compare with the power below to be exact.
        n = static_cast<long>(mpz_sizeinbase(mpz_, 10));
        if (n > 1 && mpz_cmpabs(mpz_, pow10(static_cast<unsigned long>(n - 1)).get_mpz_t()) < 0) --n;
    }
    return static_cast<std::size_t>(std::max(0L, n + exponent_));
}

int compare(const Decimal& a, const Decimal& b) {
    if (!a.big_ && !b.big_) {
        Small x = a.small_, y = b.small_;
        if (a.exponent_ == b.exponent_ ||
            (a.exponent_ > b.exponent_ ? Access::scaled(x, static_cast<unsigned long>(a.exponent_ - b.exponent_), x)
                                       : Access::scaled(y, static_cast<unsigned long>(b.exponent_ - a.exponent_), y)))
            return (x > y) - (x < y);
    }
    const View va(a), vb(b);
    if (a.exponent_ == b.exponent_) {
        const int c = mpz_cmp(va.get(), vb.get());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const int sa = a.sign(), sb = b.sign();
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    mpz_class x(va.get()), y(vb.get());
    if (a.exponent_ > b.exponent_) scaleUp(x, static_cast<unsigned long>(a.exponent_ - b.exponent_));
    else scaleUp(y, static_cast<unsigned long>(b.exponent_ - a.exponent_));
    const int c = mpz_cmp(x.get_mpz_t(), y.get_mpz_t());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

template <bool kAdd>
Decimal addOrSubtract(const Decimal& a, const Decimal& b) {
    const int32 exponent = std::min(a.exponent(), b.exponent());
    if (Access::isSmall(a) && Access::isSmall(b)) {
        Small x = 0, y = 0, sum = 0;
        if (Access::scaled(Access::small(a), static_cast<unsigned long>(a.exponent() - exponent), x) &&
            Access::scaled(Access::small(b), static_cast<unsigned long>(b.exponent() - exponent), y) &&
            !(kAdd ? __builtin_add_overflow(x, y, &sum) : __builtin_sub_overflow(x, y, &sum)) && Access::fits(sum))
            return Access::make(sum, exponent);
    }
    const View va(a), vb(b);
    mpz_srcptr x = va.get(), y = vb.get();
    // Room for the sum at once (GMP wants a limb more than the longer operand), the aligned
    // operand's added digits counted (10 < 2^3.33).
    const unsigned long shift = static_cast<unsigned long>(std::max(a.exponent(), b.exponent()) - exponent);
    const std::size_t limbs = std::max(mpz_size(x), mpz_size(y)) + (shift * 10 / 3 + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS + 1;
    Decimal result = Access::makeBig(exponent, limbs * GMP_NUMB_BITS);
    mpz_ptr sum = Access::big(result);
    if (a.exponent() != b.exponent()) {
        // The operand with fewer decimals is aligned in the result's own integer first.
        const bool first = a.exponent() > exponent;
        mpz_set(sum, first ? x : y);
        scaleUp(sum, static_cast<unsigned long>((first ? a.exponent() : b.exponent()) - exponent));
        if (first) x = sum;
        else y = sum;
    }
    if constexpr (kAdd) mpz_add(sum, x, y);
    else mpz_sub(sum, x, y);
    Access::settle(result);
    return result;
}

}  // namespace

Decimal operator+(const Decimal& a, const Decimal& b) { return addOrSubtract<true>(a, b); }
Decimal operator-(const Decimal& a, const Decimal& b) { return addOrSubtract<false>(a, b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    Decimal product;
    const int32 exponent = a.exponent_ + b.exponent_;
    product.exponent_ = exponent;
    const bool bothInline = !a.big_ && !b.big_;
    const Unsigned ma = bothInline ? Access::magnitude(a.small_) : 0, mb = bothInline ? Access::magnitude(b.small_) : 0;
    if (bothInline && Access::bits(ma) + Access::bits(mb) <= 126) {
        product.small_ = a.small_ * b.small_;
    } else if (bothInline) {
        // A product that may not fit: GMP's limb multiplication straight into a result of
        // four limbs, the most two 128-bit magnitudes make.
        const mp_limb_t la[2] = {static_cast<mp_limb_t>(ma), static_cast<mp_limb_t>(ma >> 64)};
        const mp_limb_t lb[2] = {static_cast<mp_limb_t>(mb), static_cast<mp_limb_t>(mb >> 64)};
        const mp_size_t na = la[1] != 0 ? 2 : 1, nb = lb[1] != 0 ? 2 : 1;
        initFourLimbs(product.mpz_);
        product.big_ = true;
        mp_limb_t* limbs = mpz_limbs_write(product.mpz_, na + nb);
        if (na == nb) mpn_mul_n(limbs, la, lb, na);
        else if (na > nb) mpn_mul(limbs, la, na, lb, nb);
        else mpn_mul(limbs, lb, nb, la, na);
        // Finishing drops a high zero limb.
        mpz_limbs_finish(product.mpz_, (a.small_ < 0) != (b.small_ < 0) ? -(na + nb) : na + nb);
        Access::settle(product);
    } else {
        const View va(a), vb(b);
        // Room for the whole product at once (as many limbs as both operands): GMP then
        // allocates once and never grows it.
        mpz_init2(product.mpz_, (mpz_size(va.get()) + mpz_size(vb.get())) * GMP_NUMB_BITS);
        product.big_ = true;
        mpz_mul(product.mpz_, va.get(), vb.get());
        Access::settle(product);
    }
    // Exact products of long fractions would grow without end in a loop. A product of two
    // values within the host's decimals is kept exact (at most twice kMaxDigits decimals, no
    // rounding on the common path); beyond that it is rounded back to kMaxDigits.
    if (product.exponent_ < -2 * Decimal::kMaxDigits)
        product = product.rounded(Decimal::kMaxDigits, Decimal::Rounding::HalfAwayFromZero);
    return product;
}

Decimal Decimal::operator-() const {
    if (!big_) return Access::make(-small_, exponent_);
    Decimal d = *this;
    mpz_neg(d.mpz_, d.mpz_);
    return d;
}

Decimal Decimal::abs() const { return sign() < 0 ? -*this : *this; }

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int32 decimals) {
    // a / b = (ca / cb) × 10^(ea - eb); the result's coefficient is that times 10^decimals.
    const long shift = static_cast<long>(a.exponent_) - b.exponent_ + decimals;
    if (!a.big_ && !b.big_) {
        Small n = a.small_, d = b.small_;
        if (shift >= 0 ? Access::scaled(n, static_cast<unsigned long>(shift), n)
                       : Access::scaled(d, static_cast<unsigned long>(-shift), d)) {
            Small q = n / d;
            const Small r = n - q * d;
            if (r != 0) {
                // Half away from zero: |2r| ≥ |d| rounds the quotient's magnitude up.
                const Unsigned ur = Access::magnitude(r), ud = Access::magnitude(d);
                if (ur >= ud - ur) q += (n < 0) == (d < 0) ? 1 : -1;
                return Access::make(q, -decimals);
            }
            Decimal result = Access::make(q, -decimals);
            result.trim();
            return result;
        }
    }
    // The operands are scaled straight into scratch integers (no copies of the coefficients);
    // the scratch integers are the thread's own and keep their room between calls, so that a
    // quotient allocates nothing but itself.
    thread_local mpz_class scaled, r;
    const View va(a), vb(b);
    mpz_srcptr numerator = va.get();
    mpz_srcptr denominator = vb.get();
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
    mpz_class q;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), numerator, denominator);
    const bool exact = mpz_sgn(r.get_mpz_t()) == 0;
    if (!exact) {
        mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), 1);
        if (mpz_cmpabs(r.get_mpz_t(), denominator) >= 0) {
            if (mpz_sgn(numerator) * mpz_sgn(denominator) > 0) mpz_add_ui(q.get_mpz_t(), q.get_mpz_t(), 1);
            else mpz_sub_ui(q.get_mpz_t(), q.get_mpz_t(), 1);
        }
    }
    Decimal result = Access::make(q, -decimals);
    if (exact) result.trim();
    return result;
}

Decimal Decimal::rounded(long places, Rounding mode) const {
    if (places >= -static_cast<long>(exponent_)) return *this;
    // Beyond the host's range every digit goes; keep the drop small enough to compute.
    places = std::max(places, -static_cast<long>(kMaxDigits) - 2);
    const unsigned long drop = static_cast<unsigned long>(-static_cast<long>(exponent_) - places);
    if (!big_ && drop <= static_cast<unsigned long>(Access::kMaxPower)) {
        const Small divisor = Access::power(static_cast<int>(drop));
        Small q = small_ / divisor;
        const Small r = small_ - q * divisor;
        if (r != 0) {
            switch (mode) {
            case Rounding::HalfAwayFromZero: {
                const Unsigned ur = Access::magnitude(r);
                if (ur >= static_cast<Unsigned>(divisor) - ur) q += r < 0 ? -1 : 1;
                break;
            }
            case Rounding::TowardZero: break;
            case Rounding::Floor:
                if (r < 0) q -= 1;
                break;
            case Rounding::Ceiling:
                if (r > 0) q += 1;
                break;
            }
        }
        if (places >= 0) return Access::make(q, static_cast<int32>(-places));
        Small whole = 0;
        if (Access::scaled(q, static_cast<unsigned long>(-places), whole)) return Access::make(whole, 0);
        mpz_class big = Access::make(q, 0).coefficient();
        scaleUp(big, static_cast<unsigned long>(-places));
        return Access::make(big, 0);
    }
    const View v(*this);
    mpz_class q = dropDigits(v.get(), drop, mode);
    if (places >= 0) return Access::make(q, static_cast<int32>(-places));
    scaleUp(q, static_cast<unsigned long>(-places));
    return Access::make(q, 0);
}

void Decimal::trim() {
    if (exponent_ == 0) return;
    if (isZero()) {
        exponent_ = 0;
        return;
    }
    if (!big_) {
        while (exponent_ < 0 && small_ % 10 == 0) {
            small_ /= 10;
            ++exponent_;
        }
        return;
    }
    while (exponent_ < 0 && mpz_divisible_ui_p(mpz_, 10)) {
        mpz_divexact_ui(mpz_, mpz_, 10);
        ++exponent_;
    }
}

}  // namespace fmx
