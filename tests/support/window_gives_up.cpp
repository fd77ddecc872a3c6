// growsim's application meeting, in a handler of its own that nothing else guards, a request
// for more memory than there is; the message it then shows is printed and closed as a user
// closes it. Run by the desktop tests, which expect the window program's end: exit status 3.
#include "ui/StartUp.h"

#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    growsim::TApplication app(argc, argv);
    growsim::SetUpApplication(app);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("%s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
            box->accept();
        }
    });
    closer.start(20);
    QTimer::singleShot(0, [] {
        std::vector<char> huge(std::size_t(1) << 60);
        std::printf("%zu bytes had\n", huge.size());
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
