/*
 * Prints fmhost's own version first, then starts the plug-in in a fresh calculation engine and
 * asks it for its long version by evaluating a calculation. A plug-in that cannot answer that
 * calculation is named by the name string it reports instead. The plug-in's path follows on the
 * same line, and the plug-in is shut down before returning.
 */
#include "Version.h"

#include <ostream>

#include "Evaluation.h"
#include "PluginModule.h"
#include "calc/Engine.h"
#include "ui/RunLoop.h"

namespace fmhost {

int printVersions(const Options& options, std::ostream& out, std::ostream& err) {
    out << "fmhost " << FMHOST_VERSION << std::endl;
    ui::RunLoop::main().adoptCurrentThreadAsMain();
    calc::Engine engine;
    EngineInstallation installation(engine);
    const std::unique_ptr<PluginModule> plugin = PluginModule::start(options.plugin, err);
    if (!plugin) return 2;
    calc::Run run;
    const calc::Result result = evaluateSafely(engine, "Brelka_Version ( \"long\" )", run);
    // An error result means the plug-in does not know the version function, so only its name is
    // left to show.
    if (result.isError()) {
        // Some other plug-in: its name is all it says about itself.
        const std::string name = plugin->getString(fmx::kStrName);
        out << "plug-in: " << (name.empty() ? "a plug-in without a name or version" : name);
    } else {
        out << "plug-in: " << result.value.GetAsText().utf8();
    }
    out << " (" << plugin->path() << ")" << std::endl;
    plugin->shutdown();
    return 0;
}

}  // namespace fmhost
