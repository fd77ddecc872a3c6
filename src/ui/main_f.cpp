/*
 * Runs the main window: it loads a chromosome or state file into a TRun, steps it from a timer and
 * draws it. The window's commands come from one table, which also decides their enabling, menu
 * place and translation. A load resets the window, hands the new task to StartRun and shows it
 * through ShowLoaded; a chromosome file is then seeded by ChromosomesComboBoxClick, while a state
 * file goes on from its stored moment. Timer ticks and single steps both end in RunCycle. Whether
 * the run is going is kept in PauseAction's check, and the view in Scale, OffsetX and OffsetY.
 */
#include "ui/main_f.h"

#include "common/IniFile.h"
#include "common/Settings.h"
#include "common/TextEncoding.h"
#include "common/Version.h"
#include "model/ChromosomeFile.h"
#include "model/StateFile.h"
#include "render/Pictures.h"
#include "render/SceneRenderer.h"
#include "ui/FileWatch.h"
#include "ui/FrameRecorder.h"
#include "ui/OpenFile.h"
#include "ui/PaintBox.h"
#include "ui/PictureExport.h"
#include "ui/RecentFiles.h"
#include "ui/RunState.h"
#include "ui/StatusNote.h"
#include "ui/WindowBars.h"
#include "ui/WindowPlace.h"
#include "ui/plot_f.h"
#include "ui/settings_f.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace growsim {

// ---- The window ----

TMainForm::TMainForm(std::string settingsDir) : SettingsDir(std::move(settingsDir)) {
    setObjectName("MainForm");
    setWindowTitle("MainForm");
    resize(509, 404);

    ActionList1 = new QObject(this);
    ActionList1->setObjectName("ActionList1");
    // The images come before the actions, whose table rows name them by position in this list.
    ImageList1 = ToolBarImages();
    Place = std::make_unique<TWindowPlace>(this);

    CreateActions();
    CreateToolBar();
    CreateDrawingArea();
    CreateStatusBar();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    PlotForm = new TPlotForm(this);
    // The run's keys work in the plot window too.
    for (const TCommand& c : Commands())
        if (c.Flags & kInPlotWindow) PlotForm->addAction(this->*c.Action);
    FileWatch = std::make_unique<TFileWatch>(this, [this](const QString& fileName) {
        if (WatchAction->isChecked()) ReloadWatchedFile(fileName);
    });
    FileWatcher = FileWatch->Watcher();
    ReloadTimer = FileWatch->ReloadTimer();

    InstallDialogs();
    setAcceptDrops(true);

    // FormCreate reads the settings into the plot window, the watch action and the recent files,
    // starts Timer1 and clears the panels, so it runs after all of these are made. Retranslate
    // comes last, since it goes through the texts of everything above.
    FormCreate();
    SettingsForm = new TSettingsForm(this);
    Retranslate();
}

