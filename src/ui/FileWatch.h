// Following the loaded file on disk: its folder and itself watched, a burst of writes told once,
// and only when the file's bytes changed ("Следить за файлом"; the "Watch" section of
// settings.ini says whether it is on).
#pragma once

#include <QString>

#include <functional>

class QFileSystemWatcher;
class QObject;
class QTimer;

namespace growsim {

class TIniFile;

class TFileWatch {
public:
    static constexpr const char* kSection = "Watch";
    static constexpr int kReloadDelayMs = 300;

    // `changed` is told the file's name once a burst of writes has made its bytes new.
    TFileWatch(QObject* parent, std::function<void(const QString&)> changed);

    QFileSystemWatcher* Watcher() const { return watcher_; }
    QTimer* ReloadTimer() const { return reloadTimer_; }
    // The file followed, also while it does not load; empty: none.
    const QString& File() const { return file_; }

    // Follows the file, as it is now; another file before is no longer followed. Its next
    // fault is said again.
    void Watch(const QString& fileName);
    void Unwatch();

    // The reload of a change told: `load` runs, told to be `quiet` where the reload before
    // failed, so that a file that stays wrong says so once; it returns whether the file loaded.
    // A change told while a reload runs (its message open) is loaded once that reload is done,
    // never under it: false then, with nothing run.
    bool Reload(const std::function<bool(bool quiet)>& load);

    static bool EnabledIn(const TIniFile& ini);
    static void WriteEnabled(TIniFile& ini, bool enabled);

private:
    void Due();

    QFileSystemWatcher* watcher_;
    QTimer* reloadTimer_;
    QString file_;
    QString stamp_;                          // its bytes' hash when last followed or told
    bool failed_ = false;                    // the last reload did not load
    bool reloading_ = false, again_ = false; // a reload runs; a change came meanwhile
    std::function<void(const QString&)> changed_;
};

} // namespace growsim
