/*
 * Turns a task and a view into pictures: PNG or SVG bytes in memory, or an image on a chosen
 * background. Raster pictures go through RenderScene and SVG through the QPainter form of
 * DrawScene, so both take the same view and settings. ScaledView prepares a view for another
 * picture size. No function here keeps state, but KeepQtToOneThread changes Qt's global thread
 * pool for the whole process.
 */
#include "render/Pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSemaphore>
#include <QSvgGenerator>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace growsim {

TDrawSettings DrawSettingsOf(const TSettings& settings) {
    TDrawSettings s;
    // ColorsById stays null, so bodies keep the rule's colours unless the caller sets it.
    s.InActiveColor = settings.InActiveColor;
    s.ShowDirection = settings.ShowDirection;
    s.UseWire = settings.UseWire;
    return s;
}

bool EncodePng(const QImage& image, QByteArray& bytes) {
    bytes.clear();
    if (image.isNull()) return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image);
}

QByteArray EncodeSvg(const TTask& task, TView view, const TDrawSettings& settings,
                     const QImage& tile) {
    // `view` is a copy, so the caller's own view keeps its rounding.
    view.Exact = true;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(view.Width, view.Height));
    generator.setViewBox(QRect(0, 0, view.Width, view.Height));
    generator.setTitle("growsim");
    QPainter painter(&generator);
    DrawScene(painter, task, view, settings, tile);
    // Ending the painter makes the generator write the document into the buffer; `bytes` is not
    // complete before this.
    painter.end();
    return bytes;
}

std::string FrameName(std::int64_t index) {
    char name[40];
    // Six digits is a minimum, not a limit: 1234567 gives frame-1234567.png, which no longer sorts
    // by name after the shorter ones.
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(index));
    return name;
}

QImage RenderOnBackground(const TTask& task, const TView& view, const TDrawSettings& settings,
                          const QImage& tile, TPictureBackground background) {
    if (background == TPictureBackground::Checkerboard)
        return RenderScene(task, view, settings, tile);
    QImage white(tile.size(), tile.format());
    white.fill(Qt::white);
    QImage scene = RenderScene(task, view, settings, white);
    if (background == TPictureBackground::White || scene.isNull()) return scene;
    QImage black(tile.size(), tile.format());
    black.fill(Qt::black);
    const QImage onBlack = RenderScene(task, view, settings, black);
    if (onBlack.isNull()) return onBlack;
    // RGB32 has no usable alpha; after the conversion drawn pixels are opaque and 0 means fully
    // transparent.
    scene = scene.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < scene.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(scene.scanLine(y));
        const auto* other = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
        // The mask leaves the top byte out of the comparison. A body's pixel is the same in both
        // pictures, even a pure white or black one, so it stays.
        for (int x = 0; x < scene.width(); ++x)
            if ((row[x] & 0xFFFFFFu) != (other[x] & 0xFFFFFFu)) row[x] = 0;
    }
    return scene;
}

TView ScaledView(const TView& view, int width, int height) {
    TView scaled = view;
    if (view.Width > 0 && view.Height > 0) {
        // From 800 x 600 to 1600 x 900 the ratios are 2 and 1.5: 1.5 is taken, and a pan of 10
        // becomes 15.
        const double ratio = std::min(double(width) / view.Width, double(height) / view.Height);
        scaled.Scale *= ratio;
        scaled.OffsetX = int(std::lround(view.OffsetX * ratio));
        scaled.OffsetY = int(std::lround(view.OffsetY * ratio));
    }
    scaled.Width = width, scaled.Height = height;
    return scaled;
}

void KeepQtToOneThread() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    pool.setMaxThreadCount(1);
    // Its one thread started now, while the limit leaves room for it, and kept for good: the
    // painter then never needs another, whatever else takes up the room later.
    pool.setExpiryTimeout(-1);
    QSemaphore started;
    pool.start([&started] { started.release(); });
    // Waited for as a job, not with waitForDone, which would end the thread.
    (void)started.tryAcquire(1, 2000);
}

} // namespace growsim