// The seven actions of the tool bar, and the commands beyond it.
// Every command of the window, once: the member that holds its action, its name and text, its
// tool bar image (-1: none), its keys, what it runs, whether it needs a simulation, whether it
// is a check action, whether the plot window takes its keys too, and its group in the drawing
// area's context menu (-1: not there). A new command is a row here and its handler.
const std::vector<TMainForm::TCommand>& TMainForm::Commands() {
    // The table is built once and outlives changes of language, so it holds the source texts:
    // QT_TR_NOOP only marks them for translation, and Retranslate passes them through tr() each
    // time.
    constexpr unsigned Task = kNeedsTask, Check = kCheckable, Plot = kInPlotWindow;
    using F = TMainForm;
    // clang-format off
    static const std::vector<TCommand> commands = {
        // action, name, text, image, keys, handler, flags, menu group
        {&F::LoadFileAction,   "LoadFileAction",   QT_TR_NOOP("Загрузить"),                   0,  {"Ctrl+O"},           &F::LoadFileActionExecute,   0,            0},
        {&F::ReStartAction,    "ReStartAction",    QT_TR_NOOP("Загрузить заново"),            4,  {"F5"},               &F::ReStartActionExecute,    Task | Plot,  0},
        {&F::WatchAction,      "WatchAction",      QT_TR_NOOP("Следить за файлом"),           -1, {},                   &F::WatchActionExecute,      Check,        0},
        {&F::SettingsAction,   "SettingsAction",   QT_TR_NOOP("Настройки"),                   1,  {},                   &F::SettingsActionExecute,   0,            0},
        {&F::RunAction,        "RunAction",        QT_TR_NOOP("Выполнить"),                   2,  {},                   &F::RunActionExecute,        Task | Check, -1},
        {&F::PauseAction,      "PauseAction",      QT_TR_NOOP("Пауза"),                       3,  {},                   &F::PauseActionExecute,      Task | Check, -1},
        {&F::RunPauseAction,   "RunPauseAction",   QT_TR_NOOP("Выполнить или пауза"),         -1, {"Space"},            &F::RunPauseActionExecute,   Task | Plot,  1},
        {&F::StepAction,       "StepAction",       QT_TR_NOOP("Один шаг"),                    -1, {"F6"},               &F::StepActionExecute,       Task | Plot,  1},
        {&F::ZoomInAction,     "ZoomInAction",     QT_TR_NOOP("Увеличить"),                   5,  {"Ctrl++", "Ctrl+="}, &F::ZoomInActionExecute,     Task,         2},
        {&F::ZoomOutAction,    "ZoomOutAction",    QT_TR_NOOP("Уменьшить"),                   6,  {"Ctrl+-"},           &F::ZoomOutActionExecute,    Task,         2},
        {&F::FitAction,        "FitAction",        QT_TR_NOOP("Вписать в окно"),              -1, {"Ctrl+F"},           &F::FitActionExecute,        Task,         2},
        {&F::ActualSizeAction, "ActualSizeAction", QT_TR_NOOP("Масштаб 100%"),                -1, {"Ctrl+0"},           &F::ActualSizeActionExecute, Task,         2},
        {&F::PlotAction,       "PlotAction",       QT_TR_NOOP("График"),                      -1, {"Ctrl+G"},           &F::PlotActionExecute,       Plot,         3},
        {&F::RecordAction,     "RecordAction",     QT_TR_NOOP("Запись кадров..."),            -1, {},                   &F::RecordActionExecute,     Check,        3},
        {&F::ExportAction,     "ExportAction",     QT_TR_NOOP("Сохранить рисунок…"),          -1, {"Ctrl+S"},           &F::ExportActionExecute,     Task,         3},
        {&F::SaveStateAction,  "SaveStateAction",  QT_TR_NOOP("Сохранить состояние..."),      -1, {},                   &F::SaveStateActionExecute,  Task,         3},
        {&F::CladesAction,     "CladesAction",     QT_TR_NOOP("Раскрасить по происхождению"), -1, {},                   &F::CladesActionExecute,     Task | Check, 4},
        {&F::ClearMarksAction, "ClearMarksAction", QT_TR_NOOP("Снять выделение"),             -1, {"Esc"},              &F::ClearMarksActionExecute, Task,         4},
        {&F::AboutAction,      "AboutAction",      QT_TR_NOOP("О программе"),                 -1, {"F1"},               &F::AboutActionExecute,      0,            5},
    };
    // clang-format on
    return commands;
}

// Defaulted here rather than in the class, where TRun, TWindowPlace and TFileWatch are complete
// types: unique_ptr needs that to delete what it holds.
TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
    BackTile = MakeBackTile();
    WorkDir = GetWorkDir();
    // A folder given to the constructor wins over the current one; SettingsDir stays empty only
    // when neither is there, and ReadSettings and WriteSettings then do nothing.
    if (SettingsDir.empty()) SettingsDir = WorkDir;
    if (SettingsDir.empty()) {
        // No current folder (it was deleted): no settings file for this run, said once, as
        // soon as the window can say it.
        QTimer::singleShot(0, this, [this] {
            ShowMessage(tr("Текущая папка недоступна: настройки не будут прочитаны и сохранены."));
        });
    }
    ReadSettings();
    SetTimerInterval(TimerFreq);
    Run.reset();
    ResetTask();
}

void TMainForm::ReadSettings() {
    if (SettingsDir.empty()) return;
    TIniFile ini(SettingsPath());
    StartMaximized = Place->ReadFrom(ini, "MainForm");
    ReadFrom(ini);

    PlotForm->ReadFrom(ini);
    WatchAction->setChecked(TFileWatch::EnabledIn(ini));
    Recent->ReadFrom(ini);
    ReadLanguage(ini);
}

bool TMainForm::WriteSettings(std::string& reason) {
    if (SettingsDir.empty()) return true; // said at the start
    TIniFile ini(SettingsPath());
    Place->WriteTo(ini, "MainForm");
    WriteTo(ini);

    PlotForm->WriteTo(ini);
    TFileWatch::WriteEnabled(ini, WatchAction->isChecked());
    Recent->WriteTo(ini);
    WriteLanguage(ini);
    return ini.Save(reason);
}

void TMainForm::SetTimerInterval(std::int32_t ms) {
    // A QTimer of interval 0 would fire at every turn of the event loop.
    if (ms <= 0) {
        Timer1->stop();
        return;
    }
    // Starting a timer that already runs begins its interval anew, so confirming the settings
    // delays the next cycle by up to one full interval even when the period is unchanged.
    Timer1->start(ms);
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Place->Shown() stands first because it must run at each showing, to fit the outer size; it
    // is true only for the first, so the plot window opens by itself once at most. The zero timer
    // puts that off until this event is done, as the plot window is placed by this window's
    // bounds.
    if (Place->Shown() && PlotForm->ShownAtStart())
        QTimer::singleShot(0, this, [this] { PlotActionExecute(); });
}

