#include "ui/StartUp.h"
#include "ui/main_f.h"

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
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return Print(ParseWindowCommandLine(arguments));
    }
    TApplication app(argc, argv);
    try {
        SetUpApplication(app);
        TWindowCommandLine line = ParseWindowCommandLine(QApplication::arguments());
        if (!line.Run) return Print(line);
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
