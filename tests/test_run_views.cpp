// Watching a run in the window: the plot window, recording frames, following the file on disk,
// the recent files and a body's tool tip, each through the events a user makes.
#include "cli_runner.h"
#include "render/Pictures.h"
#include "state_digest.h"
#include "ui/RecentFiles.h"
#include "ui/StatusNote.h"
#include "ui/plot_f.h"
#include "window_sandbox.h"

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileSystemWatcher>
#include <QHelpEvent>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QUrl>
#include <QValueAxis>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/stat.h>

using namespace growsim;

namespace {

const char* const kTwo = "PART Stem {\nTHRESHOLD 30\nCOLOR 200 0 0\nCHILD PART=Leaf\n"
                         "CHILD PART=Stem ANGLE=30\n}\nPART Leaf {\nTHRESHOLD 12\n}\n";

QString SettingsText() {
    QFile file("settings.ini");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class RunViewsTest : public testing::TWindowTest {
    Q_OBJECT

    TMainForm& Open() {
        form_ = box_.NewForm(true);
        QApplication::setActiveWindow(form_.get());
        (void)QTest::qWaitForWindowActive(form_.get());
        return *form_;
    }
    TMainForm& Loaded(const QString& name = "two.chr", const char* text = kTwo) {
        TMainForm& f = Open();
        f.LoadChromosomeFile(box_.Write(name, text));
        return f;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(form_.get(), Qt::Key(key), mods);
    }
    // Picks an entry of the drawing area's context menu as a user does: opened by the right
    // button's event, found by its text (in a submenu when `sub` is given), chosen with Enter.
    bool FromContextMenu(const QString& text, const QString& sub = {}) {
        bool found = false;
        std::function<void()> pick = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (!sub.isEmpty() && a->text() == sub && a->menu()) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Right); // opens the submenu
                    QTimer::singleShot(50, pick);
                    return;
                }
                if (a->text() == text) {
                    found = true;
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        };
        QTimer::singleShot(0, pick);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                form_->PaintBox1->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(form_->PaintBox1, &event);
        QTest::qWait(sub.isEmpty() ? 0 : 150);
        // The submenu closes the main one once chosen; nothing may stay open.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::setActiveWindow(form_.get());
        return found;
    }
    QLineSeries* Curve(int i) const {
        return qobject_cast<QLineSeries*>(form_->PlotForm->Chart()->series().value(i));
    }

    // The entries of the drawing area's context menu as it opens: text and keys, "-" between
    // groups, each entry with whether it can be chosen.
    QStringList ContextMenuEntries() {
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) {
                    entries << "-";
                    continue;
                }
                QString entry = a->text();
                if (!a->shortcut().isEmpty())
                    entry += " " + a->shortcut().toString(QKeySequence::PortableText);
                entries << entry + (a->isEnabled() ? "" : " (off)");
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                form_->PaintBox1->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(form_->PaintBox1, &event);
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::setActiveWindow(form_.get());
        return entries;
    }

