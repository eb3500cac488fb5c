// Finds the keyword a mistyped word most likely meant, for the "did you mean" of a message.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace brelka {

// The edit distance of two words, ASCII letters compared without regard to case.
inline std::size_t editDistanceIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The candidate nearest to `word`: one that differs only in letter case, else one within two
// edits (one for short candidates), the first of equally near ones. Nothing when none is
// near, or when `word` is itself a candidate.
template <typename Candidates>
std::optional<std::string_view> nearestWord(std::string_view word, const Candidates& candidates) {
    constexpr std::size_t kFarthest = 2;
    std::optional<std::string_view> best;
    std::size_t bestDistance = kFarthest + 1;
    for (std::string_view candidate : candidates) {
        if (candidate == word) return std::nullopt;
        // A word much longer than every keyword is no typing mistake; this also bounds the work.
        if (word.size() > candidate.size() + kFarthest) continue;
        const std::size_t distance = editDistanceIgnoringCase(word, candidate);
        const std::size_t allowed = candidate.size() <= 4 ? 1 : kFarthest;
        const bool caseOnly = distance == 0;
        if ((caseOnly || distance <= allowed) && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace brelka
