/*
 * Turns a run's census rows into a Qt chart and, when asked, into the bytes of a picture.
 * FillSeriesChart empties the chart it is given, picks the rows to show once, and draws the curves
 * from that one choice, so they agree in their cycles. Building the curves raises the running
 * maxima from which the count axes are scaled, so the axes must come after the curves.
 * DrawSeriesChart fills a chart of its own, lets Qt lay it out in a view kept off the screen, and
 * renders that view as SVG or PNG.
 */
#include "plot/SeriesChart.h"

#include "render/Pictures.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>

#include <cmath>

#include <algorithm>
#include <functional>

namespace growsim {

namespace {

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// The rows the curves show: every `stride`-th, and the last.
std::vector<std::size_t> ShownRows(std::size_t count) {
    std::vector<std::size_t> rows;
    if (count == 0) return rows;
    // Rounding count / (kMaxChartPoints - 1) up leaves one place free for the last row. With 5000
    // rows the stride is (5000 + 1998) / 1999 = 3, which picks rows 0, 3, ... 4998, 1667 of them,
    // and row 4999 is added below.
    const std::size_t stride = (count + kMaxChartPoints - 2) / (kMaxChartPoints - 1);
    for (std::size_t i = 0; i < count; i += std::max<std::size_t>(stride, 1))
        rows.push_back(i);
    if (rows.back() != count - 1) rows.push_back(count - 1);
    return rows;
}

// Builds one line and hands it to the chart, which then owns it. `top` is raised to the highest
// value drawn and never lowered, so curves that share an axis are passed the same variable.
QLineSeries* Curve(QChart& chart, const QString& name, const QColor& colour, qreal width,
                   const TSeries& series, const std::vector<std::size_t>& rows, bool logScale,
                   const std::function<double(const TCensus&)>& value, double& top) {
    auto* curve = new QLineSeries(&chart);
    curve->setName(name);
    QPen pen(colour);
    pen.setWidthF(width);
    curve->setPen(pen);
    QList<QPointF> points;
    points.reserve(qsizetype(rows.size()));
    for (std::size_t i : rows) {
        const TCensus& c = series.Rows()[i];
        const double v = value(c);
        // Written as !(v > 0), the test drops a NaN as well, which v <= 0 would let through to the
        // axis.
        if (logScale && !(v > 0)) continue;
        points.append(QPointF(double(c.Cycle), v));
        top = std::max(top, v);
    }
    curve->replace(points);
    chart.addSeries(curve);
    return curve;
}

// A linear axis of whole numbers from 0 past `top`: its ticks a whole step apart (1, 2 or 5
// times a power of ten, about five of them), so that no two labels read the same.
QValueAxis* CountAxis(QChart& chart, double top) {
    static constexpr double kTimes[] = {2.0, 2.5, 2.0}; // 1, 2, 5, 10, 20, 50, ...
    double step = 1.0;
    // Traced for a top of 37: the step goes 1, 2, 5, 10 and stops there, as 37 / 10 is no more
    // than 5. The axis then ends at ceil(3.7) * 10 = 40.
    for (int i = 0; top / step > 5.0; i = (i + 1) % 3)
        step *= kTimes[i];
    auto* axis = new QValueAxis(&chart);
    axis->setLabelFormat("%d");
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
    axis->setRange(0.0, std::max(step, std::ceil(top / step) * step));
    return axis;
}

} // namespace

void FillSeriesChart(QChart& chart, const TSeries& series, const TChartKinds& kinds,
                     bool logScale) {
    chart.removeAllSeries();
    // removeAxis gives the axis back to the caller, hence the delete. The loop walks the list
    // axes() returned, not the chart's own, so taking axes out does not disturb it.
    for (QAbstractAxis* axis : chart.axes())
        // Hidden first: an axis's picture goes only when the event loop gets back to its own
        // level, and under a message box it would stand on under the new one.
        axis->hide(), chart.removeAxis(axis), delete axis;
    chart.setTitle(QCoreApplication::translate("TChart", kChartTitle));
    chart.legend()->setAlignment(Qt::AlignRight);

    const std::vector<std::size_t> rows = ShownRows(series.Rows().size());
    // Starting from 1 keeps the count axis from collapsing when the series is empty: it runs from
    // 0 to 2 on the linear scale and from 1 to 2 on the logarithmic one.
    double top = 1.0;
    std::vector<QLineSeries*> curves;
    curves.push_back(Curve(
        chart, QCoreApplication::translate("TChart", kBodiesCurve), Qt::black, 2.0, series, rows,
        logScale, [](const TCensus& c) { return double(c.Bodies); }, top));
    curves.push_back(Curve(
        chart, QCoreApplication::translate("TChart", kActiveCurve), QColor(200, 40, 40), 2.0,
        series, rows, logScale, [](const TCensus& c) { return double(c.Active); }, top));
    // The points, some ten times the bodies, have an axis of their own on the right: on the
    // bodies' axis they would squash every other curve to its foot.
    double pointsTop = 1.0;
    QLineSeries* points = Curve(
        chart, QCoreApplication::translate("TChart", kPointsCurve), QColor(40, 80, 200), 1.0,
        series, rows, logScale, [](const TCensus& c) { return double(c.Points); }, pointsTop);
    QPen dashed = points->pen();
    dashed.setStyle(Qt::DashLine);
    points->setPen(dashed);
    curves.push_back(points);
    for (std::size_t k = 0; k < kinds.Names.size(); ++k) {
        const QColor colour = k < kinds.Colors.size() ? ToQColor(kinds.Colors[k]) : Qt::darkGreen;
        curves.push_back(Curve(
            chart, QString::fromStdString(kinds.Names[k]), colour, 1.5, series, rows, logScale,
            [k](const TCensus& c) {
                // A row with fewer counts than there are names gives 0 for the missing ones.
                return k < c.PerChromosome.size() ? double(c.PerChromosome[k]) : 0.0;
            },
            top));
    }

    const double last = series.Empty() ? 1.0 : double(series.Rows().back().Cycle);
    QValueAxis* x = CountAxis(chart, std::max(last, 1.0));
    x->setTitleText(QCoreApplication::translate("TChart", kCycleAxisTitle));
    chart.addAxis(x, Qt::AlignBottom);
    auto countAxis = [&](double highest) -> QAbstractAxis* {
        // The extra twentieth keeps the peak off the upper edge. A top of 100 becomes 105, the
        // step 50 and the end 150; without it the axis would end at 100, right on the curve.
        if (!logScale) return CountAxis(chart, highest * 1.05);
        auto* log = new QLogValueAxis(&chart);
        log->setBase(10.0);
        log->setLabelFormat("%g");
        log->setRange(1.0, highest * 2.0);
        log->setMinorTickCount(-1);
        return log;
    };
    QAbstractAxis* y = countAxis(top);
    y->setTitleText(QCoreApplication::translate("TChart", kCountAxisTitle));
    chart.addAxis(y, Qt::AlignLeft);
    QAbstractAxis* y2 = countAxis(pointsTop);
    y2->setTitleText(QCoreApplication::translate("TChart", kPointsCurve));
    y2->setLinePenColor(points->pen().color());
    y2->setLabelsColor(points->pen().color());
    chart.addAxis(y2, Qt::AlignRight);
    for (QLineSeries* curve : curves) {
        curve->attachAxis(x);
        curve->attachAxis(curve == points ? y2 : y);
    }
}

bool DrawSeriesChart(const TSeries& series, const TChartKinds& kinds, bool logScale,
                     const QSize& size, bool svg, QByteArray& bytes) {
    // The chart lays itself out as a widget does, through the event loop: shown off screen
    // first, then drawn.
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    FillSeriesChart(*chart, series, kinds, logScale);
    // The view takes ownership of the chart, so both go when this function returns.
    QChartView view(chart);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setFrameShape(QFrame::NoFrame);
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(size);
    view.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    bytes.clear();
    if (svg) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(QCoreApplication::translate("TChart", kChartTitle));
        QPainter painter(&generator);
        view.render(&painter);
        // The SVG is completed when painting ends, so end() is called while the generator and its
        // buffer still exist, and its answer is the result.
        return painter.end();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    image.fill(Qt::white);
    {
        // The painter must be gone before the image is encoded, hence the inner block.
        QPainter painter(&image);
        view.render(&painter);
    }
    return EncodePng(image, bytes);
}

} // namespace growsim
