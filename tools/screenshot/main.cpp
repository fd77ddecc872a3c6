// Takes screenshots of the real window for the documentation: opens the main window, loads a
// chromosome file, runs cycles through the timer's own handler and saves the window, then the
// settings dialog, as PNG files. Not part of the application, which takes no arguments.
#include "ui/main_f.h"
#include "ui/settings_f.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("growsim");
    if (argc < 3) {
        std::fprintf(stderr, "usage: growsim-screenshot FILE.chr OUTDIR [CYCLES [WxH]]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const int cycles = argc > 3 ? std::atoi(argv[3]) : 300;
    growsim::TMainForm form;
    if (argc > 4) {
        int w = 0, h = 0;
        if (std::sscanf(argv[4], "%dx%d", &w, &h) == 2) form.resize(w, h);
    }
    form.show();
    QApplication::processEvents();
    form.LoadChromosomeFile(QDir().absoluteFilePath(file));
    form.RunAction->setChecked(true);
    for (int i = 0; i < cycles; ++i)
        form.Timer1Timer();
    form.ZoomInActionExecute();
    QApplication::processEvents();
    bool ok = form.grab().save(out.filePath("window.png"));

    QTimer::singleShot(300, [&] {
        ok = form.SettingsForm->grab().save(out.filePath("settings.png")) && ok;
        form.SettingsForm->reject();
    });
    form.SettingsActionExecute();
    form.ShowMessage = [](const QString&) {};
    form.close();
    return ok ? 0 : 1;
}
