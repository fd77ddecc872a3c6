// A colour swatch: a filled box with a black border and a 2-pixel margin; a click opens the
// colour chooser with the colour preselected.
#pragma once

#include "common/MyFunc.h"

#include <QColorDialog>
#include <QFrame>
#include <functional>

namespace growsim {

class TColorFrame : public QFrame {
public:
    explicit TColorFrame(QWidget* parent = nullptr);

    QWidget* PaintBox1;
    QColorDialog* ColorDialog1;
    TColor SelectedColor = 0;

    void SetSelectedColor(TColor value);
    void PaintBox1Paint(QPainter& painter);
    void PaintBox1Click();
    void FrameResize();

    // How the colour is chosen: ColorDialog1 unless a caller (a test) replaces it; returns
    // false when cancelled.
    std::function<bool(TColor& color)> ChooseColor;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

} // namespace growsim
