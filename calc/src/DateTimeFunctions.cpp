// Dates, times and timestamps. Their serial numbers stay doubles: whole days and seconds (and
// the fractions of a second a time may carry) are exact in them over every date FileMaker
// accepts.
#include <cmath>
#include <string>
#include <tuple>

#include "DateTime.h"
#include "Functions.h"
#include "TextOps.h"

namespace calc::fn {

namespace {

// A timestamp's seconds are counted from the start of day serial 1, so one 1.5 days in gives
// floor(1.5) + 1 = 2. floor also rounds negative timestamps toward earlier days. Text is tried as
// a date, then as a timestamp, and only then as a number.
double toDateSerial(const Value& v) {
    switch (v.type()) {
    case Value::Type::Timestamp: return std::floor(v.rawNumber() / DateTime::kSecondsPerDay) + 1;
    case Value::Type::Text: {
        if (auto d = DateTime::parseDate(v.rawText())) return *d;
        if (auto ts = DateTime::parseTimestamp(v.rawText())) return std::floor(*ts / DateTime::kSecondsPerDay) + 1;
        return v.asNumber();
    }
    default: return v.asNumber();
    }
}

// Only the time of day is kept. Subtracting the floored whole days keeps the result between 0 and
// one day even for negative timestamps: a timestamp a quarter day before serial 1 gives three
// quarters of a day.
double toTimeSeconds(const Value& v) {
    switch (v.type()) {
    case Value::Type::Timestamp: {
        double s = v.rawNumber();
        return s - std::floor(s / DateTime::kSecondsPerDay) * DateTime::kSecondsPerDay;
    }
    case Value::Type::Text: {
        if (auto t = DateTime::parseTime(v.rawText())) return *t;
        if (auto ts = DateTime::parseTimestamp(v.rawText()))
            return *ts - std::floor(*ts / DateTime::kSecondsPerDay) * DateTime::kSecondsPerDay;
        return v.asNumber();
    }
    default: return v.asNumber();
    }
}

// The date's serial number; no value for an empty argument.
std::optional<std::int64_t> serialOf(const Value& v) {
    // An empty argument gives no serial, so the callers answer with empty text instead of an
    // error.
    if (v.isEmpty()) return std::nullopt;
    double serial = toDateSerial(v);
    // Values that are not finite or are beyond 1e12 in size are rejected before the conversion to
    // int64_t, which could not hold them.
    if (!std::isfinite(serial) || std::fabs(serial) > 1e12) throw CalcError(errc::kNumberNotEvaluable, "Not a date");
    return static_cast<std::int64_t>(std::floor(serial));
}

// 1 for Sunday … 7 for Saturday; 1/1/0001 (serial 1) was a Monday.
int weekday(std::int64_t serial) { return static_cast<int>(((serial % 7) + 7) % 7) + 1; }

// The year is returned through `year`, and the result counts from 1 at January 1: February 1 gives
// serial minus January 1's serial plus 1, which is 32.
std::int64_t dayOfYearOf(std::int64_t serial, std::int64_t& year) {
    int m, d;
    DateTime::civilFromSerial(serial, year, m, d);
    const double first = DateTime::dateSerial(1, 1, static_cast<double>(year));
    return serial - static_cast<std::int64_t>(first) + 1;
}

// `part` selects 0 the day, 1 the month, 2 the year.
Value datePart(const Value& v, int part) {
    auto serial = serialOf(v);
    if (!serial) return Value::text({});
    std::int64_t y;
    int m, d;
    DateTime::civilFromSerial(*serial, y, m, d);
    return Value::number(static_cast<long>(part == 0 ? d : part == 1 ? m : y));
}

// The split works on the magnitude and puts the sign back on each part: −3725 seconds gives hour
// −1, minute −2, seconds −5. Hours are not wrapped at 24, and seconds keep any fraction.
Value timePart(const Value& v, int part) {
    if (v.isEmpty()) return Value::text({});
    double s = toTimeSeconds(v);
    if (!std::isfinite(s)) throw CalcError(errc::kNumberNotEvaluable, "Not a time");
    double sign = s < 0 ? -1 : 1;
    s = std::fabs(s);
    if (part == 0) return Value::number(sign * std::floor(s / 3600));
    if (part == 1) return Value::number(sign * std::fmod(std::floor(s / 60), 60));
    return Value::number(sign * (s - std::floor(s / 60) * 60));
}

}  // namespace

// Date values pass through unchanged. Text must parse as a date or a timestamp, or the call fails
// with an error. Numbers are taken as serials, and timestamps keep only their day.
Value getAsDate(Args& a, EvalContext&) {
    if (a[0].type() == Value::Type::Date) return a[0];
    if (a[0].isEmpty()) return Value::text({});
    if (a[0].isText()) {
        if (auto d = DateTime::parseDate(a[0].rawText())) return Value::date(*d);
        if (auto ts = DateTime::parseTimestamp(a[0].rawText()))
            return Value::date(std::floor(*ts / DateTime::kSecondsPerDay) + 1);
        throw CalcError(errc::kGeneric, "GetAsDate: \"" + TextOps::toUtf8(a[0].rawText()) + "\" is not a date");
    }
    return Value::date(toDateSerial(a[0]));
}

Value getAsTime(Args& a, EvalContext&) {
    if (a[0].type() == Value::Type::Time) return a[0];
    if (a[0].isEmpty()) return Value::text({});
    // Text that is neither a time nor a timestamp is an error here, whereas toTimeSeconds alone
    // would fall back to reading it as a number.
    if (a[0].isText() && !DateTime::parseTime(a[0].rawText()) && !DateTime::parseTimestamp(a[0].rawText()))
        throw CalcError(errc::kGeneric, "GetAsTime: \"" + TextOps::toUtf8(a[0].rawText()) + "\" is not a time");
    return Value::time(toTimeSeconds(a[0]));
}

Value getAsTimestamp(Args& a, EvalContext&) {
    if (a[0].type() == Value::Type::Timestamp) return a[0];
    if (a[0].isEmpty()) return Value::text({});
    // Date serial d becomes (d − 1) days of seconds, the inverse of the day arithmetic in
    // toDateSerial, so date serial 1 becomes timestamp 0.
    if (a[0].type() == Value::Type::Date) return Value::timestamp((a[0].rawNumber() - 1) * DateTime::kSecondsPerDay);
    if (a[0].isText()) {
        if (auto ts = DateTime::parseTimestamp(a[0].rawText())) return Value::timestamp(*ts);
        if (auto d = DateTime::parseDate(a[0].rawText())) return Value::timestamp((*d - 1) * DateTime::kSecondsPerDay);
        throw CalcError(errc::kGeneric, "GetAsTimestamp: \"" + TextOps::toUtf8(a[0].rawText()) + "\" is not a timestamp");
    }
    return Value::timestamp(a[0].asNumber());
}

// The three arguments are passed to dateSerial in the order they were written.
Value date(Args& a, EvalContext&) {
    return Value::date(DateTime::dateSerial(a[0].asNumber(), a[1].asNumber(), a[2].asNumber()));
}

Value time(Args& a, EvalContext&) {
    // Time ( 1 ; 30 ; 15 ) gives 3600 + 1800 + 15 = 5415 seconds. Components out of range are not
    // normalised, so 90 minutes is simply 5400 seconds.
    double s = a[0].asNumber() * 3600 + a[1].asNumber() * 60 + a[2].asNumber();
    if (!std::isfinite(s)) throw CalcError(errc::kNumberNotEvaluable, "The result of Time is not a number");
    return Value::time(s);
}

Value timestamp(Args& a, EvalContext&) {
    // The date part and the time-of-day part are converted separately. A timestamp as the first
    // argument therefore contributes only its day.
    double s = (toDateSerial(a[0]) - 1) * DateTime::kSecondsPerDay + toTimeSeconds(a[1]);
    if (!std::isfinite(s)) throw CalcError(errc::kNumberNotEvaluable, "The result of Timestamp is not a number");
    return Value::timestamp(s);
}

Value day(Args& a, EvalContext&) { return datePart(a[0], 0); }
Value month(Args& a, EvalContext&) { return datePart(a[0], 1); }
Value year(Args& a, EvalContext&) { return datePart(a[0], 2); }
Value hour(Args& a, EvalContext&) { return timePart(a[0], 0); }
Value minute(Args& a, EvalContext&) { return timePart(a[0], 1); }
Value seconds(Args& a, EvalContext&) { return timePart(a[0], 2); }

Value dayOfWeek(Args& a, EvalContext&) {
    auto serial = serialOf(a[0]);
    if (!serial) return Value::text({});
    return Value::number(static_cast<long>(weekday(*serial)));
}

Value dayName(Args& a, EvalContext&) {
    static const char16_t* const kNames[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};
    auto serial = serialOf(a[0]);
    if (!serial) return Value::text({});
    // weekday runs from 1 to 7, hence the minus 1 to index the names.
    return Value::text(kNames[weekday(*serial) - 1]);
}

Value monthName(Args& a, EvalContext&) {
    static const char16_t* const kNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                             u"July",    u"August",   u"September", u"October", u"November", u"December"};
    auto serial = serialOf(a[0]);
    if (!serial) return Value::text({});
    std::int64_t y;
    int m, d;
    DateTime::civilFromSerial(*serial, y, m, d);
    return Value::text(kNames[m - 1]);
}

