/*
 * Sets up the engine for a run and guards its evaluation. The installation copies the engine's
 * host info, fills in device, screen size and script name, and installs the engine; its destructor
 * uninstalls it. evaluateSafely turns anything the engine throws into an error result.
 */
#include "Evaluation.h"

#include <exception>
#include <filesystem>
#include <string_view>

#include "ui/Screen.h"

namespace fmhost {

EngineInstallation::EngineInstallation(calc::Engine& engine, const std::string& scriptName) {
    const ui::Screen& screen = ui::Screen::main();
    calc::HostInfo host = engine.hostInfo();
    host.device = screen.idiom() == ui::UserInterfaceIdiom::phone ? 4 : 3;
    // Screen sizes are truncated to whole points, e.g. a width of 390.5 becomes 390.
    host.screenWidth = static_cast<int>(screen.bounds().width());
    host.screenHeight = static_cast<int>(screen.bounds().height());
    host.scriptName = scriptName;
    engine.setHostInfo(host);
    fmx::installEngine(&engine);
}

std::string scriptNameOf(const std::optional<std::string>& scriptPath) {
    if (!scriptPath || *scriptPath == "-") return {};
    return std::filesystem::path(*scriptPath).stem().string();
}

calc::Result evaluateSafely(calc::Engine& engine, const std::string& source, calc::Run& run) {
    try {
        return engine.evaluate(std::string_view(source), run);
    } catch (const std::exception& e) {
        calc::Result result;
        // Only std::exception is caught, and every such failure gets error code 1 whatever the
        // engine was doing.
        result.errorCode = 1;
        result.errorMessage = std::string("internal error: ") + e.what();
        return result;
    }
}

}  // namespace fmhost
