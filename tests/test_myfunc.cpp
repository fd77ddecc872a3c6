#include "common/MyFunc.h"
#include "common/TextEncoding.h"
#include "common/Translate.h"
#include "common/Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace growsim;

TEST(FieldsTest, CountsAndFieldsFollowTheTable) {
    struct Case {
        const char* text;
        std::size_t count;
        const char* f1;
        const char* f2;
        const char* f3;
    };
    const Case cases[] = {
        {"", 0, "", "", ""},    {"A", 1, "A", "", ""},  {"A,B", 2, "A", "B", ""},
        {"A,", 1, "A", "", ""}, {",A", 2, "", "A", ""}, {"A,,B", 3, "A", "", "B"},
        {",,", 2, "", "", ""},
    };
    std::vector<std::string_view> fields;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FieldCount(c.text, ','), c.count);
        SplitFields(c.text, ',', fields);
        ASSERT_EQ(fields.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(fields[i], GetField(c.text, i + 1, ','));
        EXPECT_EQ(GetField(c.text, 1, ','), c.f1);
        EXPECT_EQ(GetField(c.text, 2, ','), c.f2);
        EXPECT_EQ(GetField(c.text, 3, ','), c.f3);
    }
    EXPECT_EQ(GetField("A,B", 0, ','), "A");
    EXPECT_EQ(GetField("A|B|C", 3, '|'), "C");
}

TEST(FieldsTest, WorkOnTextsBeyondSixteenBits) {
    // 70,000 fields in a text of 140,000 characters: no 16-bit position or count wraps.
    std::string text;
    for (int i = 0; i < 70000; ++i)
        text += (i == 69999 ? "Z," : "a,");
    EXPECT_EQ(FieldCount(text, ','), 70000u);
    EXPECT_EQ(GetField(text, 70000, ','), "Z");
    EXPECT_EQ(GetField(text, 70001, ','), "");
}

TEST(ColorTest, MakeRGBAndBlend) {
    EXPECT_EQ(MakeRGB(0, 128, 0), 0x008000u);
    EXPECT_EQ(MakeRGB(235, 235, 235), 0xEBEBEBu);
    EXPECT_EQ(MakeRGB(std::uint8_t(300), std::uint8_t(-1), 0), MakeRGB(44, 255, 0));
    struct Case {
        int a, b;
        double t;
        int expected;
    };
    for (const Case& c : {Case{255, 0, 0.5, 128}, Case{1, 0, 0.5, 0}, Case{3, 0, 0.5, 2},
                          Case{200, 10, 0.0, 200}, Case{200, 10, 1.0, 10}}) {
        EXPECT_EQ(RedOf(BlendColor(MakeRGB(std::uint8_t(c.a), 0, 0),
                                   MakeRGB(std::uint8_t(c.b), 0, 0), c.t)),
                  c.expected)
            << c.a << " " << c.b << " " << c.t;
    }
    EXPECT_EQ(BlendColor(0xFF123456u, 0xFF654321u, 0.0), 0x00123456u);
    EXPECT_EQ(BlendColor(0xFF123456u, 0xFF654321u, 1.0), 0x00654321u);
    // The outline of a (0, 128, 0) fill and of a (235, 235, 235) fill.
    EXPECT_EQ(BlendColor(MakeRGB(0, 128, 0), 0, 0.5), MakeRGB(0, 64, 0));
    EXPECT_EQ(BlendColor(MakeRGB(235, 235, 235), 0, 0.5), MakeRGB(118, 118, 118));
}

