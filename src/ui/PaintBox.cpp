/*
 * Passes the drawing area's paint, mouse, wheel, tool tip and menu events on to the main window,
 * with positions in the widget's own pixels. The window decides what a press, a move or a notch
 * does; the code here settles only what must be known first, such as whether a drag has lost its
 * release or the wheel has turned a whole notch. Tips take one path, both when Qt asks and when
 * RefreshTip renews them: BodyTipAt gives plain text and AsToolTip makes it fit to show.
 */
#include "ui/PaintBox.h"

#include "model/Cromosome_u.h"
#include "ui/main_f.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

namespace growsim {

TPaintBox::TPaintBox(TMainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("PaintBox1");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    // Moves without a button reach the window too, so that a drag whose release went
    // elsewhere ends at the next move.
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    form_.PaintBox1Paint(painter);
}

void TPaintBox::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // With Ctrl a click marks the body under it (its line in the family tree), and drags not.
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
        setFocus(Qt::MouseFocusReason);
        form_.MarkAt(at.x(), at.y());
        return;
    }
    form_.PaintBox1MouseDown(e->button(), at.x(), at.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
    // Runs at each move with the left button up, and before the move is passed on, so that a drag
    // already over does not follow the pointer.
    if (!(e->buttons() & Qt::LeftButton)) form_.EndDrag(); // let go where no release came
    form_.PaintBox1MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
    form_.PaintBox1MouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::wheelEvent(QWheelEvent* e) {
    // Fine wheels and touchpads send parts of a step (120 units). The parts add up here: three
    // events of 40 make one notch, while a single 150 gives one notch and leaves 30 for the next
    // event. Division rounds towards zero, so turning back works alike, -150 leaving -30.
    wheelRest_ += e->angleDelta().y();
    const int notches = wheelRest_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    const QPoint at = e->position().toPoint();
    if (notches != 0) form_.PaintBox1Wheel(at.x(), at.y(), notches);
    // Accepted even where no notch is full yet, or the event would go on to the parent widget.
    e->accept();
}

bool TPaintBox::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const QString tip = form_.BodyTipAt(help->pos().x(), help->pos().y());
    if (tip.isEmpty()) {
        // Takes away the tip of a body the pointer has just left.
        QToolTip::hideText();
        e->ignore();
    } else {
        QToolTip::showText(help->globalPos(), AsToolTip(tip), this);
    }
    return true;
}

void TPaintBox::RefreshTip() {
    // isVisible tells of a tip anywhere in the program; underMouse keeps this from replacing
    // another widget's tip. No tip is opened here, only one already showing is renewed.
    if (!QToolTip::isVisible() || !underMouse()) return;
    const QPoint pointer = QCursor::pos();
    const QPoint at = mapFromGlobal(pointer);
    const QString tip = form_.BodyTipAt(at.x(), at.y());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(pointer, AsToolTip(tip), this);
}

QString AsToolTip(const QString& text) {
    // QToolTip takes text that looks like markup for rich text. Converted first, a "<" in a name
    // shows as itself, and line breaks are kept.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString BodyTip(const TBody& body, const QString& kind, const TLineageEntry* lineage) {
    QString tip;
    // A body without a chromosome has no threshold to read, so this branch must come before the
    // one that follows the pointer.
    if (!body.Chromosome) {
        tip = QCoreApplication::translate("TPaintBox", "Неактивная часть\nТочек: %1")
                  .arg(body.PointCount());
    } else {
        tip = QCoreApplication::translate(
                  "TPaintBox", "Активная часть\nХромосома: %1\nЭнергия: %2 из %3\nТочек: %4\n"
                               "Направление: %5; %6")
                  .arg(kind)
                  .arg(body.Energy, 0, 'g', 6)
                  .arg(body.Chromosome->Threshold)
                  .arg(body.PointCount())
                  .arg(body.DirX, 0, 'g', 3)
                  .arg(body.DirY, 0, 'g', 3);
    }
    // A null `lineage` leaves these lines out; a negative parent, that of a founder, is shown as a
    // word instead of a number.
    if (lineage)
        tip += QCoreApplication::translate(
                   "TPaintBox", "\nНомер: %1; родитель: %2; поколение: %3; появилась на шаге %4")
                   .arg(body.Id)
                   .arg(lineage->Parent < 0 ? QCoreApplication::translate("TPaintBox", "нет")
                                            : QString::number(lineage->Parent))
                   .arg(lineage->Generation)
                   .arg(lineage->Born);
    return tip;
}

void DrawCornerNote(QPainter& painter, const QString& note, int height) {
    if (note.isEmpty()) return;
    // The text's rectangle grows by 4 pixels at each side and 2 above and below. For text of 100 x
    // 16 in an area 400 high, the box is 108 x 20 with its top at 376, 4 pixels clear of the left
    // and bottom edges.
    const QRect text = painter.fontMetrics().boundingRect(note).adjusted(-4, -2, 4, 2);
    const QRect box(4, height - text.height() - 4, text.width(), text.height());
    painter.fillRect(box, QColor(255, 255, 255, 220));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, note);
}

void TPaintBox::contextMenuEvent(QContextMenuEvent* e) {
    // A menu opened during a drag ends it: the button's release goes to the menu.
    form_.EndDrag();
    // Every command, each beside its keys.
    QMenu menu(this);
    for (const auto& group : form_.ContextMenuGroups()) {
        // The menu is empty only before the first group, so separators fall between groups and
        // none leads.
        if (!menu.isEmpty()) menu.addSeparator();
        for (QAction* action : group) {
            action->setShortcutVisibleInContextMenu(true);
            menu.addAction(action);
        }
    }
    // exec returns once the menu is closed, so the menu can live on the stack; the actions added
    // to it are not owned by it.
    menu.exec(e->globalPos());
}

QSize TElidedLabel::minimumSizeHint() const {
    // Zero width lets the layout shrink the label below its text, so a long text cannot hold the
    // window wide.
    return {0, QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent* e) {
    // QLabel's own paintEvent would draw the full text as well, under the shortened one.
    QFrame::paintEvent(e); // the sunken edge
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin() + indent() / 2, 0, -margin(), 0);
    painter.setPen(palette().color(QPalette::WindowText));
    // Shortened anew at each paint to the width of the moment, with the middle left out so that
    // both ends stay readable.
    painter.drawText(area, int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

} // namespace growsim
