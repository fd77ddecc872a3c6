/*
 * Shows passing notes in a status bar panel: showing one fills and reveals the label, and a
 * single-shot timer hides and empties it again.
 */
#include "ui/StatusNote.h"

#include "ui/PaintBox.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace growsim {

QLabel* AddSidePanel(QStatusBar* bar, const char* name) {
    auto* label = new QLabel(bar);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(1);
    bar->addPermanentWidget(label);
    label->hide();
    return label;
}

// label_ has to be set before timer_, since the timer is made the label's child; both go when the
// bar does.
TStatusNote::TStatusNote(QStatusBar* bar)
    : label_(AddSidePanel(bar, "NotePanel")), timer_(new QTimer(label_)) {
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, label_, [this] {
        label_->hide();
        label_->clear();
    });
}

void TStatusNote::Show(const QString& text, int ms) {
    label_->setText(text);
    label_->setToolTip(AsToolTip(text)); // whole, however narrow
    label_->show();
    // Starting a running timer counts anew, and stopping it keeps an earlier note's time from
    // hiding this one.
    if (ms > 0)
        timer_->start(ms);
    else
        timer_->stop();
}

QString TStatusNote::Text() const {
    return label_->isHidden() ? QString() : label_->text();
}

} // namespace growsim
