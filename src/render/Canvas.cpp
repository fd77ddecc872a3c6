/*
 * Draws shapes through the caller's QPainter in one of two modes fixed at construction: at the
 * exact fractional positions, or rounded to whole pixels. Each shape sets its own pen, and its
 * brush if it is filled, before drawing, so none depends on the state left by the one before. In
 * the whole-pixel mode outlines are rebuilt in polygon_, which carries nothing from call to call.
 */
#include "render/Canvas.h"

namespace growsim::render {

TPainterCanvas::TPainterCanvas(QPainter& painter, bool fractions)
    : p_(painter), fractions_(fractions) {
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void TPainterCanvas::SetPen(TColor colour, Qt::PenStyle style) {
    p_.setPen(QPen(QColor(ToRgb(colour)), 1, style));
}

void TPainterCanvas::DrawLine(TScreenPoint a, TScreenPoint b) {
    if (fractions_)
        p_.drawLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y));
    else
        p_.drawLine(ToPoint(a), ToPoint(b));
}

void TPainterCanvas::Polygon(const std::vector<TScreenPoint>& points, TColor fill, TColor outline) {
    SetPen(outline);
    p_.setBrush(QColor(ToRgb(fill)));
    if (fractions_) {
        QPolygonF polygon;
        polygon.reserve(qsizetype(points.size()));
        for (const TScreenPoint& p : points)
            polygon << QPointF(p.X, p.Y);
        p_.drawPolygon(polygon, Qt::OddEvenFill);
        return;
    }
    RoundOutline(points, polygon_);
    if (!polygon_.isEmpty()) p_.drawPolygon(polygon_, Qt::OddEvenFill);
}

void TPainterCanvas::Wire(const std::vector<TScreenPoint>& points, TColor colour) {
    if (points.empty()) return;
    SetPen(colour);
    if (fractions_) {
        QPolygonF polygon;
        polygon.reserve(qsizetype(points.size()) + 1);
        for (const TScreenPoint& p : points)
            polygon << QPointF(p.X, p.Y);
        polygon << polygon.front();
        p_.drawPolyline(polygon);
        return;
    }
    RoundOutline(points, polygon_);
    // RoundOutline drops only neighbouring repeats and does not close the outline, so the first
    // point is added again here; the early return on empty input makes front() valid.
    polygon_.push_back(ToPoint(points.front()));
    p_.drawPolyline(polygon_);
}

void TPainterCanvas::Circle(TScreenPoint c, int r, TColor fill, TColor outline) {
    SetPen(outline);
    p_.setBrush(QColor(ToRgb(fill)));
    if (fractions_) {
        p_.drawEllipse(QPointF(c.X, c.Y), r, r);
        return;
    }
    // The one-pixel pen adds a pixel to the rectangle's size: centre 10 and r = 3 give a rectangle
    // from 7, 6 wide, whose outline reaches pixels 7 to 13.
    const QPoint q = ToPoint(c);
    p_.drawEllipse(QRect(q.x() - r, q.y() - r, 2 * r, 2 * r));
}

void TPainterCanvas::Line(TScreenPoint a, TScreenPoint b, TColor colour) {
    SetPen(colour);
    DrawLine(a, b);
}

void TPainterCanvas::DottedLine(TScreenPoint a, TScreenPoint b, TColor colour, TColor gaps) {
    SetPen(colour, Qt::DotLine);
    p_.setBackgroundMode(Qt::OpaqueMode);
    p_.setBackground(QColor(ToRgb(gaps)));
    DrawLine(a, b);
    // Background mode stays with the painter, unlike the pen that the next shape replaces, so it
    // is put back here.
    p_.setBackgroundMode(Qt::TransparentMode);
}

} // namespace growsim::render
