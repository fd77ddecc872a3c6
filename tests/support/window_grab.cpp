// Saves what the X server shows of a window as PNG, the way a screenshot tool would, for the
// checks that drive the window from outside:
//   window_grab WINDOW-ID OUT.png [X Y WIDTH HEIGHT]   (the rectangle in the window's pixels)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 3 && a.size() != 7) {
        std::fprintf(stderr, "usage: window_grab WINDOW-ID OUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    bool ok = true;
    const WId window = a[1].toULongLong(&ok, 0);
    int x = 0, y = 0, w = -1, h = -1;
    if (a.size() == 7) {
        x = a[3].toInt();
        y = a[4].toInt();
        w = a[5].toInt();
        h = a[6].toInt();
    }
    const QPixmap shot = ok ? app.primaryScreen()->grabWindow(window, x, y, w, h) : QPixmap();
    if (shot.isNull() || !shot.save(a[2], "png")) {
        std::fprintf(stderr, "window_grab: no picture of window %s\n", qPrintable(a[1]));
        return 1;
    }
    return 0;
}
