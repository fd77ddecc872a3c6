// The window's keys as a user presses them: the window started with a file, activated, and
// every key sent where the keyboard would send it, to the widget holding the focus (or the
// active window when none does). Runs on a real X server with a window manager.
#include "plot/SeriesChart.h"
#include "ui/StartUp.h"
#include "ui/plot_f.h"
#include "window_sandbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

using namespace growsim;

namespace {

const char* const kTwo = "PART Stem {\nTHRESHOLD 30\nCHILD PART=Stem ANGLE=20\n"
                         "CHILD PART=Leaf\n}\nPART Leaf {\nTHRESHOLD 30\n}\n";

// Where a key pressed now would go.
QWidget* Keyboard() {
    if (QWidget* w = QApplication::focusWidget()) return w;
    return QApplication::activeWindow();
}

void Press(Qt::Key key) {
    QWidget* to = Keyboard();
    QVERIFY2(to, "no window has the keyboard");
    QTest::keyClick(to, key);
}

// Letters as a keyboard layout types them: Cyrillic too, as text with no key code.
void Type(const QString& text) {
    for (QChar c : text) {
        QWidget* to = Keyboard();
        QVERIFY2(to, "no window has the keyboard");
        if (c.unicode() < 128) {
            QTest::keyClick(to, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Cancels the dialogs left open, the topmost first, as long as `window` (their owner) stands.
void EndDialogs(QWidget* window) {
    if (auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        top->reject();
        QTimer::singleShot(100, window, [window] { EndDialogs(window); });
    }
}

// The chromosome the seed body grew from, as the box names it.
QString StartedFrom(const TMainForm& form) {
    if (!form.Task() || form.Task()->BodyCount() < 1) return {};
    const TChromosome* c = form.Task()->GetBody(0).Chromosome;
    return c ? form.ChromosomesComboBox->itemText(c->Index) : QString();
}

} // namespace

class WindowKeysTest : public testing::TWindowTest {
    Q_OBJECT

    // `growsim two.chr` as typed in a terminal: the window shown, its file loaded at start-up
    // and the window activated by the window manager.
    TMainForm& Started() {
        box_.Write("two.chr", kTwo);
        const TWindowCommandLine line =
            ParseWindowCommandLine({QStringLiteral("growsim"), QStringLiteral("two.chr")});
        QString error;
        form_ = StartWindow(line.Options, error);
        if (!form_) qFatal("the window did not start: %s", qPrintable(error));
        form_->ShowMessage = [this](const QString& text) { box_.messages << text; };
        (void)QTest::qWaitFor([&] { return form_->Task() != nullptr; }, 5000);
        PointAt(form_.get());
        if (!QTest::qWaitForWindowActive(form_.get())) qWarning("the window was not activated");
        QTest::qWait(50);
        return *form_;
    }
    // The pointer moved onto a window and the window activated, as the window manager (whose
    // focus follows the pointer) would: the keys go there, and nowhere else.
    static void PointAt(QWidget* window) {
        QCursor::setPos(window->mapToGlobal(window->rect().center()));
        window->activateWindow();
        QTest::qWait(20);
    }
    // The modal dialog that has just opened, the pointer on it and the keyboard in it; null
    // where none comes.
    static QWidget* OpenedDialog() {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }))
            return nullptr;
        QWidget* dialog = QApplication::activeModalWidget();
        PointAt(dialog);
        if (!QTest::qWaitFor([&] { return Keyboard() && Keyboard()->window() == dialog; }))
            return nullptr;
        return dialog;
    }
    // Pauses a run that Space started and says how far it went.
    static int Paused(TMainForm& f) {
        if (f.RunAction->isChecked()) f.PauseAction->trigger();
        return f.StepCount();
    }

private slots:
    void initTestCase() { SetUpTheApplication(); }
    void init() { Enter(); }
    void cleanup() { Leave(); }

    // growsim FILE, then Space, with no click: the run advances, and the box types no blank.
    void spaceRunsRightAfterTheFileLoads() {
        TMainForm& f = Started();
        QCOMPARE(f.StepCount(), 0);
        Press(Qt::Key_Space);
        QVERIFY(f.RunAction->isChecked());
        QTRY_VERIFY(f.StepCount() > 0);
        QCOMPARE(f.ChromosomesComboBox->currentText(), QString("STEM"));
        Press(Qt::Key_Space);
        QVERIFY(f.PauseAction->isChecked());
    }

    // Down, Up, Page keys and Home after the window is activated again (as after a dialog) go
    // to the picture, never the box: the run is not restarted from another chromosome.
    void arrowsAfterAnActivationRestartNothing() {
        TMainForm& f = Started();
        for (int i = 0; i < 3; ++i)
            f.StepAction->trigger();
        QMessageBox dialog(QMessageBox::Information, "growsim", "Сообщение", QMessageBox::Ok, &f);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        PointAt(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(Keyboard() && Keyboard()->window() == &dialog);
        Press(Qt::Key_Return); // OK, as a user would
        QTRY_VERIFY(!dialog.isVisible());
        QTRY_VERIFY(QApplication::activeWindow() == &f);
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End})
            Press(key);
        QCOMPARE(f.StepCount(), 3);
        QCOMPARE(StartedFrom(f), QString("STEM"));
        QCOMPARE(f.ChromosomesComboBox->currentText(), QString("STEM"));
    }

