#include "ui/StatusNote.h"

#include "ui/PaintBox.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace growsim {

TStatusNote::TStatusNote(QStatusBar* bar) : label_(new QLabel(bar)), timer_(new QTimer(label_)) {
    label_->setObjectName("NotePanel");
    label_->setTextFormat(Qt::PlainText);
    label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label_->setMinimumWidth(1); // shown, it narrows the file's panel, never widens the window
    bar->addPermanentWidget(label_);
    label_->hide();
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
    if (ms > 0)
        timer_->start(ms);
    else
        timer_->stop();
}

QString TStatusNote::Text() const {
    return label_->isHidden() ? QString() : label_->text();
}

} // namespace growsim
