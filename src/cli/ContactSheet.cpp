/*
 * Loads the pictures, lays them out in a near-square grid under one title line and encodes the
 * result as PNG. Loading comes first, because the cell height, and the common scale where one is
 * asked for, depend on the whole set. The variable unit carries that choice onward: above zero it
 * sets the title, the thumbnail sizes and their vertical place, and at zero each picture is fitted
 * by itself. A picture that fails to load keeps its cell and label.
 */
#include "cli/ContactSheet.h"

#include "render/Pictures.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace growsim {

bool ContactSheet(const std::vector<TSheetCell>& sheetCells, bool common, QByteArray& png) {
    struct TCell {
        QImage Picture;
        double Scale;
        QString Label;
    };
    std::vector<TCell> cells;
    bool any = false;
    for (const TSheetCell& c : sheetCells) {
        cells.push_back(TCell{QImage(QString::fromStdString(c.Picture)), c.Scale,
                              QString::fromStdString(c.Label)});
        any = any || !cells.back().Picture.isNull();
    }
    if (!any) return false;
    constexpr int kThumb = 240, kLabel = 46, kGap = 6, kTitle = 18; // three lines of label
    int thumbH = 0;
    for (const TCell& c : cells)
        if (!c.Picture.isNull())
            thumbH = std::max(thumbH, c.Picture.height() * kThumb / std::max(1, c.Picture.width()));
    // A picture of 800 by 600 asks for 600 * 240 / 800 = 180. The lower bound covers very wide
    // pictures, whose integer division can yield 0; pictures too tall for the upper bound are
    // shrunk to it.
    thumbH = std::clamp(thumbH, 1, kThumb * 2);
    // One scale: the sheet's pixels per unit of length at which every picture fits its cell.
    double unit = 0.0;
    if (common)
        for (const TCell& c : cells)
            if (!c.Picture.isNull() && c.Scale > 0.0) {
                // At scale 2, 800 by 600 in a cell of 240 by 180 shrinks by 0.3 and so fits at 0.6
                // pixels per unit; the smallest such value suits every picture.
                const double fits = c.Scale * std::min(double(kThumb) / c.Picture.width(),
                                                       double(thumbH) / c.Picture.height());
                unit = unit == 0.0 ? fits : std::min(unit, fits);
            }
    // Seven cells give 3 columns and (7 + 2) / 3 = 3 rows, the last one partly filled.
    const int columns = int(std::ceil(std::sqrt(double(cells.size()))));
    const int rows = int((cells.size() + std::size_t(columns) - 1) / std::size_t(columns));
    const int cellW = kThumb + kGap, cellH = thumbH + kLabel + kGap;
    QImage sheet(columns * cellW + kGap, kTitle + rows * cellH + kGap, QImage::Format_RGB32);
    if (sheet.isNull()) return false;
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString title =
        unit > 0.0
            ? QStringLiteral("One scale: 100 units of length = %1 px").arg(100.0 * unit, 0, 'g', 3)
            : QStringLiteral("Each picture fitted to its cell (sizes do not compare)");
    painter.drawText(QRect(kGap, 2, sheet.width() - 2 * kGap, kTitle - 2),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int x = kGap + int(i % std::size_t(columns)) * cellW;
        const int y = kTitle + kGap + int(i / std::size_t(columns)) * cellH;
        const QRect box(x, y, kThumb, thumbH);
        QString label = cells[i].Label;
        if (cells[i].Picture.isNull()) {
            painter.fillRect(box, QColor(220, 220, 220));
        } else {
            QSize size = box.size();
            if (unit > 0.0 && cells[i].Scale > 0.0) {
                // With unit 0.6, a picture of scale 4 is drawn at 0.15 of its size, 800 by 600
                // becoming 120 by 90. The bound keeps rounding from pushing it past the cell.
                const double by = unit / cells[i].Scale;
                size = QSize(std::max(1, int(std::lround(cells[i].Picture.width() * by))),
                             std::max(1, int(std::lround(cells[i].Picture.height() * by))))
                           .boundedTo(box.size());
            } else if (unit > 0.0) {
                label += QStringLiteral(" (own scale)");
            }
            const QImage thumb =
                cells[i].Picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // At one scale a picture lies at its cell's centre, as its colony lies in it.
            const int top = unit > 0.0 ? y + (thumbH - thumb.height()) / 2 : y;
            painter.drawImage(x + (kThumb - thumb.width()) / 2, top, thumb);
        }
        painter.drawText(QRect(x, y + thumbH + 2, kThumb, kLabel - 2),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);
    }
    // Painting has to end before the image is encoded.
    painter.end();
    return EncodePng(sheet, png);
}

} // namespace growsim