    // A name typed into the box starts nothing: not at Enter, not when the focus leaves the
    // box for another control. A choice from its list does.
    void aTypedNameStartsNothingAChoiceDoes() {
        TMainForm& f = Started();
        for (int i = 0; i < 3; ++i)
            f.StepAction->trigger();
        QComboBox* box = f.ChromosomesComboBox;
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(box->hasFocus());
        box->lineEdit()->selectAll();
        Type("l");
        QCOMPARE(box->lineEdit()->text(), QString("l")); // not completed to LEAF
        box->lineEdit()->selectAll();
        Type("LEAF");
        QCOMPARE(box->lineEdit()->text(), QString("LEAF")); // as the list has it
        Press(Qt::Key_Return);
        Press(Qt::Key_Enter);
        QCOMPARE(f.StepCount(), 3);
        QCOMPARE(StartedFrom(f), QString("STEM"));
        // Space runs and pauses from the box too, and types nothing into it.
        Press(Qt::Key_Space);
        QVERIFY(f.RunAction->isChecked());
        QTRY_VERIFY(f.StepCount() > 3);
        const int reached = Paused(f);
        QCOMPARE(box->lineEdit()->text(), QString("LEAF"));
        // The focus leaves the box at a click into the picture, which takes it: the typed
        // name is still only text.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(box->hasFocus());
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(f.PaintBox1->hasFocus());
        QCOMPARE(f.StepCount(), reached);
        QCOMPARE(StartedFrom(f), QString("STEM"));
        // The list, opened and chosen from with the keyboard, starts from the choice.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(box->hasFocus());
        Press(Qt::Key_F4);
        QTRY_VERIFY(box->view()->isVisible());
        QTRY_VERIFY(Keyboard() == box->view() || box->view()->isAncestorOf(Keyboard()));
        box->view()->setCurrentIndex(box->model()->index(1, 0));
        Press(Qt::Key_Return);
        QTRY_COMPARE(f.StepCount(), 0);
        QCOMPARE(StartedFrom(f), QString("LEAF"));
        // The choice made, the box gives the focus back: the next Up starts nothing more.
        f.StepAction->trigger();
        QTRY_VERIFY(!box->hasFocus());
        Press(Qt::Key_Up);
        QCOMPARE(f.StepCount(), 1);
        QCOMPARE(StartedFrom(f), QString("LEAF"));
    }

