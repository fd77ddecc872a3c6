// The languages the program speaks. Its own texts are written in Russian ("ru"); every other
// language is a translation, growsim_XX.qm, found among the installed translations
// (share/growsim/translations beside the program's folder) or, failing that, built into the
// program. A translator adds a language by adding its file: no code names the languages.
#pragma once

#include <QString>
#include <QStringList>

namespace growsim {

// The language the texts are written in.
inline constexpr const char* kSourceLanguage = "ru";

// "ru" first, then every translation found, by code.
QStringList KnownLanguages();

// The codes as a message lists them: "ru, en".
QString KnownLanguagesText();

// The language's name in itself, as a menu of languages shows it ("Русский", "English");
// `code` itself when it is not known.
QString LanguageName(const QString& code);

// Speaks `code` from now on: the program's texts, the model's messages, and where an
// application runs, Qt's own (its dialogs and buttons); every widget is then told of the change.
// False, with nothing changed, when `code` is not known.
bool SpeakLanguage(const QString& code);

// The language spoken now ("ru" until another is chosen).
QString SpokenLanguage();

} // namespace growsim