TEST(NumberTextTest, FloatToFixedStr) {
    struct Case {
        double value;
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.25, 1, 1, "0.3"},
        {5, 4, 1, " 5.0"},
        {3, 1, 0, "3"},
        {-0.04, 1, 1, "-0.0"},
        {-0.0, 1, 1, "-0.0"},
        {0.5, 1, 1, "0.5"},
        {100, 1, 1, "100.0"},
        {120, 1, 1, "120.0"},
        {100.0 / 1.2, 1, 1, "83.3"},
        {9.96, 1, 1, "10.0"},
        {-2.25, 1, 1, "-2.3"},
        {0.05, 1, 1, "0.1"},
        {172.8, 1, 1, "172.8"},
        {1e20, 1, 0, "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToFixedStr(c.value, std::uint8_t(c.width), std::uint8_t(c.decimals)), c.text)
            << c.value;
}

TEST(NumberTextTest, StrToFloatZero) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0.5", 0.5}, {"1E-1", 0.1}, {"-.5", -0.5}, {"1.", 1.0},  {" 2", 2.0}, {"+3e+2", 300.0},
        {"0,5", 0},   {"", 0},       {"abc", 0},    {"2 ", 0},    {"1e", 0},   {".", 0},
        {"-", 0},     {"1e+", 0},    {"0x10", 0},   {"1.5.2", 0}, {"\t1", 0},  {"1e999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToFloatZero(c.text), c.value) << '"' << c.text << '"';
}

TEST(WorkDirTest, EndsWithOneSlash) {
    auto old = std::filesystem::current_path();
    std::filesystem::current_path("/");
    EXPECT_EQ(GetWorkDir(), "/");
    std::filesystem::current_path("/tmp");
    EXPECT_EQ(GetWorkDir(), std::filesystem::canonical("/tmp").string() + "/");
    std::filesystem::current_path(old);
}

TEST(TextTest, UpperCaseCoversAsciiAndCyrillic) {
    EXPECT_EQ(UpperCase("leaf{ Ab9_"), "LEAF{ AB9_");
    EXPECT_EQ(UpperCase("стебель ёж ґ ї ў"), "СТЕБЕЛЬ ЁЖ Ґ Ї Ў");
    EXPECT_EQ(UpperCase("ÄäЖ"), "ÄäЖ"); // only ASCII and Cyrillic letters change
}

TEST(TextTest, DecodesUtf8AsIsAndOtherBytesAsWindows1251) {
    EXPECT_TRUE(IsValidUtf8("Лист"));
    EXPECT_FALSE(IsValidUtf8("\xCB\xE8\xF1\xF2"));
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));     // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_EQ(DecodeText("\xCB\xE8\xF1\xF2 \xB8"), "Лист ё");
    EXPECT_EQ(DecodeText("Лист"), "Лист");
    EXPECT_EQ(DecodeText("\x98"), "\xEF\xBF\xBD");
}

TEST(TextTest, EscapeControlsForTerminals) {
    EXPECT_EQ(EscapeControls("a\tb\x1b[31m\x7f"
                             "\xC2\x85"
                             "ж"),
              "a\tb\\x1B[31m\\x7F\\x85ж");
}

// The default thread count is the CPU set the process may use, not the machine's cores.
TEST(Workers, TheDefaultFollowsTheProcessCpuSet) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "needs three CPUs to leave one out";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++kept;
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    // Only counted: a pool started now would keep its threads on the two CPUs.
    const int cores = CoreCount();
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(cores, 2);
    EXPECT_EQ(CoreCount(), CPU_COUNT(&all));
}

