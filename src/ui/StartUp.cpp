/*
 * Takes the program from its arguments to a shown main window, and ends it when a standard
 * exception escapes an event handler. ParseWindowCommandLine yields text to print, a refusal with
 * an exit code, or options for StartWindow, which settles the settings folder, threads and
 * language in that order and then shows the window. LanguageAsked and AsksOnlyForText scan the
 * arguments on their own and report no errors, leaving that to the full parse.
 */
#include "ui/StartUp.h"

#include "render/Pictures.h"

#include "common/MyFunc.h"
#include "common/TextEncoding.h"
#include "common/Version.h"
#include "common/WholeFiles.h"
#include "common/Workers.h"
#include "lang/Language.h"
#include "ui/StatusNote.h"
#include "ui/main_f.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

// The icons live in a static library: their resource is registered by hand.
static void InitIconResource() {
    // Q_INIT_RESOURCE declares a function in the scope where it stands, so this has to stay
    // outside the namespace to name the global one.
    Q_INIT_RESOURCE(icons);
}

namespace growsim {

namespace {

// Only marked for translation here; the lookup happens when the help is asked for, in the language
// then spoken. The context has to match the one passed there.
const char* const kHelp = QT_TRANSLATE_NOOP(
    "TStartUp",
    "Использование: growsim [ФАЙЛ.chr] [параметры]\n"
    "Моделирование роста и деления тел на плоскости.\n"
    "\n"
    "  ФАЙЛ.chr             загрузить файл хромосом при запуске, как по Ctrl+O\n"
    "  --start ИМЯ          начать с этой хромосомы (без учёта регистра; по умолчанию с первой)\n"
    "  --threads N          число потоков для роста и рисования, от 1 (по одному на ядро)\n"
    "  --settings-dir ПАПКА где хранить settings.ini (по умолчанию в текущей папке);\n"
    "                       xdg: в $XDG_CONFIG_HOME/growsim (~/.config/growsim)\n"
    "  --lang ЯЗЫК          язык окна на этот запуск: %1 (по умолчанию выбранный в его\n"
    "                       меню, иначе ru)\n"
    "  --version            показать версию\n"
    "  -h, --help           показать эту справку\n"
    "\n"
    "Код возврата 2: неверная командная строка; 3: недостаточно памяти.\n");
QString Quoted(const QString& text) {
    return QCoreApplication::translate("TStartUp", "«%1»")
        .arg(QString::fromStdString(EscapeControls(text.toStdString())));
}

TWindowCommandLine Refused(const QString& line) {
    TWindowCommandLine result;
    result.ExitCode = 2;
    result.Error = QStringLiteral("growsim: ") + line;
    return result;
}

TWindowCommandLine Printed(const QString& text) {
    TWindowCommandLine result;
    result.Output = text;
    return result;
}

} // namespace

// Exceptions must not pass through Qt's event loop, so they are caught around each delivery.
// GiveUp does not return, which is why the catch yields no value.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        GiveUp(e);
    }
}

void GiveUp(const std::exception& reason) {
    static bool givingUp = false;
    const bool memory = dynamic_cast<const std::bad_alloc*>(&reason) != nullptr;
    const std::string why = memory ? SystemReason(ENOMEM) : EscapeControls(reason.what());
    std::fprintf(stderr, "growsim: %s\n", why.c_str());
    std::fflush(stderr);
    // The message needs a little memory, which the failed request has mostly left; a second
    // want while it shows ends the program at once.
    if (!givingUp && QCoreApplication::instance()) {
        // The box runs its own event loop, so a handler may throw while it is open and come back
        // here through notify; the flag makes that second call skip the box and exit.
        givingUp = true;
        try {
            QMessageBox box(
                QMessageBox::Critical, QApplication::applicationName(),
                memory ? QCoreApplication::translate("TStartUp",
                                                     "Недостаточно памяти, чтобы продолжать: "
                                                     "growsim закрывается.")
                       : QCoreApplication::translate("TStartUp", "growsim закрывается: %1")
                             .arg(QString::fromStdString(why)));
            box.setTextFormat(Qt::PlainText);
            box.exec();
        } catch (...) {
        }
    }
    // No destructors or atexit handlers run, as they would work on data the exception may have
    // left half changed.
    std::_Exit(3);
}

