// What the window program does before its window opens: the application's name, icon and
// language, its command line, and where it keeps settings.ini.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <string>

namespace growsim {
class TMainForm;
}

namespace growsim {

// The window program's application. A want of memory (or a thread the system refuses) that no
// command met on its own ends the program as it ends the runner: one line on standard error,
// "growsim: недостаточно памяти", a message saying so, and exit status 3; never an abort.
class TApplication final : public QApplication {
public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// What TApplication does then, and main() with what escapes outside the event loop: the line,
// the message (once: not again from inside it) and exit status 3.
[[noreturn]] void GiveUp(const std::exception& reason);

// The application-wide parts: the name, the icon of every window and dialog, and Qt's own
// dialogs and buttons in Russian, the program's language until another is chosen.
void SetUpApplication(QApplication& app);

// growsim [FILE.chr] [--start NAME] [--threads N] [--settings-dir DIR|xdg] [--lang LANG]
// [--version] [--help]
struct TWindowOptions {
    QString File;        // loaded at start-up as Ctrl+O would; empty: none
    QString Start;       // the chromosome to start from; empty: the file's first
    int Threads = 0;     // 0: one per core
    QString SettingsDir; // see SettingsFolder
    QString Language;    // for this run; empty: the one chosen in the window's menu, else Russian
};

// Either the window runs with `Options`, or the program ends at once with `ExitCode`,
// having printed `Output` on standard output or `Error` (one line) on standard error.
struct TWindowCommandLine {
    bool Run = false;
    int ExitCode = 0;
    QString Output, Error;
    TWindowOptions Options;
};

// The language `arguments` ask for with --lang, when it is one the program knows: spoken
// before the rest is read, so that the answer to the command line is in it. Empty otherwise.
QString LanguageAsked(const QStringList& arguments);

// `arguments` as QCoreApplication::arguments() gives them, the program's name first.
TWindowCommandLine ParseWindowCommandLine(const QStringList& arguments);

// --help and --version answer without a display: true when `argv` asks for one of them.
bool AsksOnlyForText(int argc, char** argv);

// The folder of settings.ini, ending in '/': the current folder when `option` is empty; for
// "xdg" the user's configuration folder ($XDG_CONFIG_HOME/growsim/, by default
// ~/.config/growsim/); else the folder named. A missing folder is created. Empty, with
// `error` set, when that fails.
std::string SettingsFolder(const QString& option, QString& error);

// The window as `options` ask for it, shown, its file (if any) loading as soon as the event
// loop runs. Null, with `error` set (one line), when its settings folder cannot be had.
std::unique_ptr<TMainForm> StartWindow(const TWindowOptions& options, QString& error);

} // namespace growsim
