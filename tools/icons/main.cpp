// Draws the program's SVG icon at the hicolor theme's bitmap sizes:
//   growsim-icons ICON.svg OUTDIR NAME SIZE...   writes OUTDIR/SIZExSIZE/NAME.png
// Part of the build, not of the application.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: growsim-icons ICON.svg OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "growsim-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 4; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        if (side < 1) return 2;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1x%1").arg(side);
        if (!out.mkpath(folder) ||
            !image.save(out.filePath(folder + "/" + QString::fromLocal8Bit(argv[3]) + ".png"))) {
            std::fprintf(stderr, "growsim-icons: cannot write into %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
