#include "common/TextEncoding.h"
#include "common/Workers.h"
#include "ui/main_f.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

// The window's command line: --threads N, the number of threads growth and drawing use
// (one per core unless given). A wrong value: one line on standard error, exit status 2.
void ReadCommandLine(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Моделирование роста и деления"));
    parser.addHelpOption();
    const QCommandLineOption threads(
        QStringLiteral("threads"),
        QStringLiteral("число потоков для роста и рисования (по одному на ядро)"),
        QStringLiteral("N"));
    parser.addOption(threads);
    parser.process(app);
    if (!parser.isSet(threads)) return;
    bool ok = false;
    const QString text = parser.value(threads);
    const int n = text.toInt(&ok);
    if (!ok || n < 1) {
        std::fprintf(stderr, "growsim: --threads: нужно целое число от 1, а не «%s»\n",
                     growsim::EscapeControls(text.toStdString()).c_str());
        std::exit(2);
    }
    growsim::SetWorkerThreads(n);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("growsim");
    ReadCommandLine(app);
    growsim::TMainForm form;
    form.show();
    return app.exec();
}
