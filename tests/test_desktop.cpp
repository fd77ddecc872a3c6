// The window program as a desktop program: its command line, the file it opens at start-up,
// where it keeps its settings, its icon, its language and its "О программе" box.
#include "common/Version.h"
#include "common/Workers.h"
#include "model/Tuning.h"
#include "state_digest.h"
#include "ui/StartUp.h"
#include "ui/StatusNote.h"
#include "ui/settings_f.h"
#include "window_sandbox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <pthread.h>
#include <unistd.h>
#include <vector>

using namespace growsim;

namespace {

// Stem comes first, so a start without a name must seed STEM, while Leaf has to be asked for. The
// tests expect the names back in capitals, however they are spelt here.
const char* const kTwo = "PART Stem {\nTHRESHOLD 30\nCHILD PART=Leaf\n}\nPART Leaf {\n}\n";

// Gives an empty string unless the colony is exactly one body, so comparing the result with a name
// also checks that the run is still at its seed. The name is looked up by the chromosome's Index,
// which relies on the combo box listing the chromosomes in that same order.
QString StartedChromosome(const TMainForm& form) {
    if (!form.Task() || form.Task()->BodyCount() != 1) return {};
    const TChromosome* c = form.Task()->GetBody(0).Chromosome;
    return c ? form.ChromosomesComboBox->itemText(c->Index) : QString();
}

// Runs the program itself with `arguments`: exit status, standard output, standard error.
struct TProgram {
    // Stays -1 when the program did not finish in time or ended by a crash, so neither can pass
    // for one of the exit codes the tests expect.
    int status = -1;
    QString out, err;
};
// Entries of `environment` have the form NAME=value and are laid over the test's own environment,
// replacing variables of the same name.
TProgram RunProgram(const QString& program, const QStringList& arguments,
                    const QStringList& environment) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign only, so a value may hold others. "DISPLAY=" gives the
    // variable an empty value; it does not remove it.
    for (const QString& e : environment)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    TProgram r;
    // False also when the program could not be started. The second wait, after the kill, lets the
    // process end before the QProcess is destroyed; the caller gets status -1 and no output.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
TProgram RunProgram(const QStringList& arguments, const QStringList& environment = {}) {
    return RunProgram(QStringLiteral(GROWSIM_WINDOW_BINARY), arguments, environment);
}

} // namespace

// Threads started until the system refuses one, each waiting until the object goes: the room
// a thread limit leaves, taken up.
struct TRoomTaken {
    // Holds only threads that really started, so the destructor can join every entry.
    std::vector<pthread_t> Threads;
    // Set once, in the destructor. Each thread keeps a pointer to this object, so it must stay at
    // one address until they are all joined.
    std::atomic<bool> Go{false};
    TRoomTaken() {
        pthread_t thread;
        // pthread_create reports a refusal by its return value, which simply ends the loop. The
        // bound of 256 ends it where no limit is in force.
        while (Threads.size() < 256 && pthread_create(&thread, nullptr, &Wait, this) == 0)
            Threads.push_back(thread);
    }
    ~TRoomTaken() {
        // The store has to come before the notification: wait(false) returns only once the value
        // is no longer false. A thread that reaches its wait late finds true and does not block.
        // The joins then keep Go alive until the last thread has read it.
        Go = true;
        Go.notify_all();
        for (pthread_t thread : Threads)
            pthread_join(thread, nullptr);
    }
    // Static because pthread_create takes a plain function pointer; the object arrives through the
    // argument instead.
    static void* Wait(void* self) {
        static_cast<TRoomTaken*>(self)->Go.wait(false);
        return nullptr;
    }
};

// Qt Test runs the private slots as tests, and a slot named with _data fills the table of rows for
// the slot it is named after. Started() follows the program's own path, from parsing the arguments
// to StartWindow, but within the test's process, so the form can be inspected. RunProgram() is for
// what only a separate process can show: exit codes and output streams.
class DesktopTest : public testing::TWindowTest {
    Q_OBJECT

