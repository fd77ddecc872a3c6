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

// The name of a movie's frame, from 0: frame-000000.png, frame-000001.png, ...
std::string FrameName(std::int64_t index);

} // namespace growsim
