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
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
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

    // A pixel inside the body of id `id` as the window draws it now; false where it has none.
    static bool InsideOf(const TMainForm& f, std::int64_t id, QPoint& at) {
        const TTask& task = *f.Task();
        const TView view = f.CurrentView();
        for (std::size_t i = 0; i < task.BodyCount(); ++i) {
            const TBody& b = task.GetBody(i);
            if (b.Id != id || b.PointCount() < 3) continue;
            double x = 0, y = 0;
            for (const TBodyPoint& p : b.Points)
                x += p.X, y += p.Y;
            x /= double(b.PointCount()), y /= double(b.PointCount());
            // From the points' mean toward each point until a pixel lies inside, away from
            // the outline.
            for (const TBodyPoint& p : b.Points)
                for (double t : {0.0, 0.25, 0.5}) {
                    const QPoint c(int(view.ScreenX(x + t * (p.X - x))),
                                   int(view.ScreenY(y + t * (p.Y - y))));
                    bool inside = true;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            inside = inside &&
                                     BodyAt(task, view, c.x() + dx + 0.5, c.y() + dy + 0.5) == i;
                    if (inside && c.x() > 2 && c.y() > 2 && c.x() < view.Width - 3 &&
                        c.y() < view.Height - 3) {
                        at = c;
                        return true;
                    }
                }
        }
        return false;
    }
    static QRgb PixelAt(TMainForm& f, QPoint at) {
        f.PaintBox1->repaint();
        return f.PaintBox1->grab().toImage().pixel(at);
    }

    // Ctrl and a click on a body mark its line in the family tree: the body, its ancestors and
    // its descendants as they are drawn, every other body dimmed; Esc clears the mark.
    void aCtrlClickMarksABodysLineAndEscClearsIt() {
        TMainForm& f = Started();
        while (f.Task()->BodyCount() < 8 && f.StepCount() < 2000)
            f.StepAction->trigger();
        f.FitAction->trigger();
        // Body 2 (the seed's LEAF piece, spent) and a descendant of body 1 (the seed's STEM).
        const std::int64_t leaf = 2;
        std::int64_t cousin = -1;
        for (std::size_t id = 3; id < f.Task()->Lineage().size() && cousin < 0; ++id)
            if (f.Task()->Lineage()[id].Fate != TFate::Divided) cousin = std::int64_t(id);
        QPoint atLeaf, atCousin;
        QVERIFY(InsideOf(f, leaf, atLeaf));
        QVERIFY(InsideOf(f, cousin, atCousin));
        const QRgb leafColour = PixelAt(f, atLeaf), cousinColour = PixelAt(f, atCousin);
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, Qt::ControlModifier, atLeaf);
        QCOMPARE(f.Marks().Marked(), leaf);
        QCOMPARE(PixelAt(f, atLeaf), leafColour);
        const TColor cousinRule =
            MakeRGB(std::uint8_t(qRed(cousinColour)), std::uint8_t(qGreen(cousinColour)),
                    std::uint8_t(qBlue(cousinColour)));
        const TColor dimmed = BlendColor(cousinRule, MakeRGB(255, 255, 255), 0.75);
        QCOMPARE(PixelAt(f, atCousin), qRgb(RedOf(dimmed), GreenOf(dimmed), BlueOf(dimmed)));
        Press(Qt::Key_Escape);
        QCOMPARE(f.Marks().Marked(), std::int64_t(-1));
        QCOMPARE(PixelAt(f, atCousin), cousinColour);
        // The same click on empty space clears a mark too.
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, Qt::ControlModifier, atLeaf);
        QCOMPARE(f.Marks().Marked(), leaf);
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, Qt::ControlModifier, QPoint(1, 1));
        QCOMPARE(f.Marks().Marked(), std::int64_t(-1));
        QCOMPARE(PixelAt(f, atCousin), cousinColour);
        // A first piece marked: its sibling, made after it, is no descendant of it.
        const auto& lineage = f.Task()->Lineage();
        std::int64_t first = -1;
        for (std::size_t id = 1; id + 1 < lineage.size() && first < 0; ++id)
            if (lineage[id].Fate != TFate::Divided && lineage[id + 1].Fate != TFate::Divided &&
                lineage[id].Parent >= 0 &&
                lineage[std::size_t(lineage[id].Parent)].FirstChild == std::int64_t(id))
                first = std::int64_t(id);
        QPoint atFirst, atSibling;
        QVERIFY(first > 0 && InsideOf(f, first, atFirst) && InsideOf(f, first + 1, atSibling));
        const QRgb siblingColour = PixelAt(f, atSibling);
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, Qt::ControlModifier, atFirst);
        QCOMPARE(f.Marks().Marked(), first);
        QVERIFY(PixelAt(f, atSibling) != siblingColour);
    }

    // The context menu's "Раскрасить по происхождению" colours each clade of the generation
    // asked for in a colour of its own: the seed's two pieces, and what came of them.
    void theContextMenuColoursTheClades() {
        TMainForm& f = Started();
        while (f.Task()->BodyCount() < 8 && f.StepCount() < 2000)
            f.StepAction->trigger();
        f.FitAction->trigger();
        int most = -1;
        f.AskCladeGeneration = [&](int& generation, int highest) {
            most = highest;
            generation = 1;
            return true;
        };
        std::int64_t cousin = -1;
        for (std::size_t id = 3; id < f.Task()->Lineage().size() && cousin < 0; ++id)
            if (f.Task()->Lineage()[id].Fate != TFate::Divided) cousin = std::int64_t(id);
        QPoint atLeaf, atCousin;
        QVERIFY(InsideOf(f, 2, atLeaf));
        QVERIFY(InsideOf(f, cousin, atCousin));
        // The menu as the right button opens it, and the entry clicked in it.
        bool chosen = false;
        QTimer::singleShot(200, &f, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Раскрасить по происхождению")) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    chosen = true;
                }
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, atLeaf, f.PaintBox1->mapToGlobal(atLeaf));
        QApplication::sendEvent(f.PaintBox1, &menu);
        QVERIFY(chosen);
        QVERIFY(f.CladesAction->isChecked());
        QVERIFY(most >= 2);
        QCOMPARE(f.Marks().CladeGeneration(), 1);
        // Body 2 founds the second clade of generation 1; the cousin is of body 1's, the first.
        QCOMPARE(PixelAt(f, atLeaf), qRgb(255, 127, 14));
        QCOMPARE(PixelAt(f, atCousin), qRgb(31, 119, 180));
        // A saved picture shows them only when asked.
        const QString plain = box_.Path("plain.png"), marked = box_.Path("marked.png");
        for (const QString& path : {plain, marked}) {
            f.AskExportMarks = [&] { return path == marked; };
            QString error;
            QVERIFY2(f.ExportPicture(path, f.PaintBox1->size(), error), qPrintable(error));
        }
        QCOMPARE(QImage(plain).pixel(atLeaf) != qRgb(255, 127, 14), true);
        QCOMPARE(QImage(marked).pixel(atLeaf), qRgb(255, 127, 14));
        Press(Qt::Key_Escape);
        QVERIFY(!f.CladesAction->isChecked());
        QCOMPARE(f.Marks().CladeGeneration(), -1);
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
