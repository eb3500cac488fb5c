// Helpers shared by the calculation engine's tests: evaluate a calculation in a run and read
// the result back as its type name, its text form and its error code; tables of calculations
// with the values FileMaker gives for them.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "calc/Engine.h"

namespace calc::testing {

struct Outcome {
    std::string type;  // text, number, date, time, timestamp, container, boolean, invalid
    std::string text;  // the value's text form (UTF-8)
    int code = 0;
    std::string message;
};

inline std::string typeName(fmx::int32 type) {
    switch (type) {
    case fmx::kDTText: return "text";
    case fmx::kDTNumber: return "number";
    case fmx::kDTDate: return "date";
    case fmx::kDTTime: return "time";
    case fmx::kDTTimeStamp: return "timestamp";
    case fmx::kDTBinary: return "container";
    case fmx::kDTBoolean: return "boolean";
    default: return "invalid";
    }
}

inline Outcome evaluate(Engine& engine, Run& run, const std::string& source) {
    Result r = engine.evaluate(std::string_view(source), run);
    return Outcome{typeName(r.value.GetNativeType()), r.value.GetAsText().utf8(), r.errorCode, r.errorMessage};
}

// One row of a table of calculations: the source, and the type and text form FileMaker gives.
struct Case {
    const char* source;
    const char* type;
    const char* text;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.source; }

// A table of Cases, each evaluated in a fresh engine and run.
class CaseTest : public ::testing::TestWithParam<Case> {
protected:
    void expectFileMakersValue() {
        const Case& c = GetParam();
        Outcome out = evaluate(engine, run, c.source);
        EXPECT_EQ(out.code, 0) << out.message;
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.type, c.type);
    }

    Engine engine;
    calc::Run run;
};

}  // namespace calc::testing
