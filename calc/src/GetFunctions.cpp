// The selectors of Get ( … ). What the host is and shows comes from its HostInfo (the host
// program fills it from the screen profile it runs with); clocks come from the system.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <unordered_map>

#include "DateTime.h"
#include "Functions.h"
#include "TextOps.h"

namespace calc::fn {

namespace {

// Host strings are held as UTF-8, so each one is converted to the calculation's UTF-16 text before
// it is returned.
Value text(const std::string& utf8) { return Value::text(TextOps::fromUtf8(utf8)); }

// A single reading of the local clock: a date serial from DateTime::dateSerial and the seconds
// since local midnight.
struct Now {
    double date;
    double seconds;
};

// localtime_r applies the local time zone, and its tm fields need adjusting: tm_mon counts from 0
// and tm_year from 1900. For 14:05:09 the seconds come to 14*3600 + 5*60 + 9 = 50709.
Now localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {DateTime::dateSerial(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900),
            local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec};
}

// A version 4 UUID from the operating system's random source.
std::string uuid4() {
    // The generator is thread_local, so threads never share its state; the lambda runs once per
    // thread and seeds it from four random_device draws.
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    // The masks set the version nibble (bits 12–15 of hi) to 4 and the top two bits of lo to
    // binary 10. The format then prints hi as 8-4-4 hex digits and lo as 4-12.
    std::uint64_t hi = generator(), lo = generator();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return buffer;
}

// FileMaker's UUID as a number: a version digit, the time in seconds since 1/1/0001, and
// random digits, so that later numbers are larger.
Value uuidNumber() {
    // This generator is per thread too, seeded from a single random_device draw.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // system_clock counts from 1/1/1970 UTC, so the constant moves the count to 1/1/0001.
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count() + 62135596800LL;
    char buffer[64];
    // The seconds are zero-padded to 12 digits and the random part to 18, so every number has 31
    // digits and compares by time first. For example, 63800000000 seconds is written as
    // "063800000000".
    std::snprintf(buffer, sizeof buffer, "2%012lld%018llu", seconds,
                  static_cast<unsigned long long>(generator() % 1'000'000'000'000'000'000ULL));
    return Value::number(*fmx::Decimal::parse(buffer));
}

Value currentTimestamp() {
    const Now now = localNow();
    // Date serial 1 maps to zero, so date 1 at noon gives 0 days plus 43200 seconds.
    return Value::timestamp((now.date - 1) * DateTime::kSecondsPerDay + now.seconds);
}

// The function-local static is built on first use; C++ makes that initialisation happen once even
// when several threads call it. Keys must already be folded to lower case.
const std::unordered_map<std::u16string, GetHandler>& selectors() {
    static const std::unordered_map<std::u16string, GetHandler> table = {
        // This host stands in for an app built with the iOS App SDK, whose platform is 3.
        {u"systemplatform", [](EvalContext&) { return Value::number(3L); }},
        {u"applicationversion", [](EvalContext& c) { return text(c.host.applicationVersion); }},
        {u"applicationlanguage", [](EvalContext& c) { return text(c.host.applicationLanguage); }},
        {u"systemlanguage", [](EvalContext& c) { return text(c.host.systemLanguage); }},
        {u"systemversion", [](EvalContext& c) { return text(c.host.systemVersion); }},
        {u"device", [](EvalContext& c) { return Value::number(static_cast<long>(c.host.device)); }},
        {u"screenwidth", [](EvalContext& c) { return Value::number(static_cast<long>(c.host.screenWidth)); }},
        {u"screenheight", [](EvalContext& c) { return Value::number(static_cast<long>(c.host.screenHeight)); }},
        {u"scriptname", [](EvalContext& c) { return text(c.host.scriptName); }},
        {u"persistentid", [](EvalContext& c) { return text(c.host.persistentId); }},
        {u"temporarypath", [](EvalContext& c) { return text(c.host.temporaryPath); }},
        {u"documentspath",
         [](EvalContext& c) {
             // When the host leaves the path empty, HOME is used; if HOME is unset as well, the
             // result is just "/Documents/".
             if (!c.host.documentsPath.empty()) return text(c.host.documentsPath);
             const char* home = std::getenv("HOME");
             return text(std::string(home ? home : "") + "/Documents/");
         }},
        {u"lasterror", [](EvalContext&) { return Value::number(0L); }},
        {u"lasterrordetail", [](EvalContext&) { return Value::text({}); }},
        {u"lasterrorlocation", [](EvalContext&) { return Value::text({}); }},
        {u"scriptparameter", [](EvalContext&) { return Value::text({}); }},
        {u"uuid", [](EvalContext&) { return text(uuid4()); }},
        {u"uuidnumber", [](EvalContext&) { return uuidNumber(); }},
        {u"currentdate", [](EvalContext&) { return Value::date(localNow().date); }},
        {u"currenttime", [](EvalContext&) { return Value::time(localNow().seconds); }},
        {u"currenttimestamp", [](EvalContext&) { return currentTimestamp(); }},
        // This host is its own server.
        {u"currenthosttimestamp", [](EvalContext&) { return currentTimestamp(); }},
        {u"currenttimeutcmilliseconds",
         [](EvalContext&) {
             // The count is milliseconds since the Unix epoch before the shift below.
             const auto now = std::chrono::system_clock::now().time_since_epoch();
             const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
             // Milliseconds since 1/1/0001 00:00:00 UTC.
             return Value::number(static_cast<long>(ms + 62135596800000LL));
         }},
    };
    return table;
}

}  // namespace

// An unknown selector gives nullptr, which the caller has to check before calling.
GetHandler findGetSelector(const std::u16string& folded) {
    auto it = selectors().find(folded);
    return it == selectors().end() ? nullptr : it->second;
}

}  // namespace calc::fn
