// Recording the drawing area: every K cycles a frame as PNG into a folder, frame-000000.png,
// ..., until it is switched off or a frame cannot be written ("Запись кадров..."). The status
// bar's last panel counts the frames while it records. Every frame of a recording has the
// size of its first, even in both directions as video encoders want it; a new recording into
// a folder that holds frames goes on after the last of them.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QWidget;

namespace growsim {

class TFrameRecorder {
public:
    // `drawPng` gives the drawing area as it is now, `size` pixels about its centre, as PNG
    // (false: no memory for it); `tell` shows a message; `stopped` is told whenever recording
    // stops.
    TFrameRecorder(QLabel* panel, std::function<bool(QSize size, QByteArray& png)> drawPng,
                   std::function<void(const QString&)> tell, std::function<void()> stopped);

    bool Recording() const { return !dir_.isEmpty(); }
    // The cycles between frames last chosen, which the question offers again.
    int Every() const { return every_; }

    // Records into `dir` (made where it is missing) every `every` cycles from the state as it
    // is now, its first frame, in frames of `area` rounded down to even sizes; false, with a
    // message, where the folder cannot take frames.
    bool Start(const QString& dir, int every, QSize area);
    void Stop();
    // A cycle has run: its frame when its turn has come.
    void CycleRan();
    // The frame of now; false (recording stopped, with one message) where it cannot be
    // written.
    bool FrameNow();
    // The panel in the language spoken now.
    void Retranslate();

private:
    QLabel* panel_;
    std::function<bool(QSize, QByteArray&)> drawPng_;
    std::function<void(const QString&)> tell_;
    std::function<void()> stopped_;
    QString dir_;
    QSize size_;
    int every_ = 1;
    std::int64_t frame_ = 0, cycles_ = 0; // the next frame's number; cycles since the start
};

// Asks for the folder of the frames, starting in `start`: an existing folder, or the name of
// one to be made (as the runner makes --frames DIR). Empty when cancelled.
QString AskRecordFolder(QWidget* parent, const QString& start);

} // namespace growsim
