#include "common/ExactMath.h"
#include "model/Cromosome_u.h"
#include "model_builders.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace growsim;
using namespace growsim::testing;

namespace {

// Takes the last body out of the simulation as the growth pass does with a ripe one, then
// divides it. Returns the position in Bodies where the division's results begin.
std::size_t DivideLast(TTask& task) {
    std::unique_ptr<TBody> body = std::move(task.Bodies.back());
    task.Bodies.pop_back();
    // The total covers active bodies only, so the weight leaves together with the body, and Divide
    // adds the weights of whatever active bodies it puts back. A body without a chromosome has no
    // weight to take off.
    if (body->Chromosome) task.TotalEWeight -= body->Chromosome->EWeight;
    // Counted after the removal and before the division, so it is the index at which the first new
    // body is appended.
    std::size_t first = task.BodyCount();
    task.Divide(std::move(body));
    return first;
}

// Positions that the cut reaches by summing arc lengths agree up to the last bits.
::testing::AssertionResult SamePlace(const TBodyPoint& a, const TBodyPoint& b) {
    // An absolute tolerance, which suits the small coordinates used in these tests.
    if (std::abs(a.X - b.X) <= 1e-9 && std::abs(a.Y - b.Y) <= 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.X << ", " << a.Y << ") vs (" << b.X << ", " << b.Y << ")";
}

// A straight outline from the fixed anchor A at (0, 0) through free points to the fixed
// anchor B at (length, 0), closing back along the axis: the cut is exactly `length` long.
std::unique_ptr<TBody> StraightBody(const TTask& task, TChromosome* c, double length) {
    // The free points lie at the quarters of the axis and the centre 10 below its middle. With
    // every coordinate on the axis, the X of a cut point equals the length walked from A.
    auto body = MakeBody(
        task, c, length / 2, -10,
        {{0, 0, true}, {length / 4, 0}, {length / 2, 0}, {3 * length / 4, 0}, {length, 0, true}});
    return body;
}

} // namespace

// The second body, of another kind, shows that only the divided one is touched: it keeps index 0,
// and its weight of 1 is all that remains in the total.
TEST(DivisionTest, NoLinkStopsTheBodyForGood) {
    TRandom random;
    TTask task(random);
    TChromosome& c = AddChromosome(task, 10);
    TChromosome& other = AddChromosome(task, 10);
    task.AddBody(MakeBody(task, &other, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
    auto body = MakeBody(task, &c, 2, 3, {{0, 1}, {1, 0}, {0, -1}});
    body->DirX = 0.6, body->DirY = 0.8, body->Energy = 12;
    task.AddBody(std::move(body));
    std::size_t at = DivideLast(task);
    const TBody& b = task.GetBody(at);
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(b.Chromosome, nullptr);
    EXPECT_EQ(b.Energy, 0.0);
    EXPECT_EQ(b.DirX, 0.0);
    EXPECT_EQ(b.DirY, 0.0);
    EXPECT_EQ(b.X, 2.0);
    EXPECT_EQ(b.PointCount(), 3u);
    EXPECT_EQ(b.RepeatCounts[c.Index], 1); // no count changes
    EXPECT_EQ(task.TotalEWeight, 1);
    // The state is still the initial 0, so no random number was drawn. A needless draw would shift
    // every later random choice of a run.
    EXPECT_EQ(random.RandomState, 0u);
}

// The body keeps its outline and direction, while its energy starts again from 0 and the count of
// the new kind goes from 0 to 1. The total is 1 - 1 + 4 = 4, because the new kind weighs 4.
TEST(DivisionTest, OneLinkChangesTheKind) {
    TTask task;
    TChromosome& c = AddChromosome(task, 10);
    TChromosome& next = AddChromosome(task, 10, 4);
    AddLink(c, {&next});
    auto body = MakeBody(task, &c, 0, 0, {{0, 1}, {1, 0}, {0, -1}});
    body->DirX = 1, body->Energy = 11;
    task.AddBody(std::move(body));
    const TBody& b = task.GetBody(DivideLast(task));
    EXPECT_EQ(b.Chromosome, &next);
    EXPECT_EQ(b.RepeatCounts[next.Index], 1);
    EXPECT_EQ(b.Energy, 0.0);
    EXPECT_EQ(b.DirX, 1.0);
    EXPECT_EQ(b.Points[1].X, 1.0);
    EXPECT_EQ(task.TotalEWeight, 4);
}

TEST(DivisionTest, OneLinkWithoutAnEligibleCandidateMakesTheBodyInactive) {
    TTask task;
    TChromosome& c = AddChromosome(task, 10);
    TChromosome& next = AddChromosome(task, 10);
    next.RepeatLimit = 1;
    TChromosome& empty = AddChromosome(task, 10);
    AddLink(c, {&next});
    AddLink(empty, {});
    // Two ways to have no candidate: the only one has reached its RepeatLimit of 1, or the link
    // lists none.
    for (TChromosome* kind : {&c, &empty}) {
        auto body = MakeBody(task, kind, 0, 0, {{0, 1}, {1, 0}, {0, -1}});
        body->RepeatCounts.Increment(next.Index); // already at the limit
        body->DirY = -1;
        task.AddBody(std::move(body));
        const TBody& b = task.GetBody(DivideLast(task));
        EXPECT_EQ(b.Chromosome, nullptr);
        // The direction survives here, unlike for a chromosome without links, where it is set to
        // zero.
        EXPECT_EQ(b.DirY, -1.0);
        EXPECT_EQ(b.RepeatCounts[next.Index], 1);
    }
    EXPECT_EQ(task.TotalEWeight, 0);
}

TEST(DivisionTest, TwoLinksWithoutFixedPointsGiveTwoChildrenAndNoRemnant) {
    std::vector<std::vector<std::pair<double, double>>> results;
    // Different generator states can pick different points of the ring to start from. The outcomes
    // are collected and compared exactly at the end.
    for (std::uint32_t state : {0u, 5u, 123456789u}) {
        TRandom random{state};
        TTask task(random);
        TChromosome& c = AddChromosome(task, 10);
        AddLink(c, {&c});
        AddLink(c, {&c});
        TBody& seed = task.Seed(0);
        // Copied, not referenced, because the division destroys the seed.
        const TBodyPoint start = seed.Points[0];
        std::size_t at = DivideLast(task);
        ASSERT_EQ(task.BodyCount(), 2u);
        EXPECT_NE(random.RandomState, state);
        const TBody& first = task.GetBody(at);
        const TBody& second = task.GetBody(at + 1);
        // The cut runs once round the ring from the start point back to it. The first child begins
        // there, the second ends there, and they meet at the point in between.
        EXPECT_TRUE(SamePlace(first.Points.front(), start));
        EXPECT_TRUE(SamePlace(second.Points.back(), start));
        EXPECT_TRUE(SamePlace(first.Points.back(), second.Points.front()));
        for (const TBody* child : {&first, &second}) {
            EXPECT_TRUE(child->Points.front().Fixed);
            EXPECT_TRUE(child->Points.back().Fixed);
            // Both links lead back to the same kind, so each child inherits the seed's count of 1
            // and adds one.
            EXPECT_EQ(child->RepeatCounts[0], 2);
            EXPECT_EQ(child->X, (child->Points.front().X + child->Points.back().X) / 2);
        }
        ExpectModelConsistent(task);
        std::vector<std::pair<double, double>> all;
        for (std::size_t i = 0; i < task.BodyCount(); ++i)
            for (const TBodyPoint& p : task.GetBody(i).Points)
                all.emplace_back(p.X, p.Y);
        results.push_back(all);
    }
    // The start point drawn does not change the result.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST(DivisionTest, ThreeLinksWithoutFixedPointsAddAFourPointRemnant) {
    TTask task;
    TChromosome& c = AddChromosome(task, 10);
    for (int k = 0; k < 3; ++k)
        AddLink(c, {&c});
    task.Seed(0);
    std::size_t at = DivideLast(task);
    // Three children and the remnant. The remnant's four points are the ends of the children's
    // pieces: the start, the two joints and the start again, which is why its first and last
    // points coincide.
    ASSERT_EQ(task.BodyCount(), 4u);
    const TBody& remnant = task.GetBody(at + 3);
    EXPECT_EQ(remnant.Chromosome, nullptr);
    ASSERT_EQ(remnant.PointCount(), 4u);
    EXPECT_TRUE(SamePlace(remnant.Points.front(), remnant.Points.back()));
    for (const TBodyPoint& p : remnant.Points)
        EXPECT_TRUE(p.Fixed);
    EXPECT_EQ(remnant.X, 0.0);
    // The remnant keeps the parent's centre and counts. It has no chromosome, so nothing is added
    // to the count.
    EXPECT_EQ(remnant.RepeatCounts[0], 1);
    ExpectModelConsistent(task);
}

TEST(DivisionTest, TwoLinksWithAnchorsAddAThreePointRemnant) {
    TRandom random; // its first draw is 0, the fixed anchor A: the split draws again
    TTask task(random);
    TChromosome& c = AddChromosome(task, 10);
    AddLink(c, {&c});
    AddLink(c, {&c});
    task.AddBody(MakeBody(task, &c, 5, -10, {{-5, 0, true}, {5, 0}, {15, 0, true}}));
    std::size_t at = DivideLast(task);
    EXPECT_NE(random.RandomState, 1u);
    ASSERT_EQ(task.BodyCount(), 3u);
    const TBody& remnant = task.GetBody(at + 2);
    ASSERT_EQ(remnant.PointCount(), 3u);
    EXPECT_EQ(remnant.Points[0].X, -5.0);
    EXPECT_EQ(remnant.Points[1].X, 5.0);
    EXPECT_EQ(remnant.Points[2].X, 15.0);
    EXPECT_EQ(remnant.X, 5.0);
    EXPECT_EQ(remnant.Y, -10.0);
    // The first child starts at A and is never reversed; the second starts as near B as A (10
    // from each), a tie that keeps its order.
    EXPECT_EQ(task.GetBody(at).Points.front().X, -5.0);
    EXPECT_EQ(task.GetBody(at + 1).Points.front().X, 5.0);
    EXPECT_EQ(task.GetBody(at + 1).Points.back().X, 15.0);
    ExpectModelConsistent(task);
}

TEST(DivisionTest, DWeightsShareTheCut) {
    TTask task;
    TChromosome& c = AddChromosome(task, 10);
    AddLink(c, {&c}, 1);
    AddLink(c, {&c}, 3);
    // Weights 1 and 3 split the length of 40 into 10 and 30. The second piece starts at 10 and
    // takes steps of 30 / 4 = 7.5, which puts its next point at 17.5.
    task.AddBody(StraightBody(task, &c, 40));
    std::size_t at = DivideLast(task);
    const TBody& quarter = task.GetBody(at);
    const TBody& rest = task.GetBody(at + 1);
    ASSERT_EQ(quarter.PointCount(), 3u); // 10 / 10 + 1 = 2 steps
    ASSERT_EQ(rest.PointCount(), 5u);    // 30 / 10 + 1 = 4 steps
    EXPECT_DOUBLE_EQ(quarter.Points[0].X, 0.0);
    EXPECT_DOUBLE_EQ(quarter.Points[1].X, 5.0);
    EXPECT_DOUBLE_EQ(quarter.Points[2].X, 10.0);
    EXPECT_DOUBLE_EQ(rest.Points[0].X, 10.0);
    EXPECT_DOUBLE_EQ(rest.Points[1].X, 17.5);
    EXPECT_DOUBLE_EQ(rest.Points[4].X, 40.0);
}

TEST(DivisionTest, ChildPointCountsRoundHalvesToEven) {
    TTask task;
    TChromosome& c = AddChromosome(task, 10);
    TBody old(task, nullptr, 0, 0, nullptr);
    TCut cut;
    // One straight segment 43 long, exactly the sum of the three lengths 3 + 15 + 25 asked for
    // below.
    cut.Points = {TBodyPoint(true, 0, 0), TBodyPoint(false, 43, 0)};
    TCandidates kinds{&c};
    struct Expect {
        double length;
        std::size_t points;
        double lastX;
    };
    // The cases share one cut and must stay in this order, since each child starts where the last
    // one ended: 3, then 3 + 15 = 18, then 18 + 25 = 43. Steps are length / 10 + 1, rounded: 2.5
    // goes down to 2 and 3.5 up to 4, giving 3 and 5 points. Length 3 gives 1.3, yet the child
    // still gets two steps, so there is a free point between its ends.
    for (const Expect& e : {Expect{3, 3, 3}, Expect{15, 3, 18}, Expect{25, 5, 43}}) {
        auto child = MakeChild(task, old, cut, kinds, e.length);
        ASSERT_EQ(child->PointCount(), e.points) << e.length;
        EXPECT_DOUBLE_EQ(child->Points.back().X, e.lastX);
        EXPECT_TRUE(child->Points.front().Fixed);
        EXPECT_FALSE(child->Points[1].Fixed);
        EXPECT_EQ(child->Points[1].Prev, kNoPoint); // linked only later
    }
    // Asked past its end, the cut places its point at its last point.
    auto past = MakeChild(task, old, cut, kinds, 5);
    // The cut already stands at 43, so none of the 5 asked for is left to walk.
    EXPECT_DOUBLE_EQ(past->Points.back().X, 43.0);
    // More points than a ring's links can number, or a length that is no number (from
    // coordinates far beyond any run's): out of memory, as the programs report it.
    for (double far : {3e10, 1e300, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(MakeChild(task, old, cut, kinds, far), std::bad_alloc) << far;
}

TEST(DivisionTest, AngleTurnsAwayFromOrTowardTheFirstPoint) {
    // The first child runs from (-5, 0) to (5, 0): centre (0, 0), base angle 0 from the old
    // centre (0, -10), first point (-5, 0).
    // The direction of h = +-30/57.3 = +-0.5235602094240838, worked out to 300 bits.
    struct Case {
        int angle;
        double dirX, dirY;
    };
    // With no angle the child points from the old centre to its own, straight up. A positive angle
    // turns it to +X, away from the first point at -5, and a negative one towards it. The divisor
    // 57.3 is only near to 180 / pi, which is why 30 degrees gives 0.49997 and not 0.5.
    for (const Case& e : {Case{30, 0.49996660034157375, 0.8660446862275001},
                          Case{-30, -0.49996660034157375, 0.8660446862275001}, Case{0, 0.0, 1.0}}) {
        TTask task;
        TChromosome& c = AddChromosome(task, 10);
        AddLink(c, {&c}, 1, e.angle);
        AddLink(c, {&c});
        task.AddBody(MakeBody(task, &c, 0, -10, {{-5, 0, true}, {5, 0}, {15, 0, true}}));
        const TBody& child = task.GetBody(DivideLast(task));
        // The expected directions hold only for this geometry, so the test stops at once if the
        // child lies elsewhere.
        ASSERT_EQ(child.X, 0.0);
        ASSERT_EQ(child.Points.front().X, -5.0);
        EXPECT_EQ(child.DirX, e.dirX) << e.angle; // correctly rounded, so to the last bit
        EXPECT_EQ(child.DirY, e.dirY) << e.angle;
    }
}

// A turn whose two probes lie equally far from the child's first point turns by the link's
// angle as given, whatever its sign.
TEST(DivisionTest, ATieOfTheProbesTurnsAsGiven) {
    // A child of no length at the origin lies at its centre: both probes are a unit from its
    // first point, straight up and turned by 30 degrees either way.
    for (int angle : {30, -30}) {
        TTask task;
        TChromosome& c = AddChromosome(task, 10);
        AddLink(c, {&c}, 0, angle);
        AddLink(c, {&c});
        task.AddBody(MakeBody(task, &c, 0, -10, {{0, 0, true}, {10, 0}, {20, 0, true}}));
        const TBody& child = task.GetBody(DivideLast(task));
        ASSERT_EQ(child.X, 0.0);
        ASSERT_EQ(child.Points.front().X, child.X);
        ASSERT_EQ(child.Points.front().Y, child.Y);
        const double h = ExactAtan2(child.X - 0.0, child.Y - -10.0);
        TVector straight, turned;
        ExactSinCos(h, straight.X, straight.Y);
        ExactSinCos(h + double(angle) / kDegreesPerRadian, turned.X, turned.Y);
        ASSERT_EQ(std::sqrt(turned.X * turned.X + turned.Y * turned.Y),
                  std::sqrt(straight.X * straight.X + straight.Y * straight.Y));
        EXPECT_EQ(child.DirX, turned.X) << angle;
        EXPECT_EQ(child.DirY, turned.Y) << angle;
    }
}

// A link without candidates still takes its share of the cut. Its child becomes an idle body with
// no direction, and the next child and the remnant keep their places.
TEST(DivisionTest, ChildWithoutAChromosomeIsStillBuilt) {
    TTask task;
    TChromosome& c = AddChromosome(task, 10);
    AddLink(c, {});
    AddLink(c, {&c}, 1, 45);
    task.AddBody(MakeBody(task, &c, 5, -10, {{-5, 0, true}, {5, 0}, {15, 0, true}}));
    std::size_t at = DivideLast(task);
    const TBody& idle = task.GetBody(at);
    EXPECT_EQ(idle.Chromosome, nullptr);
    EXPECT_EQ(idle.DirX, 0.0);
    EXPECT_EQ(idle.DirY, 0.0);
    EXPECT_EQ(idle.Points.front().X, -5.0);
    // Only the second child is active, so it alone counts.
    EXPECT_EQ(task.TotalEWeight, 1);
    EXPECT_EQ(task.GetBody(at + 2).Points.front().X, -5.0); // the remnant uses it
    ExpectModelConsistent(task);
}

TEST(DivisionTest, BodyOrderAfterACycle) {
    TTask task;
    TChromosome& slow = AddChromosome(task, 1000);
    // A threshold of 1 against 1000 makes sure that this is the one body to ripen in the single
    // step below.
    TChromosome& ripe = AddChromosome(task, 1);
    AddLink(ripe, {&slow});
    AddLink(ripe, {&slow});
    AddLink(ripe, {&slow});
    task.AddBody(MakeBody(task, &slow, 0, 0, {{0, 1}, {1, 0}, {0, -1}}));
    task.AddBody(MakeBody(task, &ripe, 0, 0, {{0, 3}, {3, 0}, {0, -3}, {-3, 0}}));
    task.AddBody(MakeBody(task, &slow, 0, 0, {{0, 2}, {2, 0}, {0, -2}}));
    // The task holds its bodies through owning pointers, so a body keeps its address when the list
    // shifts. That lets the test recognise the two survivors after the step.
    TBody* first = &task.GetBody(0);
    TBody* third = &task.GetBody(2);
    task.Step(30);
    // Two survivors, three children and one remnant. The ripe body's place is closed up, moving
    // the third body to index 1, and the new bodies follow at the end. The five with a chromosome
    // weigh 1 each, hence the total of 5.
    ASSERT_EQ(task.BodyCount(), 6u);
    EXPECT_EQ(&task.GetBody(0), first);
    EXPECT_EQ(&task.GetBody(1), third);
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(task.GetBody(i).Chromosome, &slow);
    EXPECT_EQ(task.GetBody(5).Chromosome, nullptr);
    EXPECT_EQ(task.TotalEWeight, 5);
    ExpectModelConsistent(task);
}

TEST(LongRunTest, RingsStayConsistentOverThousandsOfCycles) {
    // A branching colony: a trunk that splits into a turned copy of itself, a side shoot and a
    // second turned copy; shoots ripen into leaves, which stop.
    TTask task;
    TChromosome& trunk = AddChromosome(task, 30, 2);
    TChromosome& shoot = AddChromosome(task, 25);
    TChromosome& leaf = AddChromosome(task, 40);
    trunk.Spherical = 0.3;
    // The limit brings the branching to an end. Past it the first link can still give a shoot,
    // while the third, which lists only the trunk, gives an idle child.
    trunk.RepeatLimit = 9;
    AddLink(trunk, {&trunk, &shoot}, 2, 25);
    AddLink(trunk, {&shoot}, 1);
    AddLink(trunk, {&trunk}, 2, -25);
    // A shoot turns into a leaf whole, without being cut. The leaf has no links, so ripening stops
    // it for good.
    AddLink(shoot, {&leaf});
    task.Seed(0);
    int cycles = 0;
    std::size_t maxBodies = 0;
    // Ends when no active body is left, with 4000 cycles as the upper bound.
    for (; cycles < 4000 && task.HasActive(); ++cycles) {
        task.Step(20);
        maxBodies = std::max(maxBodies, task.BodyCount());
        // A fatal failure inside the helper would only leave the helper; the macro makes it end
        // this test, and the message names the cycle in which it happened.
        ASSERT_NO_FATAL_FAILURE(ExpectModelConsistent(task)) << "cycle " << cycles;
        for (std::size_t i = 0; i < task.BodyCount(); ++i) {
            const TBody& b = task.GetBody(i);
            ASSERT_TRUE(std::isfinite(b.Points[0].X) && std::isfinite(b.Points[0].Y));
        }
    }
    // Without these lower bounds, a colony that died out early would pass after hardly testing
    // anything.
    EXPECT_GE(cycles, 1000);
    EXPECT_GE(maxBodies, 200u);
}
