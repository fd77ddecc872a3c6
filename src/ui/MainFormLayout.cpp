// The main window's components made and laid out, as a form editor would: the actions from the
// table of commands, the tool bar, the drawing area, the status bar and the dialogs. What they
// do is in main_f.cpp.
#include "ui/main_f.h"

#include "render/Pictures.h"
#include "ui/ChromosomeBox.h"
#include "ui/FrameRecorder.h"
#include "ui/OpenFile.h"
#include "ui/PaintBox.h"
#include "ui/PictureExport.h"
#include "ui/RecentFiles.h"
#include "ui/RunState.h"
#include "ui/StatusNote.h"
#include "ui/WindowBars.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace growsim {

void TMainForm::CreateActions() {
    for (const TCommand& c : Commands()) {
        auto* action = new QAction(ActionList1); // its text: Retranslate
        action->setObjectName(c.Name);
        if (c.Image >= 0) action->setIcon(QIcon(ImageList1[c.Image]));
        QList<QKeySequence> keys;
        for (const char* key : c.Keys)
            if (key) keys.push_back(QKeySequence(key));
        action->setShortcuts(keys);
        action->setCheckable(c.Flags & kCheckable);
        addAction(action); // shortcuts work wherever the focus is
        connect(action, &QAction::triggered, this, [this, run = c.Execute] { (this->*run)(); });
        this->*c.Action = action;
    }
    Recent = std::make_unique<TRecentFiles>(
        this, [this](const QString& fileName) { LoadChromosomeFile(fileName); });
    RecentMenu = Recent->Menu();
    CreateLanguageMenu();

    // Run and pause: two check buttons of which exactly one is down; pause at start.
    auto* group = new QActionGroup(ActionList1);
    group->setExclusive(true);
    group->addAction(RunAction);
    group->addAction(PauseAction);
    PauseAction->setChecked(true);
}

// The tool bar: buttons, separators and the chromosome box, in their order.
void TMainForm::CreateToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setFixedHeight(27);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    ToolButton1 = AddToolButton(ToolBar1, "ToolButton1", LoadFileAction);
    ToolButton2 = AddToolButton(ToolBar1, "ToolButton2", ReStartAction);
    ToolButton3 = AddToolSeparator(ToolBar1, "ToolButton3");
    ToolButton4 = AddToolButton(ToolBar1, "ToolButton4", SettingsAction);
    ToolButton5 = AddToolSeparator(ToolBar1, "ToolButton5");
    ToolButton9 = AddToolButton(ToolBar1, "ToolButton9", ZoomInAction);
    ToolButton10 = AddToolButton(ToolBar1, "ToolButton10", ZoomOutAction);
    ToolButton8 = AddToolSeparator(ToolBar1, "ToolButton8");
    ChromosomesComboBox =
        MakeChromosomeBox(ToolBar1, RunPauseAction, [this] { ChromosomesComboBoxClick(); });
    ToolBar1->addWidget(ChromosomesComboBox);
    ToolButton6 = AddToolSeparator(ToolBar1, "ToolButton6");
    RunButton = AddToolButton(ToolBar1, "RunButton", RunAction);
    PauseButton = AddToolButton(ToolBar1, "PauseButton", PauseAction);
}

// Panel1 with its sunken edge, and the drawing surface inside it.
void TMainForm::CreateDrawingArea() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0); // the drawing starts right inside the sunken edge
    PaintBox1 = new TPaintBox(*this, Panel1);
    // The picture holds the focus when no control is to have it, and takes it at a click:
    // the window's keys then reach the window, never the chromosome box.
    PaintBox1->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(PaintBox1);
    setCentralWidget(Panel1);
}

// The eight status panels: label, value, label, value, ...; the last takes the rest of the bar.
void TMainForm::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    AddStatusPanels(StatusBar1, Panels);
    RecordPanel = AddSidePanel(StatusBar1, "RecordPanel");
    Note = std::make_unique<TStatusNote>(StatusBar1);
    Recorder = std::make_unique<TFrameRecorder>(
        RecordPanel,
        [this](QSize size, QByteArray& png) {
            if (!Task()) { // no file yet: the drawing area's bare face
                QImage face(size, QImage::Format_RGB32);
                face.fill(PaintBox1->palette().color(PaintBox1->backgroundRole()));
                return EncodePng(face, png);
            }
            TView view = CurrentView(); // the same centre
            view.Width = size.width();
            view.Height = size.height();
            return EncodePng(RenderOn(view, TBackground::Checkerboard), png);
        },
        [this](const QString& text) { ShowMessage(text); },
        [this] { RecordAction->setChecked(false); });
}

// How the window asks and tells: message boxes, the file dialogs, the picture size.
void TMainForm::InstallDialogs() {
    ShowMessage = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text,
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText); // names in it are shown as they are
        box.exec();
    };
    ChooseFile = [this]() -> QString {
        QFileDialog* dialog = OpenDialog();
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
        return dialog->selectedFiles().front();
    };

    ChooseExportFile = [this] { return AskExportFile(this, QString::fromStdString(WorkDir)); };
    ChooseExportSize = [this](QSize& size, TBackground& background) {
        return AskExportSize(this, size, background, ShowMessage);
    };
    ChooseStateFile = [this] { return AskStateFile(this, QString::fromStdString(WorkDir)); };
    ChooseRecordFolder = [this] { return AskRecordFolder(this, QString::fromStdString(WorkDir)); };
    AskRecordEvery = [this](int& every) {
        bool ok = false;
        const int value =
            QInputDialog::getInt(this, tr("Запись кадров"), tr("Кадр через каждые N шагов, N:"),
                                 every, 1, 1000000, 1, &ok);
        if (ok) every = value;
        return ok;
    };
    ConfirmOverwrite = [this](const QString& path) {
        return AskYesNo(this, ReplaceQuestion(path));
    };
    AskRaiseLimit = [this](const QString& question) { return AskYesNo(this, question); };
    AskCladeGeneration = [this](int& generation, int most) {
        bool ok = false;
        const int value =
            QInputDialog::getInt(this, tr("Раскрасить по происхождению"),
                                 tr("Поколение, потомки каждой части которого получат свой цвет:"),
                                 generation, 0, most, 1, &ok);
        if (ok) generation = value;
        return ok;
    };
    AskExportMarks = [this] {
        return AskYesNo(this, tr("Сохранить рисунок с выделением происхождения, "
                                 "как на экране?"));
    };
}

QFileDialog* TMainForm::OpenDialog() {
    if (!OpenDialog1) OpenDialog1 = MakeOpenDialog(this, QString::fromStdString(WorkDir));
    return OpenDialog1;
}

} // namespace growsim