QRect TMainForm::OuterBounds() const {
    return Place->OuterBounds();
}

void TMainForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    // Qt sends LanguageChange when a translator is installed or removed. ChooseLanguage sets no
    // texts itself, so this is where a choice from the menu reaches them.
    if (e->type() == QEvent::LanguageChange) Retranslate();
}

void TMainForm::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    Place->Changed();
}

void TMainForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Place->Changed();
}

void TMainForm::FormActivate() {
    if (!StartMaximized) return;
    // Cleared before showMaximized(), which may bring another activation: the stored state is
    // applied once, and a window the user restores later is not maximised again.
    StartMaximized = false;
    showMaximized();
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // A second close event must not write the settings again, when the run and the pictures are
    // already gone.
    if (closing_) return QMainWindow::closeEvent(e);
    closing_ = true;
    std::string reason;
    // A settings file that cannot be written is reported; the window still closes and
    // nothing else is lost.
    if (!WriteSettings(reason)) ShowMessage(QString::fromStdString(reason));
    Run.reset();
    BackTile = QImage();
    frame_ = QImage();
    QMainWindow::closeEvent(e);
}

// ---- Run control ----

void TMainForm::ResetTask() {
    Run.reset();
    StateMaxBodies = -1; // the next run is the window's own, under its own limit
    RunLimitRaised = false;
    // The plot window was given a pointer to the series inside the run (see ShowLoaded). It has to
    // drop it here, before the event loop can paint from a run that no longer exists.
    PlotForm->Follow(nullptr, {});
    for (int panel : {kStepPanel, kBodiesPanel, kFilePanel, kZoomPanel})
        Panels[panel]->setText(QString());
    Panels[kFilePanel]->setToolTip(QString());
    // This turns F5 off too: with the file panel emptied there is no name left to load again.
    EnableTaskCommands(false);
    ChromosomesComboBox->setEditText(QString());
    ChromosomesComboBox->clear();
    ChromosomesComboBox->setEnabled(false);
    Repaint();
}

void TMainForm::EnableTaskCommands(bool enabled) {
    for (const TCommand& c : Commands())
        if (c.Flags & kNeedsTask) (this->*c.Action)->setEnabled(enabled);
}

std::vector<std::vector<QAction*>> TMainForm::ContextMenuGroups() const {
    std::vector<std::vector<QAction*>> groups;
    for (const TCommand& c : Commands()) {
        if (c.MenuGroup < 0) continue;
        // Groups are made as rows name them, so the table's order is free: with two groups there,
        // a row of group 2 makes size() <= 2 true and the list grows to three. A number no row
        // uses would leave an empty group.
        if (groups.size() <= std::size_t(c.MenuGroup)) groups.resize(std::size_t(c.MenuGroup) + 1);
        // The languages right before the box that says which one is spoken.
        if (c.Action == &TMainForm::AboutAction)
            groups[std::size_t(c.MenuGroup)].push_back(LanguageMenu->menuAction());
        groups[std::size_t(c.MenuGroup)].push_back(this->*c.Action);
        // The recent files right after the command that loads one.
        if (c.Action == &TMainForm::LoadFileAction)
            groups[std::size_t(c.MenuGroup)].push_back(RecentMenu->menuAction());
    }
    return groups;
}

void TMainForm::ReportLineError(const QString& text) {
    ShowMessage(text);
}

void TMainForm::LoadChromosomeFile(const QString& fileName) {
    // A state file takes its own path, which resets the window itself and seeds nothing.
    if (IsStateFile(fileName)) {
        LoadStateFile(fileName);
        return;
    }
    const QString name = fileName; // a reload passes the panel's text, which the reset clears
    ResetTask();
    // The loader reports back through these two calls while it reads: the names fill the box in
    // the order of declaration, which makes a box index a chromosome index, and errors go to the
    // user as they come.
    TLoaderHost host = HostWithDefaults(*this);
    host.NameDeclared = [this](const std::string& n) {
        ChromosomesComboBox->addItem(QString::fromStdString(n));
    };
    host.ReportError = [this](const TLoadError& e) {
        ReportLineError(QString::fromStdString(e.Text("\n")));
    };
    std::unique_ptr<TTask> task;
    try {
        task = growsim::LoadChromosomeFile(QFile::encodeName(name).toStdString(), host,
                                           ProcessRandom(), &Loaded.FileText);
    } catch (const std::bad_alloc&) {
        // Names declared before memory ran out are already in the box; the second reset takes them
        // out again. The same holds for a file that fails half way, below.
        ResetTask();
        ShowMessage(tr("Недостаточно памяти для загрузки файла \"%1\".").arg(name));
        return;
    }
    if (!task) {
        ResetTask();
        return;
    }
    StartRun(std::move(task), 0);
    // Loaded is what SaveState later writes. It takes the default colour and energy as they were
    // at loading, since the settings may change afterwards while these chromosomes stay as they
    // were made.
    Loaded.FileName = QFile::encodeName(name).toStdString();
    Loaded.DefActiveColor = DefActiveColor;
    Loaded.DefThresholdEnergy = DefThresholdEnergy;
    ShowLoaded(name);
    ChromosomesComboBox->setCurrentIndex(0);
    // The run has no body yet: this call seeds it with the first chromosome and notes that start
    // in Loaded.
    ChromosomesComboBoxClick();
    Repaint();
}

