/*
 * Moves a run between the window and a state file, and words what the user is asked or told when
 * the state was made under another body limit. The file functions hand back the first error they
 * meet as text and signal failure by returning false. SaveStateFile asks nothing itself, so
 * AskStateFile settles the path, including any question about replacing a file.
 */
#include "ui/RunState.h"

#include "common/MyFunc.h"
#include "common/WholeFiles.h"
#include "model/ChromosomeFile.h"
#include "model/Cromosome_u.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

namespace growsim {

bool IsStateFile(const QString& fileName) {
    return fileName.endsWith(QLatin1String(kStateExtension), Qt::CaseInsensitive);
}

// Failure comes in two stages, each with its own wording: the file cannot be read, or its bytes
// are refused. An empty `reason` is the sign of success.
bool OpenStateFile(const QString& fileName, TLoadedState& state, QString& message) {
    const std::string path = QFile::encodeName(fileName).toStdString();
    std::string bytes;
    if (int err = ReadWholeFile(path, bytes)) {
        message = QString::fromStdString(ReadFailure(path, err).Text("\n"));
        return false;
    }
    std::string reason;
    try {
        reason = ReadRunState(bytes, ProcessRandom(), state);
    } catch (const std::bad_alloc&) {
        reason = SystemReason(ENOMEM);
    }
    if (reason.empty()) return true;
    message = QString::fromStdString(StateRefusedText(fileName.toStdString(), reason));
    return false;
}

bool SaveStateFile(const QString& path, const TTask& task, const TRunSetup& setup,
                   std::int64_t cycle, const TSeries& series, QString& error) {
    // Each step runs only while `err` is 0, so Commit is reached only after the writing has
    // succeeded, and the first error is the one reported.
    TOutputFile file;
    int err = file.Open(QFile::encodeName(path).toStdString());
    if (!err)
        err = WriteRunState(task, setup, cycle, &series,
                            [&file](std::string_view text) { return file.Write(text); });
    if (!err) err = file.Commit();
    if (err) error = QString::fromStdString(SystemReason(err));
    return err == 0;
}

QString AskStateFile(QWidget* parent, const QString& folder) {
    QString path = QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("TRunState", "Сохранить состояние"), folder,
        QCoreApplication::translate("TRunState", "Состояние (*.gstate)"));
    if (path.isEmpty() || IsStateFile(path)) return path; // the dialog asked about this one
    // "run" is saved as "run.gstate": the dialog asked about "run", so this one is asked here.
    path += kStateExtension;
    if (!QFileInfo::exists(path)) return path;
    return AskYesNo(parent, ReplaceQuestion(path)) ? path : QString();
}

bool AskYesNo(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // A path may hold characters that Qt would otherwise take for markup.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString ReplaceQuestion(const QString& path) {
    return QCoreApplication::translate("TRunState", "Файл \"%1\" уже существует. Заменить его?")
        .arg(path);
}

// `made` must not be negative here, unlike in MadeWithLimitNote. Where 1000 bodies have reached a
// window limit of 1000, a state made with 5000 leads to the question and one made with 1000 does
// not; one made with 0 has no limit of its own to test.
QString RaiseLimitQuestion(const TTask& task, std::int64_t made, std::int64_t limit) {
    const auto bodies = std::int64_t(task.BodyCount());
    if (!AtBodyLimit(task, limit) || made == limit || (made > 0 && AtBodyLimit(task, made)))
        return {};
    // The counts pick the plural forms a language has; the numbers themselves are %1 and %2.
    const auto plural = [](std::int64_t n) { return int(std::min<std::int64_t>(n, 1000000000)); };
    const QString here =
        QCoreApplication::translate("TRunState", "в окне предел %1, а частей в нём уже %2", nullptr,
                                    plural(bodies))
            .arg(limit)
            .arg(bodies);
    if (made == 0)
        return QCoreApplication::translate("TRunState",
                                           "Состояние сделано без предела числа частей; %1. Снять "
                                           "предел для этого прогона?")
            .arg(here);
    // Both %1 take `made` and %2 takes `here`, whose own markers are already filled, so the two
    // sets of numbers cannot mix.
    return QCoreApplication::translate("TRunState",
                                       "Состояние сделано с пределом в %1 частей; %2. Поднять "
                                       "предел до %1 для этого прогона?",
                                       nullptr, plural(made))
        .arg(made)
        .arg(here);
}

QString MadeWithLimitNote(std::int64_t made, std::int64_t limit) {
    // Equality is tested before 0, so a state without a limit in a window without one adds
    // nothing, while `made` 0 against `limit` 1000 gives a note. The notes begin with a space so
    // that they can follow other text directly.
    if (made < 0 || made == limit) return {};
    if (made == 0)
        return QCoreApplication::translate("TRunState", " (состояние сделано без предела)");
    return QCoreApplication::translate("TRunState", " (состояние сделано с пределом %1)").arg(made);
}

} // namespace growsim
