/*
 * Drives a TMainForm through its actions, buttons, combo box and mouse, then checks the status
 * panels, the simulation behind Task() and the painted pixels. Chromosome text goes to a file
 * through Write(), loading that file builds the simulation, and a press of RunButton lets ticks
 * advance it. The tests call Timer1Timer() themselves, one call for one tick, so cycle counts can
 * be compared exactly. A tick before a load or while paused changes nothing, so a test that needs
 * progress has to load, press and tick in that order. Load failures are read back as texts from
 * messages_.
 */
#include "render/View.h"
#include "ui/main_f.h"
#include "ui/settings_f.h"
#include "window_sandbox.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

using namespace growsim;

namespace {

// File order fixes the combo box indexes the tests use: 0 is STEM, 1 LEAF, 2 ROOT, shown in
// capitals although written in mixed case here. Only Stem has a THRESHOLD, and timerTickRules
// depends on its value.
const char* const kThree = "; three kinds\nPART Stem {\nTHRESHOLD 21\n}\nPART Leaf {\n}\n"
                           "PART Root {\nCOLOR 10 20 30\n}\n";
// Divides into three pieces (and a remnant) whenever ripe: the body count jumps by three.
const char* const kBranching = "PART Cell {\nTHRESHOLD 3\nSPHERICAL 1\nCHILD PART=Cell\n"
                               "CHILD PART=Cell\nCHILD PART=Cell\n}\n";

} // namespace

// Qt Test finds the tests through the meta-object, so a new one must be a private slot. The
// helpers above the slots are not run as tests. The window, the sandbox folder and the collected
// messages (form_, box_, messages_) come from the base class.
class MainWindowTest : public testing::TWindowTest {
    Q_OBJECT

