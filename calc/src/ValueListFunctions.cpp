// Return-separated value lists, and the functions of repeating values (a calculation here
// has no repeating fields, so each value is its own first and last repetition).
#include <algorithm>
#include <unordered_set>

#include "Functions.h"
#include "TextOps.h"

namespace calc::fn {

Value list(Args& a, EvalContext& c) {
    std::u16string out;
    for (const Value& v : a) {
        std::u16string t = v.asText();
        if (t.empty()) continue;
        if (!out.empty()) out += kReturn;
        out += t;
        checkLength(out.size(), c.limits.maxTextLength);
    }
    return Value::text(std::move(out));
}

Value valueCount(Args& a, EvalContext&) { return Value::number(valuesOf(a[0].asText()).size()); }

Value getValue(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    auto values = valuesOf(t);
    long long n = whole(a[1]);
    if (n < 1 || n > static_cast<long long>(values.size())) return Value::text({});
    return Value::text(std::u16string(values[static_cast<std::size_t>(n - 1)]));
}

Value leftValues(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    return Value::text(joinValues(valuesOf(t), 0, whole(a[1])));
}

Value rightValues(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    auto values = valuesOf(t);
    long long n = whole(a[1]);
    return Value::text(joinValues(values, static_cast<long long>(values.size()) - n, n));
}

Value middleValues(Args& a, EvalContext&) {
    std::u16string t = a[0].asText();
    long long start = whole(a[1]);
    if (start < 1) return Value::text({});
    return Value::text(joinValues(valuesOf(t), start - 1, whole(a[2])));
}

Value filterValues(Args& a, EvalContext&) {
    // The values of the first list that the second list holds, ignoring case, in the first
    // list's order; each followed by a return.
    const std::u16string text = a[0].asText(), keep = a[1].asText();
    std::unordered_set<std::u16string> wanted;
    for (auto v : valuesOf(keep)) wanted.insert(TextOps::foldCase(v));
    std::u16string out;
    for (auto v : valuesOf(text)) {
        if (wanted.count(TextOps::foldCase(v))) {
            out.append(v);
            out += kReturn;
        }
    }
    return Value::text(std::move(out));
}

namespace {

// SortValues' and UniqueValues' data types: 1 text, 2 number, 3 date, 4 time, 5 timestamp.
struct Keyed {
    std::u16string_view text;
    std::optional<fmx::Decimal> number;
};

std::vector<Keyed> keyed(const std::vector<std::u16string_view>& values, long long type) {
    std::vector<Keyed> out;
    out.reserve(values.size());
    for (auto v : values) {
        Keyed k{v, std::nullopt};
        if (type >= 2 && type <= 5) k.number = Value::text(std::u16string(v)).asOptionalDecimal();
        out.push_back(std::move(k));
    }
    return out;
}

int compareKeyed(const Keyed& x, const Keyed& y, long long type) {
    if (type >= 2 && type <= 5) {
        // Values that are not of the type sort after those that are, as texts.
        if (x.number && y.number) return fmx::compare(*x.number, *y.number);
        if (x.number != y.number) return x.number ? -1 : 1;
    }
    return TextOps::compareIgnoringCase(x.text, y.text);
}

}  // namespace

Value sortValues(Args& a, EvalContext&) {
    const std::u16string text = a[0].asText();
    long long type = a.size() > 1 && !a[1].isEmpty() ? whole(a[1]) : 1;
    if (type == -1 || type == -2 || type == -3 || type == -4 || type == -5) type = -type;  // descending
    const bool descending = a.size() > 1 && !a[1].isEmpty() && whole(a[1]) < 0;
    if (type < 1 || type > 5) throw CalcError(errc::kGeneric, "SortValues: the data type must be 1 to 5 or -1 to -5");
    std::vector<Keyed> values = keyed(valuesOf(text), type);
    std::stable_sort(values.begin(), values.end(), [&](const Keyed& x, const Keyed& y) {
        int c = compareKeyed(x, y, type);
        return descending ? c > 0 : c < 0;
    });
    std::u16string out;
    for (const Keyed& k : values) {
        out.append(k.text);
        out += kReturn;
    }
    return Value::text(std::move(out));
}

Value uniqueValues(Args& a, EvalContext&) {
    // The first of each group of equal values (ignoring case), in the list's order.
    const std::u16string text = a[0].asText();
    long long type = a.size() > 1 && !a[1].isEmpty() ? whole(a[1]) : 1;
    if (type < 1 || type > 5) throw CalcError(errc::kGeneric, "UniqueValues: the data type must be 1 to 5");
    std::vector<Keyed> values = keyed(valuesOf(text), type);
    std::unordered_set<std::u16string> seen;
    std::u16string out;
    for (const Keyed& k : values) {
        std::u16string key = k.number ? u"#" + TextOps::fromAscii(k.number->toText(fmx::Decimal::kMaxDigits))
                                      : u"$" + TextOps::foldCase(k.text);
        if (!seen.insert(std::move(key)).second) continue;
        out.append(k.text);
        out += kReturn;
    }
    return Value::text(std::move(out));
}

Value extend(Args& a, EvalContext&) { return a[0]; }
Value last(Args& a, EvalContext&) { return a[0]; }

Value getRepetition(Args& a, EvalContext&) {
    if (whole(a[1]) == 1) return a[0];
    return Value::text({});
}

}  // namespace calc::fn
