// The number functions and the arithmetic operators' decimal rules. Exact where the result is
// exact (sums, products, whole powers, Mod, Int, Round); quotients and the functions of real
// analysis are computed with MPFR at a few more digits than the precision in force and then
// rounded half away from zero to it. Every result is checked against the host's range, 10^400.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Functions.h"
#include "TextOps.h"

namespace calc::fn {

namespace {

using fmx::Decimal;
using Rounding = Decimal::Rounding;

// The extra decimals that quotients and MPFR results keep beyond the precision in force, before
// the final rounding.
constexpr int kGuardDigits = 4;

// Every refusal here uses this one error code, whether the result is undefined, infinite or out of
// range.
[[noreturn]] void notANumber(const char* function) {
    throw CalcError(errc::kNumberNotEvaluable, std::string("The result of ") + function + " is not a number");
}

bool beyondRange(const Decimal& n) {
    // A cheap look first: sizeinbase never counts too few digits.
    const long estimate = static_cast<long>(mpz_sizeinbase(n.coefficient().get_mpz_t(), 10)) + n.exponent();
    // The estimate is coefficient digits plus exponent; for example, coefficient 123 with exponent
    // 2 gives 3 + 2 = 5 for 12300. When the estimate is at or under the limit, the true count is
    // too.
    if (estimate <= Decimal::kMaxDigits) return false;
    // Only a number whose estimate passes the limit pays for the exact digit count.
    const std::size_t digits = n.integerDigits();
    if (digits <= static_cast<std::size_t>(Decimal::kMaxDigits)) return false;
    if (digits > static_cast<std::size_t>(Decimal::kMaxDigits) + 1) return true;
    // 401 digits: only 10^400 itself is in range.
    return n.abs() != *Decimal::parse("1e400");
}

// An MPFR number with room for every digit the host keeps plus guard digits. Results keep
// kGuardDigits more decimals than the precision, as quotients do, so that Degrees ( Pi )
// shows 180.
class Real {
public:
    // Allows about 3.33 bits per decimal digit for the host's digits, the requested decimals and
    // 40 spare digits, plus 64 bits. With decimals 16 that is (400 + 16 + 40) × 3.33 = 1518.48,
    // truncated to 1518, plus 64, giving 1582 bits.
    explicit Real(int decimals) {
        const long bits = static_cast<long>((Decimal::kMaxDigits + decimals + 40) * 3.33) + 64;
        mpfr_init2(x_, bits);
    }
    Real(const Decimal& d, int decimals) : Real(decimals) { set(d); }
    ~Real() { mpfr_clear(x_); }
    // Copying is deleted because x_ owns MPFR storage that the destructor frees exactly once.
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;

    void set(const Decimal& d) {
        mpfr_set_z(x_, d.coefficient().get_mpz_t(), MPFR_RNDN);
        // A negative exponent is applied by dividing by 10^-exponent; for example, coefficient 125
        // with exponent -2 becomes 125 / 100 = 1.25.
        if (d.exponent() < 0) {
            mpz_class p;
            mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(-d.exponent()));
            mpfr_div_z(x_, x_, p.get_mpz_t(), MPFR_RNDN);
        }
    }
    mpfr_ptr get() { return x_; }

    // The value rounded to `decimals` places; refused when not finite or beyond the range.
    Decimal toDecimal(int decimals, const char* function) {
        if (!mpfr_number_p(x_)) notANumber(function);
        // Zero is returned at once as a default Decimal, skipping the scaling.
        if (mpfr_zero_p(x_)) return Decimal();
        // 2^1340 > 10^401: anything larger is out of range before converting.
        if (mpfr_get_exp(x_) > 1340) notANumber(function);
        // The value is scaled by 10^(decimals + 4), rounded to an integer, then rounded again to
        // decimals half away from zero. For example, decimals 2 and 1.23456 give 1234560 × 10^-6,
        // then 1.23.
        const int guard = 4;
        mpz_class p, z;
        mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(decimals + guard));
        mpfr_t scaled;
        // The scratch value gets x_'s precision, so the multiplication keeps every bit x_ has.
        mpfr_init2(scaled, mpfr_get_prec(x_));
        mpfr_mul_z(scaled, x_, p.get_mpz_t(), MPFR_RNDN);
        mpfr_get_z(z.get_mpz_t(), scaled, MPFR_RNDN);
        mpfr_clear(scaled);
        return Decimal(std::move(z), -(decimals + guard)).rounded(decimals, Rounding::HalfAwayFromZero);
    }

private:
    mpfr_t x_;
};

