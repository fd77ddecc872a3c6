#include "ui/PaintBox.h"

#include "ui/main_f.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace growsim {

TPaintBox::TPaintBox(TMainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("PaintBox1");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    form_.PaintBox1Paint(painter);
}

void TPaintBox::mousePressEvent(QMouseEvent* e) {
    form_.PaintBox1MouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
    form_.PaintBox1MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
    form_.PaintBox1MouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::wheelEvent(QWheelEvent* e) {
    wheelRest_ += e->angleDelta().y();
    const int notches = wheelRest_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    const QPoint at = e->position().toPoint();
    if (notches != 0) form_.PaintBox1Wheel(at.x(), at.y(), notches);
    e->accept();
}

void TPaintBox::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    menu.addAction(form_.StepAction);
    menu.addSeparator();
    menu.addAction(form_.FitAction);
    menu.addAction(form_.ActualSizeAction);
    menu.addSeparator();
    menu.addAction(form_.ExportAction);
    menu.addSeparator();
    menu.addAction(form_.AboutAction);
    menu.exec(e->globalPos());
}

} // namespace growsim