// The CPUs a cgroup's quota pays for, from a tree laid out as the system mounts it: the least
// quota on the process's cgroup and those above it, in cgroup v2 and in v1's cpu controller.
TEST(Workers, TheCgroupQuotaBoundsTheCores) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("growsim-cgroup-" + std::to_string(::getpid()));
    auto write = [&](const std::string& file, const std::string& text) {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("job/step/cpu.max", "max 100000\n");
    write("job/cpu.max", "250000 100000\n"); // 2.5 CPUs: three threads
    write("cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
    write("cpu,cpuacct/cpu.cfs_period_us", "100000\n");
    write("cpu,cpuacct/slurm/job/cpu.cfs_quota_us", "150000\n");
    write("cpu,cpuacct/slurm/job/cpu.cfs_period_us", "100000\n");
    write("cpu,cpuacct/slurm/job/task/cpu.cfs_quota_us", "400000\n");
    write("cpu,cpuacct/slurm/job/task/cpu.cfs_period_us", "100000\n");
    const std::string r = root.string();
    struct TCase {
        const char* Self;
        int Cpus;
    };
    for (const TCase& c :
         {TCase{"0::/job/step\n", 3}, TCase{"0::/\n", 0}, TCase{"0::/elsewhere\n", 0},
          TCase{"4:cpu,cpuacct:/slurm/job/task\n0::/\n", 2},
          TCase{"4:cpuacct,cpu:/slurm/job/task\n", 2}, // mounted as "cpu"
          TCase{"4:cpu,cpuacct:/\n0::/job/step\n", 3}, TCase{"3:memory:/slurm/job/task\n", 0}}) {
        if (std::string(c.Self).rfind("4:cpuacct,cpu:", 0) == 0) {
            std::filesystem::remove_all(root / "cpu");
            std::filesystem::create_directory_symlink(root / "cpu,cpuacct", root / "cpu");
        }
        EXPECT_EQ(CgroupQuotaCpus(r, c.Self), c.Cpus) << c.Self;
    }
    std::filesystem::remove_all(root);
}

namespace {

// The pool at a thread count for the scope of one test.
class TPoolOf {
public:
    explicit TPoolOf(int threads) : saved_(WorkerThreadsAsked()) { SetWorkerThreads(threads); }
    ~TPoolOf() { SetWorkerThreads(saved_); }
    TPoolOf(const TPoolOf&) = delete;
    TPoolOf& operator=(const TPoolOf&) = delete;

private:
    int saved_;
};

// The processor time of the whole process so far, every thread's.
double ProcessSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Keeps a thread busy for `seconds`.
void BusyFor(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace

// Every job of a loop runs exactly once, whatever the thread count, the job count or the
// place the jobs ran last time, and again when the same loop changes its number of jobs.
TEST(Workers, EveryJobRunsExactlyOnce) {
    for (int threads : {1, 2, 3, 8}) {
        TPoolOf pool(threads);
        TWorkAffinity affinity;
        for (std::size_t count : {0, 1, 2, 7, 100, 1000, 7, 1000}) {
            for (bool placed : {false, true}) {
                std::vector<std::atomic<int>> runs(count);
                const auto job = [&](std::size_t k) { runs[k].fetch_add(1); };
                for (int again = 0; again < 3; ++again) {
                    if (placed)
                        ParallelFor(count, job, affinity);
                    else
                        ParallelFor(count, job);
                }
                for (std::size_t k = 0; k < count; ++k)
                    ASSERT_EQ(runs[k].load(), 3) << threads << " threads, job " << k << " of "
                                                 << count << (placed ? ", placed" : "");
            }
        }
    }
}

// On more than one thread a loop's jobs run side by side: each of two jobs waits for the
// other to have started.
TEST(Workers, JobsRunSideBySide) {
    TPoolOf pool(4);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> started{0};
        std::atomic<int> met{0};
        ParallelFor(2, [&](std::size_t) {
            started.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (started.load() < 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (started.load() == 2) met.fetch_add(1);
        });
        ASSERT_EQ(met.load(), 2) << "round " << round;
    }
}

// A job that fails fails its loop, on whichever thread it ran, once the other jobs are done;
// a loop inside a job runs whole; the pool goes on afterwards.
TEST(Workers, AFailedJobOrALoopInsideAJobLeavesThePoolWhole) {
    TPoolOf pool(4);
    std::atomic<int> ran{0};
    const auto failing = [&](std::size_t k) {
        ran.fetch_add(1);
        if (k == 37) throw std::runtime_error("job 37");
    };
    EXPECT_THROW(ParallelFor(100, failing), std::runtime_error);
    TWorkAffinity affinity;
    EXPECT_THROW(ParallelFor(100, failing, affinity), std::runtime_error);
    EXPECT_GE(ran.load(), 2);

    std::vector<std::atomic<int>> inner(16 * 16);
    ParallelFor(16, [&](std::size_t outer) {
        ParallelFor(16, [&](std::size_t k) { inner[outer * 16 + k].fetch_add(1); });
    });
    for (std::size_t k = 0; k < inner.size(); ++k)
        ASSERT_EQ(inner[k].load(), 1) << k;
    std::atomic<int> after{0};
    ParallelFor(1000, [&](std::size_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 1000);
}

// Workers that have nothing to do sleep: a pool left idle after hard work takes next to no
// processor time, and a loop of two jobs wakes one worker, not the whole pool. A window's
// colony of a few jobs a cycle must not keep every core busy.
TEST(Workers, IdleWorkersSleep) {
    TPoolOf pool(8);
    ParallelFor(64, [](std::size_t) { BusyFor(0.002); });
    double before = ProcessSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(ProcessSeconds() - before, 0.05) << "processor seconds in 0.2 s idle";

    // The same loops of two jobs, a millisecond apart, on two threads and on eight: as much
    // processor time, and as many times a thread went to sleep (one a woken worker).
    struct TCost {
        double Seconds;
        long Sleeps;
    };
    const auto loops = [] {
        rusage from;
        getrusage(RUSAGE_SELF, &from);
        const double start = ProcessSeconds();
        for (int k = 0; k < 200; ++k) {
            ParallelFor(2, [](std::size_t) { BusyFor(0.0001); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        rusage to;
        getrusage(RUSAGE_SELF, &to);
        return TCost{ProcessSeconds() - start, to.ru_nvcsw - from.ru_nvcsw};
    };
    SetWorkerThreads(2);
    const TCost onTwo = loops();
    SetWorkerThreads(8);
    const TCost onEight = loops();
    EXPECT_LT(onEight.Seconds, 1.5 * onTwo.Seconds + 0.02)
        << onTwo.Seconds << " processor seconds on 2 threads";
    EXPECT_LT(onEight.Sleeps, 1.5 * double(onTwo.Sleeps) + 100)
        << onTwo.Sleeps << " sleeps on 2 threads";
}

// A message's numbers and names go into its translated pattern in one pass: a name that itself
// holds "%2" is shown as it is, and a plain "%" stays.
TEST(TranslatedTextTest, FilledReplacesEachMarkOnceInOnePass) {
    EXPECT_EQ(Filled("%2, then %1", {"a%2", "b"}), "b, then a%2");
    EXPECT_EQ(Filled("100% of %1; %3 stays", {"x"}), "100% of x; %3 stays");
    EXPECT_EQ(Filled("Имя \"%1\" уже существует", {"%1"}), "Имя \"%1\" уже существует");
    // Without a front end's lookup a text is as written, its count put in.
    EXPECT_EQ(Translated("TLoader", "Стр.%1"), "Стр.%1");
    EXPECT_EQ(Translated("T", "%n частей, %n", nullptr, 12), "12 частей, 12");
}
