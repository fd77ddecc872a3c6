// Every file the programs write goes through one writer: it never replaces what is not its own
// (devices, FIFOs, a link's target beside the link), never reports a failed write as success,
// and leaves nothing half-written. The runner's outputs, limits and standard output with it.
#include "cli_runner.h"
#include "common/WholeFiles.h"
#include "folder_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace growsim;
using namespace growsim::testing;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test.
class OutputsTest : public TFolderTest {
protected:
    void SetUp() override { MakeFolder("outputs"); }
    void TearDown() override {
        // These two switches are process-wide, so a test that stops at a failed ASSERT would
        // otherwise hand its fake write call or its named temporaries to the next test.
        SetWriteCallForTests(nullptr);
        SetAnonymousTempsForTests(true);
        TFolderTest::TearDown();
    }
    // A device of our own in the test's folder: a writer that wrongly renamed over a device
    // then replaces only that node, never the machine's. Without root the machine's own is
    // used, which such a writer could not replace. Empty when neither is safe.
    std::string Device(const char* name, unsigned minor) const {
        const std::string system = std::string("/dev/") + name;
        if (::geteuid() != 0) return system;
        const std::string own = Path(std::string("dev-") + name);
        // Character devices 1,3 and 1,7 are Linux's null and full, which is why the tests pass 3
        // and 7. A refused mknod, as in a container without that right, gives the empty string,
        // and callers must then skip.
        return ::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? own : std::string();
    }
    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the semicolon and the file is
        // complete before its path is returned. It goes around the writer under test on purpose: a
        // setup file must not depend on it. A subfolder in the name must already exist.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    // The names in the folder, hidden ones included.
    std::vector<std::string> Listing(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(where))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so only the sorted list can be compared with a fixed
        // one. Names that begin with a dot sort before those that begin with a letter, which the
        // test of killed writers relies on.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The shell runs the runner with its own redirections: exit status and standard error.
CliResult RunShell(const std::string& command) {
    const std::string err =
        (fs::temp_directory_path() / ("growsim-shell-" + std::to_string(::getpid()) + ".err"))
            .string();
    // The added redirection belongs to the last command of the string: after "a && b" it catches
    // the standard error of b, and in a pipeline that of the last stage, whose exit status is also
    // the one returned.
    const int raw = std::system((command + " 2>'" + err + "'").c_str());
    CliResult r;
    // -1 stands for a shell that did not exit normally or could not be started; no real exit
    // status can equal it, as those run from 0 to 255.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadAll(err);
    fs::remove(err);
    return r;
}

// Quoted for the shell, so that a build path with spaces stays one word.
std::string Cli() {
    return std::string("'") + GROWSIM_CLI_PATH + "'";
}

// The part names itself as both of its children, so the colony keeps growing and a run ends by its
// cycle count or a limit.
const char* const kGrows = "PART Cell {\nTHRESHOLD 8\nCHILD PART=Cell ANGLE=20\n"
                           "CHILD PART=Cell ANGLE=-20\n}\n";

} // namespace

TEST_F(OutputsTest, RegularFilesAreReplacedWholeAndKeepTheirMode) {
    const std::string file = Write("a.txt", "old");
    ::chmod(file.c_str(), 0640);
    // The writer returns 0 or an errno value, which is why the tests below compare its result with
    // ENOSPC, EACCES and the like.
    ASSERT_EQ(WriteFileAtomically(file, "new text"), 0);
    EXPECT_EQ(ReadAll(file), "new text");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(WriteFileAtomically(Path("new.txt"), "x"), 0);
    ASSERT_EQ(::stat(Path("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // Hidden names are listed too, so a forgotten temporary file would show up here.
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"a.txt", "new.txt"}));
}

