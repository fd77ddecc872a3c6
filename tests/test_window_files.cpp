// The window's own files and limits: a settings file it may not or cannot rewrite is left as it
// is and the close says why; no current folder means no settings file; a picture that cannot
// be written is reported and leaves the old file; a cycle without memory stops the run.
#include "common/WholeFiles.h"
#include "window_sandbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace growsim;

namespace {

// The part lists itself as both of its children, at 20 and -20 degrees, so the description is
// recursive.
const char* const kGrows = "PART Cell {\nTHRESHOLD 8\nCHILD PART=Cell ANGLE=20\n"
                           "CHILD PART=Cell ANGLE=-20\n}\n";

// Binary mode keeps the bytes as they are, so a changed line ending shows up in a comparison. A
// file that cannot be opened reads as an empty string.
std::string Contents(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Head(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(64).toStdString();
}

// The process's address space capped at what it uses now and `room` more, for the scope.
class TAddressSpaceLimit {
public:
    explicit TAddressSpaceLimit(rlim_t room) : room_(room) { ::getrlimit(RLIMIT_AS, &old_); }
    ~TAddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &old_); }
    bool Set() const {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit tight = old_;
        tight.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + room_;
        return ::setrlimit(RLIMIT_AS, &tight) == 0;
    }

private:
    rlim_t room_;
    rlimit old_{};
};

} // namespace

class WindowFilesTest : public testing::TWindowTest {
    Q_OBJECT

private slots:
    void init() { Enter(); }
    void cleanup() {
        SetWriteCallForTests(nullptr);
        Leave();
    }

    void aSettingsFileThatMayNotBeReplacedIsKept_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("read-only") << "read-only"
                                   << "доступ запрещён";
        QTest::newRow("a folder") << "folder"
                                  << "не удалось прочитать (это каталог";
        QTest::newRow("too large to read") << "large"
                                           << "не удалось прочитать (файл слишком велик";
    }
    void aSettingsFileThatMayNotBeReplacedIsKept() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        // The comment line, the mixed line endings and the foreign section are there so that any
        // rewrite would show in the comparison.
        const std::string text =
            "; the user's own\r\n[Settings]\nEnergyPerCycle=33\n[Other]\nA=1\n";
        const QString path = box_.Path("settings.ini");
        if (kind == "read-only") {
            box_.Write("settings.ini", text);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        } else if (kind == "folder") {
            QDir().mkdir(path);
        } else {
            box_.Write("settings.ini", text);
            // Truncating upwards extends the file with zero bytes to one byte past the read limit,
            // without writing them out.
            QVERIFY(::truncate(path.toLocal8Bit().constData(), off_t(kMaxReadBytes) + 1) == 0);
        }
        // The large file is compared by its size and its start, not read whole.
        auto state = [&] {
            // Built anew on each call, so the size is the current one and not a cached one.
            const QFileInfo info(path);
            return std::to_string(info.size()) + ":" +
                   (kind == "large"    ? Head(path)
                    : kind == "folder" ? ""
                                       : Contents(path));
        };
        // Taken before the window exists, so a change made at start-up would be caught as well as
        // one made at close.
        const std::string before = state();
        auto form = box_.NewForm(false);
        if (kind == "read-only") QCOMPARE(form->EnergyPerCycle, 33); // still read
        // Differs from the 33 in the file, so a save that did go through would alter it.
        form->EnergyPerCycle = 44;
        QStringList closing;
        // Replaced only after start-up, so the list holds just what closing reports.
        form->ShowMessage = [&](const QString& m) { closing << m; };
        form->close();
        form.reset();
        QCOMPARE(closing.size(), 1);
        QVERIFY2(closing[0].contains(path) && closing[0].contains(says), qPrintable(closing[0]));
        QVERIFY(state() == before);
        QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
    }

    void noCurrentFolderMeansNoSettingsFileSaidOnce() {
        const QString gone = box_.Path("gone");
        QDir().mkdir(gone);
        QDir::setCurrent(gone);
        // The process still stands in the folder being removed, which leaves it without a current
        // folder.
        QVERIFY(QDir().rmdir(gone));
        // An empty folder name joined with "/settings.ini" would point at the root, so its
        // presence there is compared before and after.
        const bool rootHadOne = QFile::exists("/settings.ini");
        auto form = box_.NewForm(false);
        QApplication::processEvents();
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].contains("настройки не будут прочитаны и сохранены"),
                 qPrintable(messages_[0]));
        QVERIFY(form->AboutText().contains("Настройки: нет"));
        QStringList closing;
        form->ShowMessage = [&](const QString& m) { closing << m; };
        form->close();
        QVERIFY(closing.isEmpty());
        QCOMPARE(QFile::exists("/settings.ini"), rootHadOne);
    }

    void aPictureThatCannotBeWrittenIsReportedAndTheOldOneKept() {
        auto form = box_.NewForm(true);
        form->LoadChromosomeFile(box_.Write("cells.chr", kGrows));
        for (const char* name : {"old.png", "old.svg"}) {
            const QString path = box_.Write(name, "the old picture");
            // These three callbacks answer for the user: the path, yes to overwriting, and the
            // size and background as offered.
            form->ChooseExportFile = [&] { return path; };
            form->ConfirmOverwrite = [](const QString&) { return true; };
            form->ChooseExportSize = [](QSize&, TMainForm::TBackground&) { return true; };
            // Fails the way write() does on a full disk: -1 with errno set to ENOSPC.
            SetWriteCallForTests([](int, const void*, std::size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            });
            messages_.clear();
            form->ExportAction->trigger();
            // Removed before the checks, because a failed check returns from the test at once.
            SetWriteCallForTests(nullptr);
            QCOMPARE(messages_.size(), 1);
            QVERIFY2(messages_[0].contains(path) && messages_[0].contains("нет места на диске"),
                     qPrintable(messages_[0]));
            QCOMPARE(Contents(path), std::string("the old picture"));
            // And without the fault the same export works.
            messages_.clear();
            form->ExportAction->trigger();
            QVERIFY(messages_.isEmpty());
            QVERIFY(Contents(path) != "the old picture");
        }
        testing::TWindowSandbox::Close(form);
    }

    // A colony the memory left cannot draw: the drawing area says so in its corner instead of
    // the program ending, and draws again once there is room.
    void aColonyWithoutMemoryToDrawSaysSoAndTheWindowGoesOn() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers reserve more address space than the limit leaves");
