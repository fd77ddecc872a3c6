#include "common/MyFunc.h"
#include "common/TextEncoding.h"
#include "common/Workers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sched.h>
#include <string>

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
