/*
 * Forwards dictionary calls to the store's get and set and to the input dialog session; one
 * openInputDialog overload also hands over a callback that observes the calculation environment.
 */
#include "host/PluginBridge.h"

#include "host/CalculationBridge.h"
#include "dialog/InputDialogSession.h"
#include "store/Plugin.h"

namespace brelka {

std::string PluginBridge::get(const Dictionary& parameters) { return Plugin::get(parameters); }

std::string PluginBridge::set(const Dictionary& parameters) { return Plugin::set(parameters); }

std::string PluginBridge::openInputDialog(const Dictionary& parameters) {
    return InputDialogSession::createInputDialog(parameters);
}

std::string PluginBridge::openInputDialog(const Dictionary& parameters, const fmx::ExprEnv& env) {
    // The callback captures env by reference, so it holds only while the caller's env lives.
    return InputDialogSession::createInputDialog(parameters, [&env] { return CalculationBridge::observe(env); });
}

}  // namespace brelka
