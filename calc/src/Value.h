// A calculation value as the evaluator handles it: text (UTF-16, as the host keeps texts),
// number, date, time, timestamp, container or the host's boolean. Numbers are exact decimals
// (fmx::Decimal) that carry the precision they are shown with. Dates, times and timestamps
// hold their serial numbers (days since 1/1/0001 counted from 1; seconds; seconds
// since 1/1/0001 00:00:00). Values are small and copied freely; a container's streams are
// shared read-only. Not tied to a thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fmx/fmx.h"

namespace calc {

class Value {
public:
    enum class Type : unsigned char { Text, Number, Date, Time, Timestamp, Container, Boolean };
    static constexpr int kDefaultPrecision = 16;

    Value() = default;
    static Value text(std::u16string s);
    // A count, position or other whole or binary number; not finite gives the text "?".
    static Value number(double n);
    static Value number(long n);
    static Value number(int n) { return number(static_cast<long>(n)); }
    static Value number(std::size_t n) { return number(static_cast<long>(n)); }
    static Value number(fmx::Decimal n, int precision = kDefaultPrecision);
    static Value boolean(bool b);
    static Value date(double serial);
    static Value time(double seconds);
    static Value timestamp(double seconds);
    static Value container(std::shared_ptr<const fmx::BinaryData> data);

    Type type() const { return type_; }
    bool isText() const { return type_ == Type::Text; }
    bool isNumeric() const { return type_ != Type::Text && type_ != Type::Container; }

    // The text form, as GetAsText gives it: numbers without trailing zeros, dates and times in
    // the host's short form, a container as its file name.
    std::u16string asText() const;
    // The number, as FileMaker reads one: texts give the number their digits spell, or
    // nothing when they hold no digit; dates and times give their serial numbers.
    std::optional<double> asOptionalNumber() const;
    // The number with "no number" read as 0.
    double asNumber() const { return asOptionalNumber().value_or(0.0); }
    // The exact number, as arithmetic uses it: "no number" is 0; a date, time or timestamp
    // gives its serial number.
    std::optional<fmx::Decimal> asOptionalDecimal() const;
    fmx::Decimal asDecimal() const;
    // True for a number other than 0; a text counts by the number it spells.
    bool asBoolean() const;
    // Empty text, or a container without streams.
    bool isEmpty() const;

    const std::u16string& rawText() const { return text_; }
    // The serial number of a date, time or timestamp; a number's nearest double.
    double rawNumber() const { return type_ == Type::Number ? decimal_.toDouble() : number_; }
    const fmx::Decimal& rawDecimal() const { return decimal_; }
    int precision() const { return precision_; }
    const std::shared_ptr<const fmx::BinaryData>& binary() const { return binary_; }

    // Conversions at the plug-in boundary.
    fmx::Data toData() const;
    static Value fromData(const fmx::Data& data);

private:
    Type type_ = Type::Text;
    int precision_ = kDefaultPrecision;
    double number_ = 0;        // dates, times, timestamps, booleans
    fmx::Decimal decimal_;     // numbers
    std::u16string text_;
    std::shared_ptr<const fmx::BinaryData> binary_;
};

}  // namespace calc