using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// Applies f in place, converts at precision + kGuardDigits decimals, and checks the range;
// checking the argument is left to the caller.
Value real(const Value& v, Unary f, const char* function, const EvalContext& c) {
    Real x(v.asDecimal(), c.precision);
    f(x.get(), x.get(), MPFR_RNDN);
    return numberResult(x.toDecimal(c.precision + kGuardDigits, function), c);
}

Value rounding(Args& a, const EvalContext& c, Rounding mode) {
    // Places are clamped to [-kMaxDigits - 2, kMaxDigits]. The result is passed the larger of the
    // precision in force and the places, so Round ( x ; 20 ) under precision 16 carries 20.
    const long long places = std::clamp<long long>(whole(a[1]), -Decimal::kMaxDigits - 2, Decimal::kMaxDigits);
    return Value::number(a[0].asDecimal().rounded(static_cast<long>(places), mode), std::max(c.precision, static_cast<int>(places)));
}

// Values with no numeric reading are skipped. Because the comparison is strict, the first of
// several equal values wins; with no numbers at all the result is empty text.
Value minMax(const Args& args, bool wantMax) {
    const Value* best = nullptr;
    Decimal bestNumber;
    for (const Value& v : args) {
        auto n = v.asOptionalDecimal();
        if (!n) continue;
        if (!best || (wantMax ? bestNumber < *n : *n < bestNumber)) {
            best = &v;
            bestNumber = *n;
        }
    }
    if (!best) return Value::text({});
    // A winning text argument is returned as its number; any other winner is returned as the
    // argument itself, keeping its type.
    return best->isText() ? Value::number(bestNumber) : *best;
}

std::vector<Decimal> numbersOf(const Args& args) {
    std::vector<Decimal> numbers;
    for (const Value& v : args)
        if (auto n = v.asOptionalDecimal()) numbers.push_back(std::move(*n));
    return numbers;
}

// n Σx² − (Σx)², the numerator of both variances, exact.
Decimal spread(const std::vector<Decimal>& xs) {
    Decimal sum, squares;
    for (const Decimal& x : xs) {
        sum = sum + x;
        squares = squares + x * x;
    }
    // For 1, 2, 3: the sum is 6 and the squares total 14, so 3 × 14 − 36 = 6.
    return Decimal(static_cast<long>(xs.size())) * squares - sum * sum;
}

// Sample forms divide the spread by n(n − 1), population forms by n², and root forms take the
// square root. For 1, 2, 3, Variance gives 6 / 6 = 1 and VarianceP gives 6 / 9 = .666…
Value dispersion(const Args& args, bool sample, bool root, const char* function, const EvalContext& c) {
    const std::vector<Decimal> xs = numbersOf(args);
    const long n = static_cast<long>(xs.size());
    // No numbers, or fewer than two for a sample, give 0 rather than an error.
    if (n == 0 || (sample && n < 2)) return Value::number(0L);
    const Decimal denominator = Decimal(n) * Decimal(sample ? n - 1 : n);
    if (!root) return divide(spread(xs), denominator, c);
    // The root is taken of the whole quotient in MPFR, so the only decimal rounding happens in
    // toDecimal.
    Real x(spread(xs), c.precision);
    Real d(denominator, c.precision);
    mpfr_div(x.get(), x.get(), d.get(), MPFR_RNDN);
    mpfr_sqrt(x.get(), x.get(), MPFR_RNDN);
    return numberResult(x.toDecimal(c.precision + kGuardDigits, function), c);
}

}  // namespace