void TMainForm::ShowLoaded(const QString& name) {
    // Needs a run in place and the names already in the box. The recent list and the watch get
    // absolute paths, which stay right if the current folder changes.
    Recent->Remember(QFileInfo(name).absoluteFilePath());
    if (WatchAction->isChecked()) FileWatch->Watch(QFileInfo(name).absoluteFilePath());
    // Names and colours are matched by position, so both lists follow the order of the task's
    // chromosomes.
    TChartKinds kinds;
    for (int i = 0; i < ChromosomesComboBox->count(); ++i)
        kinds.Names.push_back(ChromosomesComboBox->itemText(i).toStdString());
    for (const auto& c : Task()->Chromosomes)
        kinds.Colors.push_back(c->Color);
    PlotForm->Follow(&Run->Series(), std::move(kinds));
    Scale = 1.0;
    OffsetX = 0;
    OffsetY = 0;
    Panels[kStepPanel]->setText(QString::number(StepCount()));
    Panels[kBodiesPanel]->setText(QString::number(Task()->BodyCount()));
    Panels[kFilePanel]->setText(name);
    Panels[kFilePanel]->setToolTip(AsToolTip(name)); // whole, however narrow the panel
    ShowZoom();
    EnableTaskCommands(true);
    ChromosomesComboBox->setEnabled(true);
}

void TMainForm::OpenAtStart(const QString& fileName, const QString& start) {
    // The dialog gives an absolute path; so does the command line, whatever folder a later
    // reload runs in.
    LoadChromosomeFile(QFileInfo(fileName).absoluteFilePath());
    // Without a task the load has failed and has already said why; without a name the first
    // chromosome, seeded by the load, stays.
    if (!Task() || start.isEmpty()) return;
    // The name is put in upper case and then compared exactly, so "alpha" on the command line
    // finds ALPHA in the box.
    const QString wanted = QString::fromStdString(UpperCase(start.toStdString()));
    const int index =
        ChromosomesComboBox->findText(wanted, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        ShowMessage(tr("В файле нет хромосомы «%1»; начато с первой.").arg(start));
        return;
    }
    ChromosomesComboBox->setCurrentIndex(index);
    // Seeds anew from the chosen chromosome, after a state file as well: its stored bodies are
    // then dropped.
    ChromosomesComboBoxClick();
    Repaint();
}

void TMainForm::LoadFileActionExecute() {
    const QString file = ChooseFile();
    if (!file.isEmpty()) LoadChromosomeFile(file);
}

QString TMainForm::AboutText() const {
    // One arg() call with all four texts fills the places in a single pass, so a settings folder
    // with "%1" in its name is shown as it is; chained calls would replace that too.
    return tr("growsim %1\n"
              "Моделирование роста и деления тел на плоскости.\n"
              "Qt %2\n"
              "Настройки: %3\n"
              "%4")
        .arg(QString::fromLatin1(kVersion), QString::fromLatin1(qVersion()),
             SettingsDir.empty() ? tr("нет (текущая папка недоступна)")
                                 : QFile::decodeName(SettingsPath().c_str()),
             tr("Язык: русский"));
}

void TMainForm::AboutActionExecute() {
    QMessageBox box(QMessageBox::NoIcon, tr("О программе"), AboutText(), QMessageBox::Ok, this);
    box.setObjectName("AboutBox");
    box.setTextFormat(Qt::PlainText);
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.exec();
}

void TMainForm::ReStartActionExecute() {
    // The file panel doubles as the record of what is loaded: this command and the watch read the
    // name back from it.
    LoadChromosomeFile(Panels[kFilePanel]->text());
}

void TMainForm::StartRun(std::unique_ptr<TTask> task, std::int64_t cycle, TSeries series) {
    Run = std::make_unique<TRun>(std::move(task), double(EnergyPerCycle), cycle);
    // Marks refer to bodies by Id, which mean nothing in another run.
    ClearMarks();
    // The family tree for the tips (and the states saved from here), from where the run stands.
    Run->Task().KeepLineage();
    Run->KeepSeries(std::move(series));
    // Reads StateMaxBodies and RunLimitRaised, so a caller that wants a state's own limit sets
    // both before StartRun.
    ApplyRunRules();
}

