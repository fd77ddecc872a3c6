/*
 * Checks the growth model from its data structures up to whole cycles, mostly against numbers
 * worked out by hand. A task holds chromosomes, bodies and a running sum of the active bodies'
 * energy weights; a step divides its energy by that sum, then by a body's point count, to get the
 * distance d the free points move. The same d is added to the body's energy, which decides when it
 * ripens. A body's points lie in a list, but its outline is the ring made by their Next and Prev
 * indices, so several tests follow the ring instead of the list. Fixtures add chromosomes first,
 * because bodies are built with pointers to them.
 */
#include "model/Cromosome_u.h"
#include "model/Tuning.h"
#include "model_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace growsim;
using namespace growsim::testing;

TEST(ChromosomeTest, DefaultsIndicesAndDWeightSums) {
    TTask task;
    TChromosome& a = AddChromosome(task, 20);
    TChromosome& b = AddChromosome(task, 20);
    TChromosome& c = AddChromosome(task, 20);
    EXPECT_EQ(a.Index, 0);
    EXPECT_EQ(b.Index, 1);
    EXPECT_EQ(c.Index, 2);
    EXPECT_EQ(a.RepeatLimit, 2147483647);
    EXPECT_EQ(a.Spherical, 0.5);
    EXPECT_EQ(a.TotalDWeight, 0);
    // TotalDWeight is a stored sum that AddLink raises by the link's weight: 1, then 1 + 3 = 4.
    // Code that writes DWeight directly has to take the old weight out and put the new one in,
    // here 4 - 3 + 5 = 6.
    AddLink(a, {&b}, 1);
    TChromosomeConnection& second = AddLink(a, {&c}, 3);
    EXPECT_EQ(a.TotalDWeight, 4);
    // Changing a link's weight the loader's way keeps the sum.
    a.TotalDWeight -= second.DWeight;
    second.DWeight = 5;
    a.TotalDWeight += second.DWeight;
    EXPECT_EQ(a.TotalDWeight, 6);
}