// Checks a finished result against the range: 10^400 itself is allowed, and anything larger
// throws.
Value numberResult(Decimal n, const EvalContext& c) {
    if (beyondRange(n)) throw CalcError(errc::kNumberNotEvaluable, "The result is larger than 10^400, the largest number");
    return Value::number(std::move(n), c.precision);
}

Value divide(const Decimal& a, const Decimal& b, const EvalContext& c) {
    if (b.isZero()) throw CalcError(errc::kDivideByZero, "Division by zero");
    // A few digits beyond the precision are kept, as FileMaker does, so that 2 / 3 * 3 shows
    // as 2 while 2 / 3 still shows .6666666666666667.
    return numberResult(Decimal::divide(a, b, c.precision + kGuardDigits), c);
}

Value power(const Decimal& base, const Decimal& exponent, const EvalContext& c) {
    // Any base to the power zero is 1, including 0 ^ 0; zero to a negative power is a division by
    // zero.
    if (exponent.isZero()) return Value::number(1L);
    if (base.isZero()) {
        if (exponent.sign() < 0) throw CalcError(errc::kDivideByZero, "Division by zero in a power");
        return Value::number(0L);
    }
    // Whole exponents of at most nine digits may take the exact path through mpz_pow_ui.
    if (exponent.isInteger() && exponent.integerDigits() <= 9) {
        const long n = exponent.abs().toLong();
        // log10 of |base|, computed in double, predicts the result's size: 10 ^ 402 gives 1 × 402
        // > 401 and is refused. A non-finite magnitude, from a double that overflows or
        // underflows, skips this check.
        const double magnitude = std::log10(std::fabs(base.toDouble()));
        // Refuse before computing: the result would pass 10^400.
        if (std::isfinite(magnitude) && magnitude * static_cast<double>(n) > Decimal::kMaxDigits + 1 && exponent.sign() > 0)
            throw CalcError(errc::kNumberNotEvaluable, "The result is larger than 10^400, the largest number");
        // The exact path is used while coefficient digits × n stay within 4 × kMaxDigits. For
        // example, 1.5 ^ 2 is coefficient 15 with exponent -1, giving 225 with exponent -2, which
        // is 2.25.
        const double digits = static_cast<double>(mpz_sizeinbase(base.coefficient().get_mpz_t(), 10)) * static_cast<double>(n);
        if (digits <= 4 * Decimal::kMaxDigits) {
            mpz_class p;
            mpz_pow_ui(p.get_mpz_t(), base.coefficient().get_mpz_t(), static_cast<unsigned long>(n));
            Decimal exact(std::move(p), static_cast<int32_t>(base.exponent() * n));
            // A negative whole exponent divides 1 by the exact power, so 2 ^ -2 is 1 / 4 through
            // divide.
            if (exponent.sign() < 0) return divide(Decimal(1L), exact, c);
            // Positive powers are rounded to kMaxDigits decimals, half away from zero, before the
            // range check.
            return numberResult(exact.rounded(Decimal::kMaxDigits, Rounding::HalfAwayFromZero), c);
        }
    }
    // The MPFR path works on |base|. The sign is restored afterwards only for an odd whole
    // exponent, so a negative base gives a negative result for odd exponents and a positive one
    // for even exponents.
    const bool oddWhole = exponent.isInteger() && mpz_odd_p(exponent.coefficient().get_mpz_t());
    // A negative base with a fractional exponent has no real result.
    if (base.sign() < 0 && !exponent.isInteger()) notANumber("a power");
    Real x(base.abs(), c.precision), y(exponent, c.precision);
    mpfr_pow(x.get(), x.get(), y.get(), MPFR_RNDN);
    Decimal result = x.toDecimal(c.precision + kGuardDigits, "a power");
    if (base.sign() < 0 && oddWhole) result = -result;
    return numberResult(std::move(result), c);
}

