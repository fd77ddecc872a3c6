// The scene: the tiled background and every body, in list order, drawn through a canvas.
#include "render/SceneRenderer.h"

#include "render/Bands.h"
#include "render/Canvas.h"
#include "render/Clip.h"
#include "render/ImageCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace growsim {

using namespace render;

namespace {

constexpr int kTileSize = 80;
constexpr int kCellSize = 10;
// How far the pen and the start circles reach past a body's outline, in pixels.
constexpr double kPenReach = 4;
// The direction mark's length in world units.
constexpr double kMarkLength = 100.0;
// The outline is the fill blended this far toward black.
constexpr double kOutlineShade = 0.5;
// Bodies whose boxes one task of the parallel pass measures.
constexpr int kChunk = 2048;
// How many bodies ahead the box pass asks for points.
constexpr std::size_t kPrefetchAhead = 8;

// Per-paint working storage, reused from body to body.
struct TScratch {
    std::vector<TScreenPoint> screen; // every ring point, mapped
    std::vector<TScreenPoint> clipped;
};

// Where a body lands on screen: the box around its points (the view mapping keeps order, so
// the box of the mapped points is the mapped box) and the rows its direction mark spans.
struct TBodyBox {
    double MinX, MaxX, MinY, MaxY;
    bool Drawable; // false: a scale near the top of the range of reals, the body is skipped
    double MarkMinY, MarkMaxY; // empty (min > max) without a mark
};

TBodyBox BoxOf(const TBody& body, const TView& view, const TDrawSettings& s) {
    double wx0 = std::numeric_limits<double>::infinity(), wx1 = -wx0, wy0 = wx0, wy1 = -wx0;
    for (const TBodyPoint& pt : body.Points) {
        wx0 = std::min(wx0, pt.X), wx1 = std::max(wx1, pt.X);
        wy0 = std::min(wy0, pt.Y), wy1 = std::max(wy1, pt.Y);
    }
    TBodyBox box{
        view.ScreenX(wx0), view.ScreenX(wx1), view.ScreenY(wy0), view.ScreenY(wy1), true, 1, 0};
    box.Drawable =
        !body.Points.empty() && IsFinite({box.MinX, box.MinY}) && IsFinite({box.MaxX, box.MaxY});
    if (box.Drawable && s.ShowDirection && !(body.DirX == 0.0 && body.DirY == 0.0)) {
        const double ys[3] = {view.ScreenY(body.Y), view.ScreenY(body.Y + kMarkLength * body.DirY),
                              view.ScreenY(body.Points[0].Y)};
        box.MarkMinY = std::min({ys[0], ys[1], ys[2]});
        box.MarkMaxY = std::max({ys[0], ys[1], ys[2]});
    }
    return box;
}

// Of either canvas, each call bound to it.
template <typename TCanvasOf>
void DrawBody(TCanvasOf& canvas, const TBody& body, const TView& view, const TDrawSettings& s,
              TScratch& scratch, const TBodyBox& box) {
    const std::size_t n = body.PointCount();
    if (n == 0 || !box.Drawable) return;
    const double minX = box.MinX, maxX = box.MaxX, minY = box.MinY, maxY = box.MaxY;
    const bool allInside = InGuardBox({minX, minY}) && InGuardBox({maxX, maxY});

    const TColor fill = BodyFill(body, s);
    const TColor outline = BlendColor(fill, 0, kOutlineShade);

    // A body wholly outside the picture, or wholly under what is drawn over it, leaves no pixel
    // (its direction mark may still show).
    const bool visible = maxX >= -kPenReach && minX <= view.Width + kPenReach &&
                         maxY >= -kPenReach && minY <= view.Height + kPenReach &&
                         !canvas.Covered(PixelOf(minX - kPenReach), PixelOf(minY - kPenReach),
                                         PixelOf(maxX + kPenReach), PixelOf(maxY + kPenReach));
    auto& screen = scratch.screen;
    screen.clear();
    if (visible) {
        // The outline walks the ring from the first listed point.
        TPointRef p = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const TBodyPoint& pt = body.Points[std::size_t(p)];
            screen.push_back({view.ScreenX(pt.X), view.ScreenY(pt.Y)});
            p = pt.Next;
        }
    }
    const bool backToFront = canvas.BackToFront();

    // Back to front: the shape, the three start circles, the direction line, its dotted tail.
    auto shape = [&] {
        if (!s.UseWire) {
            if (allInside) return canvas.Polygon(screen, fill, outline);
            scratch.clipped = ClipPolygon(screen);
            return canvas.Polygon(scratch.clipped, fill, outline);
        }
        if (allInside) return canvas.Wire(screen, outline);
        // Each edge of the outline, clipped on its own; later edges over earlier ones.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = backToFront ? i : n - 1 - i;
            TScreenPoint a = screen[k], b = screen[(k + 1) % n];
            if ((InGuardBox(a) && InGuardBox(b)) || ClipSegment(a, b)) canvas.Line(a, b, outline);
        }
    };
    auto circles = [&] {
        // Where the ring starts and which way it runs: radii 1, 2 and 3.
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t k = backToFront ? i : 2 - i;
            const TScreenPoint& c = screen[k % n];
            if (InGuardBox(c)) canvas.Circle(c, int(k) + 1, fill, outline);
        }
    };
    const bool mark = s.ShowDirection && !(body.DirX == 0.0 && body.DirY == 0.0);
    const TScreenPoint from{view.ScreenX(body.X), view.ScreenY(body.Y)};
    const TScreenPoint to{view.ScreenX(body.X + kMarkLength * body.DirX),
                          view.ScreenY(body.Y + kMarkLength * body.DirY)};
    const TColor red = MakeRGB(255, 0, 0);
    auto line = [&] {
        TScreenPoint a = from, b = to;
        if ((InGuardBox(a) && InGuardBox(b)) || ClipSegment(a, b)) canvas.Line(a, b, red);
    };
    auto tail = [&] {
        TScreenPoint a = to, b{view.ScreenX(body.Points[0].X), view.ScreenY(body.Points[0].Y)};
        if ((InGuardBox(a) && InGuardBox(b)) || ClipSegment(a, b))
            canvas.DottedLine(a, b, red, fill);
    };
    const bool drawMark = mark && IsFinite(from) && IsFinite(to);
    const bool drawCircles = visible && s.UseWire && body.Chromosome;
    if (backToFront) {
        if (visible) shape();
        if (drawCircles) circles();
        if (drawMark) line(), tail();
    } else {
        if (drawMark) tail(), line();
        if (drawCircles) circles();
        if (visible) shape();
    }
}

