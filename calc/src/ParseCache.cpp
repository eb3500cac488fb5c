#include "ParseCache.h"

namespace calc {

std::u16string ParseCache::keyOf(std::u16string_view source, const std::vector<std::u16string>& names) {
    std::u16string key(source);
    // Names cannot hold a NUL, so it separates them from the text unambiguously.
    for (const std::u16string& name : names) {
        key += u'\0';
        key += name;
    }
    return key;
}

std::shared_ptr<const Program> ParseCache::find(std::u16string_view source, const std::vector<std::u16string>& names,
                                                std::uint64_t generation) {
    if (source.size() > kLongestKept || capacity_ == 0) return nullptr;
    std::u16string scratch;
    std::u16string_view key = source;
    if (!names.empty()) {
        scratch = keyOf(source, names);
        key = scratch;
    }
    std::lock_guard lock(mutex_);
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return nullptr;
    if (it->second->generation != generation) {
        entries_.erase(it->second);
        byKey_.erase(it);
        return nullptr;
    }
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->program;
}

void ParseCache::insert(std::u16string_view source, const std::vector<std::u16string>& names, std::uint64_t generation,
                        std::shared_ptr<const Program> program) {
    if (source.size() > kLongestKept) return;
    std::u16string key = keyOf(source, names);
    std::lock_guard lock(mutex_);
    if (capacity_ == 0) return;
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        it->second->program = std::move(program);
        it->second->generation = generation;
        entries_.splice(entries_.begin(), entries_, it->second);
        return;
    }
    entries_.push_front(Entry{std::move(key), std::move(program), generation});
    byKey_.emplace(entries_.front().key, entries_.begin());
    while (entries_.size() > capacity_) {
        byKey_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

void ParseCache::setCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    capacity_ = capacity;
    while (entries_.size() > capacity_) {
        byKey_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

std::size_t ParseCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace calc
