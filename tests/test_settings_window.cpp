/*
 * Drives the main window and its settings dialog with Qt Test and follows the settings on their
 * way: from settings.ini into the form when it is created, into the dialog's fields when that
 * opens, back on OK, and to the file when the window closes. A test that needs stored values
 * writes the file before it opens the form. SettingsActionExecute blocks while the dialog is
 * modal, so the clicks and keys are queued with WhileShowing just before it. Stored values may lie
 * outside the dialog's ranges, and several tests follow one until OK replaces it.
 */
#include "common/IniFile.h"
#include "ui/main_f.h"
#include "ui/settings_f.h"
#include "window_sandbox.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using namespace growsim;

namespace {

// Reads in binary, so that line ends are compared byte for byte. A file that can't be opened gives
// an empty string, not an error.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `act` on the dialog once it is showing, from inside its modal loop.
void WhileShowing(std::function<void()> act) {
    // The zero timer fires in the next event loop to run, which is the dialog's own if
    // SettingsActionExecute follows at once. `act` has to close the dialog, or that call does not
    // return. If no modal widget is up when the timer fires, `act` is skipped without a word, so
    // the results are worth checking after the dialog too. The callbacks capture the test's locals
    // by reference and must run before the test ends.
    QTimer::singleShot(0, [act] {
        if (QApplication::activeModalWidget()) act();
    });
}

} // namespace

class SettingsWindowTest : public testing::TWindowTest {
    Q_OBJECT

    void WriteSettings(const std::string& text) { box_.Write("settings.ini", text); }
    // The form holds the stored settings when this returns, so WriteSettings has to come first.
    std::unique_ptr<TMainForm> Open() { return box_.NewForm(false); }
    QString Chr(const std::string& text) { return box_.Write("k.chr", text); }

private slots:
    // Qt Test calls init before each test slot and cleanup after it, also when the slot failed.
    void init() { Enter(); }
    void cleanup() { Leave(); }

    void noSettingsFileGivesTheDefaultsAndClosingWritesThemAll() {
        auto f = Open();
        QCOMPARE(f->size(), QSize(509, 404));
        QCOMPARE(f->InActiveColor, TColor(8421504));
        QCOMPARE(f->DefActiveColor, TColor(32768));
        QCOMPARE(f->DefThresholdEnergy, 20);
        QCOMPARE(f->MaxItemsCount, 100);
        QCOMPARE(f->EnergyPerCycle, 20);
        QCOMPARE(f->TimerFreq, 50);
        QCOMPARE(f->Timer1->interval(), 50);
        QVERIFY(f->Timer1->isActive());
        QVERIFY(!f->ShowDirection && !f->UseWire && !f->StartMaximized);
        QCOMPARE(QString::fromStdString(f->WorkDir), QDir::currentPath() + "/");
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        const QRect screen = f->screen()->geometry();
        const QRect frame = f->frameGeometry();
        // Centred, in whole pixels: a frame 509 wide on a screen 800 wide starts at 291 / 2 = 145.
        // The max keeps a frame larger than the screen at the screen's edge instead of beyond it.
        QCOMPARE(frame.x(), screen.x() + std::max(0, (screen.width() - frame.width()) / 2));
        QCOMPARE(frame.y(), screen.y() + std::max(0, (screen.height() - frame.height()) / 2));
        // Taken while the window is still up: Left and Top in the file are compared with it after
        // the close.
        const QPoint at = f->pos();
        f->close();
        QVERIFY(messages_.isEmpty());
        const std::string expected =
            "[MainForm]\nMaximized=0\nWidth=509\nHeight=404\nLeft=" + std::to_string(at.x()) +
            "\nTop=" + std::to_string(at.y()) +
            "\n\n[Settings]\nInActiveColor=8421504\nDefActiveColor=32768\nDefThresholdEnergy=20\n"
            "MaxItemsCount=100\nEnergyPerCycle=20\nTimerFreq=50\nShowDirection=0\nUseWire=0\n"
            "\n[PlotForm]\nVisible=0\nLogScale=0\n\n[Watch]\nEnabled=0\n";
        // The whole text is compared, so the order of sections and keys, the blank lines between
        // sections and the 0 and 1 for booleans are all fixed by this test.
        QCOMPARE(ReadFile(box_.Path("settings.ini")), expected);
    }

