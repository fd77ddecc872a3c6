// The drawing area of the main window, and the status panel that shows a file's name.
#pragma once

#include <QLabel>
#include <QWidget>

class QPainter;

namespace growsim {

class TBody;
struct TLineageEntry;
class TMainForm;

// Text shown as a tool tip as it stands: a name that looks like markup is not taken for it.
QString AsToolTip(const QString& text);

// What the tool tip over a body says of it: active or spent, its points, and for an active one
// its kind `kind`, energy, threshold and direction.
QString BodyTip(const TBody& body, const QString& kind, const TLineageEntry* lineage);

// A note in the bottom left corner of an area `height` pixels high, black on a light box; empty
// draws nothing.
void DrawCornerNote(QPainter& painter, const QString& note, int height);

// The drawing surface: paints nothing of its own and hands its events to the window.
class TPaintBox : public QWidget {
public:
    explicit TPaintBox(TMainForm& form, QWidget* parent);
    // A body's tool tip that is shown follows the run: the body under the pointer now.
    void RefreshTip();

protected:
    bool event(QEvent* e) override; // the tool tip of the body under the pointer
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TMainForm& form_;
    int wheelRest_ = 0; // wheel movement short of a whole notch
};

// A panel whose text never widens its window: shown elided in the middle (so the end of a
// path, the file's own name, stays visible) when the panel is too narrow for it, and always as
// plain text. text() is the whole text.
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace growsim
