/*
 * Turns the scene into a picture file in three independent steps: AskExportFile gets a path,
 * AskExportSize a size and background, and ExportScene draws and writes. The path's extension
 * alone chooses the format, so a bare name is given one before it is returned. The picture is
 * encoded whole in memory before the disk is touched, so a failed drawing leaves an older file
 * alone. No state is kept between calls; results travel through return values and reference
 * parameters.
 */
#include "ui/PictureExport.h"

#include "common/MyFunc.h"
#include "common/WholeFiles.h"
#include "render/SceneRenderer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

namespace growsim {

bool ExportScene(const TTask& task, const TView& shown, const TDrawSettings& settings,
                 const QImage& tile, const QString& path, QSize size, TPictureBackground background,
                 QString& error) {
    TView view = shown;
    QByteArray bytes;
    const bool svg = QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0;
    // Worded before anything large is allocated, so the failure paths only assign an existing
    // string. For an SVG it names the view's size, since `size` plays no part there.
    const QString noMemory =
        QCoreApplication::translate("TPictureExport", "недостаточно памяти для рисунка %1×%2")
            .arg(svg ? view.Width : size.width())
            .arg(svg ? view.Height : size.height());
    // A colony too large to draw in the memory left is said as a picture too large is.
    try {
        if (!svg) {
            // A larger picture shows the same region with more pixels, a smaller one with fewer.
            view = ScaledView(view, size.width(), size.height());
            if (!EncodePng(RenderOnBackground(task, view, settings, tile, background), bytes)) {
                error = noMemory;
                return false;
            }
        } else {
            bytes = EncodeSvg(task, view, settings, tile);
        }
    } catch (const std::bad_alloc&) {
        error = noMemory;
        return false;
    }
    if (int err =
            WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        error = QString::fromStdString(SystemReason(err));
        return false;
    }
    return true;
}

// The dialog's own overwrite question is off and none is asked here, so a file already standing at
// the returned path is the caller's to deal with.
QString AskExportFile(QWidget* parent, const QString& folder) {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("TPictureExport", "Сохранить рисунок"), folder,
        QCoreApplication::translate("TPictureExport", "Рисунок PNG (*.png);;Рисунок SVG (*.svg)"),
        &filter, QFileDialog::DontConfirmOverwrite);
    // With the SVG filter chosen "scene" becomes "scene.svg"; a name that already has a suffix
    // stays as typed, whatever the filter.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += filter.contains("svg") ? ".svg" : ".png";
    return path;
}

// `size` and `background` change only after the typed size has parsed, so a cancelled or refused
// dialog leaves the caller's values as they were.
bool AskExportSize(QWidget* parent, QSize& size, TPictureBackground& background,
                   const std::function<void(const QString& text)>& tell) {
    QDialog dialog(parent);
    dialog.setObjectName("ExportSizeDialog");
    dialog.setWindowTitle(QCoreApplication::translate("TPictureExport", "Размер рисунка"));
    auto* form = new QFormLayout(&dialog);
    auto* edit = new QLineEdit(QString("%1x%2").arg(size.width()).arg(size.height()));
    edit->setObjectName("SizeEdit");
    auto* backgrounds = new QComboBox;
    backgrounds->setObjectName("BackgroundBox");
    // The rows must keep the order of TPictureBackground's values: the index is cast from the enum
    // here and back to it at the end.
    backgrounds->addItems(
        {QCoreApplication::translate("TPictureExport", "шахматная доска, как на экране"),
         QCoreApplication::translate("TPictureExport", "белый"),
         QCoreApplication::translate("TPictureExport", "прозрачный")});
    backgrounds->setCurrentIndex(int(background));
    form->addRow(QCoreApplication::translate("TPictureExport", "Ширина и высота в точках:"), edit);
    form->addRow(QCoreApplication::translate("TPictureExport", "Фон:"), backgrounds);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    int w = 0, h = 0;
    // The sign between the numbers as a Russian keyboard types it ("х"), or as printed ("×").
    QString typed = edit->text();
    // A size typed as 640, Cyrillic letter, 480 becomes "640x480" before it is parsed.
    for (QChar times : {QChar(0x0445), QChar(0x0425), QChar(0x00D7)})
        typed.replace(times, QLatin1Char('x'));
    if (!ParsePictureSize(typed.toStdString(), w, h)) {
        tell(QCoreApplication::translate(
                 "TPictureExport", "Размер рисунка задаётся как ШИРИНАxВЫСОТА, от 1 до %1 точек.")
                 .arg(kMaxPictureSide));
        return false;
    }
    size = QSize(w, h);
    background = TPictureBackground(backgrounds->currentIndex());
    return true;
}

} // namespace growsim
