#include "render/Pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <cstdio>

namespace growsim {

TDrawSettings DrawSettingsOf(const TSettings& settings) {
    TDrawSettings s;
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

std::string FrameName(std::int64_t index) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(index));
    return name;
}

} // namespace growsim