    void storedValuesAreReadAndWrittenBackInPlace() {
        // Section and key names differ in case from those the form writes, and must still be
        // found. $1F4 and 0x1F4 are both hexadecimal for 256 + 240 + 4 = 500.
        WriteSettings("; mine\n[mainform]\nwidth=600\nHeight=$1F4\n[Settings]\nTimerFreq=0x1F4\n"
                      "ShowDirection=yes\nUseWire=7\nColour=unknown key\n");
        auto f = Open();
        QCOMPARE(f->size(), QSize(600, 500));
        QCOMPARE(f->TimerFreq, 500);
        QVERIFY(!f->ShowDirection); // "yes" is no integer: the default
        QVERIFY(f->UseWire);
        f->close();
        const std::string text = ReadFile(box_.Path("settings.ini"));
        // rfind from position 0 tests for a prefix: the comment line and the spelling of the names
        // stay, while the hexadecimal height comes back as decimal 500.
        QVERIFY(text.rfind("; mine\n[mainform]\nwidth=600\nHeight=500\n", 0) == 0);
        // The 7 was read as true and is written as 1. A key the form does not know keeps its place
        // and its value.
        QVERIFY(text.find("TimerFreq=500\nShowDirection=0\nUseWire=1\nColour=unknown key\n") !=
                std::string::npos);
    }

    void maximisedOnTheFirstActivationOnly() {
        WriteSettings("[MainForm]\nMaximized=1\nWidth=520\nHeight=410\n");
        auto f = Open();
        QVERIFY(f->StartMaximized);
        QVERIFY(!f->isMaximized()); // created at the stored size
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // Asks the window system for the activation and also sets it within Qt, then waits, since
        // the activation may arrive later.
        auto activate = [](QWidget* w) {
            w->activateWindow();
            QApplication::setActiveWindow(w);
            return QTest::qWaitForWindowActive(w);
        };
        QVERIFY(activate(f.get()));
        QTRY_VERIFY(f->isMaximized());
        // The flag is used up by the first activation, which is why later ones leave the window's
        // state alone.
        QVERIFY(!f->StartMaximized);
        // Back to normal size, or a second maximising could not be told from the first.
        f->showNormal();
        QTRY_VERIFY(!f->isMaximized());
        // A later activation (after another window had the focus) leaves it alone.
        QWidget other;
        other.show();
        QVERIFY(activate(&other));
        QVERIFY(activate(f.get()));
        // Gives a late maximise time to arrive. QTRY_VERIFY would not do here, as it passes as
        // soon as the condition holds once.
        QTest::qWait(20);
        QVERIFY(!f->isMaximized());
        f->showMaximized();
        QVERIFY(f->isMaximized());
        f->close();
        // Closed while maximised, the form stores the flag together with its normal size, 520 by
        // 410, not the size it filled on the screen.
        TIniFile ini(box_.Path("settings.ini").toStdString());
        QVERIFY(ini.ReadBool("MainForm", "Maximized", false));
        QCOMPARE(ini.ReadInteger("MainForm", "Width", 0), 520);
        QCOMPARE(ini.ReadInteger("MainForm", "Height", 0), 410);
    }

    void theBodyLimitAndTheDialog() {
        // Below the dialog's minimum of 100, so the form's value and the one the dialog shows
        // differ until OK.
        WriteSettings("[Settings]\nMaxItemsCount=1\n");
        auto f = Open();
        f->show();
        QCOMPARE(f->MaxItemsCount, 1); // used as it is until the dialog is confirmed
        f->LoadChromosomeFile(box_.Write("one.chr", "PART Cell {\nTHRESHOLD 3\n}\n"));
        QCOMPARE(f->RunNote(), QString("Предел числа частей достигнут: 1")); // the seed is one
        TSettingsForm& d = *f->SettingsForm;
        WhileShowing([&] {
            QCOMPARE(d.MaxItemsCountSpinEdit->value(), 100); // brought into the field's range
            d.CancelButton->click();
        });
        f->SettingsActionExecute();
        // Cancel drops the value the field was brought to: the form still has 1, not 100.
        QCOMPARE(f->MaxItemsCount, 1);
        WhileShowing([&] { QTest::keyClick(&d, Qt::Key_Return); }); // Ok is the default button
        f->SettingsActionExecute();
        // OK takes over what the fields show, even if the user touched none of them, so 1 becomes
        // 100.
        QCOMPARE(f->MaxItemsCount, 100);
        QCOMPARE(f->RunNote(), QString()); // the limit confirmed holds at once
        f->close();
        QCOMPARE(TIniFile(box_.Path("settings.ini").toStdString())
                     .ReadInteger("Settings", "MaxItemsCount", 0),
                 100);
    }

