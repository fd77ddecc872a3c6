#include "ui/main_f.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("growsim");
    growsim::TMainForm form;
    form.show();
    return app.exec();
}