    std::unique_ptr<TMainForm> Started(const QStringList& arguments) {
        // The parser expects the whole argument list, so a program name is put where the first
        // argument of main would stand.
        const TWindowCommandLine line =
            ParseWindowCommandLine(QStringList{QStringLiteral("growsim")} + arguments);
        // Only puts the reason in the test log; the start goes on with line.Options either way.
        if (!line.Run) qWarning("refused: %s", qPrintable(line.Error));
        QString error;
        auto form = StartWindow(line.Options, error);
        // A null form goes back as it is, before anything is set on it; the caller has to check.
        if (!form) return form;
        // Set after the window exists but before the queued load runs, so messages from loading
        // the file are collected in messages_ too.
        form->ShowMessage = [this](const QString& text) { messages_ << text; };
        return form;
    }
    // Lets the start-up load run: it is queued until the event loop turns.
    static void Settle() {
        // More than one turn, so that work queued during one can still run in the next.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

private slots:
    // Called once for the whole class, whereas init and cleanup go around every test function and,
    // in tests with a table, around every row.
    void initTestCase() { SetUpTheApplication(); }
    void init() { Enter(); }
    void cleanup() { Leave(); }

    // Rows with runs = true are checked against file, start, threads and settingsDir; refused rows
    // only against says, a fragment of the error. The columns a row does not use hold empty
    // fillers.
    void theCommandLineIsReadOrRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("settingsDir");
        QTest::addColumn<QString>("says");
        const QStringList none;
        // Pins the defaults: with no arguments the line is accepted and Threads is 0, which stands
        // for no number given.
        QTest::newRow("nothing") << none << true << ""
                                 << "" << 0 << ""
                                 << "";
        QTest::newRow("a file") << QStringList{"a.chr"} << true << "a.chr"
                                << "" << 0 << ""
                                << "";
        // Options may stand on either side of the file, and a value may follow as the next
        // argument or after an equals sign. The name "leaf" keeps its lower case here: the parser
        // hands it on as typed.
        QTest::newRow("all of it")
            << QStringList{"--threads", "3", "a.chr", "--start", "leaf", "--settings-dir=xdg"}
            << true << "a.chr"
            << "leaf" << 3 << "xdg"
            << "";
        // A single dash is accepted in place of two.
        QTest::newRow("one dash") << QStringList{"-start=LEAF", "a.chr"} << true << "a.chr"
                                  << "LEAF" << 0 << ""
                                  << "";
        QTest::newRow("unknown option") << QStringList{"--bogus", "a.chr"} << false << ""
                                        << "" << 0 << ""
                                        << "growsim: неизвестный параметр «--bogus»";
        QTest::newRow("two files") << QStringList{"a.chr", "b.chr"} << false << ""
                                   << "" << 0 << ""
                                   << "лишний параметр «b.chr»";
        QTest::newRow("start without a file") << QStringList{"--start", "LEAF"} << false << ""
                                              << "" << 0 << ""
                                              << "--start: не указан файл";
        // Zero is what Threads holds when the option is absent, so typing it is refused rather
        // than taken for the default.
        QTest::newRow("no threads") << QStringList{"--threads", "0"} << false << ""
                                    << "" << 0 << ""
                                    << "--threads: нужно целое число от 1, а не «0»";
        // The argument ends in a raw escape character. The message must spell it out as the four
        // characters \x1B, so that the control character itself is not printed to a terminal.
        QTest::newRow("threads not a number") << QStringList{"--threads", "x\x1b"} << false << ""
                                              << "" << 0 << ""
                                              << "а не «x\\x1B»";
        // An equals sign with nothing after it is an error, unlike leaving the option out, which
        // is accepted and leaves SettingsDir empty.
        QTest::newRow("empty settings folder") << QStringList{"--settings-dir="} << false << ""
                                               << "" << 0 << ""
                                               << "--settings-dir: пустой";
        QTest::newRow("a value missing") << QStringList{"--threads"} << false << ""
                                         << "" << 0 << ""
                                         << "--threads";
    }
    void theCommandLineIsReadOrRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, runs);
        const TWindowCommandLine line =
            ParseWindowCommandLine(QStringList{QStringLiteral("growsim")} + arguments);
        QCOMPARE(line.Run, runs);
        // Output must stay empty in both cases: none of these rows asks for help or the version,
        // and a refusal is reported through Error.
        QVERIFY(line.Output.isEmpty());
        if (runs) {
            QCOMPARE(line.ExitCode, 0);
            QVERIFY(line.Error.isEmpty());
            QTEST(line.Options.File, "file");
            QTEST(line.Options.Start, "start");
            QTEST(line.Options.Threads, "threads");
            QTEST(line.Options.SettingsDir, "settingsDir");
        } else {
            QFETCH(QString, says);
            QCOMPARE(line.ExitCode, 2);
            // The prefix is checked apart from the fragment, so most rows need not repeat it.
            QVERIFY2(line.Error.startsWith("growsim: ") && line.Error.contains(says),
                     qPrintable(line.Error));
            // The error must fit on one line, whatever the argument held.
            QVERIFY(!line.Error.contains('\n'));
        }
    }

    void helpAndVersionNeedNoDisplay() {
        // No display to connect to: --version and --help still answer, on standard output.
        const QStringList noDisplay{"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="};
        // With the xcb platform and an empty DISPLAY, creating a QApplication would abort the
        // process, so exit status 0 shows the answer was given without one.
        const TProgram version = RunProgram({"--version"}, noDisplay);
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("growsim %1\n").arg(kVersion));
        const TProgram help = RunProgram({"--help"}, noDisplay);
        QCOMPARE(help.status, 0);
        for (const char* option :
             {"--start", "--threads", "--settings-dir", "--lang", "--version", "xdg"})
            QVERIFY2(help.out.contains(option), option);
        // In the language asked for, wherever it stands.
        const TProgram english = RunProgram({"--help", "--lang", "en"}, noDisplay);
        // Here --lang follows --help, so the help may not be printed as soon as its option is met;
        // the rest of the line has to be read first.
        QCOMPARE(english.status, 0);
        QVERIFY2(english.out.startsWith("Usage: growsim [FILE.chr] [options]\n"),
                 qPrintable(english.out));
        QVERIFY2(english.out.contains("  --lang LANG          the window's language for this run: "
                                      "ru, en"),
                 qPrintable(english.out));
    }

    void aWrongCommandLineEndsBeforeAnyWindow() {
        const TProgram r = RunProgram({"--bogus"}, {"QT_QPA_PLATFORM=offscreen"});
        QCOMPARE(r.status, 2);
        // A refusal goes to standard error alone, leaving standard output empty for whoever reads
        // it.
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("growsim: неизвестный параметр «--bogus»; см. growsim --help\n"),
                 qPrintable(r.err));
        const TProgram english =
            RunProgram({"--lang=en", "--bogus"}, {"QT_QPA_PLATFORM=offscreen"});
        QCOMPARE(english.status, 2);
        QVERIFY2(english.err.contains("growsim: unknown option \"--bogus\"; see growsim --help\n"),
                 qPrintable(english.err));
        // A language that is not known cannot be used for its own error, so the message is
        // expected in Russian.
        const TProgram unknown = RunProgram({"--lang", "xx"}, {"QT_QPA_PLATFORM=offscreen"});
        QCOMPARE(unknown.status, 2);
        QVERIFY(unknown.out.isEmpty());
        QVERIFY2(unknown.err.contains("growsim: --lang: неизвестный язык «xx»; известны: ru, en\n"),
                 qPrintable(unknown.err));
    }

    // A want of memory in a handler that meets none on its own: the line, the message, exit 3;
    // not an abort.
    void aWantOfMemoryNoCommandMetEndsTheProgramWithStatus3() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers end a request past the largest allocation themselves");
