/*
 * Checks reading, editing and saving of settings files against real files on disk. Each test
 * writes a temporary file or names a place that cannot be written, opens it as a TIniFile, and
 * compares the values read or the exact bytes left after Save. Save reports failure through its
 * return value and a reason text, which must name the file.
 */
#include "cli_runner.h"
#include "common/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace growsim;
using growsim::testing::ReadAll;
using growsim::testing::WriteTemp;

TEST(IniFileTest, ReadingValues) {
    // Holds decimal, 0x and $ numbers (0x1F4 is 500, $FF is 255), both kinds of line break, and
    // values that are not valid integers.
    const std::string path = WriteTemp("read.ini", "; settings\n[mainform]\nWidth = 640\n"
                                                   "[Settings]\r\nTimerFreq=0x1F4\nColor=$FF\n"
                                                   "ShowDirection=yes\nUseWire=2\nNeg=-5\n"
                                                   "Short=0x\nBig=2147483648\nEmpty=\n");
    TIniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        std::int32_t expected;
    };
    // No key in the file has the value -1, so getting it back proves that the default was used.
    // Big is 2147483648, one more than a 32-bit integer can hold, and must give the default
    // instead of wrapping round; 0x without digits and an empty value do the same.
    const Case cases[] = {
        {"MainForm", "WIDTH", 640}, {"settings", "timerfreq", 500},
        {"Settings", "Color", 255}, {"Settings", "Neg", -5},
        {"Settings", "Short", -1},  {"Settings", "Big", -1},
        {"Settings", "Empty", -1},  {"Settings", "Missing", -1},
        {"Nowhere", "Width", -1},   {"Settings", "ShowDirection", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.expected) << c.section << "/" << c.key;
    EXPECT_FALSE(ini.ReadBool("Settings", "ShowDirection", false)); // "yes" is no integer
    // A value of 2 counts as true, not only 1.
    EXPECT_TRUE(ini.ReadBool("Settings", "UseWire", false));
    EXPECT_TRUE(ini.ReadBool("Settings", "Missing", true));

    // Opening a file that does not exist is no error: every lookup falls back to its default.
    TIniFile none("/nonexistent-dir/settings.ini");
    EXPECT_EQ(none.ReadInteger("Settings", "TimerFreq", 50), 50);
}

TEST(IniFileTest, WritesInPlaceAndKeepsOtherLines) {
    const std::string path = WriteTemp("edit.ini", "; keep me\n[MainForm]\nwidth=1\n"
                                                   "Extra=keep\n\n[Other]\nA=1\n");
    TIniFile ini(path);
    // Section and key are found regardless of case, and the line keeps the spelling it had:
    // width=700, not Width=700.
    ini.WriteInteger("MAINFORM", "Width", 700);
    // A new key goes after the section's last line with text, ahead of the blank line that
    // separates the next section.
    ini.WriteBool("MainForm", "Maximized", true);
    // A section that is not there yet is added at the end of the file, after a blank line.
    ini.WriteInteger("Settings", "TimerFreq", -3);
    std::string reason;
    ASSERT_TRUE(ini.Save(reason)) << reason;
    EXPECT_EQ(ReadAll(path), "; keep me\n[MainForm]\nwidth=700\nExtra=keep\nMaximized=1\n\n"
                             "[Other]\nA=1\n\n[Settings]\nTimerFreq=-3\n");
}

TEST(IniFileTest, EachUntouchedLineKeepsItsOwnLineBreak) {
    // Written: Width (changed), Height (the same value), Top (added to its section).
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    // In these rows a changed or added line takes the break of the file's first line. In the mixed
    // row Width=1 ended in CRLF but becomes Width=5 with LF, because the first line ends in LF.
    // Writing the value a line already has leaves it alone, spaces included, as "Height = 2"
    // shows.
    const Case cases[] = {
        {"CRLF", "[MainForm]\r\nWidth=1\r\nHeight=2\r\n",
         "[MainForm]\r\nWidth=5\r\nHeight=2\r\nTop=7\r\n"},
        {"LF", "[MainForm]\nWidth=1\nHeight=2\n", "[MainForm]\nWidth=5\nHeight=2\nTop=7\n"},
        {"no final break", "[MainForm]\nHeight = 2\nWidth=1",
         "[MainForm]\nHeight = 2\nWidth=5\nTop=7\n"},
        {"untouched last line without a break", "[MainForm]\r\nWidth=1\nHeight=2\n\n[X]\r\nA=1",
         "[MainForm]\r\nWidth=5\r\nHeight=2\nTop=7\r\n\n[X]\r\nA=1"},
        {"mixed", "[MainForm]\nWidth=1\r\nHeight=2\r\n; note\n",
         "[MainForm]\nWidth=5\nHeight=2\r\n; note\nTop=7\n"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteTemp("breaks.ini", c.before);
        TIniFile ini(path);
        ini.WriteInteger("MainForm", "Width", 5);
        ini.WriteInteger("MainForm", "Height", 2);
        ini.WriteInteger("MainForm", "Top", 7);
        std::string reason;
        ASSERT_TRUE(ini.Save(reason)) << reason;
        EXPECT_EQ(ReadAll(path), c.after) << c.name;
        // Saving what was read, untouched, gives the very bytes back.
        ASSERT_TRUE(TIniFile(path).Save(reason));
        EXPECT_EQ(ReadAll(path), c.after) << c.name;
    }
}

TEST(IniFileTest, FailedSaveIntoAFolderThatCannotBeWritten) {
    // Root writes into any folder of an ordinary file system, but not into /proc.
    const bool root = ::geteuid() == 0;
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folder.
    auto dir = root ? std::filesystem::path("/proc")
                    : std::filesystem::temp_directory_path() /
                          ("growsim-ro-" + std::to_string(::getpid()));
    if (!root) {
        std::filesystem::create_directory(dir);
        // The owner may list and enter the folder but not create a file in it.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_exec);
    }
    TIniFile ini((dir / "settings.ini").string());
    ini.WriteInteger("Settings", "TimerFreq", 5);
    std::string reason;
    // EXPECT, not ASSERT, so that a failure here still reaches the clean-up below.
    EXPECT_FALSE(ini.Save(reason));
    EXPECT_NE(reason.find((dir / "settings.ini").string()), std::string::npos) << reason;
    if (!root) {
        // The rights are given back first, as removing anything from inside the folder needs write
        // permission.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
}

TEST(IniFileTest, FailedSaveIntoAMissingFolder) {
    TIniFile ini("/nonexistent-dir/settings.ini");
    ini.WriteInteger("Settings", "TimerFreq", 5);
    std::string reason;
    // Save must fail rather than create the missing folder, and this holds for root as well.
    EXPECT_FALSE(ini.Save(reason));
    EXPECT_NE(reason.find("/nonexistent-dir/settings.ini"), std::string::npos) << reason;
}
