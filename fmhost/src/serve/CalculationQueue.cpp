/*
 * Holds a first-in, first-out queue of statements shared between threads, all state guarded by one
 * mutex. `bytes_` is the total source size of the waiting statements: pushes add to it, `take`
 * subtracts, and `close` resets it to zero. Pushers notify the condition variable after releasing
 * the lock; `take` blocks on it until a statement arrives or the queue is closed. Once closed, the
 * queue stays closed: pushes are refused and takes return nothing.
 */
#include "serve/CalculationQueue.h"

namespace fmhost {

// Unlike pushBounded, this applies no count or byte limit.
bool CalculationQueue::push(Statement statement) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        bytes_ += statement.source.size();
        statements_.push_back(std::move(statement));
    }
    ready_.notify_one();
    return true;
}

CalculationQueue::Admission CalculationQueue::pushBounded(std::vector<Statement> statements, std::size_t maxCount,
                                                          std::size_t maxBytes) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return Admission::closed;
        std::size_t bytes = 0;
        for (const Statement& statement : statements) bytes += statement.source.size();
        // The check is all or nothing: with maxCount 100, 98 waiting and 3 offered, none of the 3
        // is queued and the answer is full.
        if (statements_.size() + statements.size() > maxCount || bytes_ + bytes > maxBytes) return Admission::full;
        bytes_ += bytes;
        for (Statement& statement : statements) statements_.push_back(std::move(statement));
    }
    // Several statements may have arrived at once, so every waiting taker is woken, not just one.
    ready_.notify_all();
    return Admission::queued;
}

std::optional<Statement> CalculationQueue::take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !statements_.empty(); });
    // Being closed wins over any statement still queued, though close has already emptied the
    // queue.
    if (closed_) return std::nullopt;
    Statement next = std::move(statements_.front());
    statements_.pop_front();
    bytes_ -= next.source.size();
    return next;
}

std::size_t CalculationQueue::close() {
    std::size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped = statements_.size();
        statements_.clear();
        bytes_ = 0;
    }
    ready_.notify_all();
    return dropped;
}

std::size_t CalculationQueue::size() const {
    std::lock_guard lock(mutex_);
    return statements_.size();
}

}  // namespace fmhost
