// The last files loaded, most recent first, as settings.ini keeps them in its "RecentFiles"
// section, and the menu that lists them (the drawing area's "Недавние файлы").
#pragma once

#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <functional>

namespace growsim {

class TIniFile;

class TRecentFiles {
public:
    static constexpr int kCount = 8;
    static constexpr const char* kSection = "RecentFiles";

    // The menu is the parent's; choosing an entry calls `open` with its file.
    TRecentFiles(QWidget* parent, std::function<void(const QString&)> open);

    QMenu* Menu() const { return menu_; }
    // The menu's title in the language spoken now.
    void Retranslate();
    const QStringList& Files() const { return files_; }

    // Keys File1 ... File8, a missing or empty one skipped.
    void ReadFrom(const TIniFile& ini);
    // The list, most recent first; a key of a longer list before it is emptied.
    void WriteTo(TIniFile& ini) const;
    // The file goes first (once); the list keeps kCount. A name with a line break could not
    // stand in settings.ini and is not kept.
    void Remember(const QString& fileName);
    // A file that is gone is dropped from the list; either way it is opened, so that its
    // failure is said as any other.
    void Open(const QString& fileName);

private:
    void Fill();

    void Drop(const QString& fileName);

    QMenu* menu_;
    QStringList files_;
    // Each file's name as settings.ini holds it, written back byte for byte: a name in
    // another encoding than the system's stays as it was.
    QList<QByteArray> bytes_;
    std::function<void(const QString&)> open_;
};

} // namespace growsim