Value getAsNumber(Args& a, EvalContext&) {
    const Value& v = a[0];
    // A Number is returned unchanged, and other numeric types except Boolean keep their raw
    // number. Everything else, Booleans included, goes through asOptionalDecimal, giving empty
    // text when that yields nothing.
    if (v.type() == Value::Type::Number) return v;
    if (v.isNumeric() && v.type() != Value::Type::Boolean) return Value::number(v.rawNumber());
    auto n = v.asOptionalDecimal();
    return n ? Value::number(std::move(*n)) : Value::text({});
}

// Rounds toward zero: -2.7 gives -2.
Value intPart(Args& a, EvalContext& c) { return numberResult(a[0].asDecimal().rounded(0, Rounding::TowardZero), c); }

Value absolute(Args& a, EvalContext& c) {
    // A time keeps its type; only its raw number's absolute value is taken.
    if (a[0].type() == Value::Type::Time) return Value::time(std::fabs(a[0].rawNumber()));
    return numberResult(a[0].asDecimal().abs(), c);
}

Value round(Args& a, EvalContext& c) { return rounding(a, c, Rounding::HalfAwayFromZero); }
Value truncate(Args& a, EvalContext& c) { return rounding(a, c, Rounding::TowardZero); }

Value mod(Args& a, EvalContext& c) {
    const Decimal x = a[0].asDecimal(), y = a[1].asDecimal();
    if (y.isZero()) throw CalcError(errc::kDivideByZero, "Division by zero in Mod");
    // Exact on the common power of ten; the result takes the divisor's sign.
    const int32_t e = std::min(x.exponent(), y.exponent());
    Decimal ax = x + Decimal(mpz_class(0), e);
    Decimal ay = y + Decimal(mpz_class(0), e);
    mpz_class r;
    mpz_fdiv_r(r.get_mpz_t(), ax.coefficient().get_mpz_t(), ay.coefficient().get_mpz_t());
    return numberResult(Decimal(std::move(r), e), c);
}

Value div(Args& a, EvalContext& c) {
    const Decimal x = a[0].asDecimal(), y = a[1].asDecimal();
    if (y.isZero()) throw CalcError(errc::kDivideByZero, "Division by zero in Div");
    // Uses the same scaling as Mod. The floored quotient is a whole number, so Div ( -7 ; 2 ) is
    // -4.
    const int32_t e = std::min(x.exponent(), y.exponent());
    Decimal ax = x + Decimal(mpz_class(0), e);
    Decimal ay = y + Decimal(mpz_class(0), e);
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), ax.coefficient().get_mpz_t(), ay.coefficient().get_mpz_t());
    return numberResult(Decimal(std::move(q), 0), c);
}

Value min(Args& a, EvalContext&) { return minMax(a, false); }
Value max(Args& a, EvalContext&) { return minMax(a, true); }
// Ceiling and Floor round toward plus and minus infinity: Floor ( -2.5 ) is -3.
Value ceiling(Args& a, EvalContext& c) { return numberResult(a[0].asDecimal().rounded(0, Rounding::Ceiling), c); }
Value floor(Args& a, EvalContext& c) { return numberResult(a[0].asDecimal().rounded(0, Rounding::Floor), c); }

Value sqrt(Args& a, EvalContext& c) {
    // Negative arguments are refused before reaching MPFR.
    if (a[0].asDecimal().sign() < 0) notANumber("Sqrt");
    return real(a[0], mpfr_sqrt, "Sqrt", c);
}

Value sign(Args& a, EvalContext&) { return Value::number(static_cast<long>(a[0].asDecimal().sign())); }

// Positive arguments with five or more integer digits are refused outright. Smaller ones that
// still overflow are refused by the range checks after MPFR.
Value exp(Args& a, EvalContext& c) {
    // e^921 already passes 10^400.
    if (a[0].asDecimal().integerDigits() > 4 && a[0].asDecimal().sign() > 0) notANumber("Exp");
    // Negative arguments with more than six integer digits give 0 without computing.
    if (a[0].asDecimal().integerDigits() > 6) return Value::number(0L);
    return real(a[0], mpfr_exp, "Exp", c);
}