TEST(TaskTest, AddBodyClearBodiesAndHasActive) {
    TTask task;
    TChromosome& heavy = AddChromosome(task, 20, 3);
    EXPECT_FALSE(task.HasActive());
    // A body without a chromosome is stored but adds nothing to the weight sum, so the task still
    // counts as having nothing active.
    task.AddBody(MakeBody(task, nullptr, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
    EXPECT_EQ(task.TotalEWeight, 0);
    EXPECT_FALSE(task.HasActive());
    task.AddBody(MakeBody(task, &heavy, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
    EXPECT_EQ(task.TotalEWeight, 3);
    EXPECT_TRUE(task.HasActive());
    // Clearing drops the bodies and their weight together but keeps the chromosomes, which is why
    // `heavy` can be used again below.
    task.ClearBodies();
    EXPECT_EQ(task.BodyCount(), 0u);
    EXPECT_EQ(task.TotalEWeight, 0);
    EXPECT_EQ(task.ChromosomeCount(), 1u);
    task.AddBody(MakeBody(task, &heavy, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
    EXPECT_EQ(task.BodyCount(), 1u);
    EXPECT_THROW(task.GetBody(1), std::out_of_range);
}

// Three weights of 2,000,000,000 add up to 6,000,000,000; a 32-bit sum would wrap to 1,705,032,704
// and inflate every share.
TEST(TaskTest, WeightSumDoesNotWrapAt32Bits) {
    TTask task;
    TChromosome& huge = AddChromosome(task, 1000000, 2000000000);
    for (int i = 0; i < 3; ++i)
        task.AddBody(MakeBody(task, &huge, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
    EXPECT_EQ(task.TotalEWeight, 6000000000LL);
    task.Step(30);
    // Each body gets a third of the energy spread over its three points.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_GT(task.GetBody(i).Energy, 0.0);
}

TEST(RingTest, LinkingAndSettingNeighbours) {
    TTask task;
    // MakeBody closes the ring itself: a lone point is its own neighbour on both sides, and of two
    // points each is the other's Prev and Next.
    auto one = MakeBody(task, nullptr, 0, 0, {{1, 1}});
    EXPECT_EQ(one->Points[0].Prev, 0);
    EXPECT_EQ(one->Points[0].Next, 0);
    auto two = MakeBody(task, nullptr, 0, 0, {{1, 1}, {2, 2}});
    EXPECT_EQ(two->Points[0].Prev, 1);
    EXPECT_EQ(two->Points[0].Next, 1);
    EXPECT_EQ(two->Points[1].Prev, 0);
    EXPECT_EQ(two->Points[1].Next, 0);

    // AddPoint only appends and leaves the neighbours at kNoPoint. SetNext writes both ends of a
    // link, so two calls on three points give an open chain in which point 0 still has no Prev.
    TBody body(task, nullptr, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        body.AddPoint(TBodyPoint(false, i, 0));
    EXPECT_EQ(body.Points[0].Prev, kNoPoint);
    body.SetNext(0, 1);
    body.SetNext(1, 2);
    EXPECT_EQ(body.Points[1].Prev, 0);
    EXPECT_EQ(body.Points[2].Prev, 1);
    EXPECT_EQ(body.Points[0].Prev, kNoPoint);

    TBodyPoint fixed(true, 3, 4);
    fixed.Prev = 2;
    // A clone keeps the Fixed flag but not the neighbours, since those indices belong to the
    // original's place in its ring.
    TBodyPoint clone = fixed.Clone();
    EXPECT_TRUE(clone.Fixed);
    EXPECT_EQ(clone.Prev, kNoPoint);
    EXPECT_EQ(clone.Next, kNoPoint);
    EXPECT_EQ(Distance(TBodyPoint(false, 0, 0), fixed), 5.0);
}

TEST(RingTest, ReversePointsKeepsEveryNeighbour) {
    TTask task;
    auto body = MakeBody(task, nullptr, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // Reversing moves entry i to 3 - i, so the stored indices must be remapped too. The point at x
    // = 0 goes from entry 0 to 3 and its Next from 1 to 2, where x = 1 now stands. The direction
    // of the ring is unchanged, and a second reversal restores the list exactly.
    ReversePoints(*body);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(body->Points[std::size_t(i)].X, 3 - i);
    // The point at x = 0 still runs to x = 1 and comes from x = 3.
    const TBodyPoint& zero = body->Points[3];
    EXPECT_EQ(body->Points[std::size_t(zero.Next)].X, 1);
    EXPECT_EQ(body->Points[std::size_t(zero.Prev)].X, 3);
    ReversePoints(*body);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(body->Points[std::size_t(i)].X, i);
        EXPECT_EQ(body->Points[std::size_t(i)].Next, (i + 1) % 4);
    }
}

TEST(BodyTest, SelectChromosomeHonoursRepeatLimits) {
    TTask task;
    TChromosome& a = AddChromosome(task, 20);
    TChromosome& b = AddChromosome(task, 20);
    a.RepeatLimit = 1;
    TBody parent(task, nullptr, 0, 0, nullptr);
    parent.SetChromosome(&a); // the seed's own assignment counts
    TCandidates ab{&a, &b};
    // The child starts from a copy of its parent's counts. There `a` already stands at its limit
    // of 1, so the choice falls on `b`, and only the child's count of `b` goes up.
    TBody child(task, &parent, 0, 0, &ab);
    EXPECT_EQ(child.Chromosome, &b);
    EXPECT_EQ(child.RepeatCounts[b.Index], 1);
    EXPECT_EQ(parent.RepeatCounts[b.Index], 0); // the copy is the child's own

    // A candidate listed twice is still assigned once, so its count rises by 1 and not by 2.
    TCandidates bb{&b, &b};
    TBody twice(task, nullptr, 0, 0, &bb);
    EXPECT_EQ(twice.RepeatCounts[b.Index], 1);

    // No list, an empty list and a list whose only candidate is used up all end the same way: no
    // chromosome, and the inherited counts untouched.
    TCandidates onlyA{&a}, none{};
    const TCandidates* lists[] = {nullptr, &none, &onlyA};
    for (const TCandidates* list : lists) {
        TBody body(task, &parent, 0, 0, list);
        EXPECT_EQ(body.Chromosome, nullptr);
        EXPECT_EQ(body.RepeatCounts[a.Index], 1);
        EXPECT_EQ(body.RepeatCounts[b.Index], 0);
    }
}

TEST(SeedTest, TwelvePointsOnTheCircleAndTheCentroidAngle) {
    TTask task;
    AddChromosome(task, 20);
    TBody& seed = task.Seed(0);
    // The points run clockwise from the top in steps slightly short of 30 degrees, which is why
    // entry 3 has Y = 0.0023 and not 0. Rounding the step to an exact twelfth of the circle would
    // break this table.
    const double table[12][2] = {
        {0.0000, 20.0000},    {9.9993, 17.3209},   {17.3197, 10.0013}, {20.0000, 0.0023},
        {17.3221, -9.9973},   {10.0033, -17.3186}, {0.0046, -20.0000}, {-9.9953, -17.3232},
        {-17.3174, -10.0053}, {-20.0000, -0.0069}, {-17.3244, 9.9933}, {-10.0073, 17.3163},
    };
    ASSERT_EQ(seed.PointCount(), 12u);
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_NEAR(seed.Points[k].X, table[k][0], 5e-5) << k;
        EXPECT_NEAR(seed.Points[k].Y, table[k][1], 5e-5) << k;
        EXPECT_FALSE(seed.Points[k].Fixed);
        EXPECT_EQ(seed.Points[k].Next, TPointRef((k + 1) % 12));
    }
    EXPECT_NEAR(Distance(seed.Points[0], seed.Points[1]), 10.352, 5e-4);
    // The shortfall of the eleven steps collects in the closing edge, making it longer than the
    // others: 10.361 against 10.352.
    EXPECT_NEAR(Distance(seed.Points[11], seed.Points[0]), 10.361, 5e-4);
    // With even spacing the centroid would fall on the centre and have no angle. The wider closing
    // gap pushes it to the opposite side, five and a half steps clockwise from the top: 5.5 *
    // 0.52356 = 2.8796.
    EXPECT_NEAR(CentroidAngle(seed), 2.8796, 5e-5);
    EXPECT_EQ(task.TotalEWeight, 1);
    EXPECT_EQ(seed.RepeatCounts[0], 1);
}

TEST(GrowthTest, TheSeedExampleWithEnergyTwenty) {
    TTask task;
    AddChromosome(task, 21);
    task.Seed(0);
    task.Step(20);
    const TBody& body = task.GetBody(0);
    ASSERT_EQ(body.PointCount(), 24u);
    // One body takes all the energy: d = 20 / 12 = 1.6667, which moves the points from radius 20
    // to 21.6667. That stretches all twelve edges past 10, so each gains a midpoint and 12 points
    // become 24.
    EXPECT_NEAR(body.Energy, 20.0 / 12, 1e-12);
    EXPECT_NEAR(std::hypot(body.Points[0].X, body.Points[0].Y), 21.6667, 1e-4);
    // The ring from point 0: 0, M1, 1, M2, ..., M11, 11, M0 (Mk is list entry 12 + k).
    TPointRef p = 0;
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(p, k);
        p = body.Points[std::size_t(p)].Next;
        // Midpoints are appended to the list and only linked in between, so Mk sits on the edge
        // that ends at point k; M0 closes the ring between 11 and 0.
        EXPECT_EQ(p, 12 + (k + 1) % 12);
        p = body.Points[std::size_t(p)].Next;
    }
    int cycle = 1;
    for (; cycle < 22; ++cycle) {
        ASSERT_EQ(task.GetBody(0).PointCount(), 24u) << "cycle " << cycle;
        task.Step(20);
    }
    EXPECT_EQ(task.GetBody(0).PointCount(), 48u);
    // 1.6667 from the first cycle plus 21 cycles of 20 / 24 gives 19.1667. The split comes after
    // the growth, so cycle 22 still divides by 24 points.
    EXPECT_NEAR(task.GetBody(0).Energy, 19.1667, 1e-4);
    for (; cycle < 26; ++cycle)
        task.Step(20);
    // Four more cycles at 20 / 48 = 0.4167 each give 20.8333, still below the threshold of 21; the
    // next share would reach 21.25.
    EXPECT_NEAR(task.GetBody(0).Energy, 20.8333, 1e-4);
    EXPECT_TRUE(task.HasActive());
    task.Step(20); // cycle 27: ripe, no links, so it stops for good
    const TBody& ripe = task.GetBody(0);
    EXPECT_EQ(ripe.Chromosome, nullptr);
    EXPECT_EQ(ripe.Energy, 0.0);
    EXPECT_FALSE(task.HasActive());
}

TEST(GrowthTest, EnergyAtThresholdIsRipeJustBelowIsNot) {
    // Three free points and energy 3: d = 1 per cycle.
    for (int threshold : {1, 2}) {
        TTask task;
        TChromosome& c = AddChromosome(task, threshold);
        task.AddBody(MakeBody(task, &c, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
        task.Step(3);
        // The share of the current cycle counts before the comparison: 0 + 1 reaches a threshold
        // of 1 in the very first step, but not one of 2.
        EXPECT_EQ(task.GetBody(0).Chromosome == nullptr, threshold == 1) << threshold;
    }
}

TEST(GrowthTest, SharesUseTheTotalLoweredWithinThePass) {
    for (bool firstRipens : {false, true}) {
        TTask task;
        TChromosome& first = AddChromosome(task, firstRipens ? 1 : 1000);
        TChromosome& second = AddChromosome(task, 1000);
        task.AddBody(MakeBody(task, &first, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
        task.AddBody(MakeBody(task, &second, 0, 0, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 2}}));
        task.Step(10);
        // A ripened body does not keep its slot, so the survivor has moved up to index 0.
        const TBody& other = firstRipens ? task.GetBody(0) : task.GetBody(1);
        EXPECT_EQ(other.Chromosome, &second);
        // If the first body stays, the second gets half of 10 over its five points, d = 1. If the
        // first ripens (5 / 3 is above 1), its weight leaves the sum before the second is served,
        // which then gets all 10 and d = 2.
        EXPECT_DOUBLE_EQ(other.Energy, (firstRipens ? 10.0 : 5.0) / 5) << firstRipens;
    }
}

TEST(GrowthTest, InactiveBodiesAreLeftAlone) {
    TTask task;
    AddChromosome(task, 20);
    // These edges are far longer than the splitting length, so an unchanged point count shows that
    // the split pass skips spent bodies as well. The weight sum is 0 here, so there is no share to
    // work out.
    task.AddBody(MakeBody(task, nullptr, 0, 0, {{0, 30}, {30, 0}, {0, -30}}));
    task.Step(20);
    EXPECT_EQ(task.GetBody(0).PointCount(), 3u);
    EXPECT_EQ(task.GetBody(0).Points[0].Y, 30.0);
    EXPECT_EQ(task.GetBody(0).Energy, 0.0);
}

// On the threads the cycle settles who ripens without walking every body in order. Here
// ripening cascades: in list order, the k-th cell ripens only once k cells before it have left
// the weight; in the mirrored order only the last does. Fillers that never ripen, a spent body
// and a heavier kind sit between them.
TEST(CycleTest, RipeningThatHangsOnTheBodiesBeforeIsTheOrderedLoops) {
    constexpr int kCells = 40;
    constexpr double kEnergy = 1000.0;
    auto build = [](bool mirrored) {
        auto task = std::make_unique<TTask>();
        TChromosome& cell = AddChromosome(*task, 10, 1);
        TChromosome& filler = AddChromosome(*task, 1000000, 3);
        // Forty cells of weight 1 and ten fillers of weight 3 make 70. Cell k = 0 ripens at 70
        // with d = 1000 / 70 / 4 = 3.571, cell k = 39 only once the sum is down to 31.
        const std::int64_t start = kCells + 3 * (kCells / 4);
        for (int j = 0; j < kCells; ++j) {
            const int k = mirrored ? kCells - 1 - j : j;
            auto body = MakeBody(*task, &cell, 0, 0, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}});
            // Ripe at the weight `start - k` and not a unit above it.
            const double d = (kEnergy / double(start - k)) / 4.0;
            body->Energy = 10.0 - d;
            // Rounding in 10 - d can leave the sum a hair under 10, so the energy is nudged up by
            // the smallest steps until it ripens at exactly this weight. One unit more weight
            // lowers d by far more than these nudges.
            while (body->Energy + d < 10.0)
                body->Energy = std::nextafter(body->Energy, 11.0);
            task->AddBody(std::move(body));
            if (j % 4 == 1)
                task->AddBody(MakeBody(*task, &filler, 0, 0, {{0, 2}, {2, 0}, {0, -2}}));
            if (j == kCells / 2)
                task->AddBody(MakeBody(*task, nullptr, 0, 0, {{0, 3}, {3, 0}, {0, -3}}));
        }
        EXPECT_EQ(task->TotalEWeight, start);
        return task;
    };
    // Flattens the weight sum, the order of the bodies and every energy and point into one string,
    // so that a single comparison covers the whole colony, to the six decimals std::to_string
    // prints.
    auto state = [](const TTask& task) {
        std::string s = std::to_string(task.TotalEWeight);
        for (const auto& b : task.Bodies) {
            s += b->Chromosome ? " a" : " -";
            s += std::to_string(b->Energy) + "/" + std::to_string(b->PointCount());
            for (const TBodyPoint& p : b->Points)
                s += "," + std::to_string(p.X) + ";" + std::to_string(p.Y);
        }
        return s;
    };
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "in order");
        std::string afterOne, afterTwo;
        {
            TScopedTuning alone(TTuning::OnThreads(1));
            auto ordered = build(mirrored);
            ordered->Step(kEnergy);
            afterOne = state(*ordered);
            std::size_t stopped = 0;
            for (const auto& b : ordered->Bodies)
                stopped += b->Chromosome == nullptr;
            // In list order all 40 cells stop; mirrored, the first cell needs the sum at 31 but
            // meets 70, and only the last one ripens. The extra 1 is the body that was spent from
            // the start.
            EXPECT_EQ(stopped, (mirrored ? 1u : std::size_t(kCells)) + 1) << "the fixture cascades";
            ordered->Step(kEnergy);
            afterTwo = state(*ordered);
        }
        // The ripe found by the passes side by side, and by one walk over all in order.
        for (std::size_t upTo : {std::size_t(0), std::size_t(1) << 20}) {
            for (int threads : {2, 4}) {
                TTuning tuning = TTuning::OnThreads(threads);
                // The colony has 51 bodies, so a bound of 0 lies below that count and 1 << 20 far
                // above it, which exercises both ways of finding the ripe.
                tuning.RipeningInOrderUpTo = upTo;
                TScopedTuning onThreads(tuning);
                auto threaded = build(mirrored);
                threaded->Step(kEnergy);
                EXPECT_EQ(state(*threaded), afterOne) << threads << " threads, " << upTo;
                threaded->Step(kEnergy);
                EXPECT_EQ(state(*threaded), afterTwo)
                    << threads << " threads, second cycle, " << upTo;
            }
        }
    }
}

TEST(GrowthTest, FixedPointsAndTheSplitRule) {
    TTask task;
    TChromosome& c = AddChromosome(task, 1000);
    // Fixed (0,0)-(0,30) never splits; the fixed-free edge of length 25 becomes 12.5 + 12.5,
    // the free-free edge of exactly 10 splits into halves of 5, and one of 8.06 stays.
    auto body = MakeBody(task, &c, 0, 0, {{0, 0, true}, {0, 30, true}, {15, 10}, {7, 4}});
    // Moving the unique_ptr hands over ownership but leaves the body where it is, so this
    // reference stays valid after AddBody.
    TBody& b = *body;
    task.AddBody(std::move(body));
    // Grow with no share: only the split pass acts.
    Grow(b, 0.0);
    ASSERT_EQ(b.PointCount(), 6u);
    EXPECT_FALSE(b.Points[4].Fixed);
    EXPECT_FALSE(b.Points[5].Fixed);
    std::vector<double> lengths;
    TPointRef p = 0;
    for (int k = 0; k < 6; ++k) {
        TPointRef next = b.Points[std::size_t(p)].Next;
        lengths.push_back(Distance(b.Points[std::size_t(p)], b.Points[std::size_t(next)]));
        p = next;
    }
    EXPECT_DOUBLE_EQ(lengths[0], 30.0);
    EXPECT_DOUBLE_EQ(lengths[1], 12.5);
    EXPECT_DOUBLE_EQ(lengths[2], 12.5);
    EXPECT_DOUBLE_EQ(lengths[3], 5.0);
    EXPECT_DOUBLE_EQ(lengths[4], 5.0);
    EXPECT_DOUBLE_EQ(lengths[5], std::sqrt(65.0));
    // The 12.5 halves are left for the next cycle; the fixed points never move.
    Grow(b, 6.0);
    EXPECT_EQ(b.Points[0].X, 0.0);
    EXPECT_EQ(b.Points[1].Y, 30.0);
    // Only the two 12.5 halves split, 6 + 2 = 8: the 30 edge between fixed points never does, and
    // the other edges are still under 10.
    EXPECT_EQ(b.PointCount(), 8u); // both 12.5 halves, grown past 10, split now
}

TEST(GrowthTest, DirectionBlendsOutwardAndBodyDirection) {
    TTask task;
    TChromosome& c = AddChromosome(task, 1000);
    TBody body(task, nullptr, 0, 0, nullptr);
    body.SetChromosome(&c);
    TVector d{7, 7};
    TBodyPoint right(false, 3, 0);
    ASSERT_TRUE(GrowthDirection(right, body, d));
    EXPECT_EQ(d.X, 1.0);
    EXPECT_EQ(d.Y, 0.0);
    body.DirX = 0, body.DirY = 1;
    c.Spherical = 0;
    GrowthDirection(right, body, d);
    EXPECT_EQ(d.X, 0.0);
    EXPECT_EQ(d.Y, 1.0);
    c.Spherical = 1;
    GrowthDirection(right, body, d);
    EXPECT_EQ(d.X, 1.0);
    EXPECT_EQ(d.Y, 0.0);
    // The outward direction (0, -1) and the body's (0, 1) weigh the same at 0.5 and add up to
    // zero, which is a valid result and not a failure.
    c.Spherical = 0.5; // straight above the centre: the blend cancels
    GrowthDirection(TBodyPoint(false, 0, -2), body, d);
    EXPECT_EQ(d.X, 0.0);
    EXPECT_EQ(d.Y, 0.0);
    TVector kept{0.25, 0.5};
    // At the centre there is no outward direction: the call returns false and leaves the vector
    // alone. Grow depends on this to carry on with the direction of the point before.
    EXPECT_FALSE(GrowthDirection(TBodyPoint(false, 0, 0), body, kept));
    EXPECT_EQ(kept.X, 0.25);
}

TEST(GrowthTest, PointAtTheCentreMovesWithTheLastDirection) {
    TTask task;
    TChromosome& c = AddChromosome(task, 1000);
    auto body = MakeBody(task, &c, 0, 0, {{0, 0}, {4, 0}, {0, 0}, {0, 4}});
    Grow(*body, 4.0);                  // d = 1
    EXPECT_EQ(body->Points[0].X, 0.0); // nothing computed yet: stays
    EXPECT_EQ(body->Points[0].Y, 0.0);
    EXPECT_EQ(body->Points[2].X, 1.0); // moves along (1, 0) from the point before it
    EXPECT_EQ(body->Points[2].Y, 0.0);
}

TEST(BodyTest, OutlineAreaAndPerimeter) {
    TTask task;
    TChromosome& c = AddChromosome(task, 20);
    struct Case {
        const char* name;
        std::unique_ptr<TBody> body;
        double area, perimeter;
    };
    Case cases[] = {
        {"square", MakeBody(task, &c, 1, 1, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}), 4.0, 8.0},
        {"square clockwise", MakeBody(task, &c, 1, 1, {{0, 2}, {2, 2}, {2, 0}, {0, 0}}), 4.0, 8.0},
        {"3-4-5 triangle", MakeBody(task, &c, 0, 0, {{0, 0}, {3, 0}, {0, 4}}), 6.0, 12.0},
        {"flat", MakeBody(task, &c, 0, 0, {{0, 0}, {1, 0}, {2, 0}}), 0.0, 4.0},
    };
    // The ring, not the list, decides the outline: the square's corners listed out of order.
    auto shuffled = MakeBody(task, &c, 1, 1, {{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    // Relinks the ring as 0, 2, 1, 3, around the square. Walked in list order the same corners
    // would cross over, giving area 0 and perimeter 9.66.
    shuffled->SetNext(0, 2), shuffled->SetNext(2, 1), shuffled->SetNext(1, 3),
        shuffled->SetNext(3, 0);
    EXPECT_EQ(OutlineArea(*shuffled), 4.0);
    EXPECT_EQ(OutlinePerimeter(*shuffled), 8.0);
    for (const Case& k : cases) {
        // The area is positive for either winding, and the perimeter includes the closing edge:
        // the flat case is 1 + 1 + 2 = 4.
        EXPECT_EQ(OutlineArea(*k.body), k.area) << k.name;
        EXPECT_EQ(OutlinePerimeter(*k.body), k.perimeter) << k.name;
    }
}

TEST(RandomTest, FirstDrawsOfAFreshGenerator) {
    TRandom r;
    EXPECT_EQ(r.RandomBelow(12), 0u);
    EXPECT_EQ(r.RandomState, 1u);
    EXPECT_EQ(r.RandomBelow(12), 0u);
    EXPECT_EQ(r.RandomBelow(12), 10u);
    // Each generator carries its own state, so the three draws from `r` do not shift this one; its
    // first draw is 0 again, even with a much larger bound.
    TRandom other;
    EXPECT_EQ(other.RandomBelow(1000000), 0u);
}
