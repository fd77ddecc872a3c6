#include "ui/Color_frm.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace growsim {

namespace {

// The swatch's drawing surface: hands its paint and its click to the frame.
class TSwatchBox : public QWidget {
public:
    explicit TSwatchBox(TColorFrame& frame) : QWidget(&frame), frame_(frame) {
        setObjectName("PaintBox1");
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        frame_.PaintBox1Paint(painter);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            frame_.PaintBox1Click();
    }

private:
    TColorFrame& frame_;
};

} // namespace

TColorFrame::TColorFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The design size and paint box, replaced at the first sizing.
    resize(122, 44);
    PaintBox1 = new TSwatchBox(*this);
    PaintBox1->setGeometry(4, 4, 25, 21);
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName("ColorDialog1");
    ChooseColor = [this](TColor& color) {
        // Qt's dialog retranslates its captions at a change of language, not its title: its
        // own title, in Qt's own translation (not the program's, hence no literal here).
        static const char* const qtTitle = "Select Color";
        ColorDialog1->setWindowTitle(QColorDialog::tr(qtTitle));
        ColorDialog1->setCurrentColor(QColor(RedOf(color), GreenOf(color), BlueOf(color)));
        if (ColorDialog1->exec() != QDialog::Accepted) return false;
        const QColor c = ColorDialog1->selectedColor();
        color = MakeRGB(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
        return true;
    };
}

void TColorFrame::SetSelectedColor(TColor value) {
    SelectedColor = value;
    PaintBox1->repaint();
}

void TColorFrame::PaintBox1Paint(QPainter& painter) {
    // The box from (2, 2) to (width - 2, height - 2), right and bottom edges excluded.
    const QRect box(2, 2, PaintBox1->width() - 4, PaintBox1->height() - 4);
    if (box.width() <= 0 || box.height() <= 0) return;
    painter.fillRect(box, Qt::black);
    painter.fillRect(box.adjusted(1, 1, -1, -1),
                     QColor(RedOf(SelectedColor), GreenOf(SelectedColor), BlueOf(SelectedColor)));
}

void TColorFrame::PaintBox1Click() {
    TColor color = SelectedColor;
    if (ChooseColor(color)) SetSelectedColor(color);
}

void TColorFrame::FrameResize() {
    if (PaintBox1->geometry() == rect()) return;
    PaintBox1->setGeometry(rect());
    setAutoFillBackground(false); // the parent's background shows in the margin
}

void TColorFrame::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    FrameResize();
}

} // namespace growsim
