// Takes screenshots of the real window for the documentation: starts the window from a
// command line as the program itself does (so the file given there is loaded and seeded at
// start-up), runs cycles through the timer's own handler and saves the window, then the
// settings dialog, as PNG files. Not part of the application.
//   growsim-screenshot OUTDIR CYCLES WxH [the window's own arguments...]
#include "ui/StartUp.h"
#include "ui/main_f.h"
#include "ui/plot_f.h"
#include "ui/settings_f.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace growsim;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    QStringList arguments = QApplication::arguments();
    int w = 0, h = 0;
    if (arguments.size() < 4 || std::sscanf(argv[3], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "usage: growsim-screenshot OUTDIR CYCLES WxH [growsim's arguments]\n");
        return 2;
    }
    const QDir out(arguments[1]);
    const int cycles = arguments[2].toInt();
    arguments.remove(1, 3);
    TWindowCommandLine line = ParseWindowCommandLine(arguments);
    if (!line.Run) {
        std::fprintf(stderr, "%s\n", qPrintable(line.Error));
        return 2;
    }
    auto form = StartWindow(line.Options, line.Error);
    if (!form) {
        std::fprintf(stderr, "%s\n", qPrintable(line.Error));
        return 2;
    }
    form->resize(w, h);
    for (int i = 0; i < 10 && !form->Task(); ++i)
        QApplication::processEvents();
    if (!form->Task()) {
        std::fprintf(stderr, "growsim-screenshot: the window holds no simulation\n");
        return 1;
    }
    form->RunAction->setChecked(true);
    for (int i = 0; i < cycles; ++i)
        form->Timer1Timer();
    form->ZoomInActionExecute();
    QApplication::processEvents();
    bool ok = form->grab().save(out.filePath("window.png"));

    // A recording run: frames every 10 cycles into a scratch folder, the panel showing it.
    QTemporaryDir frames;
    form->ChooseRecordFolder = [&] { return frames.path(); };
    form->AskRecordEvery = [](int& every) { return (every = 10), true; };
    form->RecordAction->trigger();
    for (int i = 0; i < 200; ++i)
        form->Timer1Timer();
    QApplication::processEvents();
    ok = form->grab().save(out.filePath("recording.png")) && ok;
    form->RecordAction->trigger();

    // The plot window beside it, following the run.
    form->PlotAction->trigger();
    form->PlotForm->resize(720, 460);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    form->PlotForm->Redraw();
    QApplication::processEvents();
    ok = form->PlotForm->grab().save(out.filePath("plot.png")) && ok;
    form->PlotForm->close();

    QTimer::singleShot(300, [&] {
        ok = form->SettingsForm->grab().save(out.filePath("settings.png")) && ok;
        form->SettingsForm->reject();
    });
    form->SettingsActionExecute();
    form->ShowMessage = [](const QString&) {};
    form->close();
    return ok ? 0 : 1;
}
