// The population chart of a run's time series, one code for the window's plot and the
// runner's picture: bodies, active bodies and points, and the active bodies of each
// chromosome in its own colour, over the cycles, on a linear or a logarithmic count axis.
#pragma once

#include "common/MyFunc.h"
#include "model/Series.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class QChart;
class QSize;

namespace growsim {

// The chromosomes as the chart names and colours them, in file order.
struct TChartKinds {
    std::vector<std::string> Names;
    std::vector<TColor> Colors;
};

// At most this many points per curve: a long run is thinned evenly, its last row always kept.
inline constexpr std::size_t kMaxChartPoints = 2000;

// Rebuilds the chart's curves and axes from the series. On the logarithmic axis a count of 0
// has no place and is left out.
void FillSeriesChart(QChart& chart, const TSeries& series, const TChartKinds& kinds, bool logScale);

// The chart as a picture file's bytes: SVG when `svg`, else PNG. False when the picture
// could not be made (memory).
bool DrawSeriesChart(const TSeries& series, const TChartKinds& kinds, bool logScale,
                     const QSize& size, bool svg, QByteArray& bytes);

// The chart's texts.
inline const char* const kChartTitle = QT_TRANSLATE_NOOP("TChart", "Население по циклам");
inline const char* const kCycleAxisTitle = QT_TRANSLATE_NOOP("TChart", "Цикл");
inline const char* const kCountAxisTitle = QT_TRANSLATE_NOOP("TChart", "Число");
inline const char* const kBodiesCurve = QT_TRANSLATE_NOOP("TChart", "Тела");
inline const char* const kActiveCurve = QT_TRANSLATE_NOOP("TChart", "Активные");
inline const char* const kPointsCurve = QT_TRANSLATE_NOOP("TChart", "Точки");

} // namespace growsim