Value ln(Args& a, EvalContext& c) {
    // Zero and negative arguments are refused, as they are for Lg and Log; Lg uses base 2 and Log
    // uses base 10.
    if (a[0].asDecimal().sign() <= 0) notANumber("Ln");
    return real(a[0], mpfr_log, "Ln", c);
}

Value lg(Args& a, EvalContext& c) {
    if (a[0].asDecimal().sign() <= 0) notANumber("Lg");
    return real(a[0], mpfr_log2, "Lg", c);
}

Value log(Args& a, EvalContext& c) {
    if (a[0].asDecimal().sign() <= 0) notANumber("Log");
    return real(a[0], mpfr_log10, "Log", c);
}

Value pi(Args&, EvalContext& c) {
    Real x(c.precision);
    mpfr_const_pi(x.get(), MPFR_RNDN);
    // Pi is rounded to precision + kGuardDigits decimals.
    return numberResult(x.toDecimal(c.precision + kGuardDigits, "Pi"), c);
}

// Angles are in radians, as MPFR takes them.
Value sin(Args& a, EvalContext& c) { return real(a[0], mpfr_sin, "Sin", c); }
Value cos(Args& a, EvalContext& c) { return real(a[0], mpfr_cos, "Cos", c); }
Value tan(Args& a, EvalContext& c) { return real(a[0], mpfr_tan, "Tan", c); }
Value atan(Args& a, EvalContext& c) { return real(a[0], mpfr_atan, "Atan", c); }

Value asin(Args& a, EvalContext& c) {
    // Arguments outside [-1, 1] have no real arc sine or arc cosine.
    if (compare(a[0].asDecimal().abs(), Decimal(1L)) > 0) notANumber("Asin");
    return real(a[0], mpfr_asin, "Asin", c);
}

Value acos(Args& a, EvalContext& c) {
    if (compare(a[0].asDecimal().abs(), Decimal(1L)) > 0) notANumber("Acos");
    return real(a[0], mpfr_acos, "Acos", c);
}

// Converts radians to degrees as x × 180 / π, all within MPFR, so there is only one decimal
// rounding.
Value degrees(Args& a, EvalContext& c) {
    Real x(a[0].asDecimal(), c.precision), p(c.precision);
    mpfr_const_pi(p.get(), MPFR_RNDN);
    mpfr_mul_ui(x.get(), x.get(), 180, MPFR_RNDN);
    mpfr_div(x.get(), x.get(), p.get(), MPFR_RNDN);
    return numberResult(x.toDecimal(c.precision + kGuardDigits, "Degrees"), c);
}

Value radians(Args& a, EvalContext& c) {
    Real x(a[0].asDecimal(), c.precision), p(c.precision);
    mpfr_const_pi(p.get(), MPFR_RNDN);
    mpfr_mul(x.get(), x.get(), p.get(), MPFR_RNDN);
    mpfr_div_ui(x.get(), x.get(), 180, MPFR_RNDN);
    return numberResult(x.toDecimal(c.precision + kGuardDigits, "Radians"), c);
}

Value factorial(Args& a, EvalContext& c) {
    // Factorial ( n ; k ): the product of the k factors from n down; all of them without k.
    const Decimal n = a[0].asDecimal();
    // Only whole numbers from 0 up to six digits are accepted.
    if (n.sign() < 0 || !n.isInteger()) notANumber("Factorial");
    if (n.integerDigits() > 6) notANumber("Factorial");
    const long top = n.toLong();
    long factors = a.size() > 1 ? static_cast<long>(whole(a[1])) : top;
    // A missing, zero, negative or too large count of factors means all of them. Factorial ( 0 )
    // is then the empty product, 1.
    if (factors <= 0 || factors > top) factors = top;
    // The number of digits, from the logarithm of the product, before any multiplying.
    const double digits = (std::lgamma(static_cast<double>(top) + 1) -
                           std::lgamma(static_cast<double>(top - factors) + 1)) / std::log(10.0);
    // The digit count is log10 ( top! / ( top − factors )! ), taken through lgamma. For Factorial
    // ( 5 ; 2 ) that is ln ( 120 / 6 ) / ln 10 ≈ 1.3, and the product is 5 × 4 = 20.
    if (digits > Decimal::kMaxDigits + 1) notANumber("Factorial");
    mpz_class product = 1;
    for (long i = top; i > top - factors; --i) product *= static_cast<unsigned long>(i);
    return numberResult(Decimal(std::move(product), 0), c);
}

