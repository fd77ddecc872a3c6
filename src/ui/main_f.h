// The main window: tool bar, chromosome combo box, drawing area and status bar; loading and
// reloading chromosome files, starting from a chromosome, the cycle timer, zoom and drag, and
// the settings kept in settings.ini.
#pragma once

#include "common/MyFunc.h"
#include "common/Settings.h"
#include "model/Cromosome_u.h"
#include "model/Run.h"
#include "model/Series.h"
#include "model/StateFile.h"
#include "render/Pictures.h"
#include "ui/LineageMarks.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QFileDialog;
class QFileSystemWatcher;
class QFrame;
class QLabel;
class QMenu;
class QMimeData;
class QPainter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace growsim {

class TPaintBox;
class TPlotForm;
class TSettingsForm;
struct TDrawSettings;
struct TView;

// The settings (InActiveColor, DefActiveColor, DefThresholdEnergy, MaxItemsCount,
// EnergyPerCycle, TimerFreq, ShowDirection, UseWire) are fields of the window.
class TRecentFiles;
class TFileWatch;
class TFrameRecorder;
class TStatusNote;
class TWindowPlace;

class TMainForm : public QMainWindow, public TSettings {
    Q_OBJECT
public:
    // Builds the window in its empty state, reading settings.ini from `settingsDir` (ending in
    // '/'; empty: the current directory).
    explicit TMainForm(std::string settingsDir = {});
    ~TMainForm() override;

    // ---- Components ----
    QToolBar* ToolBar1;
    QObject* ActionList1;
    QVector<QPixmap> ImageList1;
    QAction *LoadFileAction, *SettingsAction, *RunAction, *PauseAction, *ReStartAction,
        *ZoomInAction, *ZoomOutAction;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton4, *ToolButton9, *ToolButton10, *RunButton,
        *PauseButton;
    QAction *ToolButton3, *ToolButton5, *ToolButton8, *ToolButton6; // separators
    // Commands beyond the tool bar, by keyboard and by the drawing area's context menu.
    QAction *RunPauseAction, *StepAction, *FitAction, *ActualSizeAction, *ExportAction,
        *AboutAction;
    // The plot window; recording frames and following the file on disk (check actions).
    QAction *PlotAction, *RecordAction, *WatchAction;
    QAction* SaveStateAction; // the whole run to a state file, to go back to later
    // The family tree on screen: every body coloured by its clade at a generation asked for;
    // the marked body's line and the clades cleared (Esc).
    QAction *CladesAction, *ClearMarksAction;
    QMenu* RecentMenu; // the last loaded files, most recent first
    // "Язык / Language": every language known, each by its own name, the one spoken checked.
    QMenu* LanguageMenu;
    QComboBox* ChromosomesComboBox;
    QTimer* Timer1;
    QFileDialog* OpenDialog1 = nullptr; // made when first needed (OpenDialog())
    QStatusBar* StatusBar1;
    // The status panels: a label, then its value, four times; the file's panel takes the rest.
    enum TPanel : int {
        kStepLabel,
        kStepPanel,
        kBodiesLabel,
        kBodiesPanel,
        kZoomLabel,
        kZoomPanel,
        kFileLabel,
        kFilePanel,
        kPanelCount
    };
    QLabel* Panels[kPanelCount];
    QLabel* RecordPanel; // after the others, shown only while frames are recorded
    QFrame* Panel1;
    TPaintBox* PaintBox1;
    TSettingsForm* SettingsForm;
    TPlotForm* PlotForm;
    QFileSystemWatcher* FileWatcher;
    QTimer* ReloadTimer;                   // a burst of writes to the file gives one reload
    std::unique_ptr<TFileWatch> FileWatch; // following the file on disk

