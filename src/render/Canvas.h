// What a body is drawn with: one interface of screen positions, which each canvas takes as it
// can. The painter's canvas draws through QPainter on any paint device, at whole pixels or (an
// SVG file) between them; the pixel canvas (render/ImageCanvas.h) writes a 32-bit picture.
#pragma once

#include "common/MyFunc.h"
#include "render/Clip.h"

#include <QPainter>
#include <QPolygon>
#include <vector>

namespace growsim::render {

inline QRgb ToRgb(TColor c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// An outline at whole pixels: each position rounded, a pixel repeated by its neighbour once.
inline void RoundOutline(const std::vector<TScreenPoint>& points, QPolygon& polygon) {
    polygon.clear();
    for (const TScreenPoint& p : points) {
        const QPoint q = ToPoint(p);
        if (polygon.isEmpty() || polygon.back() != q) polygon.push_back(q);
    }
}

// What a body is drawn with. Positions are the view's, unrounded, within the guard box.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    // True when later shapes are drawn over earlier ones; false when the canvas is handed
    // the shapes front to back and keeps each pixel's first colour, which gives the same
    // picture while writing each pixel once.
    virtual bool BackToFront() const { return true; }
    // True when drawing in the box (pixels, edges included) can change no pixel any more.
    virtual bool Covered(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) const { return false; }
    // A filled outline, even-odd, its edges over the fill.
    virtual void Polygon(const std::vector<TScreenPoint>& points, TColor fill, TColor outline) = 0;
    // An outline's edges only, closed back to its first point.
    virtual void Wire(const std::vector<TScreenPoint>& points, TColor colour) = 0;
    // The circle of radius r (whole pixels) about `centre`.
    virtual void Circle(TScreenPoint centre, int r, TColor fill, TColor outline) = 0;
    virtual void Line(TScreenPoint a, TScreenPoint b, TColor colour) = 0;
    // Dots of `colour`, the gaps between them in `gaps`.
    virtual void DottedLine(TScreenPoint a, TScreenPoint b, TColor colour, TColor gaps) = 0;
};

// Any paint device, through QPainter: at whole pixels, or with `fractions` at the positions as
// they are (a vector file).
class TPainterCanvas final : public TCanvas {
public:
    explicit TPainterCanvas(QPainter& painter, bool fractions = false);
    void Polygon(const std::vector<TScreenPoint>& points, TColor fill, TColor outline) override;
    void Wire(const std::vector<TScreenPoint>& points, TColor colour) override;
    void Circle(TScreenPoint centre, int r, TColor fill, TColor outline) override;
    void Line(TScreenPoint a, TScreenPoint b, TColor colour) override;
    void DottedLine(TScreenPoint a, TScreenPoint b, TColor colour, TColor gaps) override;

private:
    void SetPen(TColor colour, Qt::PenStyle style = Qt::SolidLine);
    void DrawLine(TScreenPoint a, TScreenPoint b);

    QPainter& p_;
    bool fractions_;
    QPolygon polygon_; // reused from shape to shape
};

} // namespace growsim::render
