// The pinned runs through the window: loaded as a user loads them, started from the chosen
// chromosome, run by the window's own timer, and compared at every pinned cycle count.
#include "common/Workers.h"
#include "model/Tuning.h"
#include "pinned_runs.h"
#include "ui/main_f.h"
#include "window_sandbox.h"

#include <QComboBox>
#include <QEventLoop>
#include <QTest>
#include <cstdlib>
#include <limits>

using namespace growsim;
using namespace growsim::testing;

class PinnedWindowTest : public TWindowTest {
    Q_OBJECT

private slots:
    // GROWSIM_TEST_THREADS: grow on that many threads, down to the smallest colony.
    void initTestCase() {
        if (const char* threads = std::getenv("GROWSIM_TEST_THREADS")) {
            SetTuning(TTuning::OnThreads(std::atoi(threads)));
        }
    }
    void init() { Enter(); }
    void cleanup() { Leave(); }

    void theWindowsTicksReachThePinnedDigests_data() {
        QTest::addColumn<int>("run");
        for (std::size_t i = 0; i < PinnedRuns().size(); ++i)
            QTest::newRow(PinnedRuns()[i].Name.c_str()) << int(i);
    }
    void theWindowsTicksReachThePinnedDigests() {
        QFETCH(int, run);
        const TPinnedRun& r = PinnedRuns()[std::size_t(run)];
        const auto pins = ReadPins(r);
        QVERIFY2(pins && !pins->empty(), r.PinPath().c_str());

        // Not shown: painting reads the model and never changes it, and costs most of a tick.
        std::unique_ptr<TMainForm> form = box_.NewForm(false);
        TMainForm& f = *form;
        f.EnergyPerCycle = r.Energy;
        f.MaxItemsCount = std::numeric_limits<std::int32_t>::max();
        ProcessRandom().RandomState = 0; // the window's generator, as at the program's start
        f.LoadChromosomeFile(QString::fromStdString(r.Path()));
        QVERIFY(f.Task());
        const int start = int(StartIndex(r));
        if (start != 0) {
            f.ChromosomesComboBox->setCurrentIndex(start);
            emit f.ChromosomesComboBox->activated(start); // as a choice from the list
        }

        // Looked at right after each tick's own handler, while the window is at that cycle.
        std::size_t next = 0;
        QEventLoop loop; // runs the ticks without the pauses of QTest::qWait
        QStringList differences;
        connect(f.Timer1, &QTimer::timeout, &f, [&] {
            while (next < pins->size() && (*pins)[next].Digest.Cycle == f.StepCount()) {
                const TStateDigest got =
                    DigestOf(*f.Task(), f.StepCount(), ProcessRandom().RandomState);
                const std::string d = Difference(r, (*pins)[next], got);
                if (!d.empty()) differences << QString::fromStdString(d);
                ++next;
            }
            if (next == pins->size()) {
                f.PauseButton->click();
                loop.quit();
            }
        });
        f.SetTimerInterval(1);
        QTest::mouseClick(f.RunButton, Qt::LeftButton);
        QVERIFY(f.RunButton->isChecked());
        QTimer::singleShot(90000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY2(next == pins->size(), "the pinned cycle counts were not reached in time");
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
        QCOMPARE(f.StepCount(), pins->back().Digest.Cycle);
        TWindowSandbox::Close(form);
    }
};

QTEST_MAIN(PinnedWindowTest)
#include "test_pinned_window.moc"
