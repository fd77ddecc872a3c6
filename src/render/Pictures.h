// What the window and the headless runner share around a picture: the drawing settings of the
// program's settings, and the PNG encoding, done in memory so that the file itself is written
// by the one checked writer (common/WholeFiles).
#pragma once

#include "common/Settings.h"
#include "render/SceneRenderer.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

namespace growsim {

TDrawSettings DrawSettingsOf(const TSettings& settings);

// The picture as the bytes of a PNG file; false when it cannot be encoded (a null image: there
// was no memory for it).
bool EncodePng(const QImage& image, QByteArray& bytes);

// The scene of `view` as the bytes of an SVG file, the positions between pixels kept (the world
// through the view's transform, unrounded).
QByteArray EncodeSvg(const TTask& task, TView view, const TDrawSettings& settings,
                     const QImage& tile);

// The name of a movie's frame, from 0: frame-000000.png, frame-000001.png, ...
std::string FrameName(std::int64_t index);

// What lies under the bodies of a picture: the checkerboard as on the screen, white, or
// nothing (transparent).
enum class TPictureBackground { Checkerboard, White, Transparent };

// The scene on the background: the tile is the checkerboard's. Transparent is drawn on white
// and on black, the background being where the two differ. A null image: no memory for it.
QImage RenderOnBackground(const TTask& task, const TView& view, const TDrawSettings& settings,
                          const QImage& tile, TPictureBackground background);

// The view of a picture of width x height that shows the region `view` shows: a larger one with
// more pixels, a smaller one with fewer; the scale and the pan grow with the size by the
// smaller of the two ratios, so that all of the region fits.
TView ScaledView(const TView& view, int width, int height);

// Where the system let fewer threads start than asked: Qt's own pool of threads, which its
// painter fills with, kept to one thread, started now (the worker pool leaves room for it) and
// never let go. A thread that Qt cannot start takes its share of a fill with it, and the
// painter waits for it for good.
void KeepQtToOneThread();

} // namespace growsim
