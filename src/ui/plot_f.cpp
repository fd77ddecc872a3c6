#include "ui/plot_f.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QTimer>
#include <QVBoxLayout>

namespace growsim {

namespace {
const TSeries kNoSeries;
constexpr int kRefreshMs = 250;
} // namespace

TPlotForm::TPlotForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("PlotForm");
    setWindowTitle(QStringLiteral("График"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    PlotView = new QChartView(chart, this);
    PlotView->setObjectName("PlotView");
    PlotView->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(PlotView, 1);
    LogScaleBox = new QCheckBox(QStringLiteral("Логарифмическая шкала"), this);
    LogScaleBox->setObjectName("LogScaleBox");
    layout->addWidget(LogScaleBox);
    connect(LogScaleBox, &QCheckBox::toggled, this, [this] { Redraw(); });
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName("RefreshTimer");
    RefreshTimer->setSingleShot(true);
    RefreshTimer->setInterval(kRefreshMs);
    connect(RefreshTimer, &QTimer::timeout, this, [this] {
        if (stale_ && isVisible()) Redraw();
    });
    Redraw();
}

QChart* TPlotForm::Chart() const {
    return PlotView->chart();
}

void TPlotForm::Follow(const TSeries* series, TChartKinds kinds) {
    series_ = series;
    kinds_ = std::move(kinds);
    Redraw();
}

void TPlotForm::SeriesChanged() {
    stale_ = true;
    if (isVisible() && !RefreshTimer->isActive()) RefreshTimer->start();
}

void TPlotForm::Redraw() {
    stale_ = false;
    FillSeriesChart(*Chart(), series_ ? *series_ : kNoSeries, kinds_, LogScaleBox->isChecked());
}

void TPlotForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (stale_) Redraw();
}

} // namespace growsim