// YearName ( date ; format ): the Japanese era and the year in it. Format 0 gives the era's
// name ("平成31", "令和元"), 1 its first character in parentheses ("(平)31", "(令)元"), 2 its
// letter ("H31", "R1"); the first year of an era is 元 in formats 0 and 1. Dates before the
// Meiji era give the Western year (西暦, "A.D."). Any other format counts as 0.
Value yearName(Args& a, EvalContext&) {
    struct Era {
        std::int64_t year;
        int month, day;
        const char16_t* name;
        const char16_t* letter;
    };
    // Newest era first, so the first era whose start is on or before the date is the one it
    // belongs to.
    static const Era kEras[] = {
        {2019, 5, 1, u"令和", u"R"}, {1989, 1, 8, u"平成", u"H"}, {1926, 12, 25, u"昭和", u"S"},
        {1912, 7, 30, u"大正", u"T"}, {1868, 9, 8, u"明治", u"M"},
    };
    auto serial = serialOf(a[0]);
    if (!serial) return Value::text({});
    long long format = a[1].isEmpty() ? 0 : whole(a[1]);
    if (format < 0 || format > 2) format = 0;
    std::int64_t y;
    int m, d;
    DateTime::civilFromSerial(*serial, y, m, d);
    auto digits = [](std::int64_t n) {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    };
    for (const Era& era : kEras) {
        // Tuples compare year, then month, then day. 7 January 1989 is before Heisei's start and
        // falls to Shōwa, as year 1989 − 1926 + 1 = 64.
        if (std::make_tuple(y, m, d) < std::make_tuple(era.year, era.month, era.day)) continue;
        const std::int64_t inEra = y - era.year + 1;
        if (format == 2) return Value::text(era.letter + digits(inEra));
        const std::u16string number = inEra == 1 ? std::u16string(u"元") : digits(inEra);
        // Only the first UTF-16 unit of the era name is used, giving "(平)" for 平成.
        if (format == 1) return Value::text(u"(" + std::u16string(era.name, 1) + u")" + number);
        return Value::text(era.name + number);
    }
    // Only dates before 8 September 1868 reach this point, and they get the Western year.
    if (format == 2) return Value::text(u"A.D." + digits(y));
    if (format == 1) return Value::text(u"(西)" + digits(y));
    return Value::text(u"西暦" + digits(y));
}

