/*
 * Drives the main form as a user would, by keys, wheel, drops, actions and timer ticks called by
 * hand, and checks it against the command-line runner, rendered images and the view's own
 * arithmetic. Loaded comes first in each test: it creates the form and loads a small colony from
 * the sandbox. Dialogs are replaced by assigning functions to the form's members, so nothing waits
 * for input. The runner tests read the same chromosome file as the form, and its kind's single
 * entry fixes the columns they expect.
 */
#include "cli_runner.h"
#include "ui/main_f.h"
#include "window_sandbox.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

using namespace growsim;

namespace {
// One kind that names itself for all three children, so the colony keeps growing and soon reaches
// the body limits set below. The two angles turn two children opposite ways.
const char* const kCells = "PART Cell {\nTHRESHOLD 4\nSPHERICAL 0.5\nCHILD PART=Cell ANGLE=20\n"
                           "CHILD PART=Cell ANGLE=-20\nCHILD PART=Cell\n}\n";
}

// Qt Test finds the private slots through the meta-object and runs each as a test; the helpers
// above them are ordinary members and are not run.
class ExtrasWindowTest : public testing::TWindowTest {
    Q_OBJECT

    TMainForm& Loaded() {
        // The form is kept in form_ because Key sends its events there; a test that uses Key must
        // call Loaded first.
        form_ = box_.NewForm(true);
        // Shortcuts are delivered in the active window, so it is activated before keys are sent.
        // The result of the wait is dropped: a failure shows up in the checks that need the keys.
        QApplication::setActiveWindow(form_.get());
        (void)QTest::qWaitForWindowActive(form_.get());
        // The runner tests name this file again through box_.Path, so both places must keep the
        // same name.
        form_->LoadChromosomeFile(Write("cells.chr", kCells));
        return *form_;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(form_.get(), Qt::Key(key), mods);
    }

private slots:
    // Qt Test calls init before and cleanup after each test slot, so the sandbox is entered and
    // left around each one.
    void init() { Enter(); }
    void cleanup() { Leave(); }

    // The window's timer and the runner step the one run: the same counts after every cycle,
    // and both halt at the cycle that reaches the body limit.
    void theWindowAndTheRunnerRunTheSameLoop() {
        TMainForm& f = Loaded();
        // Must equal --max-bodies below, or the two runs would halt at different cycles.
        f.MaxItemsCount = 40;
        f.RunAction->trigger();
        // Ticks are called directly, so the test does not depend on real time. The cap of 1000
        // ends the loop if the limit is never reached, and the next check then fails.
        for (int tick = 0; tick < 1000 && !f.PauseAction->isChecked(); ++tick)
            f.Timer1Timer();
        QVERIFY(f.PauseAction->isChecked()); // halted at the limit
        const QString series = box_.Path("series.csv");
        // The cycle count is set far above what is needed, so the body limit ends the run. --every
        // 1 writes a row per cycle, which the row-by-row comparison needs.
        const auto run = testing::RunCli("run '" + box_.Path("cells.chr").toStdString() +
                                         "' --max-bodies 40 --energy 20 --cycles 100000"
                                         " --series '" +
                                         series.toStdString() + "' --every 1");
        QCOMPARE(run.status, 0);
        const auto rows = testing::CsvRows(testing::ReadAll(series.toStdString()));
        const std::vector<TCensus>& mine = f.Run->Series().Rows();
        QCOMPARE(rows.size(), mine.size() + 1); // and the header
        // Without this, a run that stopped at once would pass with hardly anything compared.
        QVERIFY(mine.size() > 10);
        for (std::size_t k = 0; k < mine.size(); ++k) {
            const std::vector<std::string>& row = rows[k + 1];
            const TCensus& c = mine[k];
            // Seven columns describe the whole colony and one counts the bodies of the file's
            // single kind; a second kind in kCells would change this number.
            QCOMPARE(row.size(), std::size_t(8));
            QCOMPARE(std::stoll(row[0]), c.Cycle);
            QCOMPARE(std::stoull(row[1]), c.Bodies);
            QCOMPARE(std::stoull(row[2]), c.Active);
            QCOMPARE(std::stoull(row[3]), c.Points);
            QCOMPARE(std::stoll(row[4]), c.TotalEWeight);
            QCOMPARE(std::strtod(row[5].c_str(), nullptr), c.ActiveEnergy);
            QCOMPARE(std::stoull(row[6]), c.Divisions);
            QCOMPARE(std::stoull(row[7]), c.PerChromosome.at(0));
        }
        // The form's counter must stand at the last recorded cycle, so no cycle ran after the
        // halt.
        QCOMPARE(f.StepCount(), mine.back().Cycle);
    }

