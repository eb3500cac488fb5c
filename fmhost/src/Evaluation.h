// What both kinds of run share around the calculation engine: installing it as the process's
// engine for the run's life, and evaluating a statement so that nothing escapes the run.
#pragma once

#include <optional>
#include <string>

#include "calc/Engine.h"
#include "fmx/Engine.h"

namespace fmhost {

// Keeps the engine installed for exactly as long as it lives, and tells it the device the run
// stands in for (Get ( Device ), Get ( ScreenWidth ), Get ( ScreenHeight )) from the main
// screen's profile, which the run sets before it installs the engine, and the name of the
// script it runs (Get ( ScriptName )).
class EngineInstallation {
public:
    explicit EngineInstallation(calc::Engine& engine, const std::string& scriptName = {});
    ~EngineInstallation() { fmx::installEngine(nullptr); }
    EngineInstallation(const EngineInstallation&) = delete;
    EngineInstallation& operator=(const EngineInstallation&) = delete;
};

// What Get ( ScriptName ) answers for a script file: its name without the folder and the
// extension ("tests/login.fmscript" → "login"); nothing for standard input ("-") or no script.
std::string scriptNameOf(const std::optional<std::string>& scriptPath);

// The engine promises not to throw; should it, the run still reports an error result and goes on.
calc::Result evaluateSafely(calc::Engine& engine, const std::string& source, calc::Run& run);

}  // namespace fmhost
