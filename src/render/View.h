// The view: which part of the world a picture shows, at what scale, and how the zoom steps
// and the pan change it; the fit of a whole colony; the zoom as the status bar shows it.
#pragma once

#include "common/MyFunc.h"
#include "model/Cromosome_u.h"

#include <string>

namespace growsim {

// What part of the world the picture shows.
struct TView {
    int Width = 0;
    int Height = 0;
    double Scale = 1.0; // pixels per world unit
    int OffsetX = 0;    // shift of the world origin from the centre, in pixels
    int OffsetY = 0;
    // Positions between pixels too, for a vector file: Scale * x + origin, unrounded.
    bool Exact = false;

    double OriginX() const { return double(Width / 2 + OffsetX); }
    double OriginY() const { return double(Height / 2 + OffsetY); }
    // The pixel of a world point: Round(Scale * x) + origin, halves to even, as a real so
    // that it never overflows.
    double ScreenX(double x) const { return Place(Scale * x) + OriginX(); }
    double ScreenY(double y) const { return Place(Scale * y) + OriginY(); }
    double Place(double scaled) const { return Exact ? scaled : RoundHalfEven(scaled); }

    // Zoom by 1.2 about the centre of the picture.
    void ZoomIn();
    void ZoomOut();
    // Zoom by 1.2 about the pixel (x, y): the world point under it stays there.
    void ZoomAt(int x, int y, bool in);
    // Moves the picture by (dx, dy) pixels.
    void Pan(int dx, int dy);
};

// The zoom text: Scale * 100 with one decimal, then "%".
std::string ZoomText(double scale);

// Scale and offsets that show every body with a margin of `margin` pixels on each side.
TView FitView(const TTask& task, int width, int height, int margin = 10);

// The body drawn on top at the screen point (x, y), as the view draws it: the last in the list
// whose outline ring (three points or more) holds the point (even-odd rule). Count: none.
std::size_t BodyAt(const TTask& task, const TView& view, double x, double y);

} // namespace growsim
