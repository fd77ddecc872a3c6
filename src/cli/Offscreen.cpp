/*
 * Makes the one Qt application, drawing offscreen and passing only critical and fatal messages to
 * standard error.
 */
#include "cli/Offscreen.h"

#include <QApplication>
#include <iostream>

namespace growsim {

std::unique_ptr<QCoreApplication> OffscreenApplication() {
    if (QCoreApplication::instance()) return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "growsim-cli: " << text.toStdString() << '\n';
    });
    // QApplication keeps a reference to argc and uses argv later, so both must outlive this call.
    static int argc = 1;
    static char name[] = "growsim-cli";
    static char* argv[] = {name, nullptr};
    // Widgets: the charts are drawn by them.
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace growsim
