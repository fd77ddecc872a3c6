/*
 * Writes numbered PNG frames into a folder while a recording runs. Start readies the folder, the
 * frame size and the counters and writes the first frame; CycleRan then counts cycles and calls
 * FrameNow when a frame is due. A non-empty dir_ is what marks a recording as running, so a frame
 * that fails ends it through Stop, which clears dir_. Drawing, messages and the news of a stop go
 * through the callbacks given to the constructor.
 */
#include "ui/FrameRecorder.h"

#include "common/WholeFiles.h"
#include "render/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>

namespace growsim {

namespace {

// The number after the last frame-NNNNNN.png in `dir`: 0 where it holds none.
std::int64_t NextFrame(const QDir& dir) {
    std::int64_t next = 0;
    for (const QString& name : dir.entryList({QStringLiteral("frame-*.png")}, QDir::Files)) {
        // "frame-" takes 6 characters and ".png" 4: frame-000012.png has 16, so the 6 from the
        // sixth on are "000012", and the next frame is 13.
        const QString digits = name.mid(6, name.size() - 10);
        bool ok = digits.size() >= 6;
        for (QChar c : digits)
            ok = ok && c >= u'0' && c <= u'9';
        // toLongLong clears `ok` on a number too big for it, so such a name is passed over like
        // one with letters in it.
        const qlonglong number = ok ? digits.toLongLong(&ok) : -1;
        if (ok && number >= next) next = number + 1;
    }
    return next;
}

// A folder dialog that lets a name of a folder yet to be made through: Start makes it.
class TNewFolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        // QFileDialog::accept refuses a folder that does not exist; QDialog::accept closes the
        // dialog without that check.
        if (chosen.size() == 1 && !QFileInfo::exists(chosen.front())) return QDialog::accept();
        QFileDialog::accept();
    }
};

} // namespace

QString AskRecordFolder(QWidget* parent, const QString& start) {
    TNewFolderDialog dialog(
        parent, QCoreApplication::translate("TFrameRecorder", "Папка для кадров"), start);
    dialog.setObjectName("RecordFolderDialog");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog); // one that lets a new name through
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

TFrameRecorder::TFrameRecorder(QLabel* panel,
                               std::function<bool(QSize size, QByteArray& png)> drawPng,
                               std::function<void(const QString&)> tell,
                               std::function<void()> stopped)
    : panel_(panel), drawPng_(std::move(drawPng)), tell_(std::move(tell)),
      stopped_(std::move(stopped)) {}

bool TFrameRecorder::Start(const QString& dir, int every, QSize area) {
    // The result can be ignored: a folder that could not be made fails the isDir test below.
    if (!dir.isEmpty() && !QFileInfo::exists(dir)) (void)QDir().mkpath(dir);
    const QFileInfo info(dir);
    if (dir.isEmpty() || !info.isDir() || !info.isWritable()) {
        tell_(QCoreApplication::translate("TFrameRecorder", "В папку «%1» нельзя записать кадры.")
                  .arg(dir));
        return false;
    }
    dir_ = dir;
    every_ = every;
    // An odd side loses one pixel, 801 x 600 giving 800 x 600, and none falls below 2.
    size_ = QSize(std::max(2, area.width() - area.width() % 2),
                  std::max(2, area.height() - area.height() % 2));
    frame_ = NextFrame(QDir(dir));
    cycles_ = 0;
    panel_->show();
    FrameNow(); // the state as it is now is the first frame
    // False where the first frame failed: FrameNow has then stopped the recording and given its
    // message.
    return Recording();
}

void TFrameRecorder::Stop() {
    // Cleared before stopped_ runs, so that the callback already finds Recording() false.
    dir_.clear();
    panel_->hide();
    stopped_();
}

void TFrameRecorder::CycleRan() {
    // Cycles count only while recording. With every_ at 3, frames follow cycles 3, 6 and 9; every_
    // must not be 0.
    if (Recording() && ++cycles_ % every_ == 0) FrameNow();
}

bool TFrameRecorder::FrameNow() {
    if (!Recording()) return false;
    const QString path = QDir(dir_).filePath(QString::fromStdString(FrameName(frame_)));
    QByteArray bytes;
    int err = 0;
    try {
        if (!drawPng_(size_, bytes)) err = ENOMEM;
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    if (!err)
        err = WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                  std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (err) {
        // Stop clears dir_, which the message still needs.
        const QString dir = dir_;
        Stop();
        tell_(QCoreApplication::translate(
                  "TFrameRecorder", "Запись кадров остановлена: в папку «%1» не удалось записать "
                                    "кадр (%2).")
                  .arg(dir, QString::fromStdString(SystemReason(err))));
        return false;
    }
    // Moves on only after a successful write, so a failed frame uses up no number.
    ++frame_;
    Retranslate();
    return true;
}

void TFrameRecorder::Retranslate() {
    if (Recording())
        panel_->setText(
            QCoreApplication::translate("TFrameRecorder", "Запись кадров: %1").arg(frame_));
}

} // namespace growsim
