/*
 * Shows a run's series as a chart in a window of its own, with a check box for a logarithmic
 * scale. Change notices only mark the chart stale; a single-shot timer or the next show then turns
 * them into one redraw, so a fast run does not rebuild the chart every cycle. The window's place
 * is read from the ini file, held until the window is first placed, fitted to the screen there,
 * and written back from the live window afterwards.
 */
#include "ui/plot_f.h"

#include "common/IniFile.h"

#include <algorithm>

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace growsim {

namespace {
// Drawn while no series is followed, so that Redraw has a series to pass even when the pointer is
// null.
const TSeries kNoSeries;
constexpr int kRefreshMs = 250;
const char* const kSection = "PlotForm";
} // namespace

TPlotForm::TPlotForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("PlotForm");
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    PlotView = new QChartView(chart, this);
    PlotView->setObjectName("PlotView");
    PlotView->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(PlotView, 1);
    LogScaleBox = new QCheckBox(this);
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
    // Comes last because it sets the check box's text and redraws, which needs both the chart view
    // and the box to exist.
    Retranslate();
}

void TPlotForm::Retranslate() {
    setWindowTitle(QCoreApplication::translate("TPlotForm", "График"));
    LogScaleBox->setText(QCoreApplication::translate("TPlotForm", "Логарифмическая шкала"));
    Redraw(); // the chart's title, axes and legend
}

void TPlotForm::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) Retranslate();
}

QChart* TPlotForm::Chart() const {
    return PlotView->chart();
}

// Only the pointer is kept: the series must outlive its use here, or be replaced by another call,
// with null for none.
void TPlotForm::Follow(const TSeries* series, TChartKinds kinds) {
    series_ = series;
    kinds_ = std::move(kinds);
    Redraw();
}

void TPlotForm::SeriesChanged() {
    stale_ = true;
    // A running timer is not restarted; otherwise changes arriving faster than every 250 ms would
    // put the redraw off forever. While hidden, only the flag is set, and showEvent acts on it.
    if (isVisible() && !RefreshTimer->isActive()) RefreshTimer->start();
}

void TPlotForm::Redraw() {
    stale_ = false;
    FillSeriesChart(*Chart(), series_ ? *series_ : kNoSeries, kinds_, LogScaleBox->isChecked());
}

void TPlotForm::ReadFrom(const TIniFile& ini) {
    shownAtStart_ = ini.ReadBool(kSection, "Visible", false);
    LogScaleBox->setChecked(ini.ReadBool(kSection, "LogScale", false));
    // Both coordinates must be present for a stored place to count; a missing size falls back to
    // the current one.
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
    // Visibility is taken at the moment of writing, so this has to run before the window is hidden
    // at exit.
    ini.WriteBool(kSection, "Visible", isVisible());
    ini.WriteBool(kSection, "LogScale", LogScaleBox->isChecked());
}

QRect PlaceOnScreen(QRect outer, const QRect& beside, const QRect& screen) {
    // Shrinking comes first: it keeps the upper bound of each clamp below from falling under its
    // lower one.
    if (outer.width() > screen.width()) outer.setWidth(screen.width());
    if (outer.height() > screen.height()) outer.setHeight(screen.height());
    if (!beside.isNull() && outer.right() > screen.right()) // there is no room on the right
        outer.moveRight(beside.left() - 1);                 // of the main window: its left
    // QRect's right() is left + width - 1, hence the + 1: on a screen from 0 to 1919, a window 640
    // wide gets a left edge of at most 1280.
    outer.moveLeft(std::clamp(outer.left(), screen.left(), screen.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), screen.top(), screen.bottom() + 1 - outer.height()));
    return outer;
}

void TPlotForm::ShowBeside(const QRect& beside, const QRect& besideInner) {
    if (!isVisible()) {
        // The main window's frame stands in for this window's own, which may not be known before
        // it is first shown.
        const QMargins frame(besideInner.left() - beside.left(), besideInner.top() - beside.top(),
                             beside.right() - besideInner.right(),
                             beside.bottom() - besideInner.bottom());
        // Whole on the screen of the main window, the place read and the first place alike.
        const QScreen* on = QGuiApplication::screenAt(beside.center());
        if (!on) on = QGuiApplication::primaryScreen();
        const QRect inner = bounds_.isValid()
                                ? bounds_
                                : QRect(beside.right() + 1, beside.top(), width(), height());
        QRect outer = inner.marginsAdded(frame);
        // marginsAdded also shifted the corner up and left by the frame; this undoes the shift and
        // keeps the larger size.
        outer.moveTopLeft(inner.topLeft()); // a place is the frame's corner
        if (on)
            outer =
                PlaceOnScreen(outer, bounds_.isValid() ? QRect() : beside, on->availableGeometry());
        move(outer.topLeft());
        // resize takes the size without the frame, while move takes the frame's corner.
        resize(outer.size().shrunkBy(frame));
        // The place read is used up; from here WriteTo takes the window's actual position.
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
