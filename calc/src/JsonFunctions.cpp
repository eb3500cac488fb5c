// The JSON functions on nlohmann::json, with FileMaker's conventions: a text that is not JSON
// gives "?" followed by where and why; keys of objects are kept in alphabetical order; paths
// are keys joined by "." with array indexes in brackets ("a.b[2].c", "[0]"); "[+]" appends to
// an array. Numbers keep their digits: one that a double would hold exactly is kept as a
// double, and one with more digits than a double holds (in a JSON text, or given by the
// calculation) is kept as its decimal digits and written back as they are. Texts longer than
// the limits and nesting deeper than Limits::maxJsonDepth are refused before they cost more.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Functions.h"
#include "TextOps.h"

namespace calc::fn {

namespace {

using Json = nlohmann::json;

// JSONString … JSONRaw, as the type constants and JSONGetElementType give them.
enum JsonType : long { kRaw = 0, kString = 1, kNumber = 2, kObject = 3, kArray = 4, kBoolean = 5, kNull = 6 };

struct JsonError {
    std::string text;  // FileMaker's "?" text
};

// "? * Line 1, Column 7\r  …": the position of a parse error in the text.
std::string errorAt(const std::string& text, std::size_t byte, const std::string& why) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "? * Line " + std::to_string(line) + ", Column " + std::to_string(column) + "\r  " + why;
}

// A number whose digits a double would not keep is held as those digits, in a binary value
// of this subtype (JSON text never makes binary values, so nothing else can be taken for one).
constexpr std::uint8_t kExactNumber = 'N';

Json exactNumber(const std::string& digits) {
    return Json::binary(Json::binary_t::container_type(digits.begin(), digits.end()), kExactNumber);
}

bool isExactNumber(const Json& j) { return j.is_binary() && j.get_binary().has_subtype() && j.get_binary().subtype() == kExactNumber; }

std::string digitsOf(const Json& j) {
    const auto& bytes = j.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

// Whether `value` (read from `text`) keeps every digit of the text.
bool doubleKeeps(double value, const std::string& text) {
    // Beyond a double's range (overflow, underflow, subnormals) the digits are kept instead.
    if (!std::isfinite(value) || (value != 0 && std::fabs(value) < std::numeric_limits<double>::min()))
        return !fmx::Decimal::parse(text);
    int significant = 0;
    bool leading = true;
    for (const char ch : text) {
        if (ch == 'e' || ch == 'E') break;
        if (ch < '0' || ch > '9') continue;
        if (leading && ch == '0') continue;
        leading = false;
        ++significant;
    }
    // Up to 15 significant digits always come back from the nearest double.
    if (value == 0) return significant == 0 || !fmx::Decimal::parse(text) || fmx::Decimal::parse(text)->isZero();
    if (significant <= 15) return true;
    const auto exact = fmx::Decimal::parse(text);
    const auto nearest = fmx::Decimal::fromDouble(value);
    return !exact || (nearest && *exact == *nearest);
}

// nlohmann's tree builder with a bound on nesting, keeping the digits of long numbers.
class TreeBuilder {
public:
    TreeBuilder(Json& root, std::size_t maxDepth) : dom_(root), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& text) {
        if (doubleKeeps(v, text)) return dom_.number_float(v, text);
        Json::binary_t digits(Json::binary_t::container_type(text.begin(), text.end()), kExactNumber);
        return dom_.binary(digits);
    }
    bool string(std::string& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) {
        deeper();
        return dom_.start_object(n);
    }
    bool key(std::string& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        deeper();
        return dom_.start_array(n);
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        return dom_.parse_error(position, token, e);
    }

private:
    void deeper() {
        if (++depth_ > maxDepth_)
            throw JsonError{"? The JSON is nested more than " + std::to_string(maxDepth_) + " levels deep"};
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t maxDepth_;
    std::size_t depth_ = 0;
};

Json parse(const std::u16string& text, const EvalContext& c) {
    const std::string utf8 = TextOps::toUtf8(text);
    try {
        Json root;
        TreeBuilder builder(root, c.limits.maxJsonDepth);
        Json::sax_parse(utf8, &builder);
        return root;
    } catch (const Json::parse_error& e) {
        std::string why = e.what();
        // nlohmann's message after its own prefix: "syntax error while parsing …".
        if (auto at = why.find("syntax error"); at != std::string::npos) why = why.substr(at);
        why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
        throw JsonError{errorAt(utf8, e.byte > 0 ? e.byte - 1 : 0, why)};
    }
}

// The JSON text of a tree; numbers held as digits are written as those digits.
void write(const Json& j, std::string& out) {
    switch (j.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ',';
            first = false;
            out += Json(it.key()).dump();
            out += ':';
            write(*it, out);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& element : j) {
            if (!first) out += ',';
            first = false;
            write(element, out);
        }
        out += ']';
        return;
    }
    case Json::value_t::binary:
        if (isExactNumber(j)) {
            out += digitsOf(j);
            return;
        }
        break;
    default: break;
    }
    out += j.dump();
}

