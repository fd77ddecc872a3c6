// What a careful user trips over in the main window, shown through real events: a long file
// name, names that look like markup, the tool tips and the menu's keys, the chromosome box's
// wheel, and a drag that a context menu interrupts. The keys as a keyboard sends them are
// tested in test_window_keys.cpp.
#include "common/IniFile.h"
#include "ui/StatusNote.h"
#include "ui/settings_f.h"
#include "window_sandbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSvgRenderer>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

using namespace growsim;

namespace {

const char* const kTwo = "PART Root {\nTHRESHOLD 30\nCHILD PART=Root ANGLE=20\n"
                         "CHILD PART=Leaf\n}\nPART Leaf {\nTHRESHOLD 30\n}\n";

// Dark pixels in a grab: where text is drawn.
int Inked(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

// A tool tip's text as QToolTip shows it: read as markup where Qt takes it for markup.
QString ShownTip(const QString& tip) {
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

} // namespace

class WindowDetailsTest : public testing::TWindowTest {
    Q_OBJECT

    TMainForm& Shown() {
        form_ = box_.NewForm(true);
        Settle(*form_);
        QApplication::setActiveWindow(form_.get());
        (void)QTest::qWaitForWindowActive(form_.get());
        return *form_;
    }
    // Under a window manager the frame comes a little after the window: the window then takes
    // its inner size and its place anew. Waits until the outer size is the stored one (at
    // once where there is no frame).
    static void Settle(TMainForm& form) {
        (void)QTest::qWaitFor(
            [&] {
                const QWindow* w = form.windowHandle();
                return w && (w->frameGeometry().size() == w->geometry().size() ||
                             w->frameGeometry().size() == QSize(509, 404));
            },
            2000);
        QTest::qWait(0);
    }
    // A chromosome file in a folder of its own, `depth` folders deep with long names.
    QString DeepFile(int depth, const QString& folderName) {
        QString dir = box_.Path("");
        for (int i = 0; i < depth; ++i)
            dir += "/" + folderName;
        QDir().mkpath(dir);
        const QString file = dir + "/k.chr";
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) out.write(kTwo);
        return QDir::cleanPath(file);
    }

private slots:
    void init() { Enter(); }
    void cleanup() { Leave(); }

    void aLongFileNameNeverWidensTheWindow() {
        TMainForm& f = Shown();
        const int width = f.width();
        const QString file = DeepFile(8, QString(26, 'd')); // a path of about 250 characters
        QVERIFY(file.size() > 228);
        f.LoadChromosomeFile(file);
        QApplication::processEvents();
        QCOMPARE(f.width(), width);
        QVERIFY(f.minimumSizeHint().width() < 600);
        // The whole name in the panel's text and tool tip; the panel ends where the bar ends.
        QCOMPARE(f.PanelText(TMainForm::kFilePanel), file);
        QCOMPARE(ShownTip(f.Panels[TMainForm::kFilePanel]->toolTip()), file);
        QLabel* panel = f.Panels[TMainForm::kFilePanel];
        QCOMPARE(panel->geometry().right(), f.StatusBar1->contentsRect().right());
        // Elided in the middle: the file's own name, at the end, is drawn.
        const QImage image = panel->grab().toImage();
        const QImage tail = image.copy(image.width() * 3 / 4, 0, image.width() / 4, image.height());
        QVERIFY(Inked(tail) > 0);
        // Closed and opened again, the window keeps its width.
        testing::TWindowSandbox::Close(form_);
        form_ = box_.NewForm(true);
        QTRY_COMPARE(form_->width(), width);
    }

    void namesAreShownAsTheyAreNeverAsMarkup() {
        TMainForm& f = Shown();
        // As markup "<b></b>" would show nothing at all; as text it shows seven characters.
        const QString file = DeepFile(1, "<b></b>");
        f.LoadChromosomeFile(file);
        QApplication::processEvents();
        QCOMPARE(f.PanelText(TMainForm::kFilePanel), file);
        QVERIFY(Inked(f.Panels[TMainForm::kFilePanel]->grab().toImage()) > 0);
        QCOMPARE(ShownTip(f.Panels[TMainForm::kFilePanel]->toolTip()), file);
        // The window's own message box shows a name with markup as written.
        auto fresh = std::make_unique<TMainForm>();
        fresh->show();
        Qt::TextFormat format = Qt::RichText;
        QString text;
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                format = box->textFormat();
                text = box->text();
                box->accept();
            }
        });
        fresh->LoadChromosomeFile(box_.Path("<i>missing</i>.chr"));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(text.contains("<i>missing</i>.chr"));
        fresh->ShowMessage = [](const QString&) {};
        fresh->close();
    }

    void toolTipsAreTheirTextsAndTheMenuShowsTheKeys() {
        TMainForm& f = Shown();
        const struct {
            QToolButton* button;
            const char* tip;
        } buttons[] = {
            {f.ToolButton1, "Загрузить"},  {f.ToolButton2, "Загрузить заново"},
            {f.ToolButton4, "Настройки"},  {f.ToolButton9, "Увеличить"},
            {f.ToolButton10, "Уменьшить"}, {f.RunButton, "Выполнить"},
            {f.PauseButton, "Пауза"},
        };
        for (const auto& b : buttons) {
            // The tip as a user sees it: a real tool-tip event over the button.
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), b.button->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(b.button, &help);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), QString::fromUtf8(b.tip));
            QToolTip::hideText();
        }
        // Every command in the drawing area's menu, each with its keys.
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->isShortcutVisibleInContextMenu())
                    seen << a->text() + "\t" + a->shortcut().toString(QKeySequence::NativeText);
            menu->close();
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                                    f.PaintBox1->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(f.PaintBox1, &menuEvent);
        for (const char* entry :
             {"Загрузить\tCtrl+O", "Загрузить заново\tF5", "Выполнить или пауза\tSpace",
              "Один шаг\tF6", "Увеличить\tCtrl++", "Уменьшить\tCtrl+-", "Вписать в окно\tCtrl+F",
              "Масштаб 100%\tCtrl+0", "Сохранить рисунок…\tCtrl+S", "О программе\tF1"})
            QVERIFY2(seen.contains(QString::fromUtf8(entry)), entry);
    }

    void theWheelTurnsTheBoxOnlyWithTheFocus() {
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        f.StepAction->trigger();
        QComboBox* box = f.ChromosomesComboBox;
        f.PaintBox1->setFocus();
        auto wheel = [&] {
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &e);
        };
        wheel();
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(f.StepCount(), 1); // the run goes on
        QVERIFY(!box->hasFocus());  // and the wheel gave it no focus
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        wheel();
        QCOMPARE(box->currentIndex(), 1);
    }

    void separatorsAreEightPixelsAndTheDrawingFillsItsPanel() {
        TMainForm& f = Shown();
        for (QAction* separator : {f.ToolButton3, f.ToolButton5, f.ToolButton8, f.ToolButton6}) {
            const QWidget* widget = f.ToolBar1->widgetForAction(separator);
            QVERIFY(widget);
            QCOMPARE(widget->width(), 8);
        }
        // No ring of panel face between the sunken edge and the drawing.
        QCOMPARE(f.PaintBox1->geometry(), f.Panel1->contentsRect());
        QCOMPARE(f.Panel1->contentsRect(), f.Panel1->rect().adjusted(1, 1, -1, -1));
    }

    void theCornerSaysWhyARunStandsStillButNoPictureDoes() {
        box_.Write("settings.ini", "[Settings]\nMaxItemsCount=3\n");
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        QVERIFY(f.RunNote().isEmpty());
        f.RunAction->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(f.PauseAction->isChecked(), 10000); // paused by the limit
        QCOMPARE(f.RunNote(), QString("Предел числа частей достигнут: 3"));
        const TView view = f.CurrentView();
        const QImage scene = RenderScene(*f.Task(), view, f.DrawSettings(), f.BackTile);
        const QImage shown = f.PaintBox1->grab().toImage().convertToFormat(scene.format());
        // The note is in the bottom-left corner, and only there.
        const QRect corner(0, view.Height - 30, view.Width / 2, 30);
        QVERIFY(shown.copy(corner) != scene.copy(corner));
        QCOMPARE(shown.copy(0, 0, view.Width, view.Height - 30),
                 scene.copy(0, 0, view.Width, view.Height - 30));
        // A saved picture is the scene alone.
        QString error;
        QVERIFY(f.ExportPicture(box_.Path("at-limit.png"), QSize(view.Width, view.Height), error));
        QCOMPARE(QImage(box_.Path("at-limit.png")).convertToFormat(scene.format()), scene);

        // Nothing left active: said too.
        f.LoadChromosomeFile(box_.Write("one.chr", "PART Cell {\nTHRESHOLD 3\n}\n"));
        for (int i = 0; i < 20 && f.Task()->HasActive(); ++i)
            f.StepAction->trigger();
        QCOMPARE(f.RunNote(), QString("Активных частей не осталось"));
    }

    void aLargerPictureShowsTheSameRegionWithMorePixels() {
        TMainForm& f = Shown();
        const int width = f.width();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        for (int i = 0; i < 60; ++i)
            f.StepAction->trigger();
        f.PaintBox1MouseDown(Qt::LeftButton, 100, 100); // a pan, which must grow too
        f.PaintBox1MouseMove(130, 90);
        f.PaintBox1MouseUp(Qt::LeftButton, 130, 90);
        const QSize area(f.PaintBox1->width(), f.PaintBox1->height());
        // The colony's extent: where the picture is not the checkerboard's two greys.
        auto extent = [](const QImage& image) {
            QRect box;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) box |= QRect(x, y, 1, 1);
                }
            return box;
        };
        QString error;
        QVERIFY(f.ExportPicture(box_.Path("one.png"), area, error));
        QVERIFY(f.ExportPicture(box_.Path("two.png"), area * 2, error));
        const QRect one = extent(QImage(box_.Path("one.png")));
        const QRect two = extent(QImage(box_.Path("two.png")));
        QVERIFY(one.width() > 10);
        QVERIFY2(std::abs(two.width() - 2 * one.width()) <= 3 &&
                     std::abs(two.left() - 2 * one.left()) <= 3 &&
                     std::abs(two.top() - 2 * one.top()) <= 3,
                 qPrintable(QString("%1,%2 %3 against %4,%5 %6")
                                .arg(one.left())
                                .arg(one.top())
                                .arg(one.width())
                                .arg(two.left())
                                .arg(two.top())
                                .arg(two.width())));
        // And the save says so in the status bar, leaving the panels as they were.
        const QString steps = f.PanelText(TMainForm::kStepPanel);
        f.ChooseExportFile = [&] { return box_.Path("three.png"); };
        f.ConfirmOverwrite = [](const QString&) { return true; };
        f.ChooseExportSize = [](QSize&, TMainForm::TBackground&) { return true; };
        f.ExportAction->trigger();
        QCOMPARE(f.Note->Text(), "Рисунок сохранён: " + box_.Path("three.png"));
        // Every panel stays in sight beside the note, and the window as wide as it was.
        QApplication::processEvents();
        for (int i = 0; i < TMainForm::kFilePanel; ++i)
            QVERIFY2(f.Panels[i]->isVisible() &&
                         f.Panels[i]->visibleRegion().boundingRect() == f.Panels[i]->rect(),
                     qPrintable(f.Panels[i]->objectName()));
        QVERIFY(f.Panels[TMainForm::kFilePanel]->isVisible());
        QCOMPARE(f.PanelText(TMainForm::kStepPanel), steps);
        QVERIFY(f.Note->Label()->geometry().left() >
                f.Panels[TMainForm::kZoomPanel]->geometry().right());
        QCOMPARE(f.width(), width);
    }

    void theStoredBoundsAreTheOuterBounds() {
        box_.Write("settings.ini", "[MainForm]\nWidth=620\nHeight=430\nLeft=40\nTop=30\n");
        form_ = box_.NewForm(true);
        auto outer = [&] { return form_->windowHandle()->frameGeometry(); };
        if (!QTest::qWaitFor([&] { return outer().size() != form_->size(); }, 3000))
            QSKIP("no window manager puts a frame round the window here");
        QTRY_COMPARE(outer().size(), QSize(620, 430));
        QVERIFY(form_->size().width() < 620 || form_->size().height() < 430);
        // Moved: where the frame's corner lands is the window manager's word, and that corner
        // is what is stored.
        const QPoint before = outer().topLeft();
        form_->move(70, 60);
        QTRY_VERIFY(outer().topLeft() != before);
        QTest::qWait(100);
        const QPoint corner = outer().topLeft();
        testing::TWindowSandbox::Close(form_);
        const TIniFile ini(box_.Path("settings.ini").toStdString());
        QCOMPARE(ini.ReadInteger("MainForm", "Width", 0), 620);
        QCOMPARE(ini.ReadInteger("MainForm", "Height", 0), 430);
        QCOMPARE(ini.ReadInteger("MainForm", "Left", 0), corner.x());
        QCOMPARE(ini.ReadInteger("MainForm", "Top", 0), corner.y());
        // Started again, it has the very same outer size.
        form_ = box_.NewForm(true);
        QTRY_COMPARE(outer().size(), QSize(620, 430));
    }

    void theSaveDialogOffersTheBackground() {
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        for (int i = 0; i < 40; ++i)
            f.StepAction->trigger();
        const QSize area(f.PaintBox1->width(), f.PaintBox1->height());
        QString error;
        QVERIFY(f.ExportPicture(box_.Path("board.png"), area, error));
        const QImage board = QImage(box_.Path("board.png")).convertToFormat(QImage::Format_ARGB32);
        const QPoint body(area.width() / 2, area.height() / 2); // the seed's place
        const QPoint corner(1, 1);
        for (const int choice : {1, 2}) {
            const QString path = box_.Path(QString("bg%1.png").arg(choice));
            f.ChooseExportFile = [&] { return path; };
            // The window's own dialog: the size as it stands, the background chosen.
            QTimer::singleShot(0, [&] {
                auto* dialog = QApplication::activeModalWidget();
                if (!dialog || dialog->objectName() != "ExportSizeDialog") return;
                dialog->findChild<QComboBox*>("BackgroundBox")->setCurrentIndex(choice);
                QTest::keyClick(dialog->findChild<QLineEdit*>("SizeEdit"), Qt::Key_Return);
            });
            f.ExportAction->trigger();
            const QImage saved = QImage(path).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(saved.size(), area);
            QCOMPARE(saved.pixel(body), board.pixel(body)); // the bodies as they are
            if (choice == 1) QCOMPARE(saved.pixel(corner), qRgb(255, 255, 255));
            if (choice == 2) QCOMPARE(qAlpha(saved.pixel(corner)), 0);
        }
        QCOMPARE(qAlpha(board.pixel(corner)), 255);
    }

    void theStatusBarsEightPanels() {
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        QApplication::processEvents();
        const struct {
            int width;
            Qt::Alignment align;
            bool sunken;
            const char* text;
        } panels[TMainForm::kPanelCount] = {
            {50, Qt::AlignRight, false, "Шаг"},     {60, Qt::AlignHCenter, true, "0"},
            {60, Qt::AlignRight, false, "Частей"},  {50, Qt::AlignHCenter, true, "0"},
            {60, Qt::AlignRight, false, "Масштаб"}, {60, Qt::AlignHCenter, true, "100.0%"},
            {50, Qt::AlignRight, false, "Файл"},    {0, Qt::AlignLeft, true, ""},
        };
        int right = -1;
        for (int i = 0; i < TMainForm::kPanelCount; ++i) {
            const QLabel* p = f.Panels[i];
            if (panels[i].width) QCOMPARE(p->width(), panels[i].width);
            QCOMPARE(p->alignment() & Qt::AlignHorizontal_Mask, panels[i].align);
            QCOMPARE(p->frameShadow() == QFrame::Sunken && p->frameShape() == QFrame::Panel,
                     panels[i].sunken);
            if (i < TMainForm::kFilePanel) QCOMPARE(p->text(), QString::fromUtf8(panels[i].text));
            QVERIFY(p->x() > right); // in their order, side by side
            right = p->geometry().right();
        }
        // The last takes the rest of the bar, at any width of the window.
        for (const int width : {509, 900}) {
            f.resize(width, f.height());
            QApplication::processEvents();
            QCOMPARE(f.Panels[TMainForm::kFilePanel]->geometry().right(),
                     f.StatusBar1->contentsRect().right());
        }
    }

    void runAndPauseStayDownAndTicksGoOnBehindTheSettings() {
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        QTest::mouseClick(f.RunButton, Qt::LeftButton);
        QVERIFY(f.RunButton->isChecked());
        QTest::mouseClick(f.RunButton, Qt::LeftButton); // a down button stays down
        QVERIFY(f.RunButton->isChecked() && !f.PauseButton->isChecked());
        // Run stays down through a failed load, and the next load runs at the next tick.
        f.LoadChromosomeFile(box_.Write("bad.chr", "FOO\n"));
        QVERIFY(!f.RunButton->isEnabled());
        QVERIFY(f.RunButton->isChecked());
        f.LoadChromosomeFile(box_.Path("two.chr"));
        QTRY_VERIFY(f.StepCount() > 0);
        // The timer's ticks go on while the settings dialog is open.
        int during = -1;
        QTimer::singleShot(0, [&] {
            const int at = f.StepCount();
            QTest::qWait(400);
            during = f.StepCount() - at;
            f.SettingsForm->reject();
        });
        f.SettingsActionExecute();
        QVERIFY2(during > 0, qPrintable(QString::number(during)));
        QTest::mouseClick(f.PauseButton, Qt::LeftButton);
        QTest::mouseClick(f.PauseButton, Qt::LeftButton);
        QVERIFY(f.PauseButton->isChecked() && !f.RunButton->isChecked());
    }

    void theStoredPlaceIsReplacedByCentring() {
        box_.Write("settings.ini", "[MainForm]\nWidth=500\nHeight=400\nLeft=3\nTop=5\n");
        auto form = box_.NewForm(false);
        QCOMPARE(form->pos(), QPoint(3, 5)); // read and applied
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QRect screen = form->screen()->geometry();
        const auto outer = [&] { return form->windowHandle()->frameGeometry(); };
        // Where a window manager frames the window, it has the last word on the frame's place
        // (a few pixels); without one the centre is exact.
        const QMargins frame = form->windowHandle()->frameMargins();
        const int slack = 1 + std::max(frame.top() + frame.bottom(), frame.left() + frame.right());
        QTRY_VERIFY(std::abs(outer().center().x() - screen.center().x()) <= slack);
        QTRY_VERIFY(std::abs(outer().center().y() - screen.center().y()) <= slack);
        testing::TWindowSandbox::Close(form);
    }

    void aDragOutsideTheDrawingKeepsFollowing() {
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        QTest::mousePress(f.PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        // Past the left and top edges, the button still held.
        QMouseEvent move(QEvent::MouseMove, QPointF(-30, -20),
                         f.PaintBox1->mapToGlobal(QPointF(-30, -20)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(f.PaintBox1, &move);
        QCOMPARE(QPoint(f.OffsetX, f.OffsetY), QPoint(-70, -60));
        QTest::mouseRelease(f.PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -20));
        QVERIFY(!f.Dragging);
    }

    void eachActionHasItsImage() {
        TMainForm& f = Shown();
        const struct {
            QAction* action;
            int image;
        } actions[] = {{f.LoadFileAction, 0}, {f.SettingsAction, 1}, {f.RunAction, 2},
                       {f.PauseAction, 3},    {f.ReStartAction, 4},  {f.ZoomInAction, 5},
                       {f.ZoomOutAction, 6}};
        for (const auto& a : actions)
            QCOMPARE(a.action->icon().pixmap(16, 16).toImage(), f.ImageList1[a.image].toImage());
        // Seven different images.
        for (int i = 0; i < 7; ++i)
            for (int j = i + 1; j < 7; ++j)
                QVERIFY(f.ImageList1[i].toImage() != f.ImageList1[j].toImage());
    }

    void anSvgKeepsThePositionsBetweenPixels() {
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        f.ZoomInActionExecute(); // a scale of 1.2: most positions fall between pixels
        QString error;
        const QString path = box_.Path("exact.svg");
        QVERIFY(f.ExportPicture(path, QSize(), error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The seed's first point, through the view's transform, as the vector file writes reals.
        const TView view = f.CurrentView();
        int between = 0;
        for (const TBodyPoint& p : f.Task()->GetBody(0).Points) {
            const double x = view.Scale * p.X + view.OriginX();
            const double y = view.Scale * p.Y + view.OriginY();
            if (x == std::round(x) && y == std::round(y)) continue;
            ++between;
            const QString at = QString::number(x, 'g', 6) + "," + QString::number(y, 'g', 6);
            QVERIFY2(text.contains(at), qPrintable(at));
        }
        QVERIFY(between > 10);
        // And the picture as a whole is still the scene.
        QSvgRenderer parsed(path);
        QVERIFY(parsed.isValid());
        QCOMPARE(parsed.viewBox(), QRect(0, 0, view.Width, view.Height));
    }

    void aContextMenuDuringADragEndsIt() {
        TMainForm& f = Shown();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        QTest::mousePress(f.PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(f.Dragging);
        QTimer::singleShot(0, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(60, 60),
                                    f.PaintBox1->mapToGlobal(QPoint(60, 60)));
        QApplication::sendEvent(f.PaintBox1, &menuEvent);
        QVERIFY(!f.Dragging);
        QCOMPARE(f.PaintBox1->cursor().shape(), Qt::ArrowCursor);
        // A move without the button held ends a drag whose release never came.
        QTest::mousePress(f.PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 70),
                         f.PaintBox1->mapToGlobal(QPointF(70, 70)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        const int offsetX = f.OffsetX;
        QApplication::sendEvent(f.PaintBox1, &move);
        QVERIFY(!f.Dragging);
        QCOMPARE(f.OffsetX, offsetX);
    }
};

QTEST_MAIN(WindowDetailsTest)
#include "test_window_details.moc"
