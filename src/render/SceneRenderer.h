// Draws a simulation into an image: a checkerboard fixed to the top-left corner, then every
// body in list order as a filled polygon or a wire outline, with optional direction marks.
// Knows nothing of widgets; the window and the headless runner both draw through it.
#pragma once

#include "common/MyFunc.h"
#include "common/Settings.h"
#include "model/Cromosome_u.h"
#include "render/View.h"

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

namespace growsim {

// What ColorsById holds for a body that keeps the drawing rule's colour, and for one whose
// colour of that rule is dimmed toward white (real colours lie below 2^24).
inline constexpr TColor kRuleColor = 0xFFFFFFFFu;
inline constexpr TColor kDimmedColor = 0xFFFFFFFEu;

struct TDrawSettings {
    TColor InActiveColor = kDefaultInActiveColor;
    bool ShowDirection = false;
    bool UseWire = false;
    // By body id (TBody::Id), a colour in place of the rule's, kRuleColor or kDimmedColor; a
    // body whose id lies past the end keeps the rule's colour. None: every body does.
    const std::vector<TColor>* ColorsById = nullptr;
};

// The fill of a body as the settings have it: the rule's (FillColor), or what ColorsById says.
TColor BodyFill(const TBody& body, const TDrawSettings& settings);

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

// The picture is drawn in at most this many bands of rows side by side (0, the default: one
// per worker thread, up to 8). The picture is the same whatever the number.
void SetRenderThreads(int threads);

// A fresh picture of the whole view.
QImage RenderScene(const TTask& task, const TView& view, const TDrawSettings& settings,
                   const QImage& backTile);

} // namespace growsim