std::string dump(const Json& j) {
    std::string out;
    write(j, out);
    return out;
}

// One step of a path: a key, an index, or "[+]" (one past the end of an array).
struct Step {
    std::string key;
    long long index = -1;
    bool isIndex = false;
    bool append = false;
};

std::vector<Step> pathOf(const Value& v, const EvalContext& c) {
    std::vector<Step> steps;
    if (v.type() == Value::Type::Number) {
        Step s;
        s.isIndex = true;
        s.index = whole(v);
        steps.push_back(s);
        return steps;
    }
    const std::string path = TextOps::toUtf8(v.asText());
    std::string key;
    bool haveKey = false;
    auto flush = [&] {
        if (haveKey) {
            Step s;
            s.key = key;
            steps.push_back(s);
        }
        key.clear();
        haveKey = false;
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char ch = path[i];
        if (ch == '.') {
            flush();
        } else if (ch == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string::npos) throw JsonError{"? The path \"" + path + "\" has an unclosed \"[\""};
            flush();
            const std::string inside = path.substr(i + 1, close - i - 1);
            Step s;
            s.isIndex = true;
            if (inside == "+") {
                s.append = true;
            } else {
                if (inside.empty() || inside.find_first_not_of("0123456789") != std::string::npos || inside.size() > 9)
                    throw JsonError{"? The index \"" + inside + "\" in the path is not a whole number"};
                s.index = std::stoll(inside);
            }
            steps.push_back(s);
            i = close;
        } else {
            key += ch;
            haveKey = true;
        }
    }
    flush();
    // A path is nesting too: bounded as the JSON texts are.
    if (steps.size() > c.limits.maxJsonDepth)
        throw JsonError{"? The path is nested more than " + std::to_string(c.limits.maxJsonDepth) + " levels deep"};
    return steps;
}

// The element at the path, or null when there is none.
const Json* find(const Json& root, const std::vector<Step>& path) {
    const Json* at = &root;
    for (const Step& s : path) {
        if (s.isIndex) {
            if (!at->is_array()) return nullptr;
            const long long index = s.append ? static_cast<long long>(at->size()) : s.index;
            if (index < 0 || index >= static_cast<long long>(at->size())) return nullptr;
            at = &(*at)[static_cast<std::size_t>(index)];
        } else {
            if (!at->is_object()) return nullptr;
            auto it = at->find(s.key);
            if (it == at->end()) return nullptr;
            at = &*it;
        }
    }
    return at;
}

// The element at the path, made (with the objects and arrays on the way) when missing.
Json& make(Json& root, const std::vector<Step>& path, std::size_t maxText) {
    Json* at = &root;
    for (const Step& s : path) {
        if (s.isIndex) {
            if (!at->is_array()) *at = Json::array();
            const long long index = s.append ? static_cast<long long>(at->size()) : s.index;
            // An index far past the end would fill the gap with nulls; keep that bounded.
            if (index > static_cast<long long>(at->size()) + static_cast<long long>(maxText / 4))
                throw JsonError{"? The index " + std::to_string(index) + " is too far past the end of the array"};
            while (static_cast<long long>(at->size()) <= index) at->push_back(nullptr);
            at = &(*at)[static_cast<std::size_t>(index)];
        } else {
            if (!at->is_object()) *at = Json::object();
            at = &(*at)[s.key];
        }
    }
    return *at;
}

Json numberJson(const fmx::Decimal& d) {
    if (d.isInteger() && d.integerDigits() <= 18) return Json(d.toLong());
    const double nearest = d.toDouble();
    const auto back = fmx::Decimal::fromDouble(nearest);
    if (back && *back == d) return Json(nearest);
    // More digits than a double keeps: written as the decimal's own digits ("0.1…", "-0.2…").
    std::string digits = d.toText(fmx::Decimal::kMaxDigits);
    const std::size_t point = digits.find('.');
    if (point == 0 || (point == 1 && digits[0] == '-')) digits.insert(point, "0");
    return exactNumber(digits);
}