    // ---- Fields ----
    bool StartMaximized = false;
    // The run: the simulation, its cycle count and its series (a row a cycle from the seed
    // on, for the plot window). None until a file is loaded.
    std::unique_ptr<TRun> Run;
    TTask* Task() const { return Run ? &Run->Task() : nullptr; }
    std::int64_t StepCount() const { return Run ? Run->Cycle() : 0; }
    double Scale = 1.0;
    int OffsetX = 0, OffsetY = 0;
    QImage BackTile;
    bool Dragging = false;
    int LastX = 0, LastY = 0;
    std::string WorkDir;
    std::string SettingsDir;                  // where settings.ini is kept, ending in '/'
    std::unique_ptr<TRecentFiles> Recent;     // the last files loaded, and their menu
    std::unique_ptr<TFrameRecorder> Recorder; // the drawing area's frames, every K cycles
    std::unique_ptr<TStatusNote> Note;        // a saved file's name for a while, beside the panels
    // The language chosen in the menu, kept in settings.ini (its "Language" section); empty
    // until one is chosen there (Russian, unless the command line asks for another).
    QString Language;
    // What a state file keeps of the run besides the simulation: the chromosome file's text
    // and name, the defaults it was loaded with, and the chromosome the run started from.
    TRunSetup Loaded;

    // How messages reach the user: a modal message box unless a caller (a test) replaces it.
    std::function<void(const QString& text)> ShowMessage;
    // How a file is chosen: OpenDialog1 unless replaced; an empty result means cancelled.
    std::function<QString()> ChooseFile;
    // Where a picture is saved (empty: cancelled) and, for PNG, at what size and on what
    // background (false: cancelled); whether an existing file may be replaced.
    using TBackground = TPictureBackground;
    std::function<QString()> ChooseExportFile;
    std::function<bool(QSize& size, TBackground& background)> ChooseExportSize;
    std::function<bool(const QString& path)> ConfirmOverwrite;
    // Whether a state made under another body limit runs on under its own.
    std::function<bool(const QString& question)> AskRaiseLimit;
    // The generation whose bodies' clades are coloured, from 0 to `most` (false: cancelled),
    // and whether a saved picture shows the family tree as the screen does.
    std::function<bool(int& generation, int most)> AskCladeGeneration;
    std::function<bool()> AskExportMarks;
    // The folder frames are recorded into (empty: cancelled), and every how many cycles
    // (false: cancelled).
    std::function<QString()> ChooseRecordFolder;
    std::function<bool(int& every)> AskRecordEvery;
    // Where a state is saved (empty: cancelled).
    std::function<QString()> ChooseStateFile;

    // ---- Operations ----
    void ResetTask();
    void LoadChromosomeFile(const QString& fileName);
    // A file named on the command line: loaded as Ctrl+O would, then started from the
    // chromosome `start` (case-insensitive; empty: the first).
    void OpenAtStart(const QString& fileName, const QString& start);
    void LoadFileActionExecute();
    void ReStartActionExecute();
    void RunActionExecute();
    void PauseActionExecute();
    void SettingsActionExecute();
    void ZoomInActionExecute();
    void ZoomOutActionExecute();
    void ChromosomesComboBoxClick();
    void Timer1Timer();
    void FormActivate();
    void RunPauseActionExecute();
    void StepActionExecute();
    void FitActionExecute();
    void ActualSizeActionExecute();
    void ExportActionExecute();
    void AboutActionExecute();
    void PlotActionExecute();
    void SaveStateActionExecute();
    void CladesActionExecute();
    void ClearMarksActionExecute();
    // A click with Ctrl at the drawing area's pixel (x, y): marks the body there, or clears the
    // mark on empty space.
    void MarkAt(int x, int y);
    const TLineageMarks& Marks() const { return marks_; }
    void ClearMarks();
    // A state file (by its extension, .gstate) opened as a chromosome file is: the run as it
    // was saved, from the cycle it stood at. False, with the message, when it is refused.
    bool LoadStateFile(const QString& fileName);
    bool SaveState(const QString& path, QString& error);
    void RecordActionExecute();
    void WatchActionExecute();
    // A language of the menu chosen: spoken at once by every window, and kept.
    void ChooseLanguage(const QString& code);
    void ReadLanguage(const TIniFile& ini);
    void WriteLanguage(TIniFile& ini) const;
    // What the tool tip over the drawing area's pixel (x, y) says of the body there; empty
    // where there is none.
    QString BodyTipAt(int x, int y) const;
    // A change of the followed file on disk: reloaded, the chromosome, zoom and pan kept.
    void ReloadWatchedFile(const QString& fileName);
    // The "О программе" box: name, version, what the program is, Qt's version, settings file,
    // the language spoken.
    QString AboutText() const;
    // Writes the picture: PNG at `size`, or SVG (by the file's extension) at the area's size.
    bool ExportPicture(const QString& path, QSize size, QString& error,
                       TBackground background = TBackground::Checkerboard);
    // The scene of `view` on `background`: the checkerboard as on screen, white, or none
    // (transparent where no body is).
    QImage RenderOn(const TView& view, TBackground background) const;
    void PaintBox1Wheel(int x, int y, int notches);

