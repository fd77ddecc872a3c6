#include "ui/WindowPlace.h"

#include "common/IniFile.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace growsim {

bool TWindowPlace::ReadFrom(const TIniFile& ini, const char* section) {
    QWidget& w = *window_;
    w.resize(ini.ReadInteger(section, "Width", w.width()), w.height());
    w.resize(w.width(), ini.ReadInteger(section, "Height", w.height()));
    w.move(ini.ReadInteger(section, "Left", w.x()), w.y());
    w.move(w.x(), ini.ReadInteger(section, "Top", w.y()));
    // Width and Height are the outer size, frame included: the inner size follows once the
    // frame is known (FitOuterSize).
    outer_ = w.size();
    restored_ = QRect(w.pos(), w.size());
    return ini.ReadBool(section, "Maximized", false);
}

void TWindowPlace::WriteTo(TIniFile& ini, const char* section) {
    ini.WriteBool(section, "Maximized", window_->isMaximized());
    KeepRestoredBounds();
    ini.WriteInteger(section, "Width", restored_.width());
    ini.WriteInteger(section, "Height", restored_.height());
    ini.WriteInteger(section, "Left", restored_.x());
    ini.WriteInteger(section, "Top", restored_.y());
}

bool TWindowPlace::Shown() {
    FitOuterSize();
    if (centred_) return false;
    centred_ = true;
    Centre(OuterBounds().size());
    // No event tells when the window manager has put its frame round the window: looked for
    // a little while, every 50 ms, until it is there.
    auto* watch = new QTimer(window_);
    QObject::connect(watch, &QTimer::timeout, window_, [this, watch, left = 40]() mutable {
        FitOuterSize();
        if (outerFitted_ || --left == 0) watch->deleteLater(), watch->stop();
    });
    watch->start(50);
    return true;
}

void TWindowPlace::Changed() {
    FitOuterSize();
    KeepRestoredBounds();
}

// Centred on the screen the first time it is shown, at the size read from the file: `outer`,
// frame included.
void TWindowPlace::Centre(QSize outer) {
    if (QScreen* screen = window_->screen()) {
        const QRect area = screen->geometry();
        window_->move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                      area.y() + std::max(0, (area.height() - outer.height()) / 2));
    }
}

// Once the window manager has put a frame round the window, the inner size is made such that
// the outer size is the one stored; the first placement is centred anew.
void TWindowPlace::FitOuterSize() {
    if (outerFitted_ || !window_->isVisible() ||
        (window_->windowState() & ~Qt::WindowActive) != Qt::WindowNoState)
        return;
    const QSize frame = OuterBounds().size() - window_->size();
    if (frame.width() <= 0 && frame.height() <= 0) return; // no frame (yet)
    outerFitted_ = true;
    window_->resize(outer_ - frame);
    if (centred_) Centre(outer_); // the new size is not yet the window's own
}

QRect TWindowPlace::OuterBounds() const {
    // The platform window knows the frame as soon as the window manager has made it; the
    // widget learns of it only at its next move.
    if (const QWindow* window = window_->windowHandle()) return window->frameGeometry();
    return window_->frameGeometry();
}

void TWindowPlace::KeepRestoredBounds() {
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    restored_ = OuterBounds(); // as they are stored
}

} // namespace growsim
