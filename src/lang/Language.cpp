#include "lang/Language.h"

#include "common/Translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <map>
#include <memory>

namespace growsim {

namespace {

// The menu of languages shows each in its own words.
const char* const kOwnName = QT_TRANSLATE_NOOP("TLanguage", "Русский");

QString InstalledFolder() {
    // The program's folder: bin/ of the install tree, where share/ lies beside it.
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    return dir + QStringLiteral("/../share/growsim/translations");
}

const QString kBuiltIn = QStringLiteral(":/translations");

// Where the translation of `code` is: the installed one first, then the built-in one.
QString TranslationFile(const QString& code) {
    const QString name = QStringLiteral("growsim_%1.qm").arg(code);
    for (const QString& dir : {InstalledFolder(), kBuiltIn}) {
        const QString path = dir + '/' + name;
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

struct TSpoken {
    QString Code = QString::fromLatin1(kSourceLanguage);
    std::unique_ptr<QTranslator> Own; // null for Russian
    std::unique_ptr<QTranslator> Qt;  // Qt's own texts, where installed
    bool Installed = false;           // in the application, whose widgets follow
};

TSpoken& Spoken() {
    static TSpoken spoken;
    return spoken;
}

// The model's lookup: the translator of the language spoken, read directly, so that it works
// in a program with no application (the runner).
bool LookUp(const char* context, const char* source, const char* disambiguation, int n,
            std::string& text) {
    const QTranslator* own = Spoken().Own.get();
    if (!own) return false;
    const QString found = own->translate(context, source, disambiguation, n);
    if (found.isEmpty()) return false;
    text = found.toStdString();
    return true;
}

} // namespace

QStringList KnownLanguages() {
    QStringList codes;
    for (const QString& dir : {InstalledFolder(), kBuiltIn}) {
        const QStringList files =
            QDir(dir).entryList({QStringLiteral("growsim_*.qm")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString code = file.mid(8, file.size() - 8 - 3);
            if (!code.isEmpty() && code != QLatin1String(kSourceLanguage) && !codes.contains(code))
                codes.push_back(code);
        }
    }
    codes.sort();
    codes.prepend(QString::fromLatin1(kSourceLanguage));
    return codes;
}

QString KnownLanguagesText() {
    return KnownLanguages().join(QStringLiteral(", "));
}

QString LanguageName(const QString& code) {
    if (code == QLatin1String(kSourceLanguage)) return QString::fromUtf8(kOwnName);
    QTranslator translator;
    const QString file = TranslationFile(code);
    if (file.isEmpty() || !translator.load(file)) return code;
    const QString name = translator.translate("TLanguage", kOwnName);
    return name.isEmpty() ? code : name;
}

bool SpeakLanguage(const QString& code) {
    std::unique_ptr<QTranslator> own;
    if (code != QLatin1String(kSourceLanguage)) {
        const QString file = TranslationFile(code);
        own = std::make_unique<QTranslator>();
        if (file.isEmpty() || !own->load(file)) return false;
    }
    // Qt's dialogs and buttons in the same language, where Qt's translations are installed;
    // in English, Qt's own texts as they are.
    auto qt = std::make_unique<QTranslator>();
    if (!qt->load(QStringLiteral("qtbase_") + code,
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qt.reset();

    TSpoken& spoken = Spoken();
    QCoreApplication* app = QCoreApplication::instance();
    SetTranslator(nullptr); // no lookup reads a translator while it goes
    if (spoken.Installed) {
        if (spoken.Own) QCoreApplication::removeTranslator(spoken.Own.get());
        if (spoken.Qt) QCoreApplication::removeTranslator(spoken.Qt.get());
    }
    spoken.Own = std::move(own);
    spoken.Qt = std::move(qt);
    spoken.Code = code;
    spoken.Installed = app != nullptr;
    if (spoken.Installed) {
        if (spoken.Qt) QCoreApplication::installTranslator(spoken.Qt.get());
        if (spoken.Own) QCoreApplication::installTranslator(spoken.Own.get());
    }
    SetTranslator(spoken.Own ? &LookUp : nullptr);
    // Removing a translator tells the widgets as installing one does; Russian after Russian
    // changes nothing and needs no word.
    return true;
}

QString SpokenLanguage() {
    return Spoken().Code;
}

} // namespace growsim