#endif
        auto form = box_.NewForm(true);
        form->LoadChromosomeFile(box_.Write("cells.chr", kGrows));
        QVERIFY(form->Task());
        TTask& task = *form->Task();
        // One outline of twenty million points (480 MB), which the picture maps to 16 bytes a
        // point and more.
        auto body = std::make_unique<TBody>(task, nullptr, 0.0, 0.0, nullptr);
        constexpr std::size_t kPoints = 20'000'000;
        body->Points.reserve(kPoints);
        for (std::size_t k = 0; k < kPoints; ++k) {
            const double a = double(k) * (6.283185307179586 / double(kPoints));
            body->AddPoint(TBodyPoint(false, 40.0 * std::cos(a), 40.0 * std::sin(a)));
        }
        LinkRing(*body);
        task.AddBody(std::move(body));
        task.Reindex();
        // Saving the picture of it says why it could not.
        const QString picture = box_.Path("colony.png");
        form->ChooseExportFile = [&] { return picture; };
        form->ChooseExportSize = [](QSize&, TMainForm::TBackground&) { return true; };
        QString note;
        {
            TAddressSpaceLimit limit(rlim_t(128) << 20);
            QVERIFY(limit.Set());
            form->PaintBox1->repaint();
            note = form->DrawNote();
            form->ExportAction->trigger();
        }
        QCOMPARE(note, QStringLiteral("Недостаточно памяти, чтобы нарисовать части"));
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(
            messages_[0].startsWith(QStringLiteral("Не удалось сохранить рисунок в файл \"%1\": "
                                                   "недостаточно памяти для рисунка ")
                                        .arg(picture)),
            qPrintable(messages_[0]));
        QVERIFY(!QFileInfo::exists(picture));
        messages_.clear();
        form->StepAction->trigger(); // the run goes on
        QCOMPARE(form->StepCount(), 1);
        form->PaintBox1->repaint();
        QCOMPARE(form->DrawNote(), QString());
        testing::TWindowSandbox::Close(form);
    }

    void aCycleWithoutMemoryStopsTheRunAndTheWindowGoesOn() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers reserve more address space than the limit leaves");
#endif
        box_.Write("settings.ini", "[Settings]\nEnergyPerCycle=2147483647\nMaxItemsCount=0\n");
        auto form = box_.NewForm(true);
        const QString file = box_.Write("cells.chr", kGrows);
        form->LoadChromosomeFile(file);
        QVERIFY(form->Task());
        {
            // Room for the window, not for an outline of a hundred million points.
            TAddressSpaceLimit limit(rlim_t(1) << 30);
            QVERIFY(limit.Set());
            for (int i = 0; i < 5 && form->Task(); ++i)
                form->StepAction->trigger();
        }
        QVERIFY(!form->Task());
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].startsWith("Недостаточно памяти для шага "),
                 qPrintable(messages_[0]));
        QVERIFY(form->PauseAction->isChecked());
        // Usable: the next load runs, and the settings are still saved at close.
        form->EnergyPerCycle = 20;
        form->LoadChromosomeFile(file);
        QVERIFY(form->Task());
        form->StepAction->trigger();
        QCOMPARE(form->StepCount(), 1);
        testing::TWindowSandbox::Close(form);
        QVERIFY(Contents(box_.Path("settings.ini")).find("EnergyPerCycle=20") != std::string::npos);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output is included below it.
QTEST_MAIN(WindowFilesTest)
#include "test_window_files.moc"
