#include "ui/OpenFile.h"

#include "ui/RunState.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace growsim {

namespace {

// Icons by name only: the stock provider reads each file to learn its type, which hangs on a
// named pipe in the folder shown.
class TNameOnlyIcons : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Folder") : info.suffix();
    }
};

} // namespace

QFileDialog* MakeOpenDialog(QWidget* parent, const QString& folder) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName("OpenDialog1");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    static TNameOnlyIcons icons; // outlives every dialog
    dialog->setIconProvider(&icons);
    dialog->setNameFilters(
        {"*.chr", QCoreApplication::translate("TOpenFile", "Состояние (*.gstate)")});
    dialog->setDefaultSuffix("chr");
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(folder);
    return dialog;
}

QString DroppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().front();
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    return QFileInfo(path).suffix().compare("chr", Qt::CaseInsensitive) == 0 || IsStateFile(path)
               ? path
               : QString();
}

} // namespace growsim
