// The move in lanes: every width gives the point-by-point rule's bits, reads nothing past a
// body's room, and the width and the rest of the tuning are chosen as the processor and the
// threads in use allow.
#include "model/Cromosome_u.h"
#include "model/GrowthLanes.h"
#include "model/Tuning.h"
#include "model_builders.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace growsim;
using namespace growsim::testing;

namespace {

// The growth rule one point at a time, exactly as stated, for comparison with Grow.
void ReferenceGrow(TBody& body, double share) {
    const std::size_t n = body.PointCount();
    const double d = share / double(n);
    body.Energy += d;
    double vx = 0, vy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        TBodyPoint p = body.Points[i];
        if (p.Fixed) continue;
        double dx = p.X - body.X, dy = p.Y - body.Y;
        double r = std::sqrt(dx * dx + dy * dy);
        if (r != 0) {
            double ux = dx / r, uy = dy / r;
            if (body.DirX == 0 && body.DirY == 0) {
                vx = ux, vy = uy;
            } else {
                double s = body.Chromosome->Spherical;
                double bx = s * ux + (1 - s) * body.DirX, by = s * uy + (1 - s) * body.DirY;
                double l = std::sqrt(bx * bx + by * by);
                vx = l != 0 ? bx / l : bx;
                vy = l != 0 ? by / l : by;
            }
        }
        body.Points.SetXY(i, p.X + vx * d, p.Y + vy * d);
    }
    for (std::size_t i = 0; i < n; ++i) {
        TPointRef prev = body.Points[i].Prev;
        if (!(body.Points[i].Fixed && body.Points[std::size_t(prev)].Fixed))
            SplitEdge(TPointRef(i), prev, body);
    }
}

} // namespace

TEST(GrowthTest, GrowMatchesThePointByPointRuleBitForBitOnEveryLaneWidth) {
    // A branching colony supplies bodies of every shape: seeds, children with directions and
    // anchors, points that lie exactly at a centre, blends that cancel.
    std::vector<int> widths;
    for (int lanes : {1, 2, 4, 8})
        if (lanes <= WidestGrowthLanes()) widths.push_back(lanes);
    ASSERT_GE(widths.size(), 2u) << "at least the scalar rule and two lanes";
    // Grow on each lane width against the rule; false after the first difference.
    auto sameOnEveryWidth = [&](const TBody& body, double share, const std::string& what) {
        TBody slow = body;
        ReferenceGrow(slow, share);
        for (int lanes : widths) {
            TBody fast = body;
            {
                TTuning tuning = CurrentTuning();
                tuning.Lanes = lanes;
                TScopedTuning width(tuning);
                Grow(fast, share);
            }
            bool same = fast.PointCount() == slow.PointCount() && fast.Energy == slow.Energy;
            for (std::size_t k = 0; same && k < fast.PointCount(); ++k)
                same = fast.Points[k].X == slow.Points[k].X &&
                       fast.Points[k].Y == slow.Points[k].Y &&
                       fast.Points[k].Next == slow.Points[k].Next;
            if (!same) {
                ADD_FAILURE() << what << ": " << lanes << " lanes differ from the rule";
                return false;
            }
        }
        return true;
    };
    TTask task;
    TChromosome& trunk = AddChromosome(task, 25);
    TChromosome& side = AddChromosome(task, 15);
    trunk.Spherical = 0.25;
    AddLink(trunk, {&trunk}, 2, 30);
    AddLink(trunk, {&side}, 1);
    AddLink(trunk, {&trunk}, 1, -40);
    AddLink(side, {&trunk});
    task.Seed(0);
    auto centred = MakeBody(task, &side, 0, 0, {{0, 0}, {5, 0}, {0, 0}, {0, 5}, {0, 0}});
    centred->DirX = 0, centred->DirY = 1;
    auto cancelling = MakeBody(task, &side, 0, 0, {{0, -2}, {3, 0}, {0, -2}, {-3, 0}});
    cancelling->DirX = 0, cancelling->DirY = 1; // Spherical 0.5: (0, -2) cancels exactly
    std::size_t compared = 0;
    for (int cycle = 0; cycle < 400 && task.HasActive() && task.BodyCount() < 150; ++cycle) {
        for (std::size_t i = 0; i < task.BodyCount(); ++i) {
            if (!task.GetBody(i).Chromosome) continue;
            ASSERT_TRUE(sameOnEveryWidth(task.GetBody(i), 7.0 + cycle % 5,
                                         "cycle " + std::to_string(cycle)));
            ++compared;
        }
        task.Step(10.0 * double(task.BodyCount()));
    }
    // Fixed points between free ones, and points at the centre right after a group that the
    // lanes move together: such a point moves along the direction of the group's last point.
    auto interleaved = MakeBody(task, &side, 0, 0,
                                {{3, 1},
                                 {2, -2, true},
                                 {1, 3},
                                 {0, 0},
                                 {-2, -1, true},
                                 {-1, 2},
                                 {0, 0},
                                 {4, -3},
                                 {-3, -4},
                                 {0, 0}});
    auto interleavedOutward = std::make_unique<TBody>(*interleaved);
    interleaved->DirX = 0.6, interleaved->DirY = -0.8;
    // Eight free points fill a group on every width; the centre comes first in the next one.
    auto afterFullGroups = MakeBody(
        task, &side, 0, 0,
        {{5, 0}, {4, 3}, {0, 5}, {-3, 4}, {-5, 0}, {-4, -3}, {0, -5}, {3, -4}, {0, 0}, {2, 1}});
    // The same with the group's last point fixed: the centre takes the last free point's way.
    auto afterFixedLast = MakeBody(task, &side, 0, 0,
                                   {{5, 0},
                                    {4, 3},
                                    {0, 5},
                                    {-3, 4},
                                    {-5, 0},
                                    {-4, -3},
                                    {0, -5},
                                    {3, -4, true},
                                    {0, 0},
                                    {2, 1}});
    // Fifteen free points after a fixed one: a group of eight, then four, two and one; a point
    // at the centre in the group of four and another in the group of two.
    std::vector<P> fifteen{{0, 9, true}};
    for (int k = 0; k < 15; ++k)
        fifteen.push_back(k == 9 || k == 13 ? P{0, 0} : P{k - 7.0, 3.0 + k % 4});
    auto cascade = MakeBody(task, &side, 0, 0, fifteen);
    cascade->DirX = -0.8, cascade->DirY = 0.6;
    for (TBody* b : {centred.get(), cancelling.get(), interleaved.get(), interleavedOutward.get(),
                     afterFullGroups.get(), afterFixedLast.get(), cascade.get()})
        EXPECT_TRUE(sameOnEveryWidth(*b, 4, "a fixture body"));
    EXPECT_GT(compared, 1000u);
}