    // F6 at the body limit runs one cycle past it, and each press one more: the run halts at
    // the limit only until the user asks for the next cycle.
    void stepGoesPastTheLimit() {
        TMainForm& f = Loaded();
        f.MaxItemsCount = 1; // the seed stands at it
        for (int press = 1; press <= 3; ++press) {
            // The key goes to the widget that has the focus, as in real use, so the shortcut has
            // to work from a child of the window too.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QCOMPARE(f.StepCount(), press);
            QVERIFY(f.PauseButton->isChecked());
        }
    }

    void shortcuts() {
        TMainForm& f = Loaded();
        Key(Qt::Key_Space);
        QVERIFY(f.RunButton->isChecked());
        Key(Qt::Key_Space);
        QVERIFY(f.PauseButton->isChecked());
        // Pressed while paused. The second press further down comes while the run is going: it
        // must also add exactly one cycle, from 1 to 2, and leave the run paused.
        Key(Qt::Key_F6); // one cycle, then paused
        QCOMPARE(f.StepCount(), 1);
        QVERIFY(f.PauseButton->isChecked());
        Key(Qt::Key_Space);
        Key(Qt::Key_F6);
        QCOMPARE(f.StepCount(), 2);
        QVERIFY(f.PauseButton->isChecked());
        // Ctrl++ and Ctrl+= zoom in a step, Ctrl+- out, Ctrl+0 back to 100 %.
        TView view;
        // view repeats each zoom step beside the form, so the expected scale comes from TView's
        // own steps and no factor is written here.
        view.ZoomIn();
        Key(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.Scale, view.Scale);
        view.ZoomIn();
        Key(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(f.Scale, view.Scale);
        view.ZoomOut();
        Key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.Scale, view.Scale);
        QCOMPARE(f.PanelText(TMainForm::kZoomPanel), QString::fromStdString(ZoomText(view.Scale)));
        // A shifted view shows that Ctrl+0 resets the position as well as the scale.
        f.OffsetX = 33;
        Key(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(f.Scale, 1.0);
        QCOMPARE(f.OffsetX, 0);
        QCOMPARE(f.PanelText(TMainForm::kZoomPanel), QString::fromStdString(ZoomText(1.0)));
        Key(Qt::Key_F5); // reload: the counter starts again
        QCOMPARE(f.StepCount(), 0);
        int asked = 0;
        // Replaces the file dialog, which would block the test; the count shows that the shortcut
        // asked exactly once.
        f.ChooseFile = [&] {
            ++asked;
            return QString();
        };
        Key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        // Ctrl+F fits the colony, Ctrl+S saves the picture.
        f.ZoomInActionExecute();
        Key(Qt::Key_F, Qt::ControlModifier);
        // The expected text comes from FitView with the paint area's size and a margin of 10
        // pixels, after a zoom step that gave the fit something to undo.
        QCOMPARE(f.PanelText(5),
                 QString::fromStdString(ZoomText(
                     FitView(*f.Task(), f.PaintBox1->width(), f.PaintBox1->height(), 10).Scale)));
        int saves = 0;
        f.ChooseExportFile = [&] {
            ++saves;
            return QString();
        };
        Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
    }

    void wheelZoomKeepsThePointUnderTheCursor() {
        TMainForm& f = Loaded();
        for (int i = 0; i < 40; ++i)
            f.Timer1Timer(); // paused: nothing happens
        const QPoint at(70, 50);
        const TView before = f.CurrentView();
        // Inverts the view's mapping: the model point under the cursor is the screen position less
        // the origin, divided by the scale.
        const double wx = (at.x() - before.OriginX()) / before.Scale;
        const double wy = (at.y() - before.OriginY()) / before.Scale;
        // Five notches in and one out leave four in, which the scale check at the end expects.
        for (int notch : {1, 1, 1, -1, 1, 1}) {
            // Qt reports wheel turns in eighths of a degree, and 120 of them make one notch of a
            // usual mouse.
            QWheelEvent wheel(QPointF(at), f.PaintBox1->mapToGlobal(QPointF(at)), QPoint(),
                              QPoint(0, 120 * notch), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.PaintBox1, &wheel);
            const TView v = f.CurrentView();
            // Compared with the point taken before the first notch, not the previous one, so
            // rounding that piled up over the six events would show.
            QVERIFY(std::abs(v.ScreenX(wx) - at.x()) <= 1.0);
            QVERIFY(std::abs(v.ScreenY(wy) - at.y()) <= 1.0);
        }
        TView four; // four notches in
        for (int k = 0; k < 4; ++k)
            four.ZoomIn();
        QCOMPARE(f.Scale, four.Scale);
    }

    void droppingFiles() {
        TMainForm& f = Loaded();
        // The extension is in capitals, so the form must accept it whatever its case.
        const QString other = Write("other.CHR", "PART Other {\n}\n");
        // Sends the enter event first and the drop only if that was accepted, as Qt itself does.
        // The returned value tells whether the form took the file.
        auto drop = [&](const QString& path) {
            // The events keep a pointer to this object, so it must outlive both of them.
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(&f, &enter);
            const bool accepted = enter.isAccepted();
            if (accepted) {
                QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
                QApplication::sendEvent(&f, &dropped);
            }
            return accepted;
        };
        // The content is valid, so the refusal can only come from the file's name; the colony
        // already loaded must stay.
        QVERIFY(!drop(Write("notes.txt", "PART X {\n}\n")));
        QCOMPARE(f.ChromosomesComboBox->itemText(0), QString("CELL"));
        QVERIFY(drop(other));
        QCOMPARE(f.ChromosomesComboBox->itemText(0), QString("OTHER"));
        QCOMPARE(f.PanelText(7), other);
    }

    void exportingPictures() {
        TMainForm& f = Loaded();
        for (int i = 0; i < 30; ++i)
            f.StepActionExecute();
        const QString png = box_.Path("picture.png");
        f.ChooseExportFile = [&] { return png; };
        // Returning true without touching the size accepts the offered one, so the picture can be
        // compared with the paint area pixel by pixel.
        f.ChooseExportSize = [](QSize&, TMainForm::TBackground&) {
            return true;
        }; // the area's size
        f.ExportActionExecute();
        QVERIFY(messages_.isEmpty());
        const QImage written(png);
        // A PNG may load in another pixel format, so it is converted to the one given here before
        // the comparison.
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                 RenderScene(*f.Task(), f.CurrentView(), f.DrawSettings(), f.BackTile));
        // The checkerboard starts at the top-left corner with a white cell of 10 pixels.
        QCOMPARE(written.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(written.pixel(10, 0), qRgb(235, 235, 235));
        // An existing file is replaced only when the user agrees; a typed size is used.
        f.ConfirmOverwrite = [](const QString&) { return false; };
        // Asks for 50 by 40 while overwriting is still refused: the file must keep its old size
        // now and take the new one after consent is given.
        f.ChooseExportSize = [](QSize& s, TMainForm::TBackground&) {
            s = QSize(50, 40);
            return true;
        };
        f.ExportActionExecute();
        QCOMPARE(QImage(png).size(), f.PaintBox1->size());
        f.ConfirmOverwrite = [](const QString&) { return true; };
        f.ExportActionExecute();
        QCOMPARE(QImage(png).size(), QSize(50, 40));

        const QString svg = box_.Path("picture.svg");
        f.ChooseExportFile = [&] { return svg; };
        f.ExportActionExecute();
        QSvgRenderer parsed(svg);
        QVERIFY(parsed.isValid());
        // The size function still asks for 50 by 40, yet the vector picture's view box is expected
        // to be that of the paint area.
        QCOMPARE(parsed.viewBox(), QRect(QPoint(0, 0), f.PaintBox1->size()));
        // Drawn, the vector picture shows the bodies' fill where the PNG shows it.
        QImage drawn(f.PaintBox1->size(), QImage::Format_RGB32);
        // Magenta is neither of the checkerboard's colours, so an area the SVG leaves unpainted
        // does not look like background.
        drawn.fill(qRgb(255, 0, 255));
        {
            // The painter must be gone before the pixels are read, which the braces ensure.
            QPainter painter(&drawn);
            parsed.render(&painter);
        }
        const QImage reference =
            RenderScene(*f.Task(), f.CurrentView(), f.DrawSettings(), f.BackTile);
        // Bodies are shaded by their energy: a body's pixel is any that is not background.
        auto background = [](QRgb c) {
            // These are the checkerboard's two colours; if the tile changes, they must change too,
            // or background would be counted as bodies.
            return c == qRgb(255, 255, 255) || c == qRgb(235, 235, 235);
        };
        int filled = 0, same = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x)
                if (!background(reference.pixel(x, y))) {
                    // Counts body pixels in the reference, while same counts those whose three
                    // channels each differ by at most 40 in the drawn SVG.
                    ++filled;
                    // QPainter's edges may fall a pixel off ours: a near colour counts.
                    const QRgb a = drawn.pixel(x, y), b = reference.pixel(x, y);
                    same += std::abs(qRed(a) - qRed(b)) <= 40 &&
                            std::abs(qGreen(a) - qGreen(b)) <= 40 &&
                            std::abs(qBlue(a) - qBlue(b)) <= 40;
                }
        QVERIFY2(filled > 500, qPrintable(QString::number(filled)));
        // More than three quarters must agree: of 1000 body pixels, at least 751.
        QVERIFY2(same > filled * 3 / 4, qPrintable(QString("%1 of %2").arg(same).arg(filled)));

        f.ChooseExportFile = [] { return QString("/nonexistent-dir/x.png"); };
        f.ExportActionExecute();
        // One message in total means that this export reported its failure and the earlier ones
        // reported nothing.
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_[0].contains("/nonexistent-dir/x.png"));
    }

    void theRunnerAgreesWithTheWindowCycleForCycle() {
        TMainForm& f = Loaded();
        f.RunAction->trigger(); // running, as a press of RunButton leaves it
        for (int i = 0; i < 120; ++i)
            f.Timer1Timer();
        QVERIFY(f.StepCount() > 0);
        const std::string file = box_.Path("cells.chr").toStdString();
        const std::string out = box_.Path("state.json").toStdString();
        // The quotes keep paths with spaces whole for the shell. The cycle count is taken from the
        // form, so both runs stop at the same cycle.
        const std::string command = std::string("'") + GROWSIM_CLI_PATH + "' run '" + file +
                                    "' --cycles " + std::to_string(f.StepCount()) + " --dump '" +
                                    out + "' >/dev/null 2>&1";
        QCOMPARE(std::system(command.c_str()), 0);
        std::ifstream in(out);
        const nlohmann::json dump = nlohmann::json::parse(in);
        QCOMPARE(dump["cycle"].get<int>(), f.StepCount());
        const auto& bodies = dump["bodies"];
        QCOMPARE(bodies.size(), f.Task()->BodyCount());
        // Bodies are compared by position, so the two runs must agree on their order too, not just
        // on their contents.
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const TBody& b = f.Task()->GetBody(i);
            QCOMPARE(bodies[i]["chromosome"].is_null(), b.Chromosome == nullptr);
            QCOMPARE(bodies[i]["energy"].get<double>(), b.Energy);
            QCOMPARE(bodies[i]["points"].size(), b.PointCount());
            for (std::size_t k = 0; k < b.PointCount(); ++k) {
                QCOMPARE(bodies[i]["points"][k][0].get<double>(), b.Points[k].X);
                QCOMPARE(bodies[i]["points"][k][1].get<double>(), b.Points[k].Y);
            }
        }
    }

    void fitToView() {
        TMainForm& f = Loaded();
        // More energy per cycle makes bodies divide sooner, so that 200 steps give a colony worth
        // fitting.
        f.EnergyPerCycle = 100;
        for (int i = 0; i < 200; ++i)
            f.StepActionExecute();
        QVERIFY(f.Task()->BodyCount() > 5);
        f.FitActionExecute();
        const TView v = f.CurrentView();
        for (const auto& body : f.Task()->Bodies)
            for (const TBodyPoint& p : body->Points) {
                // Pixels run from 0 to the size less one, so a point at the width or height itself
                // would fall outside.
                QVERIFY(v.ScreenX(p.X) >= 0 && v.ScreenX(p.X) < v.Width);
                QVERIFY(v.ScreenY(p.Y) >= 0 && v.ScreenY(p.Y) < v.Height);
            }
        QCOMPARE(f.PanelText(5), QString::number(f.Scale * 100, 'f', 1) + "%");

        // The lone seed spans 40 units each way about the origin (to within 2e-7): fitted with
        // a margin of 10 pixels, the scale is the smaller of the two spans' ratios.
        f.LoadChromosomeFile(Write("seed.chr", "PART Seed {\n}\n"));
        f.FitActionExecute();
        // Ten pixels of margin on both sides take 20 from each dimension. An area of 420 by 320
        // would leave 400 by 300 and give a scale of 300 / 40 = 7.5.
        const double w = f.PaintBox1->width() - 20, h = f.PaintBox1->height() - 20;
        QVERIFY(std::abs(f.Scale - std::min(w, h) / 40.0) < 1e-6);
        // The seed lies centred on the origin, so fitting it needs no shift.
        QCOMPARE(f.OffsetX, 0);
        QCOMPARE(f.OffsetY, 0);
    }
};

// Supplies main with a QApplication, which widgets need. The generated code is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ExtrasWindowTest)
#include "test_extras_window.moc"