Value dayOfYear(Args& a, EvalContext&) {
    auto serial = serialOf(a[0]);
    if (!serial) return Value::text({});
    std::int64_t y;
    return Value::number(static_cast<long>(dayOfYearOf(*serial, y)));
}

Value weekOfYear(Args& a, EvalContext&) {
    // Week 1 holds January 1; weeks start on Sunday.
    auto serial = serialOf(a[0]);
    if (!serial) return Value::text({});
    std::int64_t y;
    const std::int64_t day = dayOfYearOf(*serial, y);
    // The weekday of January 1 of the same year.
    const int firstWeekday = weekday(*serial - day + 1);
    // With January 1 on a Wednesday (4), day 1 gives (1 + 4 − 2) / 7 + 1 = 1. Sunday the 5th gives
    // (5 + 2) / 7 + 1 = 2, because weeks change on Sunday.
    return Value::number(static_cast<long>((day + firstWeekday - 2) / 7 + 1));
}

Value weekOfYearFiscal(Args& a, EvalContext&) {
    // Weeks start on `startingDay` (1 Sunday … 7 Saturday); week 1 is the first week with
    // four or more days of the year, and the days before it belong to the last week of the
    // year before.
    auto serial = serialOf(a[0]);
    if (!serial) return Value::text({});
    const long long startingDay = whole(a[1]);
    if (startingDay < 1 || startingDay > 7) throw CalcError(errc::kGeneric, "WeekOfYearFiscal: the starting day must be 1 to 7");
    // Steps back to the nearest `startingDay` on or before s. With Monday (2) as the start, a
    // Wednesday (4) steps back (4 − 2 + 7) % 7 = 2 days.
    auto weekStart = [&](std::int64_t s) { return s - ((weekday(s) - startingDay + 7) % 7); };
    auto firstWeekOf = [&](std::int64_t year) {
        const auto jan1 = static_cast<std::int64_t>(DateTime::dateSerial(1, 1, static_cast<double>(year)));
        const std::int64_t start = weekStart(jan1);
        // If January 1 is at most 3 days after its week's start, that week holds 4 or more days of
        // the year and is week 1. Otherwise week 1 starts the following week.
        return jan1 - start <= 3 ? start : start + 7;
    };
    std::int64_t y;
    int m, d;
    DateTime::civilFromSerial(*serial, y, m, d);
    std::int64_t first = firstWeekOf(y);
    // Days before this year's week 1 are counted from the previous year's week 1. Days on or after
    // next year's week 1 are counted from that week, so they give week 1 of the next year.
    if (*serial < first) first = firstWeekOf(y - 1);
    else if (*serial >= firstWeekOf(y + 1)) first = firstWeekOf(y + 1);
    return Value::number(static_cast<long>((*serial - first) / 7 + 1));
}

}  // namespace calc::fn
