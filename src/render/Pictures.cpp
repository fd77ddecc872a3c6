#include "render/Pictures.h"

#include <QImageWriter>
#include <QSaveFile>

namespace growsim {

TDrawSettings DrawSettingsOf(const TSettings& settings) {
    TDrawSettings s;
    s.InActiveColor = settings.InActiveColor;
    s.ShowDirection = settings.ShowDirection;
    s.UseWire = settings.UseWire;
    return s;
}

bool SavePng(const QImage& image, const std::string& path, std::string& reason) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString().toStdString();
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        reason = writer.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace growsim