TEST_F(OutputsTest, ALinkStaysAndItsTargetIsReplacedBesideIt) {
    fs::create_directory(dir_ / "shared");
    const std::string target = Write("shared/settings.ini", "[A]\nB=1\n");
    fs::create_symlink(target, dir_ / "link.ini");
    ASSERT_EQ(WriteFileAtomically(Path("link.ini"), "[A]\nB=2\n"), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(ReadAll(target), "[A]\nB=2\n");
    // The temporary file has to be made in the target's folder, since a rename cannot cross file
    // systems; nothing of it may remain there.
    EXPECT_EQ(Listing(dir_ / "shared"), std::vector<std::string>{"settings.ini"});
    // Two links deep, and relative.
    fs::create_symlink("link.ini", dir_ / "link2.ini");
    // A relative target counts from the folder that holds the link, not from the working
    // directory. The chain is link2.ini, link.ini, then shared/settings.ini, and both links must
    // survive.
    ASSERT_EQ(WriteFileAtomically(Path("link2.ini"), "3"), 0);
    EXPECT_EQ(ReadAll(target), "3");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link2.ini"));

    fs::create_symlink(dir_ / "nowhere" / "x", dir_ / "dangling");
    // Here the folder of the link's target is missing as well, so there is no place to create the
    // file, and the link must not be replaced by one.
    EXPECT_EQ(WriteFileAtomically(Path("dangling"), "x"), ENOENT);
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
}

TEST_F(OutputsTest, DevicesAndFifosAreWrittenInPlace) {
    // A null device stays the device; a full one says the disk is full.
    const std::string null = Device("null", 3), full = Device("full", 7);
    if (null.empty() || full.empty()) GTEST_SKIP() << "no device node of our own can be made";
    ASSERT_EQ(WriteFileAtomically(null, "nothing"), 0);
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_EQ(WriteFileAtomically(full, "x"), ENOSPC);
    EXPECT_TRUE(fs::is_character_file(full));
    fs::remove(null);
    fs::remove(full);

    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string seen;
    // Opening a FIFO blocks until its other end is opened, so reader and writer need a thread
    // each. ReadAll returns when the writer closes its end. The join comes before the checks
    // because seen may be read only after it, and a thread still joinable at its destruction ends
    // the program.
    std::thread reader([&] { seen = ReadAll(fifo); });
    const int err = WriteFileAtomically(fifo, "through the pipe");
    reader.join();
    EXPECT_EQ(err, 0);
    EXPECT_EQ(seen, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"fifo"});

    fs::create_directory(dir_ / "folder");
    // A folder and a missing parent folder must be told apart by their error numbers.
    EXPECT_EQ(WriteFileAtomically(Path("folder"), "x"), EISDIR);
    EXPECT_EQ(WriteFileAtomically(Path("none/x"), "x"), ENOENT);
}

TEST_F(OutputsTest, AFileWithoutWritePermissionIsNotReplaced) {
    // Even where the folder would allow the rename, and even for root.
    const std::string file = Write("ro.ini", "keep");
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(WriteFileAtomically(file, "lost"), EACCES);
    EXPECT_EQ(ReadAll(file), "keep");
}

TEST_F(OutputsTest, AFullDiskLeavesTheOldFileAndNoTemporary) {
    const std::string file = Write("picture.png", "the old picture");
    // Both kinds of temporary file are tried, as each has its own way of being cleaned up after a
    // failed write.
    for (const bool anonymous : {true, false}) {
        SetAnonymousTempsForTests(anonymous);
        // The first write goes through in part, the next finds the disk full.
        SetWriteCallForTests([](int fd, const void* data, std::size_t size) -> ssize_t {
            // The counter lives through both rounds. Each takes two calls: 0 and 1 in the first, 2
            // and 3 in the second, so each begins with the short write. A change in the number of
            // calls for a failed write would shift this.
            static int calls = 0;
            // Only "a m" of the 25 bytes goes out. A writer that took a short count for success
            // would put those three bytes in place of the old picture.
            if (calls++ % 2 == 0) return ::write(fd, data, std::min<std::size_t>(size, 3));
            errno = ENOSPC;
            return -1;
        });
        EXPECT_EQ(WriteFileAtomically(file, "a much longer new picture"), ENOSPC) << anonymous;
        SetWriteCallForTests(nullptr);
        EXPECT_EQ(ReadAll(file), "the old picture");
        EXPECT_EQ(Listing(dir_), std::vector<std::string>{"picture.png"});
    }
}

