// Draws a simulation into an image: a checkerboard fixed to the top-left corner, then every
// body in list order as a filled polygon or a wire outline, with optional direction marks.
// Knows nothing of widgets; the window and the headless runner both draw through it.
#pragma once

#include "model/Cromosome_u.h"
#include "common/MyFunc.h"

#include <QImage>
#include <QPainter>
#include <string>

namespace growsim {

// What part of the world the picture shows.
struct TView {
    int Width = 0;
    int Height = 0;
    double Scale = 1.0; // pixels per world unit
    int OffsetX = 0;    // shift of the world origin from the centre, in pixels
    int OffsetY = 0;

    double OriginX() const { return double(Width / 2 + OffsetX); }
    double OriginY() const { return double(Height / 2 + OffsetY); }
    // The pixel of a world point: Round(Scale * x) + origin, halves to even, as a real so
    // that it never overflows.
    double ScreenX(double x) const { return RoundHalfEven(Scale * x) + OriginX(); }
    double ScreenY(double y) const { return RoundHalfEven(Scale * y) + OriginY(); }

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

struct TDrawSettings {
    TColor InActiveColor = 8421504;
    bool ShowDirection = false;
    bool UseWire = false;
};

// The 80 x 80 checkerboard tile: 10-pixel cells, white at the top-left, light grey where the
// column and row numbers add up to an odd number.
QImage MakeBackTile();

// Fill colour of a body: its chromosome's colour blended toward the inactive colour by how
// close its energy is to its threshold; the inactive colour for a body without chromosome.
TColor FillColor(const TBody& body, TColor inActiveColor);

// Draws the tiled background and every body into a picture of view.Width x view.Height
// pixels: pixel by pixel into an image, through QPainter onto any other device (an SVG file).
void DrawScene(QImage& image, const TTask& task, const TView& view, const TDrawSettings& settings,
               const QImage& backTile);
void DrawScene(QPainter& painter, const TTask& task, const TView& view,
               const TDrawSettings& settings, const QImage& backTile);

// At most this many threads draw an image (0, the default: as many as the machine has cores,
// up to 8). The picture is the same whatever the number.
void SetRenderThreads(int threads);

// A fresh picture of the whole view.
QImage RenderScene(const TTask& task, const TView& view, const TDrawSettings& settings,
                   const QImage& backTile);

// Scale and offsets that show every body with a margin of `margin` pixels on each side.
TView FitView(const TTask& task, int width, int height, int margin = 10);

} // namespace growsim