Value combination(Args& a, EvalContext& c) {
    // Needs whole n and k with 0 ≤ k ≤ n, and n of at most nine digits.
    const Decimal n = a[0].asDecimal(), k = a[1].asDecimal();
    if (n.sign() < 0 || k.sign() < 0 || !n.isInteger() || !k.isInteger() || compare(k, n) > 0 || n.integerDigits() > 9)
        notANumber("Combination");
    const long top = n.toLong(), choose = k.toLong();
    const double digits = (std::lgamma(static_cast<double>(top) + 1) - std::lgamma(static_cast<double>(choose) + 1) -
                           std::lgamma(static_cast<double>(top - choose) + 1)) / std::log(10.0);
    // The size is estimated as log10 ( n! / ( k! ( n − k )! ) ) before mpz_bin_uiui computes the
    // exact value; Combination ( 5 ; 2 ) is 10.
    if (digits > Decimal::kMaxDigits + 1) notANumber("Combination");
    mpz_class result;
    mpz_bin_uiui(result.get_mpz_t(), static_cast<unsigned long>(top), static_cast<unsigned long>(choose));
    return numberResult(Decimal(std::move(result), 0), c);
}

Value random(Args&, EvalContext& c) {
    // A number from 0 up to 1 with as many decimals as the precision in force, from a
    // generator seeded once per thread by the operating system.
    struct State {
        gmp_randstate_t state;
        State() {
            gmp_randinit_mt(state);
            std::random_device device;
            // The seed joins three draws from std::random_device into one integer.
            mpz_class seed = (static_cast<unsigned long>(device()) << 32) ^ device();
            seed = seed * 4294967296UL + device();
            gmp_randseed(state, seed.get_mpz_t());
        }
        ~State() { gmp_randclear(state); }
    };
    // Each thread gets its own generator, built on that thread's first call.
    thread_local State generator;
    mpz_class limit, r;
    mpz_ui_pow_ui(limit.get_mpz_t(), 10, static_cast<unsigned long>(c.precision));
    // r is uniform over 0 to 10^precision − 1, and n = r × 10^-precision; with precision 2, r = 37
    // gives .37.
    mpz_urandomm(r.get_mpz_t(), generator.state, limit.get_mpz_t());
    Decimal n(std::move(r), -c.precision);
    n.trim();
    return Value::number(std::move(n), c.precision);
}

Value sum(Args& a, EvalContext& c) {
    Decimal total;
    // Non-numeric arguments are skipped; with no numbers the total is a default Decimal.
    for (const Decimal& x : numbersOf(a)) total = total + x;
    return numberResult(std::move(total), c);
}

Value average(Args& a, EvalContext& c) {
    const std::vector<Decimal> xs = numbersOf(a);
    // No numbers give empty text rather than a division by zero.
    if (xs.empty()) return Value::text({});
    Decimal total;
    for (const Decimal& x : xs) total = total + x;
    return divide(total, Decimal(static_cast<long>(xs.size())), c);
}

// Counts every non-empty argument, text included.
Value count(Args& a, EvalContext&) {
    long n = 0;
    for (const Value& v : a)
        if (!v.isEmpty()) ++n;
    return Value::number(n);
}

// StDev and Variance divide by n(n − 1), the P forms by n²; only the StDev forms take a root.
Value stDev(Args& a, EvalContext& c) { return dispersion(a, true, true, "StDev", c); }
Value stDevP(Args& a, EvalContext& c) { return dispersion(a, false, true, "StDevP", c); }
Value variance(Args& a, EvalContext& c) { return dispersion(a, true, false, "Variance", c); }
Value varianceP(Args& a, EvalContext& c) { return dispersion(a, false, false, "VarianceP", c); }

}  // namespace calc::fn
