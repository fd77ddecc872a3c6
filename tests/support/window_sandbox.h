// Each window test runs in a folder of its own, so the settings.ini and the chromosome files
// it writes touch nothing else; the window's messages are caught instead of shown.
#pragma once

#include "render/SceneRenderer.h"
#include "ui/PaintBox.h"
#include "ui/StartUp.h"
#include "ui/main_f.h"

// The window tests reach into the window's components.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

namespace growsim::testing {

class TWindowSandbox {
public:
    QStringList messages; // what the windows made here would have shown

    void Enter() {
        dir_ = std::make_unique<QTemporaryDir>();
        oldDir_ = QDir::currentPath();
        QDir::setCurrent(dir_->path());
        messages.clear();
    }
    void Leave() {
        QDir::setCurrent(oldDir_);
        dir_.reset();
    }

    QString Path(const QString& name) const { return dir_->filePath(name); }
    QString Write(const QString& name, const std::string& text) const {
        const QString path = Path(name);
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }

    // A main window created here, its messages caught; shown and exposed when `show`.
    std::unique_ptr<TMainForm> NewForm(bool show) {
        auto form = std::make_unique<TMainForm>();
        form->ShowMessage = [this](const QString& text) { messages << text; };
        if (show) {
            form->show();
            if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the window was not exposed");
        }
        return form;
    }
    // Closes a window (writing its settings here) without showing anything.
    static void Close(std::unique_ptr<TMainForm>& form) {
        if (!form) return;
        form->ShowMessage = [](const QString&) {};
        form->close();
        form.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString oldDir_;
};

// What every window test starts from: a sandbox entered before each test function and left
// after it, the test's main window closed first, its messages caught.
class TWindowTest : public QObject {
protected:
    TWindowSandbox box_;
    std::unique_ptr<TMainForm> form_;
    QStringList& messages_ = box_.messages;

    QString Write(const QString& name, const std::string& text) { return box_.Write(name, text); }
    // The application set up as the window program sets it up (name, icon, Qt in Russian).
    static void SetUpTheApplication() {
        SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    void Enter() { box_.Enter(); }
    void Leave() {
        TWindowSandbox::Close(form_);
        box_.Leave();
    }
};

} // namespace growsim::testing
