// The plot window: the run's population over the cycles beside the main window, following
// the run live, with a linear or a logarithmic count axis.
#pragma once

#include "plot/SeriesChart.h"

#include <QRect>
#include <QWidget>

class QChart;
class QChartView;
class QCheckBox;
class QTimer;

namespace growsim {

// `outer`, a window's bounds with its frame, moved (and shrunk where it is larger) into
// `screen`; where it would stand out on the right, first moved left of `beside` (if any).
QRect PlaceOnScreen(QRect outer, const QRect& beside, const QRect& screen);

class TIniFile;

class TPlotForm : public QWidget {
public:
    explicit TPlotForm(QWidget* owner);

    // ---- Components ----
    QChartView* PlotView;
    QCheckBox* LogScaleBox;
    QTimer* RefreshTimer; // at most a few redraws a second, however fast the run goes

    // The chromosomes of the loaded file, and the series the window keeps for it.
    void Follow(const TSeries* series, TChartKinds kinds);
    // The series has changed: the chart follows soon, while the window is shown.
    void SeriesChanged();
    // The chart now, from the series as it stands.
    void Redraw();
    QChart* Chart() const;

    // Its section of settings.ini ("PlotForm"): whether it was open, the scale, and its place
    // once it has had one.
    void ReadFrom(const TIniFile& ini);
    void WriteTo(TIniFile& ini) const;
    // Open when the settings were last written: shown again once the main window is.
    bool ShownAtStart() const { return shownAtStart_; }
    // Shown and brought to the front: where it was read or last stood, the first time beside
    // the main window's outer bounds `beside` (right of it, or left where the screen has no
    // room), always whole on that screen; `besideInner` is the main window without its frame,
    // whose frame the plot window is taken to get too.
    void ShowBeside(const QRect& beside, const QRect& besideInner);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override; // a new language: the title, the box, the chart

private:
    void Retranslate();
    const TSeries* series_ = nullptr;
    TChartKinds kinds_;
    bool stale_ = false;
    bool shownAtStart_ = false;
    QRect bounds_;        // as read, until the window is shown
    bool placed_ = false; // shown in this run: its own bounds count
};

} // namespace growsim
