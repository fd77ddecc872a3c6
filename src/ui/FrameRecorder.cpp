/*
 * An empty folder name means no recording, and the other methods hang on that state. Start sets it
 * and takes a frame at once, CycleRan passes each due cycle to FrameNow, and a frame that fails
 * calls Stop, which clears it.
 */
#include "ui/FrameRecorder.h"

#include "common/WholeFiles.h"
#include "render/Pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <cerrno>
#include <new>
#include <string_view>

namespace growsim {

TFrameRecorder::TFrameRecorder(QLabel* panel, std::function<bool(QByteArray& png)> drawPng,
                               std::function<void(const QString&)> tell,
                               std::function<void()> stopped)
    : panel_(panel), drawPng_(std::move(drawPng)), tell_(std::move(tell)),
      stopped_(std::move(stopped)) {}

bool TFrameRecorder::Start(const QString& dir, int every) {
    const QFileInfo info(dir);
    if (!info.isDir() || !info.isWritable()) {
        tell_(QStringLiteral("В папку «%1» нельзя записать кадры.").arg(dir));
        return false;
    }
    dir_ = dir;
    every_ = every;
    frame_ = 0;
    cycles_ = 0;
    panel_->show();
    FrameNow(); // the state as it is now is the first frame
    // False when the first frame failed: FrameNow has then already stopped the recording.
    return Recording();
}

void TFrameRecorder::Stop() {
    dir_.clear();
    panel_->hide();
    stopped_();
}

void TFrameRecorder::CycleRan() {
    // Cycles count only while recording, and every_ must not be 0. With 5, cycles 5 and 10 write
    // frames 1 and 2.
    if (Recording() && ++cycles_ % every_ == 0) FrameNow();
}

bool TFrameRecorder::FrameNow() {
    if (!Recording()) return false;
    const QString path = QDir(dir_).filePath(QString::fromStdString(FrameName(frame_)));
    QByteArray bytes;
    int err = 0;
    try {
        if (!drawPng_(bytes)) err = ENOMEM;
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    if (!err)
        err = WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                  std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (err) {
        // Copied first, because Stop clears dir_ and the message still needs the name.
        const QString dir = dir_;
        Stop();
        tell_(QStringLiteral("Запись кадров остановлена: в папку «%1» не удалось записать "
                             "кадр (%2).")
                  .arg(dir, QString::fromStdString(SystemReason(err))));
        return false;
    }
    // Advances only after a successful write, so the numbering has no gaps; after frame-000000 the
    // panel shows 1.
    ++frame_;
    panel_->setText(QStringLiteral("Запись кадров: %1").arg(frame_));
    return true;
}

} // namespace growsim