void TMainForm::ApplyRunRules() {
    // The settings may have changed since the last cycle. The window's limit is reached at
    // MaxItemsCount bodies, whatever the number.
    Run->SetEnergy(double(EnergyPerCycle));
    // StateMaxBodies is -1 for a run of the window's own, 0 for a state made without a limit, else
    // that state's limit; it counts only once the user has agreed to it. With 5000 in the settings
    // and a state made at 20000, agreeing gives 20000 and declining 5000; a state of 0 agreed to
    // leaves no limit at all.
    TRunLimits limits;
    limits.Bodies = MaxItemsCount;
    if (RunLimitRaised && StateMaxBodies > 0) limits.Bodies = StateMaxBodies;
    if (RunLimitRaised && StateMaxBodies == 0) limits.Bodies.reset();
    Run->SetLimits(limits);
}

void TMainForm::Census() {
    Run->Census(true);
    PlotForm->SeriesChanged();
}

bool TMainForm::LoadStateFile(const QString& fileName) {
    // The reset comes first, so a state that cannot be opened leaves an empty window and not the
    // previous run.
    ResetTask();
    TLoadedState state;
    QString message;
    if (!OpenStateFile(fileName, state, message)) {
        ShowMessage(message);
        return false;
    }
    // A state without a series starts an empty one; otherwise its rows are copied, and the plot
    // goes on from the stored history.
    TSeries series;
    if (state.Series)
        for (const TCensus& row : state.Series->Rows())
            series.Append(row);
    // Made by the runner with a limit of its own: at the window's it is offered for this run.
    const QString raise = RaiseLimitQuestion(*state.Task, state.Setup.MaxBodies, MaxItemsCount);
    // Set after ResetTask, which puts both back to the window's own limit, and before StartRun,
    // which applies them. The question is asked while state.Task is still here: the next call
    // moves it away.
    StateMaxBodies = state.Setup.MaxBodies;
    RunLimitRaised = !raise.isEmpty() && AskRaiseLimit(raise);
    StartRun(std::move(state.Task), state.Cycle, std::move(series));
    Loaded = state.Setup;
    for (const std::string& n : state.Names)
        ChromosomesComboBox->addItem(QString::fromStdString(n));
    Census(); // the moment itself, unless the series has it
    ShowLoaded(fileName);
    ChromosomesComboBox->setCurrentIndex(Loaded.Start); // shown only: nothing is seeded
    Repaint();
    return true;
}

bool TMainForm::SaveState(const QString& path, QString& error) {
    if (!Task()) return false;
    // What the chromosomes were loaded with comes from Loaded; the energy, the limit and the count
    // of cycles are those of this moment. The copy leaves Loaded itself unchanged.
    TRunSetup setup = Loaded;
    setup.Energy = EnergyPerCycle;
    setup.MaxBodies = MaxItemsCount;
    setup.Cycles = StepCount();
    return SaveStateFile(path, *Task(), setup, StepCount(), Run->Series(), error);
}

void TMainForm::SaveStateActionExecute() {
    if (!Task()) return;
    const QString path = ChooseStateFile();
    if (path.isEmpty()) return;
    QString error;
    if (!SaveState(path, error)) {
        ShowMessage(tr("Не удалось сохранить состояние в \"%1\": %2").arg(path, error));
        return;
    }
    Note->Show(tr("Состояние сохранено: %1").arg(path), 5000);
}

void TMainForm::PlotActionExecute() {
    PlotForm->ShowBeside(OuterBounds(), geometry());
}

void TMainForm::RecordActionExecute() {
    // Qt flips a check action before its handler runs, so a tick here means a request to start and
    // a missing one a request to stop.
    if (!RecordAction->isChecked()) return Recorder->Stop();
    RecordAction->setChecked(false); // until the folder and the step are known
    const QString dir = ChooseRecordFolder();
    if (dir.isEmpty()) return;
    int every = Recorder->Every();
    if (!AskRecordEvery(every) || every < 1) return;
    // The tick comes back only when recording has really begun; a dialog cancelled, a step below 1
    // or a failed start leaves it off.
    if (Recorder->Start(dir, every, PaintBox1->size())) RecordAction->setChecked(true);
}

void TMainForm::WatchActionExecute() {
    if (!WatchAction->isChecked()) return FileWatch->Unwatch();
    // With nothing loaded the tick alone is enough: ShowLoaded starts the watch at the next load.
    if (Task()) FileWatch->Watch(QFileInfo(Panels[kFilePanel]->text()).absoluteFilePath());
}