void SetUpApplication(QApplication& /*app: made before*/) {
    QApplication::setApplicationName(QStringLiteral("growsim"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("growsim"));
    // The icon resource has to be registered before the SVG is loaded from it.
    InitIconResource();
    // Drawn here rather than by Qt's SVG icon plug-in, which need not be installed.
    QIcon icon;
    QSvgRenderer svg(QStringLiteral(":/icons/growsim.svg"));
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        // A new pixmap holds undefined pixels, so it is cleared before the icon is drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // Painting must be finished before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    QApplication::setWindowIcon(icon);
    // Qt's standard dialogs and buttons in the program's language, where the translations
    // are installed.
    SpeakLanguage(QString::fromLatin1(kSourceLanguage));
}

// The last --lang counts, and a value not in KnownLanguages gives an empty answer even when an
// earlier one was known. A --lang with nothing after it is passed over here; the full parse
// refuses it.
QString LanguageAsked(const QStringList& arguments) {
    QString asked;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) break;
        if ((a == QLatin1String("--lang") || a == QLatin1String("-lang")) &&
            i + 1 < arguments.size())
            asked = arguments[++i];
        else if (a.startsWith(QLatin1String("--lang=")))
            asked = a.mid(7);
    }
    return KnownLanguages().contains(asked) ? asked : QString();
}

// Needs no Qt object, so it can be asked before an application is made. Arguments are compared
// whole, so --version=1 does not count.
bool AsksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h" || a == "--version") return true;
    }
    return false;
}

// Answers come in a fixed order: parse errors, an unknown language, --help, --version, and only
// then the checks on the rest. So "growsim a.chr b.chr --help" prints the help instead of refusing
// the second file.
TWindowCommandLine ParseWindowCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Makes -lang mean --lang instead of the single letters l, a, n and g.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The options carry no descriptions because kHelp is the text shown; a new option has to be
    // described there too.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption start(QStringLiteral("start"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption threads(QStringLiteral("threads"), QString(), QStringLiteral("N"));
    const QCommandLineOption settingsDir(QStringLiteral("settings-dir"), QString(),
                                         QStringLiteral("DIR"));
    const QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("LANG"));
    parser.addOptions({help, version, start, threads, settingsDir, lang});
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // The parser gives names without dashes: "x" is reported as -x, "colour" as --colour.
            const QString dashes =
                unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
            return Refused(QCoreApplication::translate(
                               "TStartUp", "неизвестный параметр %1; см. growsim --help")
                               .arg(Quoted(dashes + unknown.first())));
        }
        return Refused(parser.errorText());
    }
    // A language the program does not know is refused before anything else is answered.
    if (parser.isSet(lang) && !KnownLanguages().contains(parser.value(lang)))
        return Refused(QCoreApplication::translate("TStartUp", "--lang: неизвестный язык %1; "
                                                               "известны: %2")
                           .arg(Quoted(parser.value(lang)), KnownLanguagesText()));
    if (parser.isSet(help))
        return Printed(QCoreApplication::translate("TStartUp", kHelp).arg(KnownLanguagesText()));
    if (parser.isSet(version))
        return Printed(QStringLiteral("growsim %1\n").arg(QString::fromLatin1(kVersion)));

    TWindowCommandLine result;
    result.Run = true;
    TWindowOptions& o = result.Options;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Refused(QCoreApplication::translate(
                           "TStartUp", "лишний параметр %1: файл открывается только один")
                           .arg(Quoted(files[1])));
    if (!files.isEmpty()) o.File = files.first();
    if (parser.isSet(start)) {
        o.Start = parser.value(start);
        if (o.File.isEmpty())
            return Refused(
                QCoreApplication::translate("TStartUp", "--start: не указан файл хромосом"));
        if (o.Start.isEmpty())
            return Refused(QCoreApplication::translate("TStartUp", "--start: пустое имя"));
    }
    if (parser.isSet(threads)) {
        bool ok = false;
        const QString text = parser.value(threads);
        o.Threads = text.toInt(&ok);
        // "4x" and a number too large for int fail in toInt, while "0" and "-2" convert and are
        // caught by the range.
        if (!ok || o.Threads < 1)
            return Refused(QCoreApplication::translate("TStartUp",
                                                       "--threads: нужно целое число от 1, а не %1")
                               .arg(Quoted(text)));
    }
    if (parser.isSet(lang)) o.Language = parser.value(lang);
    if (parser.isSet(settingsDir)) {
        o.SettingsDir = parser.value(settingsDir);
        if (o.SettingsDir.isEmpty())
            return Refused(QCoreApplication::translate("TStartUp", "--settings-dir: пустой путь"));
    }
    return result;
}