// Back to front, for a painter on any device.
void DrawBodies(TPainterCanvas& canvas, const TTask& task, const TView& view,
                const TDrawSettings& settings) {
    TScratch scratch;
    for (const auto& body : task.Bodies)
        DrawBody(canvas, *body, view, settings, scratch, BoxOf(*body, view, settings));
}

} // namespace

QImage MakeBackTile() {
    QImage tile(kTileSize, kTileSize, QImage::Format_RGB32);
    tile.fill(Qt::white);
    const QRgb grey = qRgb(235, 235, 235);
    for (int i = 0; i < kTileSize / kCellSize; ++i)
        for (int j = 0; j < kTileSize / kCellSize; ++j)
            if ((i + j) % 2 == 1)
                for (int y = kCellSize * j; y < kCellSize * j + kCellSize; ++y)
                    for (int x = kCellSize * i; x < kCellSize * i + kCellSize; ++x)
                        tile.setPixel(x, y, grey);
    return tile;
}

TColor FillColor(const TBody& body, TColor inActiveColor) {
    if (!body.Chromosome) return inActiveColor;
    const TChromosome& c = *body.Chromosome;
    // A threshold of 0 or less (only a hand-edited default gives one) counts as ripe.
    double t = c.Threshold > 0 ? std::min(body.Energy / double(c.Threshold), 1.0) : 1.0;
    return BlendColor(c.Color, inActiveColor, t);
}

TColor BodyFill(const TBody& body, const TDrawSettings& settings) {
    const TColor rule = FillColor(body, settings.InActiveColor);
    const std::vector<TColor>* colors = settings.ColorsById;
    if (!colors || body.Id < 0 || std::size_t(body.Id) >= colors->size()) return rule;
    const TColor c = (*colors)[std::size_t(body.Id)];
    if (c == kRuleColor) return rule;
    // A quarter of the colour on white: there, but out of the way.
    if (c == kDimmedColor) return BlendColor(rule, MakeRGB(255, 255, 255), 0.75);
    return c;
}

void DrawScene(QPainter& painter, const TTask& task, const TView& view,
               const TDrawSettings& settings, const QImage& backTile) {
    // Tiles anchored at the top-left corner; the last column and row are cut at the edge.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(0, 0, view.Width, view.Height), QBrush(backTile));
    TPainterCanvas canvas(painter, view.Exact);
    DrawBodies(canvas, task, view, settings);
}

void DrawScene(QImage& image, const TTask& task, const TView& view, const TDrawSettings& settings,
               const QImage& backTile) {
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    const QImage tile = backTile.convertToFormat(QImage::Format_RGB32);
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits()); // detaches here, before any thread
    const int w = image.width(), h = image.height(), stride = image.bytesPerLine() / 4;
    const int threads = RenderThreads(h);
    const auto& bodies = task.Bodies;

    // Every pixel lies in one band of rows, and each band draws the bodies front to back on
    // its own, so the picture does not depend on how many threads draw it.
    std::vector<TBodyBox> boxes(bodies.size());
    InParallel(threads, int((bodies.size() + kChunk - 1) / kChunk), [&](int c) {
        const std::size_t end = std::min(bodies.size(), std::size_t(c + 1) * kChunk);
        for (std::size_t i = std::size_t(c) * kChunk; i < end; ++i) {
            // Bodies lie scattered on the heap: ask for the points of one further on.
            if (i + kPrefetchAhead < end) {
                const TBodyPoints& ahead = bodies[i + kPrefetchAhead]->Points;
                if (!ahead.empty()) {
                    __builtin_prefetch(ahead.X());
                    __builtin_prefetch(ahead.Y());
                }
            }
            boxes[i] = BoxOf(*bodies[i], view, settings);
        }
    });
    InParallel(threads, threads, [&](int band) {
        const int y0 = h * band / threads, y1 = h * (band + 1) / threads;
        TImageCanvas canvas(bits, stride, w, y0, y1);
        TScratch scratch;
        for (std::size_t i = bodies.size(); i-- > 0;) {
            const TBodyBox& box = boxes[i];
            const bool shape = box.MaxY >= y0 - kPenReach && box.MinY <= y1 + kPenReach;
            const bool mark = box.MarkMaxY >= y0 - kPenReach && box.MarkMinY <= y1 + kPenReach;
            if (shape || mark) DrawBody(canvas, *bodies[i], view, settings, scratch, box);
        }
        // Tiles anchored at the top-left corner, under everything drawn.
        canvas.Background(tile);
    });
}

QImage RenderScene(const TTask& task, const TView& view, const TDrawSettings& settings,
                   const QImage& backTile) {
    QImage image(std::max(view.Width, 1), std::max(view.Height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawScene(image, task, view, settings, backTile);
    return image;
}

} // namespace growsim
