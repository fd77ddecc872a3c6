/*
 * Checks how chromosome text becomes a task: which names are published, which field values and
 * links result, and which error comes back. Most tests go through one helper that hands the parser
 * a recording host and returns the task, the published names and the last error together. A good
 * parse leaves a task; a rejected one leaves no task and one error with its line. File loading is
 * tested the same way through small files in the temp directory, with decoding and read failures
 * as the extra concerns.
 */
#include "model/ChromosomeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace growsim;

namespace {

// Holds what one parse produced. The count stands beside the error because a second report would
// overwrite the first in the optional and go unnoticed.
struct Outcome {
    std::unique_ptr<TTask> task;
    std::vector<std::string> names;
    std::optional<TLoadError> error;
    int errors = 0;
};

// Both callbacks write through a reference to the caller's object, so that object must outlive
// every use of the returned host. In Parse and Load the host is a temporary that dies before the
// result is returned.
TLoaderHost HostFor(Outcome& out) {
    TLoaderHost host;
    host.NameDeclared = [&out](const std::string& name) { out.names.push_back(name); };
    host.ReportError = [&out](const TLoadError& e) {
        out.error = e;
        ++out.errors;
    };
    return host;
}

Outcome Parse(std::string_view text) {
    Outcome out;
    out.task = ParseChromosomeText(text, HostFor(out));
    return out;
}

Outcome Load(const std::string& path) {
    Outcome out;
    out.task = LoadChromosomeFile(path, HostFor(out));
    return out;
}

// Writes in binary mode so that line ends and non-ASCII bytes reach the disk unchanged. The stream
// is a temporary, closed at the end of its statement, so the bytes are on file before the path is
// returned. The same name overwrites the earlier file.
std::string TempFile(const std::string& name, std::string_view bytes) {
    auto path = std::filesystem::temp_directory_path() / ("growsim-test-" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

} // namespace

TEST(ChromosomeFileTest, TheExampleFileFieldByField) {
    // Stem links to LEAF before that part is declared, so names can be resolved only once the
    // whole text is read. Leaf sets nothing but its repeat limit, which leaves its other fields to
    // show the defaults.
    Outcome out = Parse("; two kinds of body\n"
                        "PART Stem {\n"
                        "EWEIGHT 2\n"
                        "THRESHOLD=40\n"
                        "SPHERICAL 0.3\n"
                        "COLOR 0, 128, 0\n"
                        "CHILD DWEIGHT=3 PART=LEAF ANGLE=30\n"
                        "CHILD PART = STEM | LEAF\n"
                        "}\n"
                        "PART Leaf{\n"
                        "REPEATLIMIT 3\n"
                        "}\n");
    ASSERT_TRUE(out.task) << (out.error ? out.error->Text("\n") : "");
    EXPECT_EQ(out.names, (std::vector<std::string>{"STEM", "LEAF"}));
    TTask& t = *out.task;
    ASSERT_EQ(t.ChromosomeCount(), 2u);
    TChromosome& stem = t.GetChromosome(0);
    TChromosome& leaf = t.GetChromosome(1);
    EXPECT_EQ(stem.EWeight, 2);
    EXPECT_EQ(stem.Threshold, 40);
    EXPECT_EQ(stem.Spherical, 0.3);
    // Green 128 is 0x80 in the middle byte, giving 0x008000. That is 32768, the default colour
    // expected of Leaf below, so only the other tests tell a parsed colour from a default one.
    EXPECT_EQ(stem.Color, 0x008000u);
    EXPECT_EQ(stem.RepeatLimit, 2147483647);
    ASSERT_EQ(stem.ConnectionCount(), 2u);
    EXPECT_EQ(stem.GetConnection(0).DWeight, 3);
    EXPECT_EQ(stem.GetConnection(0).Angle, 30);
    // Targets are pointers to the task's own chromosomes, compared by address and in the order
    // written.
    EXPECT_EQ(stem.GetConnection(0).Targets, (TCandidates{&leaf}));
    EXPECT_EQ(stem.GetConnection(1).DWeight, 1);
    EXPECT_EQ(stem.GetConnection(1).Angle, 0);
    EXPECT_EQ(stem.GetConnection(1).Targets, (TCandidates{&stem, &leaf}));
    // The sum of the link weights: 3 from the first CHILD and the default 1 from the second.
    EXPECT_EQ(stem.TotalDWeight, 4);
    EXPECT_EQ(leaf.RepeatLimit, 3);
    EXPECT_EQ(leaf.EWeight, 1);
    EXPECT_EQ(leaf.Threshold, 20);
    EXPECT_EQ(leaf.Color, 32768u);
    EXPECT_EQ(leaf.ConnectionCount(), 0u);
    EXPECT_EQ(t.BodyCount(), 0u);
    // Normalising makes one comma of each run of spaces, commas and equals signs, raises letters
    // to upper case, drops the spaces around a bar and splits a brace off the name before it. The
    // parser's keywords and names are therefore compared in upper case.
    EXPECT_EQ(NormaliseLine("COLOR 0, 128, 0"), "COLOR,0,128,0");
    EXPECT_EQ(NormaliseLine("CHILD PART = STEM | LEAF"), "CHILD,PART,STEM|LEAF");
    EXPECT_EQ(NormaliseLine("PART Leaf{"), "PART,LEAF,{");
}

TEST(ChromosomeFileTest, EveryMessageWithItsLineAndText) {
    struct Case {
        const char* text;
        std::int64_t line;
        const char* message;
        const char* lineText;
    };
    const Case cases[] = {
        {"FOO 1", 1, "Неизвестная команда", "FOO 1"},
        {"PART A {\n{", 2, "Неизвестная команда", "{"},
        {"PART A {\n= 5", 2, "Неизвестная команда", "= 5"},
        {"EWEIGHT\t5", 1, "Неизвестная команда", "EWEIGHT\t5"},
        {"\xEF\xBB\xBFPART A {\n}", 1, "Неизвестная команда", "\xEF\xBB\xBFPART A {"},
        {"PART A {\nPART B {", 2, "Найдено вложенное описание PART", "PART B {"},
        {"PART A", 1, "Неверный формат заголовка PART", "PART A"},
        {"PART A { x", 1, "Неверный формат заголовка PART", "PART A { x"},
        {"PART A {\n}\n  PART a {  ", 3, "Имя \"A\" уже существует", "PART a {"},
        {"PART A {\nEWEIGHT 0", 2, "Неверный формат, или значение EWEIGHT", "EWEIGHT 0"},
        {"PART A {\nEWEIGHT 5 ; note", 2, "Неверный формат, или значение EWEIGHT",
         "EWEIGHT 5 ; note"},
        {"EWEIGHT x", 1, "Неверный формат, или значение EWEIGHT", "EWEIGHT x"},
        {"EWEIGHT 5", 1, "Недопустимое появление EWEIGHT", "EWEIGHT 5"},
        {"PART A {\nSPHERICAL 1.01", 2, "Неверный формат, или значение SPHERICAL",
         "SPHERICAL 1.01"},
        {"PART A {\nSPHERICAL -0.1", 2, "Неверный формат, или значение SPHERICAL",
         "SPHERICAL -0.1"},
        {"PART A {\nSPHERICAL 0,5", 2, "Неверный формат, или значение SPHERICAL", "SPHERICAL 0,5"},
        {"SPHERICAL 0.5", 1, "Недопустимое появление SPHERICAL", "SPHERICAL 0.5"},
        {"PART A {\nCOLOR 1 2", 2, "Неверный формат, или значение COLOR", "COLOR 1 2"},
        {"COLOR 1 2 3", 1, "Недопустимое появление COLOR", "COLOR 1 2 3"},
        {"PART A {\nTHRESHOLD 2147483648", 2, "Неверный формат, или значение THRESHOLD",
         "THRESHOLD 2147483648"},
        {"THRESHOLD 5", 1, "Недопустимое появление THRESHOLD", "THRESHOLD 5"},
        {"PART A {\nREPEATLIMIT -1", 2, "Неверный формат, или значение REPEATLIMIT",
         "REPEATLIMIT -1"},
        {"REPEATLIMIT 2", 1, "Недопустимое появление REPEATLIMIT", "REPEATLIMIT 2"},
        {"PART A {\nCHILD PART", 2, "Неверный формат CHILD", "CHILD PART"},
        {"PART A {\nCHILD PART=|A", 2, "Неверный формат CHILD", "CHILD PART=|A"},
        {"CHILD", 1, "Недопустимое появление CHILD", "CHILD"},
        {"PART A {\nCHILD DWEIGHT=0", 2, "Неверное значение DWEIGHT", "CHILD DWEIGHT=0"},
        {"PART A {\n  CHILD ANGLE=-666 \t", 2, "Недопустимое значение угла", "CHILD ANGLE=-666"},
        {"PART A {\nCHILD ANGLE=x", 2, "Недопустимое значение угла", "CHILD ANGLE=x"},
        {"PART A {\nCHILD ANGLE=$100000000", 2, "Недопустимое значение угла",
         "CHILD ANGLE=$100000000"},
        {"PART A {\nCHILD foo=1 BAR=2", 2, "Неизвестный ключ \"FOO\"", "CHILD foo=1 BAR=2"},
        {"}", 1, "Недопустимое появление \"}\"", "}"},
        {"PART A {\nCHILD PART=B\n}\n", 2, "Имя \"B\" не использовано", ""},
        {"PART A {\nCHILD PART=A||B\n}", 2, "Имя \"\" не использовано", ""},
        {"PART A {\n} PART B {\nPART C {\nCHILD PART=B", 4, "Имя \"B\" не использовано", ""},
        {"", 0, "Не найдены описания PART", ""},
        {"; only comments\n\n; the last line  \n", 4, "Не найдены описания PART",
         "; the last line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Outcome out = Parse(c.text);
        EXPECT_FALSE(out.task);
        // The lines below dereference the optional, so this must stop the test when no error was
        // reported. It ends the whole test, leaving the later rows unrun.
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.errors, 1);
        EXPECT_EQ(out.error->Line, c.line);
        EXPECT_EQ(out.error->Message, c.message);
        EXPECT_EQ(out.error->LineText, c.lineText);
    }
    Outcome out = Parse("PART A {\nCHILD PART");
    // Without an argument Text joins line number, message and quoted line with CR LF; other
    // callers pass "\n" instead.
    EXPECT_EQ(out.error->Text(), "Стр.2\r\nНеверный формат CHILD\r\nCHILD PART");
    EXPECT_EQ(out.names, std::vector<std::string>{"A"}); // published before the failure
}

TEST(ChromosomeFileTest, SeparatorsCaseAndBlocks) {
    // Separators are interchangeable and may repeat or trail: each of these lines reduces to the
    // same keyword and value.
    for (const char* line :
         {"EWEIGHT = 5", "EWEIGHT,5", "eweight 5", "EWEIGHT=5", "EWEIGHT  ==,5,"}) {
        Outcome out = Parse(std::string("PART A {\n") + line + "\n}");
        ASSERT_TRUE(out.task) << line;
        EXPECT_EQ(out.task->GetChromosome(0).EWeight, 5) << line;
    }
    // The end of the text closes an open PART, so a missing last brace is no error and the values
    // read so far stand.
    Outcome unclosed = Parse("PART Leaf{\nTHRESHOLD 7");
    ASSERT_TRUE(unclosed.task);
    EXPECT_EQ(unclosed.names, std::vector<std::string>{"LEAF"});
    EXPECT_EQ(unclosed.task->GetChromosome(0).Threshold, 7);

    // Whatever follows a closing brace on its line is ignored, so B is never declared and C opens
    // as a new part, not a nested one.
    Outcome closing = Parse("PART A {\n} PART B {\nPART C {\n}");
    ASSERT_TRUE(closing.task);
    EXPECT_EQ(closing.names, (std::vector<std::string>{"A", "C"}));

    // A lone CR, a CR LF pair and a lone LF each end a line, and upper-casing covers Cyrillic
    // letters too.
    Outcome lineEnds = Parse("PART A {\r}\r\nPART b {\n}\n\nPART Стебель {\r\n}");
    ASSERT_TRUE(lineEnds.task);
    EXPECT_EQ(lineEnds.names, (std::vector<std::string>{"A", "B", "СТЕБЕЛЬ"}));

    // The length is given because a view built from the pointer alone would stop at the embedded
    // NUL. It counts 9 characters before the NUL, the NUL, 8 after it and the literal's own
    // terminator: 19. Parsing ends at the first NUL, so B is not seen.
    Outcome nul = Parse(std::string_view("PART A {\n\0PART B {", 19));
    ASSERT_TRUE(nul.task);
    EXPECT_EQ(nul.names, std::vector<std::string>{"A"});

    // A ";" starts a comment only at the start of a line; SPHERICAL text that is no number is 0.
    Outcome values = Parse("PART A {\n;EWEIGHT 0\nSPHERICAL abc\n}");
    ASSERT_TRUE(values.task);
    EXPECT_EQ(values.task->GetChromosome(0).Spherical, 0.0);
    // The upper bound belongs to the range: 1 passes here, while 1.01 is refused in the message
    // table.
    EXPECT_TRUE(Parse("PART A {\nSPHERICAL 1\n}").task);
}

TEST(ChromosomeFileTest, IntegerValues) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // Hexadecimal follows "$", "0X" or "X", after an optional sign, and may fill all 32 bits:
    // $FFFFFFFF is read as -1. Leading zeros do not count towards the width, but a 33rd bit fails.
    // Decimals must fit the signed range. The smallest value is spelt as a subtraction because
    // 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"16", true, 16},
        {"+16", true, 16},
        {"-16", true, -16},
        {"$10", true, 16},
        {"0X10", true, 16},
        {"X10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"$000000010", true, 16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"0X", false, 0},
        {"X", false, 0},
        {"12A", false, 0},
        {"1 ", false, 0},
        {"$G", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(ParseFileInteger(c.text, v), c.ok) << c.text;
        // The output is compared only on success; what a failed call leaves in it is not part of
        // the contract tested here.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    Outcome out = Parse("PART A {\nEWEIGHT $10\nCOLOR 300 -1 X\nCHILD ANGLE=720\n"
                        "CHILD ANGLE=$FFFFFFFF\n}\nPART B {\nEWEIGHT 0x10\n}");
    ASSERT_TRUE(out.task);
    EXPECT_EQ(out.task->GetChromosome(0).EWeight, 16);
    EXPECT_EQ(out.task->GetChromosome(1).EWeight, 16);
    // Colour parts are cut to their low byte instead of being refused: 300 - 256 = 44 and -1 gives
    // 255. The X, a prefix with no digits, counts as 0.
    EXPECT_EQ(out.task->GetChromosome(0).Color, MakeRGB(44, 255, 0));
    EXPECT_EQ(out.task->GetChromosome(0).GetConnection(0).Angle, 720);
    // $FFFFFFFF wraps to -1, a valid angle. Angles beyond a full turn, such as 720 above, are kept
    // as written.
    EXPECT_EQ(out.task->GetChromosome(0).GetConnection(1).Angle, -1);
}

TEST(ChromosomeFileTest, ChildKeyRules) {
    // A repeated DWEIGHT or ANGLE replaces the earlier value, while a repeated PART adds to the
    // targets. Duplicate targets are kept, and one trailing bar is dropped, unlike the empty name
    // between two bars, which is an error.
    Outcome out = Parse("PART A {\n"
                        "CHILD\n"
                        "CHILD DWEIGHT=2 DWEIGHT=5\n"
                        "CHILD PART=A|A\n"
                        "CHILD PART=A PART=B ANGLE=10 ANGLE=-20\n"
                        "CHILD PART=A|B|\n"
                        "}\n"
                        "PART B {\n}");
    ASSERT_TRUE(out.task) << out.error->Text("\n");
    TChromosome& a = out.task->GetChromosome(0);
    TChromosome& b = out.task->GetChromosome(1);
    ASSERT_EQ(a.ConnectionCount(), 5u);
    EXPECT_EQ(a.GetConnection(0).DWeight, 1);
    EXPECT_TRUE(a.GetConnection(0).Targets.empty());
    EXPECT_EQ(a.GetConnection(1).DWeight, 5);
    // The second link counts with its final 5, not with 2 + 5, so the total is 9.
    EXPECT_EQ(a.TotalDWeight, 1 + 5 + 1 + 1 + 1);
    EXPECT_EQ(a.GetConnection(2).Targets, (TCandidates{&a, &a}));
    EXPECT_EQ(a.GetConnection(3).Targets, (TCandidates{&a, &b}));
    EXPECT_EQ(a.GetConnection(3).Angle, -20);
    EXPECT_EQ(a.GetConnection(4).Targets, (TCandidates{&a, &b}));
}

TEST(ChromosomeFileTest, InitialValuesComeFromTheHost) {
    Outcome out;
    // Built by hand instead of through Parse, since the defaults must be set on the host before
    // parsing starts.
    TLoaderHost host = HostFor(out);
    host.DefActiveColor = MakeRGB(1, 2, 3);
    host.DefThresholdEnergy = 77;
    out.task = ParseChromosomeText("PART A {\n}", host);
    ASSERT_TRUE(out.task);
    EXPECT_EQ(out.task->GetChromosome(0).Color, MakeRGB(1, 2, 3));
    EXPECT_EQ(out.task->GetChromosome(0).Threshold, 77);
}

TEST(ChromosomeFileTest, Windows1251AndUtf8FilesGiveTheSameNames) {
    const std::string utf8 =
        "; Лист и стебель\nPART Стебель {\nCHILD PART=лист\n}\nPART Лист {\n}\n";
    // The same text with each Cyrillic letter as one Windows-1251 byte. Nothing in the file names
    // its encoding, so the loader has to tell the two apart from the bytes.
    const std::string cp1251 =
        "; \xCB\xE8\xF1\xF2 \xE8 \xF1\xF2\xE5\xE1\xE5\xEB\xFC\n"
        "PART \xD1\xF2\xE5\xE1\xE5\xEB\xFC {\nCHILD PART=\xEB\xE8\xF1\xF2\n}\n"
        "PART \xCB\xE8\xF1\xF2 {\n}\n";
    Outcome a = Load(TempFile("utf8.chr", utf8));
    Outcome b = Load(TempFile("cp1251.chr", cp1251));
    ASSERT_TRUE(a.task);
    ASSERT_TRUE(b.task);
    EXPECT_EQ(a.names, (std::vector<std::string>{"СТЕБЕЛЬ", "ЛИСТ"}));
    EXPECT_EQ(a.names, b.names);
    // The link is written in lower case and the part with a capital, so they meet only if the
    // bytes are decoded before case is folded.
    EXPECT_EQ(b.task->GetChromosome(0).GetConnection(0).Targets.front(), &b.task->GetChromosome(1));
}

TEST(ChromosomeFileTest, AFileThatCannotBeRead) {
    const std::string missing = "/nonexistent-dir/none.chr";
    Outcome out = Load(missing);
    EXPECT_FALSE(out.task);
    ASSERT_TRUE(out.error);
    // A read failure belongs to no line, so the text starts with the message itself, without the
    // line number that parse errors put first.
    EXPECT_FALSE(out.error->HasLine);
    const std::string text = out.error->Text();
    EXPECT_EQ(text.rfind("Ошибка при чтении файла.\r\n", 0), 0u) << text;
    EXPECT_NE(text.find(missing), std::string::npos);
    EXPECT_NE(text.find("нет такого файла"), std::string::npos);

    // A directory exists but cannot be read as a file; the reason given must say so.
    Outcome dir = Load(std::filesystem::temp_directory_path().string());
    ASSERT_TRUE(dir.error);
    EXPECT_NE(dir.error->Text().find("каталог"), std::string::npos);
}