// Three outcomes: a path ending in a slash; empty with `error` set, which stops the start; empty
// without `error`, when no folder was asked for and GetWorkDir gave none.
std::string SettingsFolder(const QString& option, QString& error) {
    // No current folder: the window then keeps no settings file, and says so.
    if (option.isEmpty()) return GetWorkDir();
    QString dir = option;
    // Only the bare word is special: a folder of that name can be given as ./xdg.
    if (option == QStringLiteral("xdg"))
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/growsim");
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir()) {
        error = QCoreApplication::translate("TStartUp", "growsim: --settings-dir: %1 — не папка")
                    .arg(Quoted(dir));
        return {};
    }
    if (!info.exists() && !QDir().mkpath(dir)) {
        error = QCoreApplication::translate("TStartUp",
                                            "growsim: --settings-dir: не удалось создать папку %1")
                    .arg(Quoted(dir));
        return {};
    }
    // Made absolute, so a later change of the current folder does not move it. "/home/u/cfg"
    // becomes "/home/u/cfg/", while the root "/" already ends in its slash.
    std::string path = QFile::encodeName(QFileInfo(dir).absoluteFilePath()).toStdString();
    if (path.back() != '/') path += '/';
    return path;
}

std::unique_ptr<TMainForm> StartWindow(const TWindowOptions& options, QString& error) {
    const std::string settings = SettingsFolder(options.SettingsDir, error);
    if (settings.empty() && !error.isEmpty()) return nullptr;
    // The threads start now, as many as the system lets the window have.
    SetWorkerThreads(options.Threads);
    // Kept in a variable for the note below, which has to wait until the window exists.
    const bool fewer = WorkerThreads() < WorkerThreadsAsked();
    if (fewer) KeepQtToOneThread();
    auto form = std::make_unique<TMainForm>(settings);
    // The command line's language for this run; else the one chosen in the menu last time.
    const QString language = options.Language.isEmpty() ? form->Language : options.Language;
    // A language from the settings that is not known is ignored, and the one already spoken stays.
    if (KnownLanguages().contains(language) && language != SpokenLanguage())
        SpeakLanguage(language);
    form->show();
    if (fewer) {
        form->Note->Show(QCoreApplication::translate(
                             "TStartUp",
                             "Запущено потоков: %1 из %2; система не даёт больше. Результат от "
                             "числа потоков не зависит.")
                             .arg(WorkerThreads())
                             .arg(WorkerThreadsAsked()),
                         0);
    }
    // The file loads once the window is up, so that its messages show over it.
    if (!options.File.isEmpty()) {
        TMainForm* window = form.get();
        // A zero timer fires once the event loop runs. The file and start name are copied because
        // `options` may be gone by then, and with `window` as context the call is dropped if the
        // window is destroyed first.
        QTimer::singleShot(0, window, [window, file = options.File, start = options.Start] {
            window->OpenAtStart(file, start);
        });
    }
    return form;
}

} // namespace growsim