#endif
        const TProgram r =
            RunProgram(QStringLiteral(GROWSIM_GIVES_UP_BINARY), {}, {"QT_QPA_PLATFORM=offscreen"});
        QCOMPARE(r.status, 3);
        // Qt may say things of its own there too.
        QCOMPARE(r.err.count(QStringLiteral("growsim:")), 1);
        QVERIFY2(r.err.contains(QStringLiteral("growsim: недостаточно памяти\n")),
                 qPrintable(r.err));
        // This text is compared whole because it stands alone on standard output, unlike the line
        // on standard error, which is only searched for.
        QCOMPARE(r.out,
                 QStringLiteral("Недостаточно памяти, чтобы продолжать: growsim закрывается.\n"));
    }

    void theFileOnTheCommandLineOpensSeeded() {
        const QString file = box_.Write("two.chr", kTwo);
        // Opened by its bare name and with "leaf" in small letters: the name must still find the
        // part written Leaf and listed as LEAF.
        auto form = Started({"two.chr", "--start", "leaf"});
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(!form->Task()); // not before the window is up
        Settle();
        QVERIFY(messages_.isEmpty());
        QCOMPARE(StartedChromosome(*form), QString("LEAF"));
        // The seed and the selection are checked separately, since the colony could start from one
        // chromosome while the box showed another.
        QCOMPARE(form->ChromosomesComboBox->currentText(), QString("LEAF"));
        // As Ctrl+O would: the absolute path, so that F5 finds it from anywhere.
        QCOMPARE(form->Panels[TMainForm::kFilePanel]->text(), file);
        QVERIFY(form->RunAction->isEnabled());
        testing::TWindowSandbox::Close(form);

        // The same file without --start must fall back to the first part, Stem.
        form = Started({"two.chr"});
        Settle();
        QCOMPARE(StartedChromosome(*form), QString("STEM"));
        testing::TWindowSandbox::Close(form);
    }

    // Started where the system lets it have fewer threads than asked (its own test runs it so,
    // tests/under_thread_limit.sh): the window opens, says so at the status bar's end, and runs
    // on the threads it has to the very bodies of one thread.
    void theWindowStartsAndRunsUnderAThreadLimit() {
        if (qEnvironmentVariableIsEmpty("GROWSIM_UNDER_THREAD_LIMIT"))
            QSKIP("run under a thread limit by the test window_under_thread_limit");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers start threads of their own, which the limit leaves no room for");
#endif
        box_.Write("two.chr", kTwo);
        // Runs the same colony for a given thread count and returns its digest with the status
        // note. Failures are passed back as values because QVERIFY returns without a value and so
        // cannot be used in this lambda: a missing window comes back as the note "no window",
        // which the comparisons below then show.
        auto run = [&](const QString& threads) {
            auto form = Started({"two.chr", "--threads", threads});
            if (!form) return std::make_pair(testing::TStateDigest{}, QString("no window"));
            // What else the user runs takes up the room the limit left, before the window is
            // first painted: it opens and runs all the same.
            std::optional<TRoomTaken> taken;
            // Only the limited run has its room taken; the one with a single thread is the
            // reference. The object is built in place in the optional, as its threads hold its
            // address.
            if (threads != "1") taken.emplace();
            Settle();
            // Growth on the threads down to the smallest colony.
            TTuning tuning = CurrentTuning();
            tuning.Threads = threads.toInt();
            // At zero even a single body is grown on the threads, so the comparison covers
            // parallel growth from the first tick.
            tuning.ParallelGrowthFrom = 0;
            TScopedTuning onThreads(tuning);
            form->RunAction->trigger();
            // The timer's handler is called directly, so the ticks do not wait for real time and
            // both runs get the same number of them.
            for (int tick = 0; tick < 60 && form->Task(); ++tick)
                form->Timer1Timer();
            (void)form->grab(); // the whole window painted, its tool bar too
            // The room is held up to the last paint and given back before the window closes. In
            // the run with one thread the optional is empty and this does nothing.
            taken.reset();
            // Note and digest are both read from the form, so they must be taken before it is
            // closed.
            const QString note = form->Note->Text();
            const testing::TStateDigest digest =
                form->Task() ? testing::DigestOf(*form->Task(), form->StepCount(), 0)
                             : testing::TStateDigest{};
            testing::TWindowSandbox::Close(form);
            return std::make_pair(digest, note);
        };
        const auto limited = run("8");
        // If all eight threads had started, the limit would not have been in force and the rest
        // would prove nothing about it.
        QVERIFY2(WorkerThreads() < 8, "the limit let every thread start");
        QCOMPARE(limited.second, QStringLiteral("Запущено потоков: %1 из 8; система не даёт "
                                                "больше. Результат от числа потоков не зависит.")
                                     .arg(WorkerThreads()));
        // The number of running threads was read above, before this run asks for one thread. With
        // a single thread nothing is refused, so the note must be empty.
        const auto one = run("1");
        QCOMPARE(one.second, QString());
        // Two runs that never stepped could have equal digests, so progress is checked before
        // equality.
        QVERIFY(limited.first.Cycle > 0);
        QVERIFY(limited.first == one.first);
        QVERIFY(messages_.isEmpty());
    }

    void anUnknownStartNameSaysSoAndStartsFromTheFirst() {
        box_.Write("two.chr", kTwo);
        auto form = Started({"two.chr", "--start", "Root"});
        Settle();
        // The message quotes the name as it was typed, and is a notice rather than a refusal: the
        // colony is seeded all the same.
        QCOMPARE(messages_, QStringList{"В файле нет хромосомы «Root»; начато с первой."});
        QCOMPARE(StartedChromosome(*form), QString("STEM"));
        testing::TWindowSandbox::Close(form);
    }

    // An empty reason marks the row whose file can be read but not parsed; its message has another
    // form and is compared whole.
    void aBadFileGivesTheUsualMessageAndAnEmptyWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.chr"
                                 << "нет такого файла";
        QTest::newRow("a folder") << "folder.chr"
                                  << "это каталог";
        QTest::newRow("unreadable") << "locked.chr"
                                    << "доступ";
        QTest::newRow("an error in it") << "bad.chr"
                                        << "";
    }
    void aBadFileGivesTheUsualMessageAndAnEmptyWindow() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // Every row sets up all the bad files and differs only in the one it opens; missing.chr is
        // deliberately never made.
        QDir().mkdir("folder.chr");
        box_.Write("bad.chr", "FOO\n");
        box_.Write("locked.chr", kTwo);
        // An empty set of permissions takes reading away from the owner too, which is what makes
        // the open fail.
        QFile::setPermissions("locked.chr", QFileDevice::Permissions());
        if (name == "locked.chr" && ::geteuid() == 0) QSKIP("root reads every file");
        auto form = Started({name});
        QVERIFY(form);
        Settle();
        QCOMPARE(messages_.size(), 1);
        if (reason.isEmpty()) {
            // The three parts are the line number, the error and the offending line itself, here
            // the file's first and only line, FOO.
            QCOMPARE(messages_[0], QString("Стр.1\nНеизвестная команда\nFOO"));
        } else {
            QVERIFY2(messages_[0].startsWith("Ошибка при чтении файла.\n"),
                     qPrintable(messages_[0]));
            QVERIFY2(messages_[0].contains(name) && messages_[0].contains(reason),
                     qPrintable(messages_[0]));
        }
        // A failed load must leave nothing half done: no colony and no chromosome in the list,
        // though the window itself stays open.
        QVERIFY(!form->Task());
        QVERIFY(form->isVisible());
        QCOMPARE(form->ChromosomesComboBox->count(), 0);
        testing::TWindowSandbox::Close(form);
    }

    void settingsLiveWhereTheCommandLineSays() {
        // xdg: $XDG_CONFIG_HOME/growsim, made when missing; the current folder stays clean.
        const QString config = box_.Path("config");
        // Set for this one call and removed straight after, so the calls below do not see it.
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        QString error;
        const std::string xdg = SettingsFolder("xdg", error);
        qunsetenv("XDG_CONFIG_HOME");
        // The folder comes back with a slash at its end, as it does in the cases below, so a file
        // name can be appended directly.
        QCOMPARE(QString::fromStdString(xdg), config + "/growsim/");
        QVERIFY(QFileInfo(config + "/growsim").isDir());
        QCOMPARE(QString::fromStdString(SettingsFolder("", error)), QDir::currentPath() + "/");
        QCOMPARE(QString::fromStdString(SettingsFolder("a/b", error)),
                 QDir::currentPath() + "/a/b/");
        // Neither a nor a/b existed before, so the parents are made as well.
        QVERIFY(QFileInfo("a/b").isDir());

        box_.Write("plain", "x");
        // A plain file in the folder's place gives an empty path, and the error names it. Nothing
        // can be made beneath a file either, as the next case checks.
        QVERIFY(SettingsFolder("plain", error).empty());
        QVERIFY2(error.contains("«plain»"), qPrintable(error));
        QVERIFY(SettingsFolder("plain/sub", error).empty());

        // The window reads and writes settings.ini there, and says so in its About box.
        box_.Write("a/b/settings.ini", "[Settings]\nEnergyPerCycle=33\n");
        auto form = Started({"--settings-dir", "a/b"});
        // The value 33 stands only in the file written above, so finding it in the form shows that
        // this file was read.
        QCOMPARE(form->EnergyPerCycle, 33);
        QVERIFY(form->AboutText().contains(QDir::currentPath() + "/a/b/settings.ini"));
        // Closed before the files are looked at, so that whatever the window saves on closing is
        // there. "Left=" was not in the file written above and must therefore come from the
        // window.
        testing::TWindowSandbox::Close(form);
        QVERIFY(!QFile::exists("settings.ini"));
        QFile written("a/b/settings.ini");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("Left="));
    }

    void theAboutBoxTellsNameVersionQtAndSettings() {
        auto form = box_.NewForm(true);
        QString seen, title;
        bool hasIcon = false;
        // Armed before the menu opens, because the box is modal and has to be read and accepted
        // while it is up. The timer at 0 ms picks the menu entry, and this one at 50 ms finds the
        // box that follows. If no box is up by then, `seen` stays empty and the wait below times
        // out.
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->text();
                title = box->windowTitle();
                hasIcon = !box->iconPixmap().isNull();
                box->accept();
            }
        });
        // From the drawing area's context menu, as a user reaches it.
        QMenu* menu = nullptr;
        QTimer::singleShot(0, [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (a->text() == "О программе") {
                    // Making the entry active and pressing Return goes through the menu's own key
                    // handling, instead of triggering the action behind its back.
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                form->PaintBox1->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(form->PaintBox1, &event);
        // Keeps the event loop turning for up to five seconds, until the timer has copied the
        // box's text.
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 5000);
        QCOMPARE(title, QString("О программе"));
        const QStringList lines = seen.split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("growsim %1").arg(kVersion));
        // qVersion() is the Qt in use at run time, which may differ from the one the program was
        // built with.
        QCOMPARE(lines[2], QStringLiteral("Qt %1").arg(qVersion()));
        QCOMPARE(lines[3], "Настройки: " + QString::fromStdString(form->SettingsPath()));
        QCOMPARE(lines[4], QStringLiteral("Язык: русский"));
        QVERIFY(hasIcon);
        testing::TWindowSandbox::Close(form);
    }

    void everyWindowHasTheProgramsIconAndQtSpeaksRussian() {
        auto form = box_.NewForm(false);
        for (const QWidget* w :
             {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->SettingsForm)}) {
            const QIcon icon = w->windowIcon();
            QVERIFY(!icon.isNull());
            // The smallest and the largest size are asked for by name, so both must be among the
            // icon's own sizes.
            QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
            QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        }
        // The icon is the program's own drawing, not an empty square.
        const QImage image = form->windowIcon().pixmap(48, 48).toImage();
        // The centre pixel of the 48 by 48 picture: an icon that failed to draw would be fully
        // transparent there, with alpha 0.
        QVERIFY(image.pixelColor(24, 24).alpha() > 0);
        QCOMPARE(QApplication::desktopFileName(), QString("growsim"));
        // Qt's standard buttons, as its dialogs show them.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
        testing::TWindowSandbox::Close(form);
    }
};

// Supplies main() together with the application object the widgets need. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
