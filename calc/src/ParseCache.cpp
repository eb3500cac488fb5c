/*
 * Keeps parsed programs in a least-recently-used list, with a hash index whose keys are views into
 * the list's own key strings, all under one mutex. find and insert build the same key from the
 * text and the names, and find drops an entry made under another generation instead of returning
 * it. Every locked operation bumps an atomic counter. find records each hit in a per-thread note.
 * A later find on the same thread answers from that note without locking while the counter, cache
 * id, generation and key all still match.
 */
#include "ParseCache.h"

namespace calc {

namespace {

// Starts at 1 so that a thread's note, whose cache field starts at 0, matches no cache before its
// first hit.
std::atomic<std::uint64_t> g_nextCacheId{1};

// What this thread found last: in which cache, after how many of its operations, under which
// generation of the plug-in functions, for which key.
struct LastFound {
    std::uint64_t cache = 0;
    std::uint64_t operations = 0;
    std::uint64_t generation = 0;
    std::u16string key;
    std::shared_ptr<const Program> program;
};
thread_local LastFound t_last;

}  // namespace

ParseCache::ParseCache(std::size_t capacity) : id_(g_nextCacheId.fetch_add(1)), capacity_(capacity) {}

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
    // With no names the key is the text itself, which is what keyOf would build, so no copy is
    // made.
    std::u16string_view key = source;
    if (!names.empty()) {
        scratch = keyOf(source, names);
        key = scratch;
    }
    LastFound& last = t_last;
    if (last.cache == id_ && last.operations == operations_.load(std::memory_order_acquire) &&
        last.generation == generation && last.key == key)
        return last.program;
    std::lock_guard lock(mutex_);
    // The counter's new value is what the note records; any later locked operation moves it and so
    // voids the note.
    const std::uint64_t operations = operations_.fetch_add(1, std::memory_order_acq_rel) + 1;
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return nullptr;
    // An entry made under another plug-in generation is removed on sight rather than returned.
    if (it->second->generation != generation) {
        entries_.erase(it->second);
        byKey_.erase(it);
        return nullptr;
    }
    entries_.splice(entries_.begin(), entries_, it->second);
    last.cache = id_;
    last.operations = operations;
    last.generation = generation;
    last.key.assign(key);
    last.program = it->second->program;
    return it->second->program;
}

void ParseCache::insert(std::u16string_view source, const std::vector<std::u16string>& names, std::uint64_t generation,
                        std::shared_ptr<const Program> program) {
    if (source.size() > kLongestKept) return;
    std::u16string key = keyOf(source, names);
    std::lock_guard lock(mutex_);
    operations_.fetch_add(1, std::memory_order_acq_rel);
    if (capacity_ == 0) return;
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        it->second->program = std::move(program);
        it->second->generation = generation;
        entries_.splice(entries_.begin(), entries_, it->second);
        return;
    }
    entries_.push_front(Entry{std::move(key), std::move(program), generation});
    // The index key views the string inside the list node, which never moves; that is why eviction
    // erases from the index before popping the entry.
    byKey_.emplace(entries_.front().key, entries_.begin());
    while (entries_.size() > capacity_) {
        byKey_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

void ParseCache::setCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    operations_.fetch_add(1, std::memory_order_acq_rel);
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
