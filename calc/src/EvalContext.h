// What one top-level evaluation shares with the evaluations nested in it (Evaluate) and with
// the built-in functions it calls: the run's variables, the limits, the host's facts, the
// precision in force and the step count. Lives on the evaluating thread for one evaluation.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "ExternalRegistry.h"
#include "StackGuard.h"
#include "calc/Engine.h"

namespace calc {

class ParseCache;

struct EvalContext {
    Run& run;
    const ExternalRegistry& externals;
    const Limits& limits;
    const HostInfo& host;
    StackGuard guard;
    std::uint64_t steps = 0;
    // Decimals of quotients and of the functions of real analysis (SetPrecision changes it
    // for the calculation inside it).
    int precision = 16;
    // The error of the last Evaluate inside EvaluationError, or 0.
    int lastEvaluateError = 0;
    ParseCache* parseCache = nullptr;
};

}  // namespace calc