void TMainForm::ReloadWatchedFile(const QString& fileName) {
    // The choice and the view are noted before loading, which clears the box and sets the view
    // back to 100%.
    const QString start = ChromosomesComboBox->currentText();
    const double scale = Scale;
    const int offsetX = OffsetX, offsetY = OffsetY;
    const bool kept = Task() != nullptr;
    const bool ran = FileWatch->Reload([&](bool quiet) {
        // A quiet try must not disturb the user with errors, so the message function is swapped
        // for an empty one during the load and put back after it.
        const auto show = ShowMessage;
        if (quiet) ShowMessage = [](const QString&) {};
        LoadChromosomeFile(fileName);
        ShowMessage = show;
        return Task() != nullptr;
    });
    if (!ran || !Task()) return;
    const int index =
        ChromosomesComboBox->findText(start, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A state file brings its own moment: nothing is seeded anew.
    if (index > 0 && !IsStateFile(fileName)) {
        ChromosomesComboBox->setCurrentIndex(index);
        ChromosomesComboBoxClick();
    }
    // Comes after the click above, which resets the view. If nothing was loaded before, there is
    // no view worth keeping and the fresh one stands.
    if (kept) {
        Scale = scale;
        OffsetX = offsetX;
        OffsetY = offsetY;
        ShowZoom();
    }
    Repaint();
}

QString TMainForm::BodyTipAt(int x, int y) const {
    if (!Task()) return {};
    // The halves aim at the middle of the pixel. BodyAt answers with BodyCount() when no body lies
    // there.
    const std::size_t at = BodyAt(*Task(), CurrentView(), x + 0.5, y + 0.5);
    if (at == Task()->BodyCount()) return {};
    const TBody& body = Task()->GetBody(at);
    const auto& lineage = Task()->Lineage();
    // A body may have no entry in the family tree: an Id below 0 or past its end gives a null
    // entry, and the tip is made without one.
    const TLineageEntry* entry = body.Id >= 0 && std::size_t(body.Id) < lineage.size()
                                     ? &lineage[std::size_t(body.Id)]
                                     : nullptr;
    return BodyTip(
        body, body.Chromosome ? ChromosomesComboBox->itemText(body.Chromosome->Index) : QString(),
        entry);
}

void TMainForm::ReleaseFocus() {
    PaintBox1->setFocus(Qt::OtherFocusReason); // the controls have none
}

void TMainForm::RunActionExecute() {
    // Pressing Run or Pause does no more than give the keys back to the drawing area: the timer
    // looks at PauseAction's check at each tick.
    ReleaseFocus();
}

void TMainForm::PauseActionExecute() {
    ReleaseFocus();
}

void TMainForm::ChromosomesComboBoxClick() {
    ReleaseFocus();
    if (!Task()) return;
    const int index = ChromosomesComboBox->currentIndex();
    // Also turns away -1, the index of a box with nothing chosen.
    if (index < 0 || std::size_t(index) >= Task()->ChromosomeCount()) return;
    Task()->ClearBodies();
    // The new limit reaches the run at the next cycle, when RunCycle applies the rules again.
    StateMaxBodies = -1; // a run of the window's own, under its limit
    RunLimitRaised = false;
    Scale = 1.0;
    OffsetX = 0;
    OffsetY = 0;
    Panels[kStepPanel]->setText(QStringLiteral("0"));
    Panels[kBodiesPanel]->setText(QString::number(Task()->BodyCount())); // before the seed: "0"
    ShowZoom();
    Run->Seed(std::size_t(index)); // the series starts anew with it
    ClearMarks();
    Loaded.Start = index;
    PlotForm->SeriesChanged();
    Repaint();
}

void TMainForm::Timer1Timer() {
    // RunCycle presses Pause when the run halts, so ticks stop here until the user presses Run;
    // without that, GoOn below would carry the run past its limit at every tick.
    if (!Run || PauseAction->isChecked()) return;
    Run->GoOn(); // Run was pressed: past a limit reached, to halt again after a cycle
    if (Run->MayStep()) RunCycle();
}

void TMainForm::RunCycle() {
    // Needs a run that may step; both callers ask MayStep first. The rules are set before the
    // step, so that it works with the current energy and limit.
    ApplyRunRules();
    try {
        Run->Step();
    } catch (const std::bad_alloc&) {
        // Run is null after this call, so nothing below may be reached.
        GiveUpForWantOfMemory();
        return;
    }
    PlotForm->SeriesChanged();
    Panels[kStepPanel]->setText(QString::number(StepCount()));
    Panels[kBodiesPanel]->setText(QString::number(Task()->BodyCount()));
    Recorder->CycleRan();
    // Set directly: the pause handler does not run.
    if (Run->Halted()) PauseAction->setChecked(true);
    Repaint();
    PaintBox1->RefreshTip();
}

void TMainForm::GiveUpForWantOfMemory() {
    // The message is put together while the task still exists, since its counts go with the run.
    // It names the step that failed: after 41 finished steps it says 42.
    std::size_t points = 0;
    for (const auto& b : Task()->Bodies)
        points += b->PointCount();
    const QString text = tr("Недостаточно памяти для шага %1 (частей %2, точек %3): моделирование "
                            "остановлено.")
                             .arg(StepCount() + 1)
                             .arg(Task()->BodyCount())
                             .arg(points);
    // The simulation goes, which gives its memory back; the window stays as after a reset.
    PauseAction->setChecked(true);
    Run.reset();
    ResetTask();
    Repaint();
    ShowMessage(text);
}

void TMainForm::RunPauseActionExecute() {
    if (!Task()) return;
    // The same two buttons: whichever is up is pressed.
    (PauseAction->isChecked() ? RunAction : PauseAction)->trigger();
}

void TMainForm::StepActionExecute() {
    if (!Task()) return;
    // Pause goes down first, so the timer adds no cycles of its own after the single one.
    PauseAction->setChecked(true);
    Run->GoOn(); // a step goes past a limit reached, and halts again
    if (Run->MayStep()) RunCycle();
}

void TMainForm::ApplyView(const TView& view) {
    Scale = view.Scale, OffsetX = view.OffsetX, OffsetY = view.OffsetY;
    ShowZoom();
    Repaint();
}

void TMainForm::FitActionExecute() {
    if (!Task()) return;
    ApplyView(FitView(*Task(), PaintBox1->width(), PaintBox1->height(), 10));
}

void TMainForm::ActualSizeActionExecute() {
    if (!Task()) return;
    TView view = CurrentView();
    view.Scale = 1.0, view.OffsetX = 0, view.OffsetY = 0;
    ApplyView(view);
}

void TMainForm::PaintBox1Wheel(int x, int y, int notches) {
    if (!Task()) return;
    TView view = CurrentView();
    // One zoom step per notch about the pointer, inwards for positive and outwards for negative:
    // -3 zooms out three times. The picture is drawn once, after the last.
    for (int i = 0; i < std::abs(notches); ++i)
        view.ZoomAt(x, y, notches > 0);
    ApplyView(view);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
    // Qt delivers a drop only where the drag was accepted on entering, so other contents are
    // refused here already.
    if (!DroppedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
    const QString path = DroppedFile(e->mimeData());
    if (path.isEmpty()) return;
    e->acceptProposedAction();
    LoadChromosomeFile(path);
}

QImage TMainForm::RenderOn(const TView& view, TBackground background) const {
    // The task is used unchecked: callers make sure that one is loaded.
    return RenderOnBackground(*Task(), view, DrawSettings(), BackTile, background);
}

bool TMainForm::ExportPicture(const QString& path, QSize size, QString& error,
                              TBackground background) {
    if (!Task()) return false;
    TDrawSettings settings = DrawSettings();
    // Marks go into a saved picture only if there are some and the user agrees; on screen they are
    // drawn without asking.
    if (marks_.Any() && AskExportMarks()) marks_.Apply(*Task(), settings);
    return ExportScene(*Task(), CurrentView(), settings, BackTile, path, size, background, error);
}

// ---- The family tree on screen ----

void TMainForm::MarkAt(int x, int y) {
    if (!Task()) return;
    const std::size_t at = BodyAt(*Task(), CurrentView(), x + 0.5, y + 0.5);
    // A click beside all bodies passes -1 in place of an Id.
    marks_.Mark(at == Task()->BodyCount() ? -1 : Task()->GetBody(at).Id);
    Repaint();
}

void TMainForm::CladesActionExecute() {
    int most = 0;
    if (Task())
        for (const TLineageEntry& e : Task()->Lineage())
            most = std::max(most, int(e.Generation));
    // The last choice is offered again, brought into the range 0 to the youngest generation
    // present: 5 with a youngest of 3 becomes 3, and -1, which stands for no colouring, becomes 0.
    int generation = std::max(0, std::min(marks_.CladeGeneration(), most));
    // Unticking, cancelling and having no task end alike: no tick and no colouring. The tick is
    // taken back because Qt has set it before the question is asked.
    if (!Task() || !CladesAction->isChecked() || !AskCladeGeneration(generation, most)) {
        CladesAction->setChecked(false);
        marks_.ColourClades(-1);
    } else {
        marks_.ColourClades(generation);
    }
    Repaint();
}

void TMainForm::ClearMarksActionExecute() {
    ClearMarks();
    Repaint();
}

void TMainForm::ClearMarks() {
    marks_.Clear();
    CladesAction->setChecked(false);
}

void TMainForm::ExportActionExecute() {
    if (!Task()) return;
    const QString path = ChooseExportFile();
    if (path.isEmpty()) return;
    if (QFileInfo::exists(path) && !ConfirmOverwrite(path)) return;
    QSize size(PaintBox1->width(), PaintBox1->height());
    // An SVG is saved at the drawing area's size with no question about size or background. The
    // case of the suffix does not matter: "colony.SVG" counts as well.
    const bool svg = QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0;
    TBackground background = TBackground::Checkerboard;
    if (!svg && !ChooseExportSize(size, background)) return;
    QString error;
    if (!ExportPicture(path, size, error, background)) {
        ShowMessage(tr("Не удалось сохранить рисунок в файл \"%1\": %2").arg(path, error));
        return;
    }
    // Said for a few seconds; the panels come back as they were.
    Note->Show(tr("Рисунок сохранён: %1").arg(path), 5000);
}

void TMainForm::SettingsActionExecute() {
    if (!SettingsForm->Edit(*this)) return;
    // The limits are applied at once and not left to the next cycle, which may not come while the
    // run is paused. A cancelled dialog has returned above and changes nothing here.
    if (Run) ApplyRunRules();
    SetTimerInterval(TimerFreq);
    Repaint();
}

// ---- The view ----

TView TMainForm::CurrentView() const {
    TView view;
    view.Width = PaintBox1->width();
    view.Height = PaintBox1->height();
    view.Scale = Scale;
    view.OffsetX = OffsetX;
    view.OffsetY = OffsetY;
    return view;
}

QString TMainForm::PanelText(int i) const {
    return Panels[i]->text();
}

TDrawSettings TMainForm::DrawSettings() const {
    return DrawSettingsOf(*this);
}

void TMainForm::ShowZoom() {
    Panels[kZoomPanel]->setText(QString::fromStdString(ZoomText(Scale)));
}

void TMainForm::Repaint() {
    // repaint() draws a visible widget before it returns, where update() might merge several
    // cycles into one picture.
    PaintBox1->repaint();
}

void TMainForm::PaintBox1Paint(QPainter& painter) {
    if (!Task() || BackTile.isNull()) return; // the panel's face shows
    const TView view = CurrentView();
    if (view.Width <= 0 || view.Height <= 0) return;
    // The frame is kept between paints and made anew only when the drawing area changes size.
    if (frame_.size() != QSize(view.Width, view.Height))
        frame_ = QImage(view.Width, view.Height, QImage::Format_RGB32);
    if (frame_.isNull()) return; // a picture too large to hold: the panel's face shows
    drawNote_.clear();
    try {
        TDrawSettings settings = DrawSettings();
        marks_.Apply(*Task(), settings);
        DrawScene(frame_, *Task(), view, settings, BackTile);
    } catch (const std::bad_alloc&) {
        // No memory to draw the colony now: the panel's face, and why; the run goes on.
        frame_ = QImage();
        drawNote_ = tr("Недостаточно памяти, чтобы нарисовать части");
        DrawCornerNote(painter, drawNote_, view.Height);
        return;
    }
    painter.drawImage(0, 0, frame_);
    // Why a run stands still, in the corner; never part of a saved picture.
    DrawCornerNote(painter, RunNote(), view.Height);
}

QString TMainForm::RunNote() const {
    // An empty colony gets no note, since a run not yet seeded has not come to an end.
    if (!Run || Task()->BodyCount() == 0) return {};
    // Said before the limit: a colony with nothing left to grow is over, whatever its size.
    if (!CycleMayRun(*Task())) return tr("Активных частей не осталось");
    // With the limit raised the number shown is the state's, otherwise the window's, with a remark
    // about the state's own where MadeWithLimitNote has one.
    if (Run->Why() == TRunStop::BodyLimit)
        return tr("Предел числа частей достигнут: %1%2")
            .arg(RunLimitRaised ? StateMaxBodies : MaxItemsCount)
            .arg(RunLimitRaised ? QString() : MadeWithLimitNote(StateMaxBodies, MaxItemsCount));
    return {};
}

void TMainForm::Zoom(bool in) {
    TView view = CurrentView();
    in ? view.ZoomIn() : view.ZoomOut();
    ApplyView(view);
}

void TMainForm::ZoomInActionExecute() {
    Zoom(true);
}

void TMainForm::ZoomOutActionExecute() {
    Zoom(false);
}

void TMainForm::PaintBox1MouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    Dragging = true;
    PaintBox1->setCursor(Qt::SizeAllCursor);
    LastX = x, LastY = y;
}

void TMainForm::PaintBox1MouseMove(int x, int y) {
    if (!Dragging) return;
    TView view = CurrentView();
    // The distance is taken from the last move, not from the press, because the offsets already
    // hold the earlier part: a press at 100 with moves to 110 and 115 pans by 10 and then by 5.
    view.Pan(x - LastX, y - LastY);
    OffsetX = view.OffsetX, OffsetY = view.OffsetY;
    LastX = x, LastY = y;
    Repaint();
}

void TMainForm::PaintBox1MouseUp(Qt::MouseButton button, int, int) {
    if (button != Qt::LeftButton) return;
    EndDrag();
}

void TMainForm::EndDrag() {
    // Does nothing without a drag, so a release whose press was not seen here leaves the cursor
    // alone.
    if (!Dragging) return;
    Dragging = false;
    PaintBox1->setCursor(Qt::ArrowCursor);
}

} // namespace growsim
