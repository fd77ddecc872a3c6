/*
 * Draws a run's series as a chart in a separate window and keeps the redraws few while the run
 * goes on. A change only marks the chart stale. The timer redraws a visible window, and a hidden
 * one catches up in its show event. The series is borrowed through a pointer, while the window's
 * place, visibility and scale pass to and from the ini file.
 */
#include "ui/plot_f.h"

#include "common/IniFile.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QTimer>
#include <QVBoxLayout>

namespace growsim {

namespace {
const TSeries kNoSeries;
constexpr int kRefreshMs = 250;
const char* const kSection = "PlotForm";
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
        // A window hidden while the timer ran keeps its stale mark, so showing it again redraws.
        if (stale_ && isVisible()) Redraw();
    });
    // Needs the chart view and the check box, so it comes after both are made.
    Redraw();
}

QChart* TPlotForm::Chart() const {
    return PlotView->chart();
}

// Only the pointer is kept: the series must outlive its use here, or be replaced first. Null draws
// an empty series.
void TPlotForm::Follow(const TSeries* series, TChartKinds kinds) {
    series_ = series;
    kinds_ = std::move(kinds);
    Redraw();
}

void TPlotForm::SeriesChanged() {
    stale_ = true;
    // A running timer is not restarted, or changes closer together than 250 ms would put the
    // redraw off for ever. With one every 50 ms, about five share a redraw.
    if (isVisible() && !RefreshTimer->isActive()) RefreshTimer->start();
}

void TPlotForm::Redraw() {
    stale_ = false;
    FillSeriesChart(*Chart(), series_ ? *series_ : kNoSeries, kinds_, LogScaleBox->isChecked());
}

void TPlotForm::ReadFrom(const TIniFile& ini) {
    shownAtStart_ = ini.ReadBool(kSection, "Visible", false);
    LogScaleBox->setChecked(ini.ReadBool(kSection, "LogScale", false));
    if (ini.ReadString(kSection, "Left") && ini.ReadString(kSection, "Top"))
        bounds_ = QRect(ini.ReadInteger(kSection, "Left", 0), ini.ReadInteger(kSection, "Top", 0),
                        ini.ReadInteger(kSection, "Width", width()),
                        ini.ReadInteger(kSection, "Height", height()));
}

void TPlotForm::WriteTo(TIniFile& ini) const {
    // The place once it has one: where it was last shown, or as read.
    const QRect place = bounds_.isValid() ? bounds_ : placed_ ? QRect(pos(), size()) : QRect();
    if (place.isValid()) {
        ini.WriteInteger(kSection, "Left", place.x());
        ini.WriteInteger(kSection, "Top", place.y());
        ini.WriteInteger(kSection, "Width", place.width());
        ini.WriteInteger(kSection, "Height", place.height());
    }
    // Must run before the window is hidden, or it is saved as closed.
    ini.WriteBool(kSection, "Visible", isVisible());
    ini.WriteBool(kSection, "LogScale", LogScaleBox->isChecked());
}

void TPlotForm::ShowBeside(const QRect& beside) {
    if (!isVisible()) {
        if (bounds_.isValid()) {
            move(bounds_.topLeft());
            resize(bounds_.size());
        } else {
            // QRect::right() is x + width - 1: for x 100 and width 800 it gives 899, so the window
            // starts at 900.
            move(beside.right() + 1, beside.top());
        }
        // Spent once applied: from here WriteTo saves the live position instead.
        bounds_ = QRect();
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    Redraw();
}

void TPlotForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (stale_) Redraw();
}

} // namespace growsim