// The width the cycle takes unless told is one the processor has and the environment does not
// hide (model_tests_with_lanes_hidden runs this with GROWSIM_MAX_LANES=2), and forcing a width
// is refused past that.
TEST(GrowthTest, TheMeasuredWidthIsOneTheProcessorShows) {
    int shown = 2;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f")) {
        shown = 8;
    } else if (__builtin_cpu_supports("avx2")) {
        shown = 4;
    }
#endif
    if (const char* hidden = std::getenv("GROWSIM_MAX_LANES"))
        shown = std::min(shown, std::atoi(hidden));
    EXPECT_EQ(WidestGrowthLanes(), shown);
    for (int lanes : {1, 2, 3, 4, 8}) {
        TTuning tuning = CurrentTuning();
        tuning.Lanes = lanes;
        TScopedTuning width(tuning);
        EXPECT_EQ(width.Applied(), lanes <= shown && lanes != 3) << lanes;
        if (width.Applied()) {
            EXPECT_EQ(GrowthLanes(), lanes);
        }
    }
    ASSERT_EQ(ForcedGrowthLanes(), 0) << "each width put back as it was";
    const int measured = GrowthLanes();
    EXPECT_EQ(measured, MeasuredGrowthLanes());
    EXPECT_TRUE(measured == 1 || measured == 2 || measured == 4 || measured == 8) << measured;
    EXPECT_LE(measured, shown);
}

// Unless told, the colony size from which growth takes the threads follows the threads in use,
// also after a scoped tuning has come and gone; a size set is kept on every count.
TEST(TuningTest, GrowthTakesTheThreadsFromTheDefaultOfTheirCount) {
    struct TCase {
        int Threads;
        std::size_t Set, From;
    } cases[] = {
        {2, kParallelGrowthByThreads, 1048576},
        {3, kParallelGrowthByThreads, 131072},
        {4, kParallelGrowthByThreads, 32768},
        {5, kParallelGrowthByThreads, 8192},
        {8, kParallelGrowthByThreads, 8192},
        {2, 100, 100},
        {8, 0, 0},
    };
    ASSERT_EQ(TTuning{}.ParallelGrowthFrom, kParallelGrowthByThreads);
    for (const TCase& c : cases) {
        TTuning tuning;
        tuning.Threads = c.Threads;
        tuning.ParallelGrowthFrom = c.Set;
        TScopedTuning scoped(tuning);
        EXPECT_EQ(ParallelGrowthFrom(), c.From) << c.Threads << " threads, " << c.Set;
        TTuning other = CurrentTuning();
        other.Threads = c.Threads == 2 ? 8 : 2;
        { TScopedTuning inner(other); }
        EXPECT_EQ(CurrentTuning().ParallelGrowthFrom, c.Set) << "put back as it was set";
        EXPECT_EQ(ParallelGrowthFrom(), c.From) << c.Threads << " threads, " << c.Set;
    }
}