// The calculation value a JSON element reads as.
Value valueOf(const Json& j) {
    switch (j.type()) {
    case Json::value_t::string: return Value::text(TextOps::fromUtf8(j.get_ref<const std::string&>()));
    case Json::value_t::number_integer: return Value::number(static_cast<long>(j.get<std::int64_t>()));
    case Json::value_t::number_unsigned: return Value::number(*fmx::Decimal::parse(std::to_string(j.get<std::uint64_t>())));
    case Json::value_t::number_float: {
        auto d = fmx::Decimal::fromDouble(j.get<double>());
        return d ? Value::number(std::move(*d)) : Value::text(u"?");
    }
    case Json::value_t::boolean: return Value::number(j.get<bool>() ? 1L : 0L);
    case Json::value_t::null: return Value::text({});
    case Json::value_t::binary:
        if (isExactNumber(j)) {
            auto d = fmx::Decimal::parse(digitsOf(j));
            return d ? Value::number(std::move(*d)) : Value::text(u"?");
        }
        return Value::text(TextOps::fromUtf8(dump(j)));
    default: return Value::text(TextOps::fromUtf8(dump(j)));
    }
}

// JsonCpp's styled layout, which FileMaker's output follows: tabs, "key" : value, objects and
// arrays that hold anything on lines of their own, short arrays of plain values on one line.
void styled(const Json& j, std::string& out, int depth) {
    auto indent = [&](int d) { out.append(static_cast<std::size_t>(d), '\t'); };
    auto plain = [](const Json& v) { return !v.is_structured() || v.empty(); };
    if (j.is_object() && !j.empty()) {
        out += "{\r";
        std::size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            indent(depth + 1);
            out += Json(it.key()).dump();
            out += " : ";
            if (!plain(*it)) {
                out += "\r";
                indent(depth + 1);
            }
            styled(*it, out, depth + 1);
            if (i + 1 < j.size()) out += ",";
            out += "\r";
        }
        indent(depth);
        out += "}";
        return;
    }
    if (j.is_array() && !j.empty()) {
        bool allPlain = std::all_of(j.begin(), j.end(), plain);
        std::string line;
        if (allPlain) {
            line = "[ ";
            for (std::size_t i = 0; i < j.size(); ++i) {
                if (i) line += ", ";
                line += dump(j[i]);
            }
            line += " ]";
        }
        if (allPlain && line.size() < 74) {
            out += line;
            return;
        }
        out += "[\r";
        for (std::size_t i = 0; i < j.size(); ++i) {
            indent(depth + 1);
            styled(j[i], out, depth + 1);
            if (i + 1 < j.size()) out += ",";
            out += "\r";
        }
        indent(depth);
        out += "]";
        return;
    }
    write(j, out);
}

Value result(const std::string& utf8) { return Value::text(TextOps::fromUtf8(utf8)); }

template <typename F>
Value guarded(F body) {
    try {
        return body();
    } catch (const JsonError& e) {
        return result(e.text);
    } catch (const Json::exception& e) {
        return result(std::string("? ") + e.what());
    }
}

Json rootOf(const Value& v, const EvalContext& c) {
    const std::u16string text = v.asText();
    if (text.find_first_not_of(u" \t\r\n") == std::u16string::npos) return Json::object();
    return parse(text, c);
}

Json elementFor(const Value& value, long type, const EvalContext& c) {
    switch (type) {
    case kString: return Json(TextOps::toUtf8(value.asText()));
    case kNumber:
        // A number is written with the digits the calculation shows for it.
        if (value.type() == Value::Type::Number)
            return numberJson(value.rawDecimal().rounded(value.precision(), fmx::Decimal::Rounding::HalfAwayFromZero));
        return numberJson(value.asDecimal());
    case kBoolean: return Json(value.asBoolean());
    case kNull: return Json(nullptr);
    case kObject:
    case kArray:
    case kRaw: {
        const std::u16string text = value.asText();
        if (type != kRaw && text.find_first_not_of(u" \t\r\n") == std::u16string::npos)
            return type == kObject ? Json::object() : Json::array();
        try {
            Json j = parse(text, c);
            if ((type == kObject && !j.is_object()) || (type == kArray && !j.is_array()))
                throw JsonError{std::string("? The value is not a JSON ") + (type == kObject ? "object" : "array")};
            return j;
        } catch (const JsonError&) {
            if (type != kRaw) throw;
            // Raw text that is not JSON is kept as a string, as FileMaker keeps it.
            return Json(TextOps::toUtf8(text));
        }
    }
    default:
        throw JsonError{"? The type " + std::to_string(type) + " is not one of JSONString … JSONRaw"};
    }
}

void checkSize(const std::string& out, const EvalContext& c) { checkLength(out.size(), c.limits.maxTextLength); }

}  // namespace