    TMainForm& Form() {
        // The window is made on first use and then kept, so repeated calls within a test give the
        // same form.
        if (!form_) form_ = box_.NewForm(true);
        return *form_;
    }
    // Puts the run switch into the running position as a click on RunButton would.
    void Press(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Uses form_ directly, so Form() must have been called earlier in the test. Converting to
    // RGB32 makes pixels comparable with qRgb() values whatever format the grab returns.
    QImage Picture() {
        return form_->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and around each data row
    // too, so rows do not share a window session.
    void init() { Enter(); }
    void cleanup() { Leave(); }

    void startUpState() {
        TMainForm& f = Form();
        QCOMPARE(f.windowTitle(), QString("MainForm"));
        // Odd panels hold values and even ones their captions, so before a load just the odd ones
        // are blank.
        for (int panel : {1, 3, 5, 7})
            QCOMPARE(f.PanelText(panel), QString());
        QCOMPARE(f.PanelText(0), QString("Шаг"));
        QCOMPARE(f.PanelText(6), QString("Файл"));
        QVERIFY(f.LoadFileAction->isEnabled());
        QVERIFY(f.SettingsAction->isEnabled());
        // These five act on a loaded simulation; successfulLoad() checks the same list the other
        // way round.
        for (QAction* a :
             {f.RunAction, f.PauseAction, f.ReStartAction, f.ZoomInAction, f.ZoomOutAction})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QCOMPARE(f.ChromosomesComboBox->count(), 0);
        QVERIFY(!f.ChromosomesComboBox->isEnabled());
        QVERIFY(f.PauseButton->isChecked());
        QVERIFY(!f.RunButton->isChecked());
        QVERIFY(!f.Task());
        // The tool bar in its order, with the Russian tips.
        QStringList order;
        for (QAction* a : f.ToolBar1->actions()) {
            // A separator is identified by its action's name, any other entry by the name of the
            // widget the tool bar shows for it.
            QWidget* w = f.ToolBar1->widgetForAction(a);
            order << (a->isSeparator() ? a->objectName() : w->objectName());
        }
        QCOMPARE(order,
                 QStringList({"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4",
                              "ToolButton5", "ToolButton9", "ToolButton10", "ToolButton8",
                              "ChromosomesComboBox", "ToolButton6", "RunButton", "PauseButton"}));
        QCOMPARE(f.LoadFileAction->toolTip(), QString("Загрузить"));
        QCOMPARE(f.ReStartAction->toolTip(), QString("Загрузить заново"));
        QCOMPARE(f.ChromosomesComboBox->toolTip(), QString("Начать с данной части"));
        QCOMPARE(f.ChromosomesComboBox->width(), 145);
        QCOMPARE(f.ImageList1.size(), 9);
        // No simulation: nothing is painted over the panel's face, not even the background.
        const QImage face = Picture();
        // The corner pixel stands for the panel's own face. White and the 235 grey are the
        // background colours of a drawn picture (see bodyBox below), so finding either here would
        // mean the background had been painted.
        const QRgb faceColour = face.pixel(0, 0);
        QVERIFY(faceColour != qRgb(255, 255, 255) && faceColour != qRgb(235, 235, 235));
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (face.pixel(x, y) != faceColour)
                    QFAIL(qPrintable(QString("pixel %1, %2").arg(x).arg(y)));
    }

    void successfulLoad() {
        TMainForm& f = Form();
        const QString file = Write("three.chr", kThree);
        // Replacing ChooseFile keeps the action from opening a dialog that would wait for a user.
        f.ChooseFile = [&] { return file; };
        f.LoadFileAction->trigger();
        QVERIFY(messages_.isEmpty());
        QVERIFY(f.Task());
        QCOMPARE(f.ChromosomesComboBox->count(), 3);
        QCOMPARE(f.ChromosomesComboBox->itemText(0), QString("STEM"));
        QCOMPARE(f.ChromosomesComboBox->itemText(2), QString("ROOT"));
        QCOMPARE(f.ChromosomesComboBox->currentIndex(), 0);
        QCOMPARE(f.PanelText(1), QString("0"));
        QCOMPARE(f.PanelText(3), QString("0")); // although the seed is drawn
        QCOMPARE(f.PanelText(5), QString("100.0%"));
        QCOMPARE(f.PanelText(7), file);
        QCOMPARE(f.Task()->BodyCount(), std::size_t(1));
        // Compares addresses, not contents: the body must point at the very chromosome object the
        // task holds.
        QCOMPARE(f.Task()->GetBody(0).Chromosome, &f.Task()->GetChromosome(0));
        for (QAction* a :
             {f.RunAction, f.PauseAction, f.ReStartAction, f.ZoomInAction, f.ZoomOutAction})
            QVERIFY(a->isEnabled());
        QVERIFY(f.PauseButton->isChecked()); // waits for the user
        // The seed is centred in the drawing area.
        const QImage picture = Picture();
        const int cx = f.PaintBox1->width() / 2, cy = f.PaintBox1->height() / 2;
        // STEM sets no COLOR, so this is the green a part gets without one.
        QCOMPARE(picture.pixel(cx, cy), qRgb(0, 128, 0));
        // The real dialog: "*.chr", extension chr, starting in the working folder.
        QFileDialog* dialog = f.OpenDialog();
        QCOMPARE(dialog->nameFilters(), QStringList({"*.chr", "Состояние (*.gstate)"}));
        QCOMPARE(dialog->defaultSuffix(), QString("chr"));
        // Canonical paths resolve "." and symbolic links, so two spellings of one folder compare
        // equal.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(box_.Path(".")).canonicalPath());
        // Cancelling the dialog changes nothing.
        f.ChooseFile = [] { return QString(); };
        f.LoadFileAction->trigger();
        QCOMPARE(f.PanelText(7), file);
        QVERIFY(f.Task());
    }

    void failedLoadLeavesTheWindowEmpty() {
        TMainForm& f = Form();
        // A good load and one tick come first, so the failed load has a simulation, a list and
        // panel texts to clear away.
        f.LoadChromosomeFile(Write("three.chr", kThree));
        Press(f.RunButton);
        f.Timer1Timer();
        QVERIFY(f.Task());
        f.LoadChromosomeFile(Write("bad.chr", "PART A {\nPART B {\n"));
        // One message carries three lines: the line number, the reason, and the offending source
        // line as written.
        QCOMPARE(messages_, QStringList({"Стр.2\nНайдено вложенное описание PART\nPART B {"}));
        QVERIFY(!f.Task());
        QCOMPARE(f.ChromosomesComboBox->count(), 0);
        QVERIFY(!f.ChromosomesComboBox->isEnabled());
        QVERIFY(!f.ReStartAction->isEnabled());
        for (int panel : {1, 3, 5, 7})
            QCOMPARE(f.PanelText(panel), QString());
        f.Timer1Timer(); // nothing to run
        // Emptied so that the count of one below covers just the missing file.
        messages_.clear();
        f.LoadChromosomeFile(box_.Path("missing.chr"));
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_[0].startsWith("Ошибка при чтении файла.\n"));
        QVERIFY(messages_[0].contains("missing.chr"));
        QVERIFY(!f.Task());
    }

    void theMessageBoxIsARealModalBox() {
        // Built without the sandbox, so ShowMessage is still the window's own and a real box
        // opens.
        auto fresh = std::make_unique<TMainForm>(); // with the window's own message box
        fresh->show();
        QString seen;
        // Must be armed before the load, because the modal box blocks LoadChromosomeFile() until
        // it is closed. The box's own event loop fires this timer, which reads the text and
        // accepts. Without accept() the test would hang; if no message box is active, seen stays
        // empty and the comparison fails.
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->text();
                box->accept();
            }
        });
        fresh->LoadChromosomeFile(Write("bad.chr", "FOO\n"));
        QCOMPARE(seen, QString("Стр.1\nНеизвестная команда\nFOO"));
        QVERIFY(!fresh->Task());
        // Silenced so that closing cannot bring up a box with nobody left to accept it.
        fresh->ShowMessage = [](const QString&) {};
        fresh->close();
    }

    void reloadRestartsFromTheFirstItem() {
        TMainForm& f = Form();
        const QString file = Write("three.chr", kThree);
        f.LoadChromosomeFile(file);
        // A selection by code starts nothing; the user's selection does.
        f.ChromosomesComboBox->setCurrentIndex(2);
        QCOMPARE(f.Task()->GetBody(0).Chromosome, &f.Task()->GetChromosome(0));
        // setCurrentIndex() does not emit activated(), which Qt keeps for the user's choice, so
        // the signal is sent by hand here.
        emit f.ChromosomesComboBox->activated(2);
        QCOMPARE(f.Task()->GetBody(0).Chromosome, &f.Task()->GetChromosome(2));
        // The file changes on disk: the reload reads it anew and starts from item 0.
        Write("three.chr", std::string(kThree) + "PART Extra {\n}\n");
        f.ReStartAction->trigger();
        QCOMPARE(f.ChromosomesComboBox->count(), 4);
        // The list stood at index 2 before the reload, so 0 shows that the selection was reset
        // too.
        QCOMPARE(f.ChromosomesComboBox->currentIndex(), 0);
        QCOMPARE(f.Task()->GetBody(0).Chromosome, &f.Task()->GetChromosome(0));
        QCOMPARE(f.PanelText(7), file);
        // Removed meanwhile: the reload fails and the window is empty.
        QFile::remove(file);
        f.ReStartAction->trigger();
        QVERIFY(!f.Task());
        QVERIFY(!f.ReStartAction->isEnabled());
        // Exactly one message also proves that the earlier, successful reload reported nothing.
        QCOMPARE(messages_.size(), 1);
    }

    void selectingWhileRunningRestartsWithoutPausing() {
        TMainForm& f = Form();
        f.LoadChromosomeFile(Write("three.chr", kThree));
        Press(f.RunButton);
        QVERIFY(f.RunButton->isChecked() && !f.PauseButton->isChecked());
        for (int i = 0; i < 5; ++i)
            f.Timer1Timer();
        // Steps, scale and offset are all moved off their starting values, so the zeros and 1.0
        // checked below can only come from the restart.
        f.ZoomInActionExecute();
        f.OffsetX = 40;
        QCOMPARE(f.StepCount(), 5);
        // The user picks ROOT with the keyboard.
        f.ChromosomesComboBox->setFocus();
        // On the closed list each key press moves the selection by one and counts as the user's
        // choice, so the run restarts from LEAF and then from ROOT.
        QTest::keyClick(f.ChromosomesComboBox, Qt::Key_Down);
        QTest::keyClick(f.ChromosomesComboBox, Qt::Key_Down);
        QCOMPARE(f.ChromosomesComboBox->currentIndex(), 2);
        QCOMPARE(f.Task()->BodyCount(), std::size_t(1));
        QCOMPARE(f.Task()->GetBody(0).Chromosome, &f.Task()->GetChromosome(2));
        QCOMPARE(f.StepCount(), 0);
        QCOMPARE(f.Scale, 1.0);
        QCOMPARE(f.OffsetX, 0);
        QCOMPARE(f.PanelText(1), QString("0"));
        QCOMPARE(f.PanelText(5), QString("100.0%"));
        QVERIFY(f.RunButton->isChecked());
        // A paused window ignores ticks, so a step counted here shows the run really goes on, not
        // just that the button looks pressed.
        f.Timer1Timer();
        QCOMPARE(f.StepCount(), 1);
    }

    void timerTickRules() {
        TMainForm& f = Form();
        f.Timer1Timer(); // no simulation
        f.LoadChromosomeFile(Write("three.chr", kThree));
        f.Timer1Timer(); // paused
        QCOMPARE(f.StepCount(), 0);
        QCOMPARE(f.PanelText(1), QString("0"));
        Press(f.RunButton);
        for (int i = 0; i < 27; ++i)
            f.Timer1Timer(); // STEM ripens in cycle 27 and stops
        QCOMPARE(f.StepCount(), 27);
        QCOMPARE(f.PanelText(1), QString("27"));
        QCOMPARE(f.PanelText(3), QString("1"));
        QVERIFY(!f.Task()->HasActive());
        // With no active body a tick adds no step, yet the switch stays on running; only the body
        // limit pauses by itself.
        f.Timer1Timer(); // idle: no active body
        QCOMPARE(f.StepCount(), 27);
        QVERIFY(f.RunButton->isChecked()); // the run does not switch to paused
    }

    void autoPauseAtTheBodyLimit() {
        TMainForm& f = Form();
        f.MaxItemsCount = 6;
        f.LoadChromosomeFile(Write("cells.chr", kBranching));
        Press(f.RunButton);
        std::size_t before = 0;
        int cycles = 0;
        // The cycle bound keeps a pause that never comes from hanging the test; the check after
        // the loop then fails.
        while (!f.PauseButton->isChecked() && cycles < 10000) {
            // Taken ahead of each tick, so after the loop it holds the count just before the tick
            // that paused.
            before = f.Task()->BodyCount();
            f.Timer1Timer();
            ++cycles;
        }
        QVERIFY(f.PauseButton->isChecked());
        QVERIFY(!f.RunButton->isChecked());
        const std::size_t count = f.Task()->BodyCount();
        QVERIFY(count >= 6);
        QVERIFY(before < 6);
        QVERIFY2(count > 6, "the count jumps past the limit in one cycle"); // 4 -> 7
        QCOMPARE(f.PanelText(3), QString::number(count));
        // At the limit each press of RunButton runs exactly one more cycle.
        for (int press = 1; press <= 3; ++press) {
            // Two ticks follow each press but one step is expected: the first runs a cycle, finds
            // the count still at the limit and pauses, and the second finds the window paused.
            const int steps = f.StepCount();
            Press(f.RunButton);
            f.Timer1Timer();
            f.Timer1Timer();
            QCOMPARE(f.StepCount(), steps + 1);
            QVERIFY(f.PauseButton->isChecked());
        }
    }

    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row.
    void pausesAtTheTickThatReachesTheLimit_data() {
        // kBranching grows 1 -> 4 -> 13 -> 40 bodies (every cell divides in the same cycle into
        // three and a remnant); each row: the limit and the count at which the run pauses.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("pausedAt");
        // A dividing cell adds three bodies and its remnant never divides again: 1 + 3 = 4, then
        // three cells give 4 + 9 = 13, then nine give 13 + 27 = 40. A limit of 5 is therefore
        // passed over from 4 and the run stops at 13.
        QTest::newRow("reached exactly") << 4 << 4;
        QTest::newRow("one more") << 5 << 13;
        QTest::newRow("the next exactly") << 13 << 13;
        QTest::newRow("one past") << 14 << 40;
    }
    void pausesAtTheTickThatReachesTheLimit() {
        QFETCH(int, limit);
        QFETCH(int, pausedAt);
        TMainForm& f = Form();
        f.MaxItemsCount = limit;
        f.LoadChromosomeFile(Write("cells.chr", kBranching));
        Press(f.RunButton);
        for (int tick = 0; tick < 10000 && !f.PauseButton->isChecked(); ++tick) {
            const int before = int(f.Task()->BodyCount());
            f.Timer1Timer();
            const int after = int(f.Task()->BodyCount());
            // Only the tick at which the count reaches the limit pauses.
            QCOMPARE(f.PauseButton->isChecked(), after >= limit);
            // A tick that starts at or above the limit would mean the pause came late.
            QVERIFY(before < limit);
        }
        // Every row's pausedAt is at least its limit, so a loop that ran out of ticks without
        // pausing fails here as well.
        QCOMPARE(int(f.Task()->BodyCount()), pausedAt);
    }

    // The zoom commands take the view's own steps (their texts are the view's, checked with
    // it), and the panel says the scale the picture is drawn at.
    void zoomSteps() {
        TMainForm& f = Form();
        f.LoadChromosomeFile(Write("three.chr", kThree));
        // A bare view is the reference: it gets the same commands as the window, and scale and
        // panel text must agree after each one.
        TView view;
        auto same = [&] {
            return f.Scale == view.Scale &&
                   f.PanelText(TMainForm::kZoomPanel).toStdString() == ZoomText(view.Scale);
        };
        QVERIFY(same());
        // Goes below the starting scale and then up again, six steps in and two out, which leaves
        // the window four steps in.
        for (bool in : {true, false, false, true, true, true, true, true}) {
            (in ? f.ZoomInAction : f.ZoomOutAction)->trigger();
            in ? view.ZoomIn() : view.ZoomOut();
            QVERIFY(same());
        }
        QVERIFY(f.Scale > 2.0);
        emit f.ChromosomesComboBox->activated(0);
        f.OffsetX = 101;
        f.ZoomInAction->trigger();
        // A zoom step rescales the offset along with the picture and keeps it whole, here 101 to
        // 121. Choosing an item first resets the scale, so the result does not depend on the steps
        // above.
        QCOMPARE(f.OffsetX, 121);
        // Far in and back out: the window keeps working and returns to where it was.
        for (int i = 0; i < 400; ++i)
            f.ZoomInAction->trigger();
        Picture();
        // One step more than the loop before, to undo the single zoom made for the offset check.
        // The scale is compared with a tolerance because hundreds of floating-point steps leave a
        // rounding error.
        for (int i = 0; i < 401; ++i)
            f.ZoomOutAction->trigger();
        QVERIFY(std::abs(f.Scale - 1.0) < 1e-9);
        QCOMPARE(f.PanelText(TMainForm::kZoomPanel), QString("100.0%"));
    }

    void dragMovesBodiesPixelForPixel() {
        TMainForm& f = Form();
        f.LoadChromosomeFile(Write("three.chr", kThree));
        for (int zoomSteps : {0, 3}) {
            // Choosing the item again resets scale and offset, so each round starts from a centred
            // seed.
            emit f.ChromosomesComboBox->activated(0);
            for (int i = 0; i < zoomSteps; ++i)
                f.ZoomInActionExecute();
            // Smallest rectangle around all pixels that are neither of the two background colours;
            // it stays empty if no body is drawn.
            auto bodyBox = [&](const QImage& img) {
                QRect box;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        QRgb p = img.pixel(x, y);
                        if (p != qRgb(255, 255, 255) && p != qRgb(235, 235, 235))
                            box |= QRect(x, y, 1, 1);
                    }
                return box;
            };
            const QRect before = bodyBox(Picture());
            QTest::mousePress(f.PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
            QCOMPARE(f.PaintBox1->cursor().shape(), Qt::SizeAllCursor);
            // The moves add up: (+10, -5) and then (+20, -5) make (30, -10). The release is at the
            // last point and adds nothing.
            QTest::mouseMove(f.PaintBox1, QPoint(110, 95));
            QTest::mouseMove(f.PaintBox1, QPoint(130, 90));
            QTest::mouseRelease(f.PaintBox1, Qt::LeftButton, {}, QPoint(130, 90));
            QCOMPARE(f.PaintBox1->cursor().shape(), Qt::ArrowCursor);
            QVERIFY(!f.Dragging);
            const QRect after = bodyBox(Picture());
            // The shift is the same in both rounds, since a drag is measured in screen pixels and
            // not scaled by the zoom.
            QCOMPARE(after, before.translated(30, -10));
            // Another button does not drag.
            QTest::mousePress(f.PaintBox1, Qt::RightButton, {}, QPoint(10, 10));
            QVERIFY(!f.Dragging);
            QTest::mouseRelease(f.PaintBox1, Qt::RightButton, {}, QPoint(10, 10));
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp, so the moc output has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