    void aTypedValueIsBroughtIntoTheRangeWhenTheFieldIsLeft() {
        auto f = Open();
        f->show();
        TSettingsForm& d = *f->SettingsForm;
        // Typed, not set: past the maximum, past it by far, below the minimum.
        const struct {
            QSpinBox* field;
            const char* typed;
            // What the field holds once it is left: 1500 goes to the maximum of 1000, 99999999999
            // does too although it does not fit a 32-bit int, and 0 goes to the minimum of 1.
            int kept;
        } cases[] = {
            {d.DefThresholdSpinEdit, "1500", 1000},
            {d.TimerFreqSpinEdit, "99999999999", 1000},
            {d.EnergyPerCycleSpinEdit, "0", 1},
        };
        // Not a number: the keys are refused and the field keeps its value.
        QString notNumber;
        // Outside the field's range, so a callback that never ran can't pass for a kept value.
        int notNumberValue = -1;
        QStringList texts;
        QList<int> kept;
        // The loop and the step after it only collect. The comparisons wait until the dialog is
        // closed, because a failing QCOMPARE returns from the function it stands in, here the
        // lambda, and would skip the keys that close the dialog.
        WhileShowing([&] {
            QApplication::setActiveWindow(&d); // focus moves only in the active window
            (void)QTest::qWaitForWindowActive(&d);
            for (const auto& c : cases) {
                c.field->setFocus();
                // With all of it selected, the typed keys replace the old text instead of adding
                // to it.
                c.field->selectAll();
                QTest::keyClicks(c.field, c.typed);
                texts << c.field->text(); // every key was taken
                d.OkButton->setFocus();   // the field is left
                kept << c.field->value();
            }
            // The loop above left 1000 in this field, so that is the text and the value expected
            // after the refused letters.
            d.TimerFreqSpinEdit->setFocus();
            d.TimerFreqSpinEdit->selectAll();
            QTest::keyClicks(d.TimerFreqSpinEdit, "abc");
            notNumber = d.TimerFreqSpinEdit->text();
            d.OkButton->setFocus();
            notNumberValue = d.TimerFreqSpinEdit->value();
            // Enter in a field reads it too, then confirms the dialog (OK is its default).
            d.MaxItemsCountSpinEdit->setFocus();
            d.MaxItemsCountSpinEdit->selectAll();
            // Above the maximum of 99999. The focus is still in the field when Enter comes, so the
            // value must be brought into range before the dialog hands it over.
            QTest::keyClicks(d.MaxItemsCountSpinEdit, "500000");
            QTest::keyClick(d.MaxItemsCountSpinEdit, Qt::Key_Return);
        });
        // Returns after the dialog has closed, so the lists are filled from here on.
        f->SettingsActionExecute();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // value() gives an empty default for a missing entry, so a callback that stopped early
            // shows as a failed comparison, not as an index out of range.
            QCOMPARE(texts.value(int(i)), QString(cases[i].typed));
            QCOMPARE(kept.value(int(i)), cases[i].kept);
        }
        QCOMPARE(f->DefThresholdEnergy, 1000);
        QCOMPARE(f->TimerFreq, 1000);
        QCOMPARE(f->EnergyPerCycle, 1);
        QCOMPARE(f->MaxItemsCount, 99999);
        QCOMPARE(notNumber, QString("1000"));
        QCOMPARE(notNumberValue, 1000);
        f->ShowMessage = [](const QString&) {};
        f->close();
    }

    void theDialogOpensCentredThenWhereItWasAndOkRepaints() {
        auto f = Open();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->LoadChromosomeFile(box_.Write("cells.chr", "PART Cell {\nTHRESHOLD 9\n}\n"));
        for (int i = 0; i < 5; ++i)
            f->StepAction->trigger();
        // The drawing without wire mode, to be compared with the one after OK.
        const QImage before = f->PaintBox1->grab().toImage();
        TSettingsForm& d = *f->SettingsForm;
        // Paint events that reach the drawing area.
        int painted = 0;
        // Counts and returns false, so the paint event still reaches the widget and the drawing
        // takes place.
        struct TCount : QObject {
            int& n;
            explicit TCount(int& count) : n(count) {}
            bool eventFilter(QObject*, QEvent* e) override {
                n += e->type() == QEvent::Paint;
                return false;
            }
        } count(painted);
        f->PaintBox1->installEventFilter(&count);
        QPoint first, second;
        QWidget* focused = nullptr;
        WhileShowing([&] {
            QApplication::setActiveWindow(&d);
            (void)QTest::qWaitForWindowActive(&d);
            focused = QApplication::focusWidget();
            // Read before the move below, so it is the place where the dialog opened.
            first = d.frameGeometry().center();
            d.move(d.pos() + QPoint(37, 23)); // the user moves it
            d.WireModeCheckBox->click();      // a setting that changes the drawing
            // Delivers the paints caused by moving the dialog and by the check box. The count then
            // starts from zero, and what it holds later comes from OK.
            QApplication::processEvents();
            painted = 0;
            d.OkButton->click();
        });
        f->SettingsActionExecute();
        // Paints asked for with update() are posted, so they are delivered here before the count
        // is looked at.
        QApplication::processEvents();
        // The first field has the focus; the dialog sat over the middle of the window.
        QVERIFY(focused && (focused == d.DefThresholdSpinEdit ||
                            focused->parentWidget() == d.DefThresholdSpinEdit));
        const QPoint middle = f->frameGeometry().center();
        // Two pixels of tolerance over both axes together, as halving odd sizes rounds.
        QVERIFY2((first - middle).manhattanLength() <= 2, qPrintable(QString("%1,%2 against %3,%4")
                                                                         .arg(first.x())
                                                                         .arg(first.y())
                                                                         .arg(middle.x())
                                                                         .arg(middle.y())));
        // OK repaints at once, in wire mode.
        QVERIFY(f->UseWire);
        QVERIFY(painted > 0);
        QVERIFY(f->PaintBox1->grab().toImage() != before);
        // The second time it opens where the user left it.
        WhileShowing([&] {
            second = d.frameGeometry().center();
            d.CancelButton->click();
        });
        f->SettingsActionExecute();
        // Both points are frame centres, so they differ by exactly the user's move of 37 and 23.
        QCOMPARE(second, first + QPoint(37, 23));
        f->ShowMessage = [](const QString&) {};
        f->close();
    }

    void pausesAtAStoredLimitBelowTheDialogsRange() {
        WriteSettings("[Settings]\nMaxItemsCount=5\nEnergyPerCycle=60\n");
        auto f = Open();
        f->show();
        f->LoadChromosomeFile(Chr("PART C {\nTHRESHOLD 3\nCHILD PART=C\nCHILD PART=C\n}\n"));
        QTest::mouseClick(f->RunButton, Qt::LeftButton);
        // Calls the timer's handler directly instead of waiting for ticks. The bound of 5000 ends
        // the loop if the form never presses its own pause button.
        for (int i = 0; i < 5000 && !f->PauseButton->isChecked(); ++i)
            f->Timer1Timer();
        QVERIFY(f->PauseButton->isChecked());
        // At least 5, not exactly: one step can add more than one body, since a part here divides
        // into two.
        QVERIFY(f->Task()->BodyCount() >= 5);
        f->close();
    }

    void aTimerOfZeroDoesNotTickUntilConfirmed() {
        WriteSettings("[Settings]\nTimerFreq=0\n");
        auto f = Open();
        f->show();
        f->LoadChromosomeFile(Chr("PART A {\n}\n"));
        QTest::mouseClick(f->RunButton, Qt::LeftButton);
        // Run was pressed, yet the timer stays off. A QTimer with interval 0 would fire on every
        // pass of the event loop.
        QVERIFY(!f->Timer1->isActive());
        QTest::qWait(60);
        QCOMPARE(f->StepCount(), 0);
        WhileShowing([&] {
            // The stored 0 shows as the field's minimum of 1, and OK makes that the form's value.
            QCOMPARE(f->SettingsForm->TimerFreqSpinEdit->value(), 1);
            f->SettingsForm->OkButton->click();
        });
        f->SettingsActionExecute();
        QCOMPARE(f->TimerFreq, 1);
        QVERIFY(f->Timer1->isActive());
        // Run is not pressed again: the run asked for earlier starts once the interval is valid.
        QTRY_VERIFY(f->StepCount() > 0);
        f->close();
    }

    void cancelledColourChangesAreLost() {
        auto f = Open();
        f->show();
        TSettingsForm& d = *f->SettingsForm;
        // Stands in for the colour dialog: it sets the colour and returns true, as a confirmed
        // choice does.
        d.InActiveColorFrame->ChooseColor = [](TColor& c) {
            c = MakeRGB(200, 10, 10);
            return true;
        };
        WhileShowing([&] {
            d.InActiveColorFrame->PaintBox1Click();
            QCOMPARE(d.InActiveColorFrame->SelectedColor, MakeRGB(200, 10, 10));
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        f->SettingsActionExecute();
        QCOMPARE(f->InActiveColor, TColor(8421504));
        WhileShowing([&] {
            // The same dialog object is shown again, so opening it must refill the swatch from the
            // form, or the cancelled colour would still be there.
            QCOMPARE(d.InActiveColorFrame->SelectedColor, TColor(8421504));
            d.reject();
        });
        f->SettingsActionExecute();
        f->close();
    }

    void aNewDefaultColourAppliesAtTheNextLoadOnly() {
        auto f = Open();
        f->show();
        const QString file = Chr("PART A {\n}\n");
        f->LoadChromosomeFile(file);
        TSettingsForm& d = *f->SettingsForm;
        d.DefActiveColorFrame->ChooseColor = [](TColor& c) {
            c = MakeRGB(1, 2, 3);
            return true;
        };
        WhileShowing([&] {
            d.DefActiveColorFrame->PaintBox1Click();
            d.OkButton->click();
        });
        f->SettingsActionExecute();
        QCOMPARE(f->DefActiveColor, MakeRGB(1, 2, 3));
        // The file names no colour, so the chromosome took the default in force when it was
        // loaded, and OK does not recolour it.
        QCOMPARE(f->Task()->GetChromosome(0).Color, TColor(32768));
        // Restarting applies the defaults anew, without the file being opened by hand.
        f->ReStartActionExecute();
        QCOMPARE(f->Task()->GetChromosome(0).Color, MakeRGB(1, 2, 3));
        f->close();
    }

    void theDialogsLayout() {
        auto f = Open();
        TSettingsForm& d = *f->SettingsForm;
        QCOMPARE(d.windowTitle(), QString("SettingsForm"));
        QCOMPARE(d.size(), QSize(375, 249));
        // Equal minimum and maximum sizes mean the user can't resize the dialog.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        struct Place {
            QWidget* w;
            QRect r;
        };
        // geometry() is relative to the widget's parent, so these are not all positions within the
        // dialog.
        for (const Place& p :
             {Place{d.GroupBox1, {4, 4, 133, 53}}, Place{d.InActiveColorFrame, {64, 16, 61, 29}},
              Place{d.GroupBox3, {140, 4, 233, 137}}, Place{d.Label5, {8, 28, 149, 13}},
              Place{d.TimerFreqSpinEdit, {160, 96, 65, 22}},
              Place{d.WireModeCheckBox, {8, 44, 349, 17}}, Place{d.OkButton, {296, 220, 75, 25}},
              Place{d.CancelButton, {208, 220, 75, 25}}})
            QCOMPARE(p.w->geometry(), p.r);
        QCOMPARE(d.GroupBox2->title(), QString("Активный элемент"));
        QCOMPARE(d.WireModeCheckBox->text(), QString("Использовать \"проволочную\" графику"));
        QCOMPARE(d.Label7->text(), QString("Частота таймера (мс)"));
        QVERIFY(d.Label7->alignment() & Qt::AlignRight);
        // This minimum is what turns a stored limit of 1 into 100 in the dialog.
        QCOMPARE(d.MaxItemsCountSpinEdit->minimum(), 100);
        QCOMPARE(d.MaxItemsCountSpinEdit->maximum(), 99999);
        QCOMPARE(d.EnergyPerCycleSpinEdit->maximum(), 100);
        QCOMPARE(d.DefThresholdSpinEdit->maximum(), 1000);
        QVERIFY(d.OkButton->isDefault());
        // The focus order, by Tab; the swatches take no focus.
        d.show();
        QApplication::setActiveWindow(&d);
        d.DefThresholdSpinEdit->setFocus();
        QStringList order;
        // Eight widgets take the focus. The ninth round shows that Tab leads from the last back to
        // the first.
        for (int i = 0; i < 9; ++i) {
            QWidget* w = QApplication::focusWidget();
            while (w && w->objectName().isEmpty())
                w = w->parentWidget(); // a spin edit's field
            order << (w ? w->objectName() : QString("?"));
            // Sent to the widget that really has the focus, which may be the inner one and not the
            // named parent found above.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"DefThresholdSpinEdit", "MaxItemsCountSpinEdit",
                                     "EnergyPerCycleSpinEdit", "TimerFreqSpinEdit", "OkButton",
                                     "CancelButton", "ShowDirectionCheckBox", "WireModeCheckBox",
                                     "DefThresholdSpinEdit"}));
        d.hide();
        f->close();
    }

    void theColourSwatch() {
        TColorFrame frame;
        frame.resize(61, 29);
        frame.SetSelectedColor(MakeRGB(10, 200, 30));
        frame.show();
        QCOMPARE(frame.PaintBox1->geometry(), QRect(0, 0, 61, 29));
        QCOMPARE(frame.PaintBox1->cursor().shape(), Qt::PointingHandCursor);
        const QImage img = frame.PaintBox1->grab().toImage();
        // The black outline lies 2 pixels inside the 61 by 29 box: its corners are at 2, 2 and at
        // 61 - 1 - 2 = 58, 29 - 1 - 2 = 26. The colour fills from 3, 3 to 57, 25, and the pixels
        // outside the outline are not black.
        QCOMPARE(img.pixel(2, 2), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(58, 26), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(3, 3), qRgb(10, 200, 30));
        QCOMPARE(img.pixel(57, 25), qRgb(10, 200, 30));
        QVERIFY(img.pixel(1, 1) != qRgb(0, 0, 0));
        QVERIFY(img.pixel(59, 27) != qRgb(0, 0, 0));
        // A click opens the chooser with the colour preselected.
        QColor offered;
        // Queued before the click, because the click does not return until the colour dialog is
        // closed.
        QTimer::singleShot(0, [&] {
            offered = frame.ColorDialog1->currentColor();
            frame.ColorDialog1->setCurrentColor(QColor(1, 2, 3));
            frame.ColorDialog1->accept();
        });
        QTest::mouseClick(frame.PaintBox1, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(offered, QColor(10, 200, 30));
        QCOMPARE(frame.SelectedColor, MakeRGB(1, 2, 3));
        QTimer::singleShot(0, [&] { frame.ColorDialog1->reject(); });
        QTest::mouseClick(frame.PaintBox1, Qt::LeftButton, {}, QPoint(20, 10));
        // A rejected chooser leaves the colour of the previous choice.
        QCOMPARE(frame.SelectedColor, MakeRGB(1, 2, 3));
    }

    void anUnwritableSettingsFileIsReportedAndTheWindowStillCloses() {
        // Nobody, root included, creates files in /proc.
        QDir::setCurrent("/proc");
        // Opened after the directory change, since the form takes its working directory from the
        // current one when it is created.
        auto f = Open();
        f->show();
        QVERIFY(f->close());
        // One message for the failed write, with the full path in it, and the close is accepted
        // all the same.
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].contains("/proc/settings.ini"), qPrintable(messages_[0]));
        QVERIFY(!f->isVisible());
    }
};

// Supplies main with a QApplication and runs the slots. The .moc file is included below because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(SettingsWindowTest)
#include "test_settings_window.moc"
