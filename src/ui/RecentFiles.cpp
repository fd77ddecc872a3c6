/*
 * Keeps the recent files in two parallel lists, decoded names and raw bytes, where the same index
 * means the same file, so each change is made to both. ReadFrom and WriteTo exchange them with the
 * settings, and Fill rebuilds the menu from the names. Drop changes the lists alone; its callers
 * refill the menu afterwards.
 */
#include "ui/RecentFiles.h"

#include "common/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace growsim {

TRecentFiles::TRecentFiles(QWidget* parent, std::function<void(const QString&)> open)
    : menu_(new QMenu(parent)), open_(std::move(open)) {
    menu_->setObjectName("RecentMenu");
    menu_->setEnabled(false);
    Retranslate();
}

void TRecentFiles::Retranslate() {
    menu_->setTitle(QCoreApplication::translate("TRecentFiles", "Недавние файлы"));
}

void TRecentFiles::ReadFrom(const TIniFile& ini) {
    files_.clear();
    bytes_.clear();
    for (int i = 1; i <= kCount; ++i) {
        const auto file = ini.ReadString(kSection, "File" + std::to_string(i));
        // Gaps close up: with only File1 and File3 set, they become entries 0 and 1 and are later
        // written as File1 and File2, File3 being emptied.
        if (!file || file->empty()) continue;
        bytes_.push_back(QByteArray(file->data(), qsizetype(file->size())));
        files_.push_back(QFile::decodeName(bytes_.back()));
    }
    Fill();
}

void TRecentFiles::WriteTo(TIniFile& ini) const {
    for (int i = 1; i <= kCount; ++i) {
        const std::string key = "File" + std::to_string(i);
        if (i <= files_.size())
            ini.WriteString(kSection, key, bytes_[i - 1].toStdString());
        else if (ini.ReadString(kSection, key))
            ini.WriteString(kSection, key, "");
    }
}

void TRecentFiles::Remember(const QString& fileName) {
    if (fileName.contains(QLatin1Char('\n')) || fileName.contains(QLatin1Char('\r'))) return;
    // Dropping first moves a known file to the front instead of listing it twice.
    Drop(fileName);
    files_.prepend(fileName);
    bytes_.prepend(QFile::encodeName(fileName));
    while (files_.size() > kCount) {
        files_.removeLast();
        bytes_.removeLast();
    }
    Fill();
}

void TRecentFiles::Drop(const QString& fileName) {
    // Backwards, so that a removal does not shift entries still to be looked at.
    for (qsizetype i = files_.size() - 1; i >= 0; --i)
        if (files_[i] == fileName) {
            files_.removeAt(i);
            bytes_.removeAt(i);
        }
}

void TRecentFiles::Open(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) {
        Drop(fileName);
        Fill();
    }
    open_(fileName);
}

void TRecentFiles::Fill() {
    menu_->clear();
    for (const QString& file : files_) {
        QString text = file;
        text.replace(QLatin1Char('&'), QStringLiteral("&&")); // no accelerator in a path
        QAction* action = menu_->addAction(text);
        // The name is captured by value, as the list may have changed by the time the entry is
        // chosen.
        QObject::connect(action, &QAction::triggered, menu_, [this, file] { Open(file); });
    }
    menu_->setEnabled(!files_.isEmpty());
}

} // namespace growsim
