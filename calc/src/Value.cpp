/*
 * Builds values of each type through the static factories and converts them to text, doubles,
 * exact decimals and booleans, and to and from the host's fmx::Data. Each factory fills just the
 * field its type uses: text_ for texts, decimal_ and precision_ for numbers, number_ for booleans,
 * dates, times and timestamps, and binary_ for containers. Every accessor switches on type_ to
 * pick the field to read. Texts become numbers through TextOps::parseNumber and parseDecimal, so a
 * text with no digit reads as no number.
 */
#include "Value.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DateTime.h"
#include "TextOps.h"

namespace calc {

Value Value::text(std::u16string s) {
    Value v;
    v.type_ = Type::Text;
    v.text_ = std::move(s);
    return v;
}

Value Value::number(double n) {
    auto d = fmx::Decimal::fromDouble(n);
    // A double that fmx::Decimal cannot represent becomes the text "?", not a number.
    if (!d) return text(u"?");
    return number(std::move(*d));
}

Value Value::number(long n) { return number(fmx::Decimal(n)); }

// The precision travels with the number and is used again by asText and toData.
Value Value::number(fmx::Decimal n, int precision) {
    Value v;
    v.type_ = Type::Number;
    v.decimal_ = std::move(n);
    v.precision_ = precision;
    return v;
}

Value Value::boolean(bool b) {
    Value v;
    v.type_ = Type::Boolean;
    // Stored as 1 or 0 in number_, so the default branches of the numeric accessors return it
    // directly.
    v.number_ = b ? 1 : 0;
    return v;
}

Value Value::date(double serial) {
    Value v;
    v.type_ = Type::Date;
    // Drops any fraction: 3.7 becomes 3 and -0.5 becomes -1.
    v.number_ = std::floor(serial);
    return v;
}

Value Value::time(double seconds) {
    Value v;
    v.type_ = Type::Time;
    v.number_ = seconds;
    return v;
}

Value Value::timestamp(double seconds) {
    Value v;
    v.type_ = Type::Timestamp;
    v.number_ = seconds;
    return v;
}

Value Value::container(std::shared_ptr<const fmx::BinaryData> data) {
    Value v;
    v.type_ = Type::Container;
    v.binary_ = std::move(data);
    return v;
}

std::u16string Value::asText() const {
    switch (type_) {
    case Type::Text:
        return text_;
    case Type::Number:
        return TextOps::fromAscii(decimal_.toText(precision_));
    case Type::Boolean:
        return TextOps::fromAscii(fmx::formatNumber(number_, 16));
    case Type::Date:
        return DateTime::formatDate(number_);
    case Type::Time:
        return DateTime::formatTime(number_);
    case Type::Timestamp:
        return DateTime::formatTimestamp(number_);
    case Type::Container: {
        // The text form of a container is its file name, kept in the "FNAM" stream as UTF-8.
        if (!binary_) return {};
        int32_t index = binary_->GetIndex(fmx::QuadChar('F', 'N', 'A', 'M'));
        if (index < 0) return {};
        std::string name(binary_->GetSize(index), '\0');
        // A non-zero result from GetData is a failed read.
        if (!name.empty() && binary_->GetData(index, 0, static_cast<fmx::uint32>(name.size()), name.data()) != 0)
            return {};
        return TextOps::fromUtf8(name);
    }
    }
    return {};
}

std::optional<double> Value::asOptionalNumber() const {
    switch (type_) {
    case Type::Text:
        return TextOps::parseNumber(text_);
    case Type::Container:
        return std::nullopt;
    case Type::Number:
        return decimal_.toDouble();
    // Covers Date, Time, Timestamp and Boolean, which all keep their number in number_.
    default:
        return number_;
    }
}

std::optional<fmx::Decimal> Value::asOptionalDecimal() const {
    switch (type_) {
    case Type::Text:
        return TextOps::parseDecimal(text_);
    case Type::Container:
        return std::nullopt;
    case Type::Number:
        return decimal_;
    default:
        // Serial numbers of dates and times are whole or have few decimals.
        return fmx::Decimal::fromDouble(number_);
    }
}

fmx::Decimal Value::asDecimal() const {
    // Returns the stored decimal directly; other types read "no number" as 0.
    if (type_ == Type::Number) return decimal_;
    return asOptionalDecimal().value_or(fmx::Decimal());
}

bool Value::asBoolean() const {
    switch (type_) {
    case Type::Number:
        return !decimal_.isZero();
    case Type::Text:
        // A text with no digit reads as 0 and so is false: "abc" is false, "x1" is true.
        return !asDecimal().isZero();
    default: {
        double n = asNumber();
        // NaN counts as false.
        return n != 0 && !std::isnan(n);
    }
    }
}

bool Value::isEmpty() const {
    if (type_ == Type::Text) return text_.empty();
    if (type_ == Type::Container) return !binary_ || binary_->GetCount() == 0;
    // Numbers, dates, times and booleans are never empty, even when zero.
    return false;
}

fmx::Data Value::toData() const {
    fmx::Data data;
    switch (type_) {
    case Type::Text:
        data.SetAsText(fmx::Text(text_), fmx::Locale());
        break;
    case Type::Number:
        data.SetAsNumber(fmx::FixPt(decimal_, precision_));
        break;
    case Type::Boolean:
        data.SetAsBoolean(number_ != 0);
        break;
    case Type::Date:
        // Dates, times and timestamps pass both their serial number and their text form.
        data.SetAsDateTime(fmx::kDTDate, number_, fmx::Text(asText()));
        break;
    case Type::Time:
        data.SetAsDateTime(fmx::kDTTime, number_, fmx::Text(asText()));
        break;
    case Type::Timestamp:
        data.SetAsDateTime(fmx::kDTTimeStamp, number_, fmx::Text(asText()));
        break;
    case Type::Container:
        data.SetBinaryData(binary_ ? *binary_ : fmx::BinaryData(), true);
        break;
    }
    return data;
}

Value Value::fromData(const fmx::Data& data) {
    switch (data.GetNativeType()) {
    case fmx::kDTNumber: {
        const fmx::FixPt& n = data.GetAsNumber();
        if (!n.isFinite()) return text(u"?");
        // The host's precision is raised to at least kDefaultPrecision: a number with precision 2
        // comes in with 16.
        return number(n.decimal(), std::max<int>(n.GetPrecision(), kDefaultPrecision));
    }
    case fmx::kDTBoolean:
        return boolean(data.GetAsBoolean());
    case fmx::kDTDate:
        return date(data.GetAsNumber().AsFloat());
    case fmx::kDTTime:
        return time(data.GetAsNumber().AsFloat());
    case fmx::kDTTimeStamp:
        return timestamp(data.GetAsNumber().AsFloat());
    case fmx::kDTBinary:
        return container(std::make_shared<fmx::BinaryData>(data.GetBinaryData()));
    case fmx::kDTText:
        return text(data.GetAsText().units());
    default:
        // Any other native type becomes empty text.
        return text({});
    }
}

}  // namespace calc