    // A body's tool tip, held up by the pointer resting on the body, follows the run.
    void aBodysToolTipFollowsTheRun() {
        TMainForm& f = Started();
        QCursor::setPos(f.PaintBox1->mapToGlobal(f.PaintBox1->rect().center()));
        QTRY_VERIFY(QToolTip::isVisible()); // the pointer rests: the tip comes
        const QString first = QToolTip::text();
        QVERIFY2(first.contains(QString::fromUtf8("Активная часть")), qPrintable(first));
        Press(Qt::Key_Space);
        QTRY_VERIFY(f.StepCount() > 5);
        Press(Qt::Key_Space);
        QVERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text() != first, qPrintable(QToolTip::text()));
    }

    // The settings as a user types into them: the value of the field with the focus is
    // selected at once, so that typing replaces it, the first time the dialog opens too; "-5"
    // in a field of at least 1 is the field's minimum.
    void typedSettingsReplaceTheValueAndStayInRange() {
        TMainForm& f = Started();
        const int threshold = f.DefThresholdEnergy;
        const int energy = f.EnergyPerCycle;
        QString typedInto;
        QTimer::singleShot(0, &f, [&] {
            QWidget* dialog = OpenedDialog();
            QVERIFY2(dialog, "no dialog took the keyboard");
            typedInto = Keyboard()->objectName();
            Type("7");
            Press(Qt::Key_Tab);
            Press(Qt::Key_Tab);
            Type("-5");
            QTimer::singleShot(300, &f, [&f] { EndDialogs(&f); }); // where Enter did not close it
            Press(Qt::Key_Return);
        });
        f.SettingsAction->trigger();
        QCOMPARE(typedInto, QString("DefThresholdSpinEdit"));
        QCOMPARE(f.DefThresholdEnergy, 7);
        QCOMPARE(f.EnergyPerCycle, 1);
        QVERIFY(threshold != 7 && energy != 1);
    }

    // The picture's size typed with the "х" of a Russian keyboard.
    void aPictureSizeTypedInCyrillic() {
        TMainForm& f = Started();
        const QString png = box_.Path("size.png");
        f.ChooseExportFile = [&] { return png; };
        QTimer::singleShot(0, &f, [&] {
            QWidget* dialog = OpenedDialog();
            QVERIFY2(dialog, "no dialog took the keyboard");
            if (auto* edit = qobject_cast<QLineEdit*>(Keyboard())) edit->selectAll();
            Type(QString::fromUtf8("300х200"));
            QTimer::singleShot(300, &f, [&f] { EndDialogs(&f); }); // where Enter did not close it
            Press(Qt::Key_Return);
        });
        f.ExportAction->trigger();
        QVERIFY2(box_.messages.isEmpty(), qPrintable(box_.messages.join("\n")));
        QCOMPARE(QImage(png).size(), QSize(300, 200));
    }

    // A followed file saved with a fault empties the plot, whose axes are drawn once while the
    // fault's message is open (the old ones are not left standing under it).
    void thePlotDrawsOneSetOfAxesUnderAMessage() {
        TMainForm& f = Started();
        f.WatchAction->trigger();
        QVERIFY(f.WatchAction->isChecked());
        QTest::keyClick(Keyboard(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(f.PlotForm));
        for (int i = 0; i < 8; ++i)
            f.StepAction->trigger();
        f.PlotForm->Redraw();
        auto axisTitles = [&] {
            int n = 0;
            for (QGraphicsItem* item : f.PlotForm->PlotView->scene()->items())
                if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && item->isVisible())
                    n += text->toPlainText() == QString::fromUtf8(kCycleAxisTitle);
            return n;
        };
        QTRY_COMPARE(axisTitles(), 1); // once the chart has laid itself out
        int under = -1;
        QEventLoop running; // the program's own loop, in which the reload comes
        f.ShowMessage = [&](const QString& text) {
            QMessageBox box(QMessageBox::Warning, "growsim", text, QMessageBox::Ok, &f);
            QTimer::singleShot(500, &box, [&] {
                under = axisTitles();
                box.reject();
            });
            box.exec();
            running.quit();
        };
        box_.Write("two.chr", "PART Stem {\nTHRESHOLD q\n}\n");
        QTimer::singleShot(5000, &running, &QEventLoop::quit);
        running.exec();
        QCOMPARE(under, 1);
    }

    // The plot opened from a main window at the screen's right edge stands whole on the
    // screen, frame and all.
    void thePlotOpensOnTheScreen() {
        TMainForm& f = Started();
        const QRect screen = f.screen()->availableGeometry();
        f.move(screen.right() - f.frameGeometry().width() - 10, screen.top() + 40);
        QTRY_VERIFY(f.windowHandle()->frameGeometry().right() > screen.right() - 40);
        QTest::keyClick(Keyboard(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(f.PlotForm));
        QTest::qWait(300); // the frame comes a little after the window
        const QRect plot = f.PlotForm->windowHandle()->frameGeometry();
        QVERIFY2(screen.contains(plot), qPrintable(QString("%1,%2 %3x%4")
                                                       .arg(plot.x())
                                                       .arg(plot.y())
                                                       .arg(plot.width())
                                                       .arg(plot.height())));
    }

    // The folder of the frames may be one yet to be made: its name typed into the folder
    // dialog and Enter pressed, the recording starts into it.
    void framesGoIntoAFolderTypedAsNew() {
        TMainForm& f = Started();
        f.AskRecordEvery = [](int&) { return true; };
        QTimer::singleShot(0, &f, [&] {
            QWidget* dialog = OpenedDialog();
            QVERIFY2(dialog, "no dialog took the keyboard");
            Type(QString::fromUtf8("новые кадры"));
            QTimer::singleShot(300, &f, [&f] { EndDialogs(&f); }); // where the name is refused
            Press(Qt::Key_Return);
        });
        f.RecordAction->trigger();
        QVERIFY(f.RecordAction->isChecked());
        QVERIFY(QFileInfo::exists(QString::fromUtf8("новые кадры/frame-000000.png")));
        f.RecordAction->trigger();
    }

    // A state saved under a name typed without ".gstate" onto a file of that name: asked
    // first, and "No" leaves the file as it was.
    void aStateNameWithoutItsExtensionAsksBeforeReplacing() {
        TMainForm& f = Started();
        box_.Write("run.gstate", "kept");
        QString asked;
        QTimer::singleShot(0, &f, [&] {
            QWidget* dialog = OpenedDialog();
            QVERIFY2(dialog, "no dialog took the keyboard");
            Type(box_.Path("run"));
            QTimer::singleShot(300, &f, [&asked, &f] {
                if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    asked = question->text();
                EndDialogs(&f);
            });
            Press(Qt::Key_Return);
        });
        f.SaveStateAction->trigger();
        QVERIFY2(asked.contains("run.gstate"), qPrintable(asked));
        QFile kept(box_.Path("run.gstate"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
    }
};

QTEST_MAIN(WindowKeysTest)
#include "test_window_keys.moc"
