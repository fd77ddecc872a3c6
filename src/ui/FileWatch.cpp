#include "ui/FileWatch.h"

#include "common/IniFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace growsim {

namespace {
// The hash of a regular file's bytes; empty for anything else. A FIFO or a device is never
// read: with no writer at its other end, a FIFO would keep the window waiting for good.
QString FileStamp(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}
} // namespace

TFileWatch::TFileWatch(QObject* parent, std::function<void(const QString&)> changed)
    : watcher_(new QFileSystemWatcher(parent)), reloadTimer_(new QTimer(parent)),
      changed_(std::move(changed)) {
    watcher_->setObjectName("FileWatcher");
    reloadTimer_->setObjectName("ReloadTimer");
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(kReloadDelayMs);
    QObject::connect(reloadTimer_, &QTimer::timeout, reloadTimer_, [this] { Due(); });
    QObject::connect(watcher_, &QFileSystemWatcher::fileChanged, reloadTimer_,
                     qOverload<>(&QTimer::start));
    QObject::connect(watcher_, &QFileSystemWatcher::directoryChanged, reloadTimer_,
                     qOverload<>(&QTimer::start));
}

// The file and its folder: an editor that saves by writing a new file and renaming it over
// the old one leaves the watch on the old file's inode, and only the folder tells.
void TFileWatch::Watch(const QString& fileName) {
    failed_ = false; // a file that loads is new: its next fault is said again
    if (file_ != fileName) {
        Unwatch();
        file_ = fileName;
        watcher_->addPath(QFileInfo(fileName).absolutePath());
    }
    if (!watcher_->files().contains(fileName)) watcher_->addPath(fileName);
    stamp_ = FileStamp(fileName);
}

void TFileWatch::Unwatch() {
    reloadTimer_->stop();
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    file_.clear();
}

void TFileWatch::Due() {
    if (file_.isEmpty()) return;
    if (!watcher_->files().contains(file_) && QFileInfo::exists(file_)) watcher_->addPath(file_);
    // Another file of the folder changed, or this one is gone for now (an editor between
    // removing and writing it), or is no longer a file one can read to its end: nothing to
    // load.
    const QString stamp = FileStamp(file_);
    if (stamp.isEmpty() || stamp == stamp_) return;
    stamp_ = stamp;
    changed_(file_);
}

bool TFileWatch::Reload(const std::function<bool(bool quiet)>& load) {
    if (reloading_) {
        again_ = true;
        return false;
    }
    reloading_ = true;
    do {
        again_ = false;
        failed_ = !load(failed_);
    } while (again_);
    reloading_ = false;
    return true;
}

bool TFileWatch::EnabledIn(const TIniFile& ini) {
    return ini.ReadBool(kSection, "Enabled", false);
}

void TFileWatch::WriteEnabled(TIniFile& ini, bool enabled) {
    ini.WriteBool(kSection, "Enabled", enabled);
}

} // namespace growsim
