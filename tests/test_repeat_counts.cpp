// How often each chromosome was given along a line of descent: the counts in order, in the
// body while there is one and in a block of their own beyond, each copy its own.
#include "model/Cromosome_u.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using namespace growsim;

TEST(RepeatCountsTest, KeepOrderBeyondTheInlineEntries) {
    TRepeatCounts counts(50);
    const int order[] = {7, 2, 40, 2, 9, 0, 49, 7, 7};
    for (int i : order)
        counts.Increment(i);
    EXPECT_EQ(counts.Size(), 50);
    for (int i = 0; i < 50; ++i) {
        int expected = int(std::count(std::begin(order), std::end(order), i));
        EXPECT_EQ(counts[i], expected) << i;
    }
    std::vector<int> indices;
    for (const auto& [index, count] : counts)
        indices.push_back(index);
    EXPECT_EQ(indices, (std::vector<int>{0, 2, 7, 9, 40, 49}));
    TRepeatCounts copy = counts; // a child's copy is its own
    copy.Increment(1);
    EXPECT_EQ(copy[1], 1);
    EXPECT_EQ(counts[1], 0);
}

// The counts lie in the body while there is at most one, in a block of their own from two on:
// every way in and out of the block keeps them, and a copy, a move or an assignment keeps its
// own.
TEST(RepeatCountsTest, KeepTheirEntriesInTheBodyAndBeyond) {
    using TCounts = std::vector<std::pair<int, int>>;
    const auto entries = [](const TRepeatCounts& counts) {
        TCounts out;
        for (const auto& [index, count] : counts)
            out.emplace_back(index, count);
        return out;
    };
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int>> Sets; // (index, count) in turn
        TCounts Expected;
    };
    const TCase cases[] = {
        {"one", {{3, 2}}, {{3, 2}}},
        {"one changed", {{3, 2}, {3, 5}}, {{3, 5}}},
        {"one removed", {{3, 2}, {3, 0}}, {}},
        {"none removed", {{3, 0}}, {}},
        {"two, the second before", {{3, 2}, {1, 4}}, {{1, 4}, {3, 2}}},
        {"two, the first removed", {{3, 2}, {1, 4}, {1, 0}}, {{3, 2}}},
        {"two, the second removed", {{3, 2}, {1, 4}, {3, 0}}, {{1, 4}}},
        {"three, the middle removed", {{5, 1}, {1, 4}, {3, 2}, {3, 0}}, {{1, 4}, {5, 1}}},
        {"three, one changed", {{5, 1}, {1, 4}, {3, 2}, {5, 7}}, {{1, 4}, {3, 2}, {5, 7}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRepeatCounts counts(8);
        for (const auto& [index, count] : c.Sets)
            counts.Set(index, count);
        EXPECT_EQ(entries(counts), c.Expected);
        EXPECT_EQ(counts.HeapBytes(),
                  c.Expected.size() > 1 ? c.Expected.size() * sizeof(TRepeatCounts::TEntry) : 0);

        TRepeatCounts copy(counts);
        copy.Increment(6);
        EXPECT_EQ(entries(counts), c.Expected);
        TRepeatCounts assigned(2);
        assigned.Set(1, 9);
        assigned.Set(0, 9);
        assigned = counts;
        EXPECT_EQ(assigned.Size(), 8);
        EXPECT_EQ(entries(assigned), c.Expected);
        assigned = static_cast<const TRepeatCounts&>(assigned);
        EXPECT_EQ(entries(assigned), c.Expected);
        TRepeatCounts moved(std::move(copy));
        copy = std::move(moved);
        TCounts grown = c.Expected;
        grown.emplace(std::lower_bound(grown.begin(), grown.end(), std::pair(6, 0)), 6, 1);
        EXPECT_EQ(entries(copy), grown);
        TRepeatCounts movedTo(1);
        movedTo.Set(0, 3);
        movedTo = std::move(copy);
        EXPECT_EQ(entries(movedTo), grown);
    }
}
