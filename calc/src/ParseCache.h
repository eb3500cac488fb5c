// Parsed calculations kept for reuse, keyed by their text and the Let names in scope where
// they are parsed (Evaluate inside a Let sees them). Scripts, the live preview and dialog
// validations evaluate the same few texts again and again; parsing them once saves most of
// the work. Bounded: the least recently used entry goes first, and long texts are not kept.
// A registration or removal of a plug-in function makes every entry out of date. Shared by
// every thread that evaluates with the engine; each operation takes the cache's lock, except
// finding again what the same thread found last when nothing has touched the cache since (a
// script or a dialog repeating one calculation): that is answered from the thread's own note
// of it, which the entry being first in line already makes exact.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Program.h"

namespace calc {

class ParseCache {
public:
    // Texts longer than this are parsed every time.
    static constexpr std::size_t kLongestKept = 64 * 1024;

    explicit ParseCache(std::size_t capacity);

    std::shared_ptr<const Program> find(std::u16string_view source, const std::vector<std::u16string>& names,
                                        std::uint64_t generation);
    void insert(std::u16string_view source, const std::vector<std::u16string>& names, std::uint64_t generation,
                std::shared_ptr<const Program> program);
    void setCapacity(std::size_t capacity);
    std::size_t size() const;

private:
    static std::u16string keyOf(std::u16string_view source, const std::vector<std::u16string>& names);

    struct Entry {
        std::u16string key;
        std::shared_ptr<const Program> program;
        std::uint64_t generation;
    };
    mutable std::mutex mutex_;
    const std::uint64_t id_;  // unique among the process's caches, for the threads' notes
    // Counts every operation; a thread's note is good while it has not moved since.
    std::atomic<std::uint64_t> operations_{0};
    std::size_t capacity_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::u16string_view, std::list<Entry>::iterator> byKey_;
};

}  // namespace calc