Value jsonGetElement(Args& a, EvalContext& c) {
    return guarded([&] {
        const Json root = parse(a[0].asText(), c);
        const Json* element = find(root, pathOf(a[1], c));
        return element ? valueOf(*element) : Value::text({});
    });
}

Value jsonSetElement(Args& a, EvalContext& c) {
    return guarded([&] {
        Json root = rootOf(a[0], c);
        // Triples of path, value and type, one after the other.
        for (std::size_t i = 1; i + 2 < a.size(); i += 3) {
            const auto path = pathOf(a[i], c);
            Json element = elementFor(a[i + 1], static_cast<long>(whole(a[i + 2])), c);
            if (path.empty()) root = std::move(element);
            else make(root, path, c.limits.maxTextLength) = std::move(element);
        }
        std::string out = dump(root);
        checkSize(out, c);
        return result(out);
    });
}

Value jsonDeleteElement(Args& a, EvalContext& c) {
    return guarded([&] {
        Json root = parse(a[0].asText(), c);
        auto path = pathOf(a[1], c);
        if (path.empty()) return result(dump(root));
        const Step last = path.back();
        path.pop_back();
        Json* parent = const_cast<Json*>(find(root, path));
        if (parent) {
            if (last.isIndex && parent->is_array() && !last.append && last.index >= 0 &&
                last.index < static_cast<long long>(parent->size()))
                parent->erase(static_cast<std::size_t>(last.index));
            else if (!last.isIndex && parent->is_object())
                parent->erase(last.key);
        }
        return result(dump(root));
    });
}

Value jsonListKeys(Args& a, EvalContext& c) {
    return guarded([&] {
        const Json root = parse(a[0].asText(), c);
        const Json* at = find(root, pathOf(a[1], c));
        std::string out;
        if (at && at->is_object()) {
            for (auto it = at->begin(); it != at->end(); ++it) {
                if (it != at->begin()) out += '\r';
                out += it.key();
            }
        } else if (at && at->is_array()) {
            for (std::size_t i = 0; i < at->size(); ++i) {
                if (i) out += '\r';
                out += std::to_string(i);
            }
        }
        return result(out);
    });
}

Value jsonListValues(Args& a, EvalContext& c) {
    return guarded([&] {
        const Json root = parse(a[0].asText(), c);
        const Json* at = find(root, pathOf(a[1], c));
        std::u16string out;
        if (at && at->is_structured()) {
            bool first = true;
            for (const Json& element : *at) {
                if (!first) out += kReturn;
                first = false;
                out += valueOf(element).asText();
                checkLength(out.size(), c.limits.maxTextLength);
            }
        }
        return Value::text(std::move(out));
    });
}

Value jsonFormatElements(Args& a, EvalContext& c) {
    return guarded([&] {
        const Json root = parse(a[0].asText(), c);
        std::string out;
        styled(root, out, 0);
        checkSize(out, c);
        return result(out);
    });
}

Value jsonGetElementType(Args& a, EvalContext& c) {
    return guarded([&] {
        const Json root = parse(a[0].asText(), c);
        const Json* at = find(root, pathOf(a[1], c));
        if (!at) return Value::text({});
        switch (at->type()) {
        case Json::value_t::string: return Value::number(static_cast<long>(kString));
        case Json::value_t::boolean: return Value::number(static_cast<long>(kBoolean));
        case Json::value_t::null: return Value::number(static_cast<long>(kNull));
        case Json::value_t::object: return Value::number(static_cast<long>(kObject));
        case Json::value_t::array: return Value::number(static_cast<long>(kArray));
        default: return Value::number(static_cast<long>(kNumber));
        }
    });
}

Value jsonMakeArray(Args& a, EvalContext& c) {
    // JSONMakeArray ( values ; separator ; type ): one element per separated part.
    return guarded([&] {
        const std::u16string values = a[0].asText();
        const std::u16string given = a[1].asText();
        const std::u16string separator = given.empty() ? std::u16string(1, kReturn) : given;
        const long type = static_cast<long>(whole(a[2]));
        Json array = Json::array();
        std::size_t start = 0;
        while (start <= values.size() && !values.empty()) {
            std::size_t end = values.find(separator, start);
            if (end == std::u16string::npos) end = values.size();
            Value part = Value::text(values.substr(start, end - start));
            array.push_back(elementFor(part, type, c));
            if (end == values.size()) break;
            start = end + separator.size();
        }
        std::string out = dump(array);
        checkSize(out, c);
        return result(out);
    });
}

}  // namespace calc::fn