TEST_F(OutputsTest, TemporaryNamesAreShortAndAKilledWritersAreRemovedNextTime) {
    // A legal name of 250 bytes: its temporary name must not pass the limit of 255.
    const std::string longName(250, 'n');
    // With 250 bytes taken, a temporary name made by adding more than five bytes to the output's
    // name would fail with ENAMETOOLONG.
    for (const bool anonymous : {true, false}) {
        SetAnonymousTempsForTests(anonymous);
        ASSERT_EQ(WriteFileAtomically(Path(longName), "long"), 0) << anonymous;
        EXPECT_EQ(ReadAll(Path(longName)), "long");
    }
    fs::remove(Path(longName));

    // A writer killed after its temporary file was made leaves it behind...
    SetAnonymousTempsForTests(false);
    Write("other.json", "other");
    // Named temporaries are forced because an anonymous file vanishes with its process and would
    // leave nothing to find. Each child dies holding half an output, and the parent waits for it,
    // so both leftovers are in place before the folder is listed.
    for (const std::string& name : {std::string("d.json"), std::string("other.json")}) {
        const pid_t child = ::fork();
        if (child == 0) {
            TOutputFile file;
            file.Open(Path(name));
            file.Write("half");
            ::_exit(0); // no destructors: as if killed
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    auto names = Listing(dir_);
    // Two leftovers and other.json; d.json was never put in place.
    ASSERT_EQ(names.size(), 3u);
    // Both leftovers start with a dot and sort before other.json, but their order between
    // themselves is not known. The name leftOfD may thus hold the other output's leftover, and the
    // check after the next write counts the two together.
    const std::string leftOfD = names[0], leftOfOther = names[1];
    EXPECT_EQ(leftOfD[0], '.');
    EXPECT_LT(leftOfD.size(), 32u);
    // ...and the next write of the same output removes it, leaving the other output's alone.
    ASSERT_EQ(WriteFileAtomically(Path("d.json"), "whole"), 0);
    names = Listing(dir_);
    EXPECT_EQ(std::count(names.begin(), names.end(), "d.json"), 1);
    // A sum of 2 would mean that nothing was cleaned up, and 0 that the other output's leftover
    // was taken too.
    EXPECT_EQ(std::count(names.begin(), names.end(), leftOfD) +
                  std::count(names.begin(), names.end(), leftOfOther),
              1);
    EXPECT_EQ(ReadAll(Path("d.json")), "whole");
}

TEST_F(OutputsTest, TheRunnersOutputsFailLoudly) {
    const std::string chr = Write("grows.chr", kGrows);
    const std::string run = Cli() + " run '" + chr + "' --cycles 30 ";
    const std::string full = Device("full", 7);
    if (full.empty()) GTEST_SKIP() << "no device node of our own can be made";
    // Each case gives the shell command, the exit status and a piece of the expected message.
    // Where the dump goes to "-", the failure is one of standard output, so the message names that
    // and not --dump. The dangling link is made by the command itself, and && keeps the runner
    // from starting without it.
    const struct {
        const char* what;
        std::string command;
        int status;
        const char* says;
    } cases[] = {
        {"dump to a full disk", run + "--dump '" + full + "' >/dev/null", 2,
         "--dump: cannot write"},
        {"csv to a full disk", run + "--csv '" + full + "' >/dev/null", 2, "--csv: cannot write"},
        {"png to a full disk", run + "--png '" + full + "' >/dev/null", 2, "--png: cannot write"},
        {"summary to a full disk", run + ">/dev/full", 2, "cannot write standard output"},
        {"dump to full standard output", run + "--dump - >/dev/full", 2,
         "cannot write standard output"},
        {"summary to a closed output", run + ">&-", 2, "standard output: it is closed"},
        {"help to a full disk", Cli() + " --help >/dev/full", 2, "cannot write standard output"},
        {"check to a full disk", Cli() + " check '" + chr + "' >/dev/full", 2,
         "cannot write standard output"},
        {"a dangling link",
         "ln -s '" + Path("no/such") + "' '" + Path("dangling") + "' && " + run + "--dump '" +
             Path("dangling") + "'",
         2, "--dump: cannot write"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunShell(c.command);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        // One newline means one message: a failure must not be reported again by a later step,
        // such as the closing of the stream.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    }
    // A closed standard output never lends its number to an output file.
    EXPECT_EQ(RunShell(run + "--dump '" + Path("d.json") + "' >&-").status, 2);
    // An open takes the lowest free descriptor, so with standard output closed the dump file could
    // become number 1 and receive the summary as well. The run must fail without leaving such a
    // file.
    EXPECT_FALSE(fs::exists(Path("d.json")));
    EXPECT_TRUE(fs::is_character_file(full));
}

TEST_F(OutputsTest, TheRunnerWritesThroughFifosAndLinksAndLongNames) {
    const std::string chr = Write("grows.chr", kGrows);
    const std::string fifo = Path("dump.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string seen;
    std::thread reader([&] { seen = ReadAll(fifo); });
    const CliResult viaFifo = RunCli("run '" + chr + "' --cycles 30 --dump '" + fifo + "'");
    reader.join();
    EXPECT_EQ(viaFifo.status, 0) << viaFifo.err;
    // The same run to standard output is the reference for the FIFO and for /dev/stdout. As the
    // two must be equal, "--dump -" may print nothing but the dump, not even the summary.
    const CliResult toOut = RunCli("run '" + chr + "' --cycles 30 --dump -");
    EXPECT_EQ(seen, toOut.out);
    // Ten characters reach just past the first digit of cycle 30.
    EXPECT_EQ(seen.substr(0, 10), "{\"cycle\":3");

    // /dev/stdout is the runner's own standard output: the dump, then the summary, in order,
    // whether that is a file or a pipe.
    for (const std::string& to : {std::string(">"), std::string("| cat >")}) {
        // On Linux, opening /dev/stdout anew when it is a regular file gives a second file
        // position starting at 0, and the summary would then overwrite the start of the dump. A
        // pipe has no position, so both forms are run.
        const std::string out = Path("stdout.txt");
        const CliResult r = RunShell(Cli() + " run '" + chr + "' --cycles 30 --dump /dev/stdout " +
                                     to + " '" + out + "'");
        EXPECT_EQ(r.status, 0) << to << ": " << r.err;
        const std::string text = ReadAll(out);
        EXPECT_EQ(text.substr(0, toOut.out.size()), toOut.out) << to;
        EXPECT_EQ(text.substr(toOut.out.size(), 9), "cycles=30") << to;
    }

    fs::create_directory(dir_ / "real");
    const std::string target = Write("real/bodies.csv", "old");
    fs::create_symlink(target, dir_ / "bodies.csv");
    // 246 letters and ".csv" make 250 bytes, within the limit of 255 for a name.
    const std::string longName = Path(std::string(246, 'd') + ".csv");
    const CliResult r = RunCli("run '" + chr + "' --cycles 30 --csv '" + Path("bodies.csv") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "bodies.csv"));
    EXPECT_EQ(ReadAll(target).substr(0, 6), "index,");
    const CliResult longOne = RunCli("run '" + chr + "' --cycles 30 --csv '" + longName + "'");
    EXPECT_EQ(longOne.status, 0) << longOne.err;
    // The output through the link, to the long name and to standard output come from equal runs,
    // so all three must match byte for byte.
    EXPECT_EQ(ReadAll(longName), ReadAll(target));
    EXPECT_EQ(RunCli("run '" + chr + "' --cycles 30 --csv -").out, ReadAll(target));
}

TEST_F(OutputsTest, TheRunnerRefusesBadLimitsAndSettings) {
    const std::string chr = Write("grows.chr", kGrows);
    fs::create_directory(dir_ / "folder.ini");
    // The settings files are written while this table is built, so they exist before the first
    // run. The energy of -2000000000 still fits in 32 bits, so it must be refused for its sign and
    // not for overflow.
    const struct {
        const char* what;
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"no energy", "--energy 0", 2, "--energy takes a whole number of 1 or more"},
        {"negative energy", "--energy -2000000000", 2, "--energy"},
        {"negative point limit", "--max-points -1", 2, "--max-points"},
        {"missing settings", "--settings '" + Path("none.ini") + "'", 2, "--settings: cannot read"},
        {"settings folder", "--settings '" + Path("folder.ini") + "'", 2,
         "--settings: cannot read"},
        {"endless settings", "--settings /dev/zero", 2, "File too large"},
        {"negative limit in settings",
         "--settings '" + Write("neg.ini", "[Settings]\nMaxItemsCount=-5\n") + "'", 2,
         "MaxItemsCount in"},
        {"no energy in settings",
         "--settings '" + Write("zero.ini", "[Settings]\nEnergyPerCycle=0\n") + "'", 2,
         "EnergyPerCycle in"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli("run '" + chr + "' " + c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    }
    // Lines ending in CR LF must be read as well. MaxItemsCount=0 is accepted here while -5 is
    // refused above; for EnergyPerCycle zero itself is refused.
    const CliResult fine =
        RunCli("run '" + chr + "' --settings '" +
               Write("ok.ini", "[Settings]\r\nMaxItemsCount=0\r\nEnergyPerCycle=30\r\n") +
               "' --cycles 40");
    EXPECT_EQ(fine.status, 0) << fine.err;

    // Below the cap a stream is read as before: process substitution, as a shell gives it.
    const CliResult piped =
        RunShell("bash -c \"" + Cli() + " check <(cat '" + chr + "')\" >/dev/null");
    EXPECT_EQ(piped.status, 0) << piped.err;

    // An endless chromosome file is too large, not a wait for the memory to run out.
    const CliResult zero = RunCli("run /dev/zero");
    // An unreadable chromosome file gives status 1, unlike the 2 for bad options and settings.
    EXPECT_EQ(zero.status, 1);
    // rfind with position 0 matches only at the very start. The message opens with "error reading
    // the file" in Russian, and the text sought next means "too large".
    EXPECT_EQ(zero.err.rfind("Ошибка при чтении файла.\n", 0), 0u) << zero.err;
    EXPECT_NE(zero.err.find("слишком велик"), std::string::npos) << zero.err;
}

TEST_F(OutputsTest, APointLimitStopsTheRunLikeTheBodyLimit) {
    const std::string chr = Write("grows.chr", kGrows);
    // With --max-bodies 0 the body limit is off, so only the point limit can end the second run
    // early.
    const CliResult free = RunCli("run '" + chr + "' --cycles 200 --max-bodies 0");
    const CliResult limited =
        RunCli("run '" + chr + "' --cycles 200 --max-bodies 0 --max-points 300");
    ASSERT_EQ(limited.status, 0) << limited.err;
    // Takes the value after "key=" up to the next space or line end. For "cycles=30 bodies=4" and
    // the key cycles, at is 0, the value starts at 7, the space is at 9, and the length is 9 - 0 -
    // 6 - 1 = 2, giving "30". The key must be in the line.
    auto field = [](const std::string& line, const std::string& key) {
        const std::size_t at = line.find(key + "=");
        return line.substr(at + key.size() + 1,
                           line.find_first_of(" \n", at) - at - key.size() - 1);
    };
    EXPECT_EQ(field(free.out, "limit"), "no");
    EXPECT_EQ(field(limited.out, "limit"), "yes");
    // Not an exact 300, since one cycle can add many points at once.
    EXPECT_GE(std::stoll(field(limited.out, "points")), 300);
    EXPECT_LT(std::stoll(field(limited.out, "cycles")), std::stoll(field(free.out, "cycles")));
    // One cycle fewer stays below the limit: the run stopped at the first cycle that reached it.
    const std::string before = std::to_string(std::stoll(field(limited.out, "cycles")) - 1);
    // Run without the point limit, one cycle short. This works only because equal runs grow equal
    // colonies.
    const CliResult earlier = RunCli("run '" + chr + "' --max-bodies 0 --cycles " + before);
    EXPECT_LT(std::stoll(field(earlier.out, "points")), 300);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Built without the address and thread sanitizers, which reserve far more address space than the
// limit below allows.
TEST_F(OutputsTest, RunningOutOfMemoryIsExitStatusThreeWithOneLine) {
    const std::string chr = Write("one.chr", kGrows);
    // The unit is KiB, so this is about 2 GB of address space. It binds only the shell started for
    // the case and its children, not the test program.
    const std::string limit = "ulimit -v 2000000 && ";
    const struct {
        const char* what;
        std::string args;
        const char* says;
    } cases[] = {
        {"an outline of millions of points",
         "--energy 2147483647 --cycles 3 --dump '" + Path("never.json") + "'",
         "out of memory in cycle "},
        {"a picture too large", "--cycles 0 --size 32768x32768 --png '" + Path("never.png") + "'",
         "asking for 4294967296 bytes"},
    };
    // The picture needs 32768 x 32768 x 4 = 4294967296 bytes, one more than 32 bits can hold, so
    // the size in the message also shows that it was computed without wrapping.
    for (const auto& c : cases) {
        const CliResult r =
            RunShell(limit + Cli() + " run '" + chr + "' " + c.args + " >/dev/null");
        EXPECT_EQ(r.status, 3) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.rfind("growsim-cli: out of memory ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(" bodies and "), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Neither output nor any temporary file may remain after running out of memory.
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"one.chr"});
}
#endif

// --result: where the run ended, as the summary line says it, and why it stopped.
TEST_F(OutputsTest, TheResultRecordSaysWhereAndWhyTheRunEnded) {
    const std::string population = "'" GROWSIM_SOURCE_DIR "/examples/population.chr'";
    // A part without children: the run comes to an end by itself, so its case needs neither a
    // cycle count nor a limit.
    const std::string seed = "'" + Write("seed.chr", "PART Stem {\nTHRESHOLD 21\n}\n") + "'";
    struct TCase {
        std::string Args;
        const char* Stop;
    };
    // One case for each reason to stop. The point limit case turns the body limit off so that it
    // cannot stop the run first.
    const TCase cases[] = {
        {"run " + population + " --cycles 30", "cycles-done"},
        {"run " + population + " --cycles 300 --max-bodies 5", "body-limit"},
        {"run " + population + " --cycles 300 --max-bodies 0 --max-points 100", "point-limit"},
        {"run " + seed, "nothing-active"},
    };
    const std::string path = (dir_ / "result.json").string();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        // All cases write to the same path, so each record must fully replace the one before it.
        const CliResult r = RunCli(c.Args + " --result '" + path + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto end = nlohmann::json::parse(ReadAll(path));
        EXPECT_EQ(end["stop"], c.Stop);
        // The summary line is rebuilt from the record and must equal the printed one. The counts
        // are JSON numbers, which dump() prints bare; limit is a string, which dump() would put in
        // quotes, so its text is taken with get.
        EXPECT_EQ("cycles=" + end["cycles"].dump() + " bodies=" + end["bodies"].dump() +
                      " active=" + end["active"].dump() + " points=" + end["points"].dump() +
                      " limit=" + end["limit"].get<std::string>() + "\n",
                  r.out);
    }
    // Unlike --dump and --csv, --result does not take "-" for standard output.
    EXPECT_EQ(RunCli("run " + seed + " --result -").status, 2);
}
