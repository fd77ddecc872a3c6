// Looks a file name up in the shared MIME database as Qt's file dialogs and file managers do:
//   mime_lookup NAME   prints the type's name, its icon name and its comment, one a line.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(argv[1]),
                                                           QMimeDatabase::MatchExtension);
    std::printf("%s\n%s\n%s\n", qPrintable(type.name()), qPrintable(type.iconName()),
                qPrintable(type.comment()));
    return 0;
}
