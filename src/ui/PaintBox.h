// The drawing area of the main window.
#pragma once

#include <QWidget>

namespace growsim {

class TMainForm;

// The drawing surface: paints nothing of its own and hands its events to the window.
class TPaintBox : public QWidget {
public:
    explicit TPaintBox(TMainForm& form, QWidget* parent);

protected:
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

} // namespace growsim
