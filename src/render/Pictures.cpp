#include "render/Pictures.h"

#include <QBuffer>
#include <QImageWriter>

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

} // namespace growsim
