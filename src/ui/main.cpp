/*
 * Starts the window program. A plain QCoreApplication answers requests for text alone; otherwise
 * the command line is parsed, the window made and the event loop run. In both paths the language
 * is set before parsing, which words the answer.
 */
#include "lang/Language.h"
#include "ui/StartUp.h"
#include "ui/main_f.h"

#include <QCoreApplication>

#include <cstdio>

using namespace growsim;

namespace {

int Print(const TWindowCommandLine& line) {
    if (!line.Output.isEmpty()) std::fputs(line.Output.toLocal8Bit().constData(), stdout);
    if (!line.Error.isEmpty()) std::fprintf(stderr, "%s\n", line.Error.toLocal8Bit().constData());
    return line.ExitCode;
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version need no display.
    if (AsksOnlyForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        const QString language = LanguageAsked(QCoreApplication::arguments());
        if (!language.isEmpty()) SpeakLanguage(language);
        return Print(ParseWindowCommandLine(QCoreApplication::arguments()));
    }
    TApplication app(argc, argv);
    // The application object is made outside the try block, so it still exists when GiveUp has its
    // message to show.
    try {
        SetUpApplication(app);
        const QString language = LanguageAsked(QApplication::arguments());
        if (!language.isEmpty()) SpeakLanguage(language);
        TWindowCommandLine line = ParseWindowCommandLine(QApplication::arguments());
        if (!line.Run) return Print(line);
        // The form is destroyed on leaving the try block, before `app`: widgets must not outlive
        // the QApplication.
        const auto form = StartWindow(line.Options, line.Error);
        if (!form) {
            line.ExitCode = 2;
            return Print(line);
        }
        return QApplication::exec();
    } catch (const std::exception& e) {
        GiveUp(e);
    }
}
