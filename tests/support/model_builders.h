// Small builders for model tests: chromosomes, links and hand-made bodies.
#pragma once

#include "model/Cromosome_u.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace growsim::testing {

// The reference is taken before the unique_ptr moves into the task. The move hands over ownership
// but leaves the chromosome where it is on the heap, so the result can go on to serve as a link's
// source or target.
inline TChromosome& AddChromosome(TTask& task, std::int32_t threshold, std::int32_t eweight = 1) {
    auto c = std::make_unique<TChromosome>(MakeRGB(0, 128, 0), threshold, eweight);
    TChromosome& ref = *c;
    task.AddChromosome(std::move(c));
    return ref;
}

// The targets are existing chromosomes given by address, so create them all with AddChromosome
// first. A chromosome may name itself as a target.
inline TChromosomeConnection& AddLink(TChromosome& from,
                                      std::initializer_list<TChromosome*> targets,
                                      std::int32_t dweight = 1, std::int32_t angle = 0) {
    auto link = std::make_unique<TChromosomeConnection>(dweight, angle);
    link->Targets.assign(targets);
    TChromosomeConnection& ref = *link;
    from.AddConnection(std::move(link));
    return ref;
}

// A point can be written as {x, y}, which leaves it free; {x, y, true} makes it fixed.
struct P {
    double x, y;
    bool fixed = false;
};

// A body with the given chromosome and points, its ring linked in list order.
inline std::unique_ptr<TBody> MakeBody(const TTask& task, TChromosome* chromosome, double cx,
                                       double cy, const std::vector<P>& points) {
    auto body = std::make_unique<TBody>(task, nullptr, cx, cy, nullptr);
    body->SetChromosome(chromosome);
    for (const P& p : points)
        body->AddPoint(TBodyPoint(p.fixed, p.x, p.y));
    // Linking has to wait until the last point is in, because the ring closes from the last point
    // back to the first: three points get Next 1, 2, 0.
    LinkRing(*body);
    return body;
}

// Every ring is closed and consistent over exactly its point list, and an active body holds
// no fixed point or exactly two neighbouring ones; TotalEWeight is the sum over active bodies.
inline void ExpectModelConsistent(const TTask& task) {
    // The ASSERT macros return from this function at the first failure, which is why it returns
    // void. They don't stop the calling test, which runs on unless it checks for a fatal failure
    // itself.
    std::int64_t weight = 0;
    for (std::size_t b = 0; b < task.BodyCount(); ++b) {
        const TBody& body = task.GetBody(b);
        SCOPED_TRACE(::testing::Message() << "body " << b);
        const auto n = body.PointCount();
        ASSERT_GE(n, 3u);
        std::vector<bool> seen(n, false);
        TPointRef p = 0;
        std::size_t fixed = 0;
        // Takes n steps along Next from point 0. A ring that closes too early meets a seen point:
        // with four points and links 0, 1, 0 the third step fails. After n distinct points the
        // walk must be back at 0.
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_GE(p, 0);
            ASSERT_LT(std::size_t(p), n);
            ASSERT_FALSE(seen[std::size_t(p)]) << "ring revisits a point before closing";
            seen[std::size_t(p)] = true;
            const TBodyPoint& pt = body.Points[std::size_t(p)];
            ASSERT_EQ(body.Points[std::size_t(pt.Next)].Prev, p);
            ASSERT_EQ(body.Points[std::size_t(pt.Prev)].Next, p);
            if (pt.Fixed) ++fixed;
            p = pt.Next;
        }
        ASSERT_EQ(p, 0) << "ring does not close after all points";
        if (body.Chromosome) {
            weight += body.Chromosome->EWeight;
            ASSERT_TRUE(fixed == 0 || fixed == 2) << fixed << " fixed points";
            if (fixed == 2) {
                std::size_t adjacent = 0;
                // Counts fixed points whose Next is fixed too. With at least three points, a
                // neighbouring pair counts once: in a ring of four, fixed points 0 and 1 give 1,
                // while 0 and 2 give 0.
                for (const TBodyPoint& pt : body.Points)
                    if (pt.Fixed && body.Points[std::size_t(pt.Next)].Fixed) ++adjacent;
                ASSERT_EQ(adjacent, 1u) << "the two fixed points are not ring neighbours";
            }
        }
    }
    ASSERT_EQ(task.TotalEWeight, weight);
}

} // namespace growsim::testing
