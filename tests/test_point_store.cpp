// The point store under a long run: the blocks of the bodies never overlap, every active body's
// points lie in one store and every spent body's in another, every ring closes, and a spent
// body's points stay exactly as they were when it was spent.
#include "common/Workers.h"
#include "model/ChromosomeFile.h"
#include "model/Tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

using namespace growsim;

namespace {

std::unique_ptr<TTask> Load(const std::string& path) {
    TLoaderHost host;
    host.ReportError = [](const TLoadError& e) { ADD_FAILURE() << e.Text("\n"); };
    auto task = LoadChromosomeFile(path, host);
    if (task) task->Seed(0);
    return task;
}

// What is wrong with where the bodies' points lie, or nothing.
std::string StoreFault(const TTask& task) {
    const TPointStore* hot = nullptr;
    const TPointStore* cold = nullptr;
    struct TSpan {
        const TPointStore* Store;
        std::size_t First, End, Body;
    };
    std::vector<TSpan> spans;
    for (std::size_t i = 0; i < task.BodyCount(); ++i) {
        const TBodyPoints& points = task.GetBody(i).Points;
        const TPointStore*& kind = task.GetBody(i).Chromosome ? hot : cold;
        if (!kind) kind = points.Store();
        if (points.Store() != kind || points.OwnStore())
            return "body " + std::to_string(i) + " lies in a store not of its kind";
        if (points.size() > points.Room() || points.First() + points.Room() > kind->Size())
            return "body " + std::to_string(i) + " reaches beyond its block or its store";
        spans.push_back({kind, points.First(), points.First() + points.Room(), i});
        // One ring through every point, Prev the inverse of Next.
        const TPointsView v = points.View();
        std::size_t walked = 0;
        std::size_t p = 0;
        do {
            const auto next = std::size_t(v.Next[p]);
            if (next >= v.Count || std::size_t(v.Prev[next]) != p)
                return "body " + std::to_string(i) + "'s ring is broken at point " +
                       std::to_string(p);
            p = next;
            ++walked;
        } while (p != 0 && walked <= v.Count);
        if (walked != v.Count) return "body " + std::to_string(i) + "'s ring misses points";
    }
    if (hot && hot == cold) return "active and spent bodies share a store";
    std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) {
        return a.Store != b.Store ? a.Store < b.Store : a.First < b.First;
    });
    for (std::size_t k = 1; k < spans.size(); ++k)
        if (spans[k].Store == spans[k - 1].Store && spans[k].First < spans[k - 1].End &&
            spans[k].First != spans[k].End)
            return "bodies " + std::to_string(spans[k - 1].Body) + " and " +
                   std::to_string(spans[k].Body) + " share points";
    return "";
}

// Each way the cycle can take: in order on one thread, on the threads (growth from the first
// point, the ripe found by one walk or by the passes side by side).
struct TWay {
    const char* Name;
    int Threads;
    bool OnThreads, Passes;
};

TEST(PointStoreTest, ThousandsOfCyclesKeepEveryBlockWholeAndEverySpentBodyAsItWas) {
    for (const TWay way : {TWay{"one thread", 1, false, false}, TWay{"threads", 3, true, false},
                           TWay{"passes", 4, true, true}}) {
        TTuning tuning = way.OnThreads ? TTuning::OnThreads(way.Threads) : TTuning{};
        tuning.Threads = way.Threads;
        if (way.Passes) tuning.RipeningInOrderUpTo = 0;
        TScopedTuning scoped(tuning);
        auto task = Load(GROWSIM_SOURCE_DIR "/tests/data/mixed.chr");
        ASSERT_TRUE(task);
        // A spent body's points by its id, as first seen spent.
        std::map<std::int64_t, std::vector<TBodyPoint>> spent;
        std::size_t grownStore = 0;
        for (int cycle = 1; cycle <= 3000; ++cycle) {
            task->Step(100);
            if (cycle % 100 != 0) continue;
            ASSERT_EQ(StoreFault(*task), "") << way.Name << ", cycle " << cycle;
            for (std::size_t i = 0; i < task->BodyCount(); ++i) {
                const TBody& body = task->GetBody(i);
                if (body.Chromosome) continue;
                std::vector<TBodyPoint> now(body.Points.begin(), body.Points.end());
                auto [it, first] = spent.try_emplace(body.Id, now);
                if (first) continue;
                ASSERT_EQ(it->second.size(), now.size()) << way.Name << ", body " << body.Id;
                for (std::size_t p = 0; p < now.size(); ++p)
                    ASSERT_TRUE(now[p].X == it->second[p].X && now[p].Y == it->second[p].Y &&
                                now[p].Next == it->second[p].Next &&
                                now[p].Prev == it->second[p].Prev &&
                                now[p].Fixed == it->second[p].Fixed)
                        << way.Name << ", spent body " << body.Id << " changed at point " << p
                        << " by cycle " << cycle;
            }
            grownStore = std::max(grownStore, task->PointStoreBytes());
        }
        EXPECT_GT(spent.size(), 1000u) << way.Name;
        EXPECT_GT(task->BodyCount(), 5000u) << way.Name;
        // The store takes a few times the points it holds, not more: dead blocks are let go.
        const std::size_t points = task->ActivePoints() + task->SpentPoints();
        EXPECT_LT(grownStore, 6 * points * TPointStore::kBytesPerPoint) << way.Name;
    }
}

} // namespace