namespace {
// `count` values of T that end where an unreadable page starts: reading past them faults.
template <typename T> class TAtPageEnd {
public:
    explicit TAtPageEnd(std::size_t count) {
        page_ = std::size_t(sysconf(_SC_PAGESIZE));
        size_ = (count * sizeof(T) + page_ - 1) / page_ * page_ + page_;
        base_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED) return;
        char* guard = static_cast<char*>(base_) + size_ - page_;
        mprotect(guard, page_, PROT_NONE);
        data_ = reinterpret_cast<T*>(guard) - count;
    }
    ~TAtPageEnd() {
        if (base_ != MAP_FAILED) munmap(base_, size_);
    }
    TAtPageEnd(const TAtPageEnd&) = delete;
    TAtPageEnd& operator=(const TAtPageEnd&) = delete;
    T* Data() const { return data_; }

private:
    void* base_ = MAP_FAILED;
    std::size_t page_ = 0, size_ = 0;
    T* data_ = nullptr;
};
} // namespace

// A body shorter than a group, or one whose last group the room does not hold, is moved with
// nothing read past its room, on every width: its arrays end where an unreadable page starts.
// And the move is the rule's, whatever the room holds after the points.
TEST(GrowthTest, TheLanesReadNothingPastTheRoom) {
    std::vector<std::pair<int, TMoveFreePoints>> widths{{1, MoveFreePoints1}};
#if defined(__SSE2__)
    widths.emplace_back(2, MoveFreePoints2);
#endif
#if defined(__x86_64__)
    if (WidestGrowthLanes() >= 4) widths.emplace_back(4, MoveFreePoints4);
    if (WidestGrowthLanes() >= 8) widths.emplace_back(8, MoveFreePoints8);
#endif
    const TMoveRule rules[] = {{0.5, -0.25, true, 0.0, 0.0, 0.0, 0.75},
                               {0.5, -0.25, false, 0.3, 0.28, -0.56, 0.75}};
    for (std::size_t n : {1, 2, 3, 5, 7, 8, 9, 11, 15, 17})
        for (std::size_t room : {n, n + 1, n + 6}) {
            for (const TMoveRule& rule : rules) {
                std::vector<double> x0(room), y0(room);
                std::vector<std::uint8_t> fixed0(room, 0);
                for (std::size_t k = 0; k < room; ++k) {
                    x0[k] = 3.0 * std::cos(0.7 * double(k)) + (k == 4 ? 0.5 : 0.0);
                    y0[k] = 2.0 * std::sin(0.7 * double(k)) - (k == 4 ? 0.25 : 0.0);
                    fixed0[k] = k % 5 == 2; // the room's points free too: none of them moves
                }
                std::vector<double> wantX = x0, wantY = y0;
                TVector carried{0.0, 0.0};
                MoveFreePoints1(wantX.data(), wantY.data(), fixed0.data(), n, room, rule, carried);
                for (const auto& [lanes, move] : widths) {
                    TAtPageEnd<double> x(room), y(room);
                    TAtPageEnd<std::uint8_t> fixed(room);
                    ASSERT_TRUE(x.Data() && y.Data() && fixed.Data());
                    std::copy(x0.begin(), x0.end(), x.Data());
                    std::copy(y0.begin(), y0.end(), y.Data());
                    std::copy(fixed0.begin(), fixed0.end(), fixed.Data());
                    TVector direction{0.0, 0.0};
                    move(x.Data(), y.Data(), fixed.Data(), n, room, rule, direction);
                    for (std::size_t k = 0; k < room; ++k) {
                        EXPECT_EQ(x.Data()[k], wantX[k])
                            << lanes << " lanes, " << n << " in " << room << ", point " << k;
                        EXPECT_EQ(y.Data()[k], wantY[k])
                            << lanes << " lanes, " << n << " in " << room << ", point " << k;
                    }
                }
            }
        }
}
