/*
 * Holds the registered plug-in functions in a mutex-guarded vector, unique both by folded name and
 * by plug-in/function id pair. Every successful add or remove bumps an atomic generation that
 * cached parses compare against. find returns a copy of the matching entry.
 */
#include "ExternalRegistry.h"

#include "CalcError.h"

namespace calc {

int ExternalRegistry::add(Entry entry) {
    std::lock_guard lock(mutex_);
    // A linear scan rejects a duplicate folded name or id pair before anything changes.
    for (const Entry& e : entries_) {
        if (e.folded == entry.folded || (e.pluginId == entry.pluginId && e.functionId == entry.functionId))
            return errc::kAlreadyRegistered;
    }
    entries_.push_back(std::move(entry));
    // Only a successful change bumps the generation.
    generation_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

int ExternalRegistry::remove(const fmx::QuadChar& pluginId, fmx::int16 functionId) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->pluginId == pluginId && it->functionId == functionId) {
            entries_.erase(it);
            generation_.fetch_add(1, std::memory_order_acq_rel);
            return 0;
        }
    }
    // 1 means no entry matched.
    return 1;
}

std::optional<ExternalRegistry::Entry> ExternalRegistry::find(const std::u16string& folded) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_)
        if (e.folded == folded) return e;
    return std::nullopt;
}

}  // namespace calc
