/*
 * Engine keeps the plug-in function registry, the limits, the host facts and a parse cache inside
 * Impl, and every evaluate overload ends in Impl::evaluate. That method builds a fresh EvalContext
 * over the caller's Run and turns any thrown failure into an error code, a message and a "?" text
 * value. The UTF-8 overload widens short ASCII input on the stack and converts anything else to
 * UTF-16 first. The ExprEnv overload uses the environment's Run, or a temporary one when there is
 * none, and clears the result on error. Registration checks its arguments, stores the name
 * case-folded, and reports allocation failures as out of memory.
 */
#include "calc/Engine.h"

#include <exception>
#include <new>

#include "CalcError.h"
#include "Evaluator.h"
#include "ExternalRegistry.h"
#include "ParseCache.h"
#include "TextOps.h"
#include "Variables.h"

namespace calc {

Run::Run() : variables_(std::make_unique<Variables>()) {}
Run::~Run() = default;

struct Engine::Impl {
    ExternalRegistry externals;
    Limits limits;
    HostInfo host;
    // The cache starts with the default Limits' capacity; setLimits resizes it when the limits
    // change.
    ParseCache parseCache{Limits().parseCacheEntries};

    // Evaluates and turns every failure into FileMaker's error code and a message.
    Result evaluate(std::u16string_view source, Run& run) {
        Result result;
        try {
            // A new context per call means the step count starts at 0, precision at 16 and
            // lastEvaluateError at 0 for every top-level evaluation.
            EvalContext context{run, externals, limits, host, StackGuard()};
            context.parseCache = &parseCache;
            result.value = Evaluator::evaluateSourceToData(source, context);
            // Success returns here, so only the failure paths below reach the "?" value.
            return result;
        } catch (const CalcError& e) {
            result.errorCode = e.code();
            result.errorMessage = e.what();
        } catch (const std::bad_alloc&) {
            result.errorCode = errc::kOutOfMemory;
            result.errorMessage = "Running out of memory";
        } catch (const std::exception& e) {
            result.errorCode = errc::kGeneric;
            result.errorMessage = e.what();
        } catch (...) {
            result.errorCode = errc::kGeneric;
            result.errorMessage = "Generic calculation error";
        }
        // Building the "?" text can itself fail; the fallback leaves an empty Data so the error
        // code is still returned.
        try {
            result.value = fmx::Data();
            result.value.SetAsText(fmx::Text(u"?"), fmx::Locale());
        } catch (...) {
            result.value = fmx::Data();
        }
        return result;
    }
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

void Engine::setLimits(const Limits& limits) {
    impl_->limits = limits;
    impl_->parseCache.setCapacity(limits.parseCacheEntries);
}
const Limits& Engine::limits() const { return impl_->limits; }
// Replaces only applicationVersion and leaves the other host fields as they were.
void Engine::setApplicationVersion(std::string utf8) { impl_->host.applicationVersion = std::move(utf8); }
void Engine::setHostInfo(const HostInfo& info) { impl_->host = info; }
const HostInfo& Engine::hostInfo() const { return impl_->host; }

Result Engine::evaluate(std::u16string_view source, Run& run) { return impl_->evaluate(source, run); }

Result Engine::evaluate(std::string_view utf8Source, Run& run) {
    // A short plain-ASCII calculation (a script step, a validation) is widened on the stack.
    constexpr std::size_t kShort = 256;
    // Example: "1+2" (3 bytes, all below 0x80) is copied byte for byte into widened and evaluated.
    // "é…" stops the loop at its first byte, so i is less than the size and the full UTF-8
    // conversion below runs. Input over 256 bytes always takes that path.
    if (utf8Source.size() <= kShort) {
        char16_t widened[kShort];
        std::size_t i = 0;
        for (; i < utf8Source.size() && static_cast<unsigned char>(utf8Source[i]) < 0x80; ++i)
            widened[i] = static_cast<char16_t>(utf8Source[i]);
        if (i == utf8Source.size()) return impl_->evaluate(std::u16string_view(widened, i), run);
    }
    std::u16string source;
    // Any failure of the conversion is reported as out of memory, with the same "?" value as other
    // errors.
    try {
        source = TextOps::fromUtf8(utf8Source);
    } catch (...) {
        Result result;
        result.errorCode = errc::kOutOfMemory;
        result.errorMessage = "The calculation is too long";
        result.value.SetAsText(fmx::Text(u"?"), fmx::Locale());
        return result;
    }
    return impl_->evaluate(source, run);
}

fmx::errcode Engine::registerFunction(const fmx::QuadChar& pluginId, fmx::int16 functionId,
                                      const fmx::Text& name, const fmx::Text& prototype, fmx::int16 minArgs,
                                      fmx::int16 maxArgs, fmx::uint32 flags, fmx::ExtPluginType function) {
    try {
        // A negative maxArgs means no upper bound. Example: minArgs 2 with maxArgs 1 is rejected,
        // while maxArgs -5 is accepted and stored as -1.
        if (!function || name.units().empty() || minArgs < 0 || (maxArgs >= 0 && maxArgs < minArgs))
            return static_cast<fmx::errcode>(errc::kGeneric);
        ExternalRegistry::Entry entry;
        entry.pluginId = pluginId;
        entry.functionId = functionId;
        entry.name = name.units();
        // The registry compares folded names, so two names that differ only in case count as one.
        entry.folded = TextOps::foldCase(name.units());
        entry.prototype = prototype.units();
        entry.minArgs = minArgs;
        entry.maxArgs = maxArgs < 0 ? -1 : maxArgs;
        entry.flags = flags;
        entry.function = function;
        // add returns 0, or kAlreadyRegistered when the name or the plug-in/function id pair is
        // taken.
        return static_cast<fmx::errcode>(impl_->externals.add(std::move(entry)));
    } catch (...) {
        return static_cast<fmx::errcode>(errc::kOutOfMemory);
    }
}

fmx::errcode Engine::unregisterFunction(const fmx::QuadChar& pluginId, fmx::int16 functionId) {
    // The registry's result passes straight through: 0 when removed, 1 when nothing matched.
    return static_cast<fmx::errcode>(impl_->externals.remove(pluginId, functionId));
}

fmx::errcode Engine::evaluate(const fmx::ExprEnv& env, const fmx::Text& expression, fmx::Data& result) {
    // The environment's context is the Run of the call that handed it out; without one (an
    // environment the host did not make) the evaluation gets variables of its own.
    Run ownRun;
    // The context pointer is taken to be a Run. Variables set in ownRun are discarded when this
    // call returns.
    Run* run = env.context() ? static_cast<Run*>(env.context()) : &ownRun;
    Result r = impl_->evaluate(expression.units(), *run);
    if (r.isError()) {
        // A failed evaluation has no value, so a caller that reads the result by its type
        // sees nothing rather than a "?" text it might mistake for an answer.
        result = fmx::Data();
        return static_cast<fmx::errcode>(r.errorCode);
    }
    result = std::move(r.value);
    // 0 is the success code.
    return 0;
}

}  // namespace calc
