// What the window and the headless runner share around a picture: the drawing settings of the
// program's settings, and a PNG file written whole or not at all.
#pragma once

#include "common/Settings.h"
#include "render/SceneRenderer.h"

#include <QImage>
#include <string>
#include <string_view>

namespace growsim {

TDrawSettings DrawSettingsOf(const TSettings& settings);

// Writes the picture as PNG to a temporary file renamed into place; on failure false and the
// reason.
bool SavePng(const QImage& image, const std::string& path, std::string& reason);

} // namespace growsim
