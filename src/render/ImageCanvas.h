// The pixel canvas: a 32-bit picture written pixel by pixel, front to back, each pixel once.
#pragma once

#include "render/Canvas.h"

#include <QImage>
#include <QPolygon>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace growsim::render {

// A 32-bit picture, written pixel by pixel: aliased even-odd fill of pixel centres, one-pixel
// lines stepped along their longer axis, circles from a distance rule. Shapes come front to
// back; a pixel once written is covered and keeps its colour, so each pixel is written once.
class TImageCanvas final : public TCanvas {
public:
    // Draws rows y0 to y1 - 1 of a picture of 32-bit pixels, w wide, `stride` pixels a row.
    TImageCanvas(QRgb* bits, int stride, int w, int y0, int y1)
        : bits_(bits), stride_(stride), w_(w), y0_(y0), y1_(y1), words_((w_ + 63) / 64),
          covered_(std::size_t(words_) * std::size_t(y1 - y0), 0) {}

    bool BackToFront() const override { return false; }

    bool Covered(int x0, int y0, int x1, int y1) const override {
        x0 = std::max(x0, 0), y0 = std::max(y0, y0_);
        x1 = std::min(x1, w_ - 1), y1 = std::min(y1, y1_ - 1);
        if (x0 > x1 || y0 > y1) return true; // outside the rows drawn here
        const int w0 = x0 >> 6, w1 = x1 >> 6;
        const std::uint64_t first = ~std::uint64_t(0) << (x0 & 63);
        const std::uint64_t last = ~std::uint64_t(0) >> (63 - (x1 & 63));
        for (int y = y0; y <= y1; ++y) {
            const std::uint64_t* mask = Mask(y);
            for (int w = w0; w <= w1; ++w) {
                std::uint64_t need = ~std::uint64_t(0);
                if (w == w0) need &= first;
                if (w == w1) need &= last;
                if ((mask[w] & need) != need) return false;
            }
        }
        return true;
    }

    void Polygon(const std::vector<TScreenPoint>& points, TColor fill, TColor outline) override;
    void Wire(const std::vector<TScreenPoint>& points, TColor colour) override;
    void Circle(TScreenPoint centre, int r, TColor fill, TColor outline) override;
    void Line(TScreenPoint a, TScreenPoint b, TColor colour) override;
    void DottedLine(TScreenPoint a, TScreenPoint b, TColor colour, TColor gaps) override;

    // The tiled background wherever no shape has drawn.
    void Background(const QImage& tile);

private:
    // Inline: the shapes above are made of these, in ImageCanvas.cpp.
    std::uint64_t* Mask(int y) { return &covered_[std::size_t(y - y0_) * std::size_t(words_)]; }
    const std::uint64_t* Mask(int y) const {
        return &covered_[std::size_t(y - y0_) * std::size_t(words_)];
    }

    inline void Put(int x, int y, QRgb c);

    // Pixels from..to - 1 of row y that nothing covers yet.
    inline void Span(int y, int from, int to, QRgb colour);

    // Fills the pixels whose centres lie inside by the even-odd rule.
    inline void Fill(const QPolygon& points, QRgb colour);

    struct TEdge {
        int First, Last; // rows
        double X, Y, Slope;
    };

    // A one-pixel line from a to b, both ends included; dotted lines take one pixel in three.
    inline void Segment(QPoint a, QPoint b, QRgb colour, QRgb gap, bool dotted = false);

    inline bool NearPicture(QPoint p) const;

    inline bool ClipTo(TScreenPoint& a, TScreenPoint& b) const;

    // Steps k = first .. last of the line from a to b along its longer axis: the pixel nearest
    // the exact point k / steps of the way, halves rounded down, found incrementally.
    inline void StepLine(QPoint a, QPoint b, QRgb colour, QRgb gap, bool dotted, int first,
                         int last);

    static inline long long FloorDiv(long long a, long long b);

    QRgb* bits_;
    int stride_, w_, y0_, y1_, words_;
    std::vector<std::uint64_t> covered_; // one bit a pixel: already drawn
    std::vector<double> xs_;
    std::vector<TEdge> edges_;
    std::vector<const TEdge*> active_;
    QPolygon polygon_; // the outline at whole pixels, reused from shape to shape
};

} // namespace growsim::render