private slots:
    void init() { Enter(); }
    void cleanup() { Leave(); }

    // The context menu lists every command with its keys, in groups; those that need a
    // simulation only once one is loaded.
    void theContextMenuListsEveryCommandWithItsKeys() {
        const QStringList empty = {"Загрузить Ctrl+O",
                                   "Недавние файлы (off)",
                                   "Загрузить заново F5 (off)",
                                   "Следить за файлом",
                                   "Настройки",
                                   "-",
                                   "Выполнить или пауза Space (off)",
                                   "Один шаг F6 (off)",
                                   "-",
                                   "Увеличить Ctrl++ (off)",
                                   "Уменьшить Ctrl+- (off)",
                                   "Вписать в окно Ctrl+F (off)",
                                   "Масштаб 100% Ctrl+0 (off)",
                                   "-",
                                   "График Ctrl+G",
                                   "Запись кадров...",
                                   "Сохранить рисунок… Ctrl+S (off)",
                                   "Сохранить состояние... (off)",
                                   "-",
                                   "Раскрасить по происхождению (off)",
                                   "Снять выделение Esc (off)",
                                   "-",
                                   "Язык / Language",
                                   "О программе F1"};
        Open();
        QCOMPARE(ContextMenuEntries(), empty);
        form_->LoadChromosomeFile(box_.Write("two.chr", kTwo));
        QStringList loaded = empty;
        for (QString& entry : loaded)
            if (!entry.startsWith("Недавние")) entry.remove(" (off)");
        loaded[1] = "Недавние файлы";
        QCOMPARE(ContextMenuEntries(), loaded);
    }

    // Ctrl+G opens the plot on the screen; it follows every cycle, switches to a
    // logarithmic axis, and starts over with the run.
    void thePlotFollowsTheRun() {
        TMainForm& f = Loaded();
        Key(Qt::Key_G, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(f.PlotForm));
        QVERIFY(f.screen()->availableGeometry().contains(f.PlotForm->frameGeometry()));
        QCOMPARE(f.PlotForm->Chart()->series().size(), 3 + 2); // bodies, active, points; two kinds
        // From the first cycles on, the axes' ticks are whole numbers apart: no two labels the
        // same; at most six of them.
        auto wholeTicks = [&](int cycles) {
            for (QAbstractAxis* a : f.PlotForm->Chart()->axes()) {
                auto* axis = qobject_cast<QValueAxis*>(a);
                QVERIFY(axis);
                const double step = axis->tickType() == QValueAxis::TicksDynamic
                                        ? axis->tickInterval()
                                        : (axis->max() - axis->min()) / (axis->tickCount() - 1);
                QVERIFY2(step >= 1 && step == std::floor(step) && axis->min() == 0 &&
                             axis->max() / step <= 6 && axis->max() == std::floor(axis->max()),
                         qPrintable(QString("after %1 cycles: %2 to %3 by %4")
                                        .arg(cycles)
                                        .arg(axis->min())
                                        .arg(axis->max())
                                        .arg(step)));
            }
        };
        for (int i = 0; i < 30; ++i) {
            Key(Qt::Key_F6);
            f.PlotForm->Redraw();
            wholeTicks(i + 1);
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(f.Run->Series().Rows().size(), std::size_t(31));
        // The points on an axis of their own: the counts' axis fits the bodies, not them.
        QVERIFY(f.PlotForm->Chart()->axes(Qt::Vertical).size() == 2);
        auto* counts = qobject_cast<QValueAxis*>(Curve(0)->attachedAxes().back());
        QVERIFY(counts && counts->max() < Curve(2)->at(30).y());
        auto* own = qobject_cast<QValueAxis*>(Curve(2)->attachedAxes().back());
        QVERIFY(own && own != counts && own->max() >= Curve(2)->at(30).y());
        QTRY_COMPARE(Curve(0)->count(), 31);
        QCOMPARE(Curve(0)->name(), QString("Тела"));
        QCOMPARE(Curve(0)->at(30), QPointF(30, double(f.Task()->BodyCount())));
        QCOMPARE(Curve(3)->name(), QString("STEM"));
        QCOMPARE(Curve(3)->pen().color(), QColor(200, 0, 0)); // the chromosome's own colour
        QCOMPARE(Curve(4)->name(), QString("LEAF"));
        QCOMPARE(Curve(2)->at(30).y(), double(f.Run->Series().Rows().back().Points));

        QTest::mouseClick(f.PlotForm->LogScaleBox, Qt::LeftButton, {},
                          QPoint(8, f.PlotForm->LogScaleBox->height() / 2)); // the box itself
        QVERIFY(f.PlotForm->LogScaleBox->isChecked());
        const auto vertical = f.PlotForm->Chart()->axes(Qt::Vertical);
        QCOMPARE(vertical.size(), 2); // the counts, and the points on their own
        for (QAbstractAxis* axis : vertical)
            QVERIFY(qobject_cast<QLogValueAxis*>(axis));
        QCOMPARE(Curve(2)->attachedAxes().back()->alignment(), Qt::AlignRight);
        QCOMPARE(Curve(4)->count(), 0); // no leaf yet: nothing at 0 on a logarithmic axis

        Key(Qt::Key_F5);
        QCOMPARE(f.Run->Series().Rows().size(), std::size_t(1));
        QTRY_COMPARE(Curve(0)->count(), 1);
    }

    // The plot window stands whole on the screen: right of the main window where there is
    // room, else left of it, else as far in as it goes; a place read from the settings that
    // lies off the screen is brought in.
    void thePlotWindowOpensOnTheScreen_data() {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("beside");
        QTest::addColumn<QRect>("placed");
        const QRect main(100, 50, 1200, 700);
        QTest::newRow("room on the right")
            << QRect(1300, 50, 200, 300) << main << QRect(1300, 50, 200, 300);
        QTest::newRow("no room: left of it")
            << QRect(1500, 50, 640, 480) << QRect(800, 50, 700, 700) << QRect(160, 50, 640, 480);
        QTest::newRow("maximised main window")
            << QRect(1600, 0, 640, 480) << QRect(0, 0, 1600, 900) << QRect(0, 0, 640, 480);
        QTest::newRow("read off the screen")
            << QRect(5000, -300, 640, 480) << QRect() << QRect(960, 0, 640, 480);
        QTest::newRow("larger than the screen")
            << QRect(10, 10, 2000, 1000) << QRect() << QRect(0, 0, 1600, 900);
    }
    void thePlotWindowOpensOnTheScreen() {
        QFETCH(QRect, outer);
        QFETCH(QRect, beside);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceOnScreen(outer, beside, QRect(0, 0, 1600, 900)), placed);
    }

    // Its place, whether it was open and the axis are kept in a section of its own.
    void thePlotWindowIsKeptInTheSettings() {
        {
            TMainForm& f = Open();
            f.PlotAction->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(f.PlotForm));
            f.PlotForm->move(100, 120);
            f.PlotForm->resize(500, 333);
            f.PlotForm->LogScaleBox->setChecked(true);
            testing::TWindowSandbox::Close(form_);
        }
        const QString text = SettingsText();
        QVERIFY2(text.contains("[PlotForm]\nLeft=100\nTop=120\nWidth=500\nHeight=333\nVisible=1\n"
                               "LogScale=1\n"),
                 qPrintable(text));
        QVERIFY(text.indexOf("[PlotForm]") > text.indexOf("UseWire="));
        TMainForm& f = Open();
        QTRY_VERIFY(f.PlotForm->isVisible());
        QCOMPARE(f.PlotForm->pos(), QPoint(100, 120));
        QCOMPARE(f.PlotForm->size(), QSize(500, 333));
        QVERIFY(f.PlotForm->LogScaleBox->isChecked());
        f.PlotForm->close();
        testing::TWindowSandbox::Close(form_);
        QVERIFY(SettingsText().contains("Visible=0"));
    }

    // A frame at the start and every K cycles, drawn as the drawing area shows it, until the
    // entry is chosen again; the last panel counts them.
    void framesAreRecordedFromTheContextMenu() {
        TMainForm& f = Loaded();
        const QString dir = box_.Path("frames");
        QVERIFY(QDir().mkpath(dir));
        f.ChooseRecordFolder = [] { return QString(); }; // cancelled: nothing starts
        QVERIFY(FromContextMenu("Запись кадров..."));
        QVERIFY(!f.RecordAction->isChecked());
        QVERIFY(!f.RecordPanel->isVisible());
        f.ChooseRecordFolder = [&] { return dir; };
        f.AskRecordEvery = [](int& every) {
            every = 2;
            return true;
        };
        Key(Qt::Key_F6);
        QVERIFY(FromContextMenu("Запись кадров..."));
        QVERIFY(f.RecordAction->isChecked());
        QVERIFY(f.RecordPanel->isVisible());
        QCOMPARE(f.RecordPanel->text(), QString("Запись кадров: 1"));
        QByteArray now;
        TView even = f.CurrentView();
        even.Width -= even.Width % 2;
        even.Height -= even.Height % 2;
        QVERIFY(EncodePng(f.RenderOn(even, TMainForm::TBackground::Checkerboard), now));
        QCOMPARE(QImage(dir + "/frame-000000.png"), QImage::fromData(now));
        for (int i = 0; i < 5; ++i)
            Key(Qt::Key_F6);
        QCOMPARE(QDir(dir).entryList(QDir::Files),
                 QStringList({"frame-000000.png", "frame-000001.png", "frame-000002.png"}));
        QVERIFY(QImage(dir + "/frame-000002.png") != QImage(dir + "/frame-000000.png"));
        QCOMPARE(f.RecordPanel->text(), QString("Запись кадров: 3"));
        QVERIFY(FromContextMenu("Запись кадров..."));
        QVERIFY(!f.RecordAction->isChecked());
        QVERIFY(!f.RecordPanel->isVisible());
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_F6);
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 3);
        QVERIFY(messages_.isEmpty());
    }

    // A folder that goes away ends the recording with one message; the run goes on.
    void recordingIntoAFolderThatGoesStopsOnce() {
        TMainForm& f = Loaded();
        const QString dir = box_.Path("gone");
        QVERIFY(QDir().mkpath(dir));
        f.ChooseRecordFolder = [&] { return dir; };
        f.AskRecordEvery = [](int&) { return true; };
        f.RecordAction->trigger();
        QVERIFY(f.RecordAction->isChecked());
        QVERIFY(QDir(dir).removeRecursively());
        Key(Qt::Key_F6);
        Key(Qt::Key_F6);
        QCOMPARE(f.StepCount(), 2);
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.front().contains(dir), qPrintable(messages_.front()));
        QVERIFY(!f.RecordAction->isChecked());
        QVERIFY(!f.RecordPanel->isVisible());
        // Into a folder that cannot be made, it does not start.
        box_.Write("plain", "a file");
        f.ChooseRecordFolder = [&] { return box_.Path("plain/frames"); };
        f.RecordAction->trigger();
        QVERIFY(!f.RecordAction->isChecked());
        QCOMPARE(messages_.size(), 2);
    }

    // A recording into a folder yet to be made makes it; its frames keep the size of the first,
    // rounded down to even sizes, whatever the drawing area does; a second recording into the
    // same folder goes on after the first one's frames. With no file loaded, a recording
    // starts too and draws the bare drawing area.
    void recordingsKeepTheirSizeAndNeverOverwrite() {
        TMainForm& f = Open();
        const QString dir = box_.Path("new/frames");
        f.ChooseRecordFolder = [&] { return dir; };
        f.AskRecordEvery = [](int&) { return true; };
        f.RecordAction->trigger(); // no file yet
        QVERIFY(f.RecordAction->isChecked());
        QVERIFY(QImage(dir + "/frame-000000.png").width() > 0);
        f.RecordAction->trigger();
        f.LoadChromosomeFile(box_.Write("two.chr", kTwo));
        // An odd drawing area, then another one while it records.
        f.resize(f.width() + 1 - f.PaintBox1->width() % 2,
                 f.height() + 1 - f.PaintBox1->height() % 2);
        QTRY_VERIFY(f.PaintBox1->width() % 2 == 1 && f.PaintBox1->height() % 2 == 1);
        const QSize first = f.PaintBox1->size() - QSize(1, 1);
        f.RecordAction->trigger();
        QVERIFY(f.RecordAction->isChecked());
        Key(Qt::Key_F6);
        f.resize(f.width() + 30, f.height() + 21);
        QTRY_VERIFY(f.PaintBox1->size() != first + QSize(1, 1));
        Key(Qt::Key_F6);
        f.RecordAction->trigger();
        QCOMPARE(QDir(dir).entryList(QDir::Files),
                 QStringList({"frame-000000.png", "frame-000001.png", "frame-000002.png",
                              "frame-000003.png"}));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(QImage(dir + QString("/frame-%1.png").arg(i, 6, 10, QChar('0'))).size(),
                     first);
        // The frame is the drawing area about its centre.
        TView view = f.CurrentView();
        view.Width = first.width();
        view.Height = first.height();
        QByteArray now;
        QVERIFY(EncodePng(f.RenderOn(view, TMainForm::TBackground::Checkerboard), now));
        QCOMPARE(QImage(dir + "/frame-000003.png"), QImage::fromData(now));
        QVERIFY(messages_.isEmpty());
    }

    // A typo saved, then mended and saved again while its message is still open: the mended
    // file runs once the message is closed, the window keeps it and follows it. Opened again
    // by hand, its next bad save is said anew.
    void aFileMendedUnderItsMessageIsKept() {
        TMainForm& f = Loaded();
        f.ChromosomesComboBox->setCurrentIndex(1);
        f.ChromosomesComboBoxClick();
        QVERIFY(FromContextMenu("Следить за файлом"));
        const QString path = box_.Path("two.chr");
        std::string mended = kTwo;
        mended.replace(mended.find("THRESHOLD 12"), 12, "THRESHOLD 13");
        f.ShowMessage = [&](const QString& text) {
            messages_ << text;
            if (messages_.size() > 1) return;
            box_.Write("two.chr", mended); // as an editor does while the box waits
            QTest::qWait(900);             // the box stays open past the reload's delay
        };
        box_.Write("two.chr", "PART Stem {\nTHRESHOLD q\n}\n");
        QTRY_COMPARE(messages_.size(), 1);
        QTRY_VERIFY(f.Task() && f.Task()->GetChromosome(1).Threshold == 13);
        QCOMPARE(f.ChromosomesComboBox->currentText(), QString("LEAF"));
        QCOMPARE(f.Panels[TMainForm::kFilePanel]->text(), path);
        QTest::qWait(450);
        QVERIFY(f.Task());
        QCOMPARE(messages_.size(), 1);
        // F5 reloads it, and so does the next save.
        mended.replace(mended.find("THRESHOLD 13"), 12, "THRESHOLD 14");
        box_.Write("two.chr", mended);
        QTRY_VERIFY(f.Task() && f.Task()->GetChromosome(1).Threshold == 14);

        // Bad again (said), then mended and opened by hand before the reload comes: the next
        // bad save is said too.
        box_.Write("two.chr", "PART Stem {\nTHRESHOLD q\n}\n");
        QTRY_COMPARE(messages_.size(), 2);
        box_.Write("two.chr", kTwo);
        f.LoadChromosomeFile(path);
        QVERIFY(f.Task());
        QTest::qWait(450);
        box_.Write("two.chr", "PART Stem {\nTHRESHOLD r\n}\n");
        QTRY_COMPARE(messages_.size(), 3);
        QVERIFY(!f.Task());
    }

    // Following the file: a save reloads it and starts over from the same chromosome with the
    // view kept, also when the editor writes a new file and renames it over the old; a burst
    // of writes is one reload; an invalid file says so once.
    void aChangedFileIsReloadedOnce() {
        TMainForm& f = Loaded();
        QVERIFY(!f.WatchAction->isChecked()); // off by default
        f.ChromosomesComboBox->setCurrentIndex(1);
        f.ChromosomesComboBoxClick();
        Key(Qt::Key_Plus, Qt::ControlModifier);
        Key(Qt::Key_Plus, Qt::ControlModifier);
        const double scale = f.Scale;
        QVERIFY(FromContextMenu("Следить за файлом"));
        QVERIFY(f.WatchAction->isChecked());
        Key(Qt::Key_F6);
        box_.Write("other.chr", "PART Other {\n}\n"); // another file of the folder: no reload
        QTest::qWait(450);
        QCOMPARE(f.StepCount(), 1);
        const QString path = box_.Path("two.chr");
        std::string text = kTwo;
        text.replace(text.find("THRESHOLD 12"), 12, "THRESHOLD 13");
        box_.Write("two.chr", text);
        QTRY_COMPARE(f.Task()->GetChromosome(1).Threshold, 13);
        QCOMPARE(f.ChromosomesComboBox->currentText(), QString("LEAF"));
        QCOMPARE(f.Task()->GetBody(0).Chromosome, &f.Task()->GetChromosome(1));
        QCOMPARE(f.Scale, scale);
        QCOMPARE(f.StepCount(), 0);

        // Written elsewhere and renamed into place.
        text.replace(text.find("THRESHOLD 13"), 12, "THRESHOLD 14");
        box_.Write("new.tmp", text);
        QVERIFY(std::rename(box_.Path("new.tmp").toLocal8Bit().constData(),
                            path.toLocal8Bit().constData()) == 0);
        QTRY_COMPARE(f.Task()->GetChromosome(1).Threshold, 14);

        // Removed, and written anew a while later: only the folder tells.
        QVERIFY(QFile::remove(path));
        QTest::qWait(450);
        QVERIFY(f.Task()); // gone for now: the run stays
        text.replace(text.find("THRESHOLD 14"), 12, "THRESHOLD 15");
        box_.Write("two.chr", text);
        QTRY_COMPARE(f.Task()->GetChromosome(1).Threshold, 15);
        QVERIFY(messages_.isEmpty());

        QSignalSpy reloads(f.ReloadTimer, &QTimer::timeout);
        for (int i = 15; i < 20; ++i) {
            text.replace(text.find("THRESHOLD 1"), 12, "THRESHOLD " + std::to_string(i));
            box_.Write("two.chr", text);
            QTest::qWait(30);
        }
        QTRY_COMPARE(f.Task()->GetChromosome(1).Threshold, 19);
        QTest::qWait(500);
        QCOMPARE(reloads.count(), 1);

        for (int i = 0; i < 3; ++i) {
            box_.Write("two.chr", "PART Stem {\nTHRESHOLD q" + std::to_string(i) + "\n}\n");
            QTest::qWait(450);
        }
        QVERIFY(!f.Task());
        QCOMPARE(messages_.size(), 1);
        box_.Write("two.chr", kTwo);
        QTRY_VERIFY(f.Task());
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(f.Task()->GetChromosome(1).Threshold, 12);
        // Turned into a FIFO, which has no end to read to: not followed there, and the window
        // does not wait on it.
        QVERIFY(QFile::remove(path));
        QVERIFY(::mkfifo(path.toLocal8Bit().constData(), 0600) == 0);
        QTest::qWait(450);
        QVERIFY(f.Task());
        QCOMPARE(f.Task()->GetChromosome(1).Threshold, 12);
        QCOMPARE(messages_.size(), 1);
        QVERIFY(QFile::remove(path));
        box_.Write("two.chr", kTwo);
        // Off: a change does nothing.
        f.WatchAction->trigger();
        box_.Write("two.chr", text);
        QTest::qWait(500);
        QCOMPARE(f.Task()->GetChromosome(1).Threshold, 12);
    }

    // The last eight files, most recent first, kept in the settings; a file gone is dropped
    // when chosen, with the read error's message.
    void recentFilesAreKeptAndAGoneOneIsDropped() {
        TMainForm& f = Open();
        QVERIFY(!f.RecentMenu->isEnabled());
        QStringList written;
        for (int i = 0; i < 9; ++i) {
            written << box_.Write(QString("f%1.chr").arg(i), "PART Cell {\n}\n");
            f.LoadChromosomeFile(written.back());
        }
        f.LoadChromosomeFile(written[3]);
        QStringList expected{written[3], written[8], written[7], written[6],
                             written[5], written[4], written[2], written[1]};
        QCOMPARE(f.Recent->Files(), expected);
        QStringList shown;
        for (QAction* a : f.RecentMenu->actions())
            shown << a->text();
        QCOMPARE(shown, expected);

        QVERIFY(QFile::remove(written[7]));
        QVERIFY(FromContextMenu(written[7], "Недавние файлы"));
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.front().startsWith("Ошибка при чтении файла."),
                 qPrintable(messages_.front()));
        expected.removeAll(written[7]);
        QCOMPARE(f.Recent->Files(), expected);
        QVERIFY(FromContextMenu(written[5], "Недавние файлы"));
        QCOMPARE(f.PanelText(TMainForm::kFilePanel), written[5]);
        testing::TWindowSandbox::Close(form_);

        expected.removeAll(written[5]);
        expected.prepend(written[5]);
        QCOMPARE(Open().Recent->Files(), expected);
    }

    // A name in settings.ini in another encoding (Windows-1251 here) is written back as it
    // was, byte for byte, behind the file loaded since.
    void aRecentNameInAnotherEncodingIsKept() {
        const std::string cp1251 = "/srv/\xF4\xE0\xE9\xEB.chr"; // "файл" in Windows-1251
        {
            std::ofstream ini("settings.ini", std::ios::binary);
            ini << "[RecentFiles]\nFile1=" << cp1251 << "\n";
        }
        TMainForm& f = Loaded();
        QCOMPARE(f.Recent->Files().size(), 2);
        testing::TWindowSandbox::Close(form_);
        std::ifstream in("settings.ini", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        QVERIFY2(text.find("File2=" + cp1251 + "\n") != std::string::npos, text.c_str());
    }

    // A state the runner made without a body limit, opened where the window's limit already
    // stops it: the corner says so, and the limit is offered for this run alone.
    void aStateFromAnotherLimitIsOfferedItsOwn() {
        const std::string state = box_.Path("free.gstate").toStdString();
        const testing::CliResult made =
            testing::RunCli("run '" GROWSIM_SOURCE_DIR "/examples/population.chr' "
                            "--cycles 300 --max-bodies 0 --checkpoint-every 300 "
                            "--checkpoint '" +
                            state + "'");
        QCOMPARE(made.status, 0);
        TMainForm& f = Open();
        f.MaxItemsCount = 40; // the state holds 62 bodies
        for (const bool raise : {false, true}) {
            QString asked;
            f.AskRaiseLimit = [&](const QString& question) {
                asked = question;
                return raise;
            };
            f.LoadChromosomeFile(QString::fromStdString(state));
            QVERIFY2(asked.contains("без предела") && asked.contains("40"), qPrintable(asked));
            QCOMPARE(f.StepCount(), 300);
            f.RunAction->trigger();
            if (raise) {
                QTRY_VERIFY(f.StepCount() > 305);
                f.PauseAction->trigger();
                QCOMPARE(f.RunNote(), QString());
            } else {
                QTRY_VERIFY(f.PauseAction->isChecked()); // one cycle, and the limit holds it
                QCOMPARE(f.StepCount(), 301);
                QCOMPARE(
                    f.RunNote(),
                    QString("Предел числа частей достигнут: 40 (состояние сделано без предела)"));
            }
        }
        // The window's own run, seeded anew, is under the window's limit again.
        f.ChromosomesComboBoxClick();
        for (int i = 0; i < 400 && f.RunNote().isEmpty(); ++i)
            Key(Qt::Key_F6);
        QCOMPARE(f.RunNote(), QString("Предел числа частей достигнут: 40"));
        QVERIFY(messages_.isEmpty());
    }

    // The run saved from the context menu, then opened again by dropping the file: the same
    // moment, which goes on as the run itself went on; a damaged state is refused.
    void aSavedStateOpensAtItsMoment() {
        TMainForm& f = Loaded("grow.chr", "PART Tip {\nTHRESHOLD 12\n}\nPART Stem {\nTHRESHOLD 9\n"
                                          "CHILD PART=Stem\nCHILD PART=Tip ANGLE=30\n}\n");
        f.ChromosomesComboBox->setCurrentIndex(1);
        f.ChromosomesComboBoxClick();
        for (int i = 0; i < 25; ++i)
            Key(Qt::Key_F6);
        const QString path = box_.Path("moment.gstate");
        f.ChooseStateFile = [&] { return path; };
        QVERIFY(FromContextMenu("Сохранить состояние..."));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(f.Note->Text(), "Состояние сохранено: " + path);
        for (int i = 0; i < 15; ++i)
            Key(Qt::Key_F6);
        const auto later = testing::DigestOf(*f.Task(), 40, ProcessRandom().RandomState);
        const std::size_t rows = f.Run->Series().Rows().size();

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&f, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&f, &drop);
        QCOMPARE(f.StepCount(), 25);
        QCOMPARE(f.PanelText(TMainForm::kFilePanel), path);
        QCOMPARE(f.ChromosomesComboBox->currentText(), QString("STEM"));
        QCOMPARE(f.Run->Series().Rows().size(), std::size_t(26)); // its series came with it
        for (int i = 0; i < 15; ++i)
            Key(Qt::Key_F6);
        QCOMPARE(testing::DigestOf(*f.Task(), 40, ProcessRandom().RandomState), later);
        QVERIFY(f.Task()->BodyCount() > 3);
        QCOMPARE(f.Run->Series().Rows().size(), rows);
        QVERIFY(messages_.isEmpty());

        std::string text = testing::ReadAll(path.toStdString());
        text[text.size() / 2] ^= 1;
        box_.Write("damaged.gstate", text);
        f.ChooseFile = [&] { return box_.Path("damaged.gstate"); };
        Key(Qt::Key_O, Qt::ControlModifier);
        QVERIFY(!f.Task());
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.front().contains("не принят"), qPrintable(messages_.front()));
    }

    // Holding the pointer over a body tells what it is.
    void aBodysToolTip() {
        TMainForm& f = Loaded();
        for (int i = 0; i < 3; ++i)
            Key(Qt::Key_F6);
        const QPoint centre = f.PaintBox1->rect().center();
        QHelpEvent over(QEvent::ToolTip, centre, f.PaintBox1->mapToGlobal(centre));
        QApplication::sendEvent(f.PaintBox1, &over);
        const QString tip = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
        QVERIFY2(tip.startsWith("Активная часть\nХромосома: STEM\nЭнергия: "), qPrintable(tip));
        QVERIFY2(tip.contains(" из 30\nТочек: 24\nНаправление: "), qPrintable(tip));
        // Which body it is: the seed, not yet divided after three cycles.
        QVERIFY2(tip.endsWith("\nНомер: 0; родитель: нет; поколение: 0; появилась на шаге 0"),
                 qPrintable(tip));
        QCOMPARE(f.BodyTipAt(2, 2), QString());
        QHelpEvent corner(QEvent::ToolTip, QPoint(2, 2), f.PaintBox1->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(f.PaintBox1, &corner);
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(RunViewsTest)
#include "test_run_views.moc"
