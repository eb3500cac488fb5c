// The live preview's own parts, without a server: the bounded queue of calculations typed on
// the page and the recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/CalculationQueue.h"
#include "serve/Recorder.h"

namespace {

fmhost::Statement statement(std::string source) {
    fmhost::Statement s;
    s.source = std::move(source);
    return s;
}

TEST(CalculationQueueTest, ABoundedPushTakesAllOrNothing) {
    using Admission = fmhost::CalculationQueue::Admission;
    fmhost::CalculationQueue queue;
    EXPECT_EQ(queue.pushBounded({statement("1"), statement("2")}, 3, 100), Admission::queued);
    // Two more would make four: neither is queued.
    EXPECT_EQ(queue.pushBounded({statement("3"), statement("4")}, 3, 100), Admission::full);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.pushBounded({statement(std::string(99, 'x'))}, 3, 100), Admission::full);  // bytes
    EXPECT_EQ(queue.pushBounded({statement("5")}, 3, 100), Admission::queued);
    // What is taken frees its room.
    EXPECT_EQ(queue.take()->source, "1");
    EXPECT_EQ(queue.pushBounded({statement(std::string(97, 'y'))}, 3, 100), Admission::queued);
    EXPECT_EQ(queue.close(), 3u);
    EXPECT_EQ(queue.pushBounded({statement("6")}, 3, 100), Admission::closed);
}

TEST(RecorderTest, TextsAreWrittenAsTheScriptsLiteralsReadThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann", "\"Ann\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"two\rlines", "\"two¶lines\""},
        {"a ¶ sign", "\"a \\¶ sign\""},
        {"", "\"\""},
    };
    for (const auto& [text, literal] : cases) EXPECT_EQ(fmhost::Recorder::literal(text), literal) << text;
}

}  // namespace
