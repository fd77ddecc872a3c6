// The plot window: the run's population over the cycles beside the main window, following
// the run live, with a linear or a logarithmic count axis.
#pragma once

#include "plot/SeriesChart.h"

#include <QWidget>

class QChart;
class QChartView;
class QCheckBox;
class QTimer;

namespace growsim {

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

protected:
    void showEvent(QShowEvent* e) override;

private:
    const TSeries* series_ = nullptr;
    TChartKinds kinds_;
    bool stale_ = false;
};

} // namespace growsim