    void PaintBox1Paint(QPainter& painter);
    // Why the run stands still, shown in the drawing area's corner: the body limit reached, or
    // no active body left; empty otherwise.
    QString RunNote() const;
    // What the corner says instead of the colony where there was no memory to draw it at the
    // last paint; empty otherwise.
    const QString& DrawNote() const { return drawNote_; }
    void PaintBox1MouseDown(Qt::MouseButton button, int x, int y);
    void PaintBox1MouseMove(int x, int y);
    void PaintBox1MouseUp(Qt::MouseButton button, int x, int y);
    // A drag ends whenever the left button is no longer held, however it was let go.
    void EndDrag();

    // Interval of Timer1: an interval of 0 or less does not tick at all.
    void SetTimerInterval(std::int32_t ms);
    // The file-open dialog: "*.chr", default extension chr, starting in WorkDir.
    QFileDialog* OpenDialog();
    QString PanelText(int i) const;
    // The drawing area's context menu: its commands by group, in order.
    std::vector<std::vector<QAction*>> ContextMenuGroups() const;
    // The view as the renderer sees it, for the current size of PaintBox1.
    TView CurrentView() const;
    TDrawSettings DrawSettings() const;
    // The path of settings.ini: SettingsDir followed by the file name.
    std::string SettingsPath() const { return SettingsDir + "settings.ini"; }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void CreateActions();
    void CreateLanguageMenu();
    // Every text the window shows, in the language spoken now.
    void Retranslate();
    void CreateToolBar();
    void CreateDrawingArea();
    void CreateStatusBar();
    void InstallDialogs();
    void FormCreate();
    void RunCycle();
    // A cycle that found no memory: the run stops, the simulation goes, one message says why.
    void GiveUpForWantOfMemory();
    void ApplyView(const TView& view);
    void ReadSettings();
    bool WriteSettings(std::string& reason);
    // A simulation just loaded from `name`, shown: the panels, the plot, the recent files and
    // the watch, the view at 100 %, the commands enabled.
    void ShowLoaded(const QString& name);
    void Census();
    // A run of the loaded simulation standing after `cycle` cycles, by the window's rules.
    void StartRun(std::unique_ptr<TTask> task, std::int64_t cycle, TSeries series = TSeries());
    // The energy and the body limit of the settings now, for the next cycle and the note.
    void ApplyRunRules();
    void ReportLineError(const QString& text);
    void ShowZoom();
    void Zoom(bool in);
    void Repaint();
    void ReleaseFocus();
    // One command of the window: see Commands().
    enum : unsigned { kNeedsTask = 1, kCheckable = 2, kInPlotWindow = 4 };
    struct TCommand {
        QAction* TMainForm::*Action;
        const char* Name;
        const char* Text;
        int Image; // in ImageList1; -1: none
        const char* Keys[2];
        void (TMainForm::*Execute)();
        // kNeedsTask: enabled only with a simulation; kInPlotWindow: its keys work there too.
        unsigned Flags;
        int MenuGroup; // in the drawing area's context menu; -1: not there
    };
    static const std::vector<TCommand>& Commands();
    // The commands that need a simulation, all enabled or all disabled.
    void EnableTaskCommands(bool enabled);
    QRect OuterBounds() const; // frame included

    std::unique_ptr<TWindowPlace> Place; // where the window stands, kept in its section
    bool closing_ = false;
    QImage frame_;     // the off-screen picture, kept while the size stays
    QString drawNote_; // see DrawNote
    TLineageMarks marks_;
    std::int64_t StateMaxBodies = -1; // the body limit the loaded state was made with (0: none)
    bool RunLimitRaised = false;      // this run goes on under it, not under MaxItemsCount
};

} // namespace growsim
