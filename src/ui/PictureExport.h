// Saving the drawing area as a picture: the file dialog, the size and background dialog, and
// the file itself, PNG at any size or SVG at the area's.
#pragma once

#include "render/Pictures.h"

#include <QSize>
#include <QString>
#include <functional>

class QImage;
class QWidget;

namespace growsim {

class TTask;
struct TDrawSettings;
struct TView;

// Writes the scene of `task` as `view` shows it to `path`: a PNG file `size` pixels large on
// `background`, or an SVG file (by the extension) of the view's size with the positions
// unrounded. Encoded in memory and written by the checked writer, so that a full disk leaves
// an older file as it was. False with the reason in `error`.
bool ExportScene(const TTask& task, const TView& view, const TDrawSettings& settings,
                 const QImage& tile, const QString& path, QSize size, TPictureBackground background,
                 QString& error);

// The save dialog, starting in `folder`: a PNG or an SVG file, a name without an extension
// getting that of the kind chosen. Empty: cancelled.
QString AskExportFile(QWidget* parent, const QString& folder);

// The dialog of a PNG's size ("WxH") and background, starting from `size` and `background`;
// false when cancelled, or when the size is not one, which `tell` then says.
bool AskExportSize(QWidget* parent, QSize& size, TPictureBackground& background,
                   const std::function<void(const QString& text)>& tell);

} // namespace growsim
