#include "trends/SeriesChart.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/BoundaryStyle.h"
#include "controls/TextContrast.h"
#include "platform/Fonts.h"
#include "trends/ColumnCover.h"

namespace {

constexpr double kMargin = 8;
constexpr double kPointRadius = 3;
constexpr double kHitRadius = 7;
constexpr double kLegendSwatch = 10;
constexpr double kSmallestLegendText = 9;

bool hasValue(double value) { return std::isfinite(value); }

// A step of 1, 2 or 5 times a power of ten giving about `wanted` grid lines over the span.
double tickStep(double span, int wanted) {
  const double raw = span / std::max(wanted, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

QColor colourOf(const std::shared_ptr<const T7NGUI::ColorGroup>& group, const QColor& fallback) {
  return group ? group->color() : fallback;
}

// A wide pen's outline is filled as one shape, whose cost grows with the square of the edges
// that cross each pixel row and with the rows it spans: a long line that zigzags over the chart
// takes seconds. Stroked segment by segment with round ends, which join as round corners, it
// costs little.
void drawLine(QPainter& painter, const QPolygonF& line) {
  constexpr qsizetype kPiece = 2;
  for (qsizetype start = 0; start + 1 < line.size(); start += kPiece - 1)
    painter.drawPolyline(line.constData() + start, int(std::min(kPiece, line.size() - start)));
}

// The point of a line, filled and ringed by the line's pen, drawn once and stamped at every
// value: thousands of small round shapes each traced afresh would cost more than the lines.
QImage dotImage(const QColor& colour, const QColor& ring, qreal ratio) {
  const double size = 2 * (kPointRadius + 1) + 2;  // the ring and a pixel for its soft edge
  QImage image(QSize(int(std::ceil(size * ratio)), int(std::ceil(size * ratio))), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ring, 2));
  painter.setBrush(colour);
  painter.drawEllipse(QPointF(size / 2, size / 2), kPointRadius, kPointRadius);
  return image;
}

// How much of a screen pixel the edge of a line covers at the least where it lies across pixels,
// drawn kEdgePixels wide: a smoothed edge is mixed with the chart under it by the rest.
constexpr double kEdgePixels = 1.5;
constexpr double kEdgeCover = 0.75;

QColor mixed(const QColor& colour, const QColor& under, double cover) {
  return QColor::fromRgbF(float(cover * colour.redF() + (1 - cover) * under.redF()),
                          float(cover * colour.greenF() + (1 - cover) * under.greenF()),
                          float(cover * colour.blueF() + (1 - cover) * under.blueF()));
}

// A series colour too light to show on the chart (yellow on white) keeps its colour and gets an
// edge of its own hue dark enough to show it (3:1) even where smoothing mixes it with the chart;
// none for a colour that shows by itself, whose line keeps its weight.
QColor edgeFor(const QColor& colour, const QColor& under) {
  if (TextContrast::ratio(colour, under) >= TextContrast::kBoundary) return {};
  QColor edge;
  for (double wanted = TextContrast::kBoundary; wanted <= 21; wanted += 0.25) {
    edge = TextContrast::readable(colour, under, wanted);
    if (TextContrast::ratio(mixed(edge, under, kEdgeCover), under) >= TextContrast::kBoundary) break;
  }
  return edge;
}

// The chart's units to a screen pixel: more than one where the chart is drawn smaller (a window
// drawn at 0.75 on a small screen), so that an edge keeps its width in pixels at every scale.
double unitsPerPixel(const QPainter& painter) {
  const QTransform transform = painter.deviceTransform();
  const double scale = std::sqrt(std::abs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
  return scale > 0 ? 1 / scale : 1;
}

// More positions than pixel columns: each column of a line is the span from where the line
// enters it to the lowest and highest point it reaches there, two pixels wide and a pixel taller
// at each end as the stroke is: the pixels its stroke would cover, without tracing thousands of
// points.
template <class Frame>
QList<QRect> columnSpans(const Frame& chart, const QList<double>& values, const std::vector<int>& columns) {
  QList<QRect> spans;
  const auto add = [&spans](int column, double low, double high) {
    spans.append(QRect(QPoint(column, int(std::floor(low)) - 1), QPoint(column + 1, int(std::ceil(high)))));
  };
  // Run by run between gaps, the run's state in plain locals: a million values pass through here,
  // and state shared with the appending code would go through memory at every one of them.
  const qsizetype count = values.size();
  qsizetype position = 0;
  while (position < count) {
    if (!hasValue(values[position])) {
      ++position;
      continue;
    }
    double entry = chart.y(values[position]);  // where the line leaves the column before
    int column = columns[std::size_t(position)];
    double low = entry, high = entry;
    for (++position; position < count && hasValue(values[position]); ++position) {
      const double y = chart.y(values[position]);
      const int here = columns[std::size_t(position)];
      if (here != column) {
        add(column, low, high);
        column = here;
        low = high = entry;
      }
      low = std::min(low, y);
      high = std::max(high, y);
      entry = y;
    }
    add(column, low, high);
  }
  return spans;
}

// The pixel column of each of the first `count` positions (at least as many as the series given
// to columnSpans hold): the same for every series, so worked out once for all of them.
template <class Frame>
std::vector<int> pixelColumns(const Frame& chart, qsizetype count) {
  std::vector<int> columns(std::size_t(std::max<qsizetype>(count, 0)));
  for (std::size_t position = 0; position < columns.size(); ++position)
    columns[position] = int(std::floor(chart.x(int(position))));
  return columns;
}

void fillSpans(QPainter& painter, const QList<QRect>& spans, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRects(spans.constData(), int(spans.size()));
  painter.restore();
}

// Only where a rectangle of whole logical pixels fills whole device pixels, and each fill hides
// what lies under it, can the parts that later lines cover be left out without a pixel changing.
bool fillsWholePixels(const QPainter& painter) {
  const QTransform transform = painter.deviceTransform();
  const auto whole = [](double value) { return value == std::floor(value); };
  return transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0 && whole(transform.m11()) && whole(transform.m22()) &&
         whole(transform.dx()) && whole(transform.dy()) &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The width of the widest label. Beyond a few hundred, from the advances of their characters:
// shaping thousands of labels one by one would cost more than drawing the chart. The widest by
// that count is then measured as drawn.
double widestLabel(const QFontMetricsF& metrics, const QStringList& labels) {
  constexpr qsizetype kMeasuredOneByOne = 256;
  if (labels.size() <= kMeasuredOneByOne) {
    double widest = 0;
    for (const QString& label : labels) widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest;
  }
  QHash<char16_t, double> advances;
  double widest = 0;
  qsizetype widestAt = -1;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    double width = 0;
    for (const QChar c : labels[i]) {
      auto advance = advances.find(c.unicode());
      if (advance == advances.end()) advance = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
      width += *advance;
    }
    if (width > widest) widest = width, widestAt = i;
  }
  return widestAt < 0 ? 0 : std::max(widest, metrics.horizontalAdvance(labels[widestAt]));
}

}  // namespace

struct SeriesChart::Frame {
  QRectF plot;
  QRectF legend;
  double low = 0, high = 1, step = 1;
  int positions = 0;
  int barSeries = 0;

  double x(int position) const { return plot.left() + (position + 0.5) * plot.width() / positions; }
  double y(double value) const { return plot.bottom() - (value - low) / (high - low) * plot.height(); }
};

SeriesChart::SeriesChart(QWidget* parent) : QWidget(parent) { T7NGUI::ensureColorsLoaded(); }

void SeriesChart::addSeries(Series series) {
  mSeries.append(std::move(series));
  update();
}

void SeriesChart::clearContent() {
  mSeries.clear();
  mLabels.clear();
  update();
}

// No title, Arial 12 for text and legend, a transparent background, the axis from zero, a mid-grey
// grid, legend and grid shown.
void SeriesChart::resetStyle() {
  title.clear();
  fontFace = QStringLiteral("Arial");
  fontSize = 12;
  titleColour = T7NGUI::SmartBlack();
  backgroundColour.reset();
  startAtZero = true;
  gridColour = std::make_shared<const T7NGUI::ColorGroup>(QColor(127, 127, 127));
  legendShown = true;
  gridShown = true;
  legendFontSize = 12;
  legendColour = T7NGUI::SmartBlack();
  update();
}

int SeriesChart::positionCount() const {
  qsizetype count = mLabels.size();
  for (const Series& series : mSeries) count = std::max(count, series.values.size());
  return int(count);
}

SeriesChart::Frame SeriesChart::frame(const QSize& size) const {
  Frame frame;
  frame.positions = std::max(positionCount(), 1);
  double low = 0, high = 0;
  bool any = false;
  for (const Series& series : mSeries) {
    if (series.type == DrawType::Bar) ++frame.barSeries;
    for (const double value : series.values) {
      if (!hasValue(value)) continue;
      low = any ? std::min(low, value) : value;
      high = any ? std::max(high, value) : value;
      any = true;
    }
  }
  if (startAtZero) low = std::min(low, 0.0), high = std::max(high, 0.0);
  if (high - low < 1e-9) high = low + 1;
  const QFontMetricsF text(Fonts::font(fontFace, fontSize));
  const double plotHeight = size.height() - 2 * kMargin - text.height() - 4;
  frame.step = tickStep(high - low, std::max(int(plotHeight / (2 * text.height())), 1));
  frame.low = std::floor(low / frame.step) * frame.step;
  frame.high = std::ceil(high / frame.step) * frame.step;

  double legendWidth = 0;
  if (legendShown && !mSeries.isEmpty()) {
    const QFontMetricsF legend(Fonts::font(fontFace, legendFontSize));
    for (const Series& series : mSeries) legendWidth = std::max(legendWidth, legend.horizontalAdvance(series.label));
    legendWidth = std::min(legendWidth + kLegendSwatch + 6, size.width() * 0.3);
  }
  const double axisWidth =
      std::max(text.horizontalAdvance(QString::number(frame.low)), text.horizontalAdvance(QString::number(frame.high))) +
      6;
  frame.plot = QRectF(kMargin + axisWidth, kMargin, size.width() - 2 * kMargin - axisWidth - legendWidth - 6,
                      std::max(plotHeight, 1.0));
  frame.legend = QRectF(frame.plot.right() + 6, kMargin, legendWidth, size.height() - 2 * kMargin);
  return frame;
}

QRectF SeriesChart::barRect(const Frame& frame, int series, int position) const {
  const double value = mSeries[series].values.value(position, NAN);
  if (!hasValue(value)) return {};
  int order = 0;
  for (int i = 0; i < series; ++i) order += mSeries[i].type == DrawType::Bar;
  const double slot = frame.plot.width() / frame.positions;
  const double width = 0.8 * slot / std::max(frame.barSeries, 1);
  const double left = frame.x(position) - 0.4 * slot + order * width;
  const double base = frame.y(std::clamp(0.0, frame.low, frame.high));
  return QRectF(QPointF(left, std::min(base, frame.y(value))), QPointF(left + width, std::max(base, frame.y(value))));
}

std::optional<QPointF> SeriesChart::valuePoint(int series, int position) const {
  if (series < 0 || series >= mSeries.size()) return std::nullopt;
  const double value = mSeries[series].values.value(position, NAN);
  if (!hasValue(value)) return std::nullopt;
  const Frame chart = frame(size());
  if (mSeries[series].type == DrawType::Bar) {
    const QRectF bar = barRect(chart, series, position);
    return QPointF(bar.center().x(), value < 0 ? bar.bottom() : bar.top());
  }
  return QPointF(chart.x(position), chart.y(value));
}

// Bars are hit inside (a bar of almost no height a little around its base); points within a
// few pixels, the nearest winning, so that a press between two lines picks the closer one, and
// of points on one spot the one drawn last, which is the one seen.
std::optional<SeriesChart::Hit> SeriesChart::hitTest(const QPointF& point) const {
  const Frame chart = frame(size());
  std::optional<Hit> best;
  double bestDistance = kHitRadius;
  for (int s = int(mSeries.size()) - 1; s >= 0; --s) {
    const Series& series = mSeries[s];
    for (int position = 0; position < series.values.size(); ++position) {
      if (!hasValue(series.values[position])) continue;
      if (series.type == DrawType::Bar) {
        if (barRect(chart, s, position).adjusted(0, -2, 0, 2).contains(point)) return Hit{s, position};
        continue;
      }
      const double distance = std::hypot(point.x() - chart.x(position), point.y() - chart.y(series.values[position]));
      if (distance < bestDistance) best = Hit{s, position}, bestDistance = distance;
    }
  }
  return best;
}

void SeriesChart::mousePressEvent(QMouseEvent* event) {
  if (const auto hit = hitTest(event->position())) emit pressed(hit->series, hit->position);
}

void SeriesChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw(painter, size());
}

void SeriesChart::draw(QPainter& painter, const QSize& size) const {
  if (backgroundColour) painter.fillRect(QRect(QPoint(), size), backgroundColour->color());
  const Frame chart = frame(size);
  painter.setFont(Fonts::font(fontFace, fontSize));
  drawAxes(painter, chart);
  drawLabels(painter, chart);
  drawSeries(painter, chart);
  if (legendShown) drawLegend(painter, chart);
}

void SeriesChart::drawAxes(QPainter& painter, const Frame& chart) const {
  const QColor text = colourOf(textColour, Qt::black);
  const QFontMetricsF metrics(painter.font());
  for (double value = chart.low; value <= chart.high + chart.step / 2; value += chart.step) {
    const double y = chart.y(value);
    if (gridShown) {
      painter.setPen(QPen(colourOf(gridColour, QColor(127, 127, 127)), 0));
      painter.drawLine(QPointF(chart.plot.left(), y), QPointF(chart.plot.right(), y));
    }
    painter.setPen(text);
    const QString number = QString::number(std::abs(value) < chart.step / 1e6 ? 0.0 : value);
    painter.drawText(QRectF(0, y - metrics.height() / 2, chart.plot.left() - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, number);
  }
  painter.setPen(QPen(text, 0));
  painter.drawLine(chart.plot.bottomLeft(), chart.plot.bottomRight());
  painter.drawLine(chart.plot.bottomLeft(), chart.plot.topLeft());
}

// Labels that would run into one another are thinned to every second, fifth, tenth ... one.
void SeriesChart::drawLabels(QPainter& painter, const Frame& chart) const {
  if (mLabels.isEmpty()) return;
  const QFontMetricsF metrics(painter.font());
  const double widest = widestLabel(metrics, mLabels);
  const double slot = chart.plot.width() / chart.positions;
  const int every = std::max(1, int(std::ceil((widest + 8) / std::max(slot, 1e-3))));
  painter.setPen(colourOf(textColour, Qt::black));
  // A label under the first or last position would stand out of the chart: it is moved in, and
  // a label it then runs into is left out.
  const double rightmost = chart.legend.right() + kMargin;
  double taken = -1;
  for (int position = 0; position < mLabels.size(); position += every) {
    QRectF box(chart.x(position) - widest / 2 - 4, chart.plot.bottom() + 2, widest + 8, metrics.height());
    if (box.left() < 0) box.moveLeft(0);
    if (box.right() > rightmost) box.moveRight(rightmost);
    if (box.left() < taken) continue;
    painter.drawText(box, Qt::AlignCenter, mLabels[position]);
    taken = box.right();
  }
}

// What the chart's lines lie on: its own background, else the page's.
QColor SeriesChart::chartBackground() const {
  return backgroundColour ? backgroundColour->color() : T7NGUI::themeColor(T7NGUI::SmartWhite());
}

void SeriesChart::drawSeries(QPainter& painter, const Frame& chart) const {
  // Beyond one position per pixel the points would only blot the lines.
  const bool dense = chart.positions > chart.plot.width() / 4;
  painter.setRenderHint(QPainter::Antialiasing, !dense);
  painter.save();
  painter.setClipRect(chart.plot.adjusted(-kPointRadius, -kPointRadius, kPointRadius, kPointRadius));
  const QList<QList<QRect>> columns = visibleColumns(painter, chart);
  for (int s = 0; s < mSeries.size(); ++s) {
    const Series& series = mSeries[s];
    const QColor colour = colourOf(series.colour, Qt::black);
    const QColor edge = edgeFor(colour, chartBackground());
    const double edgeWidth = kEdgePixels * unitsPerPixel(painter);
    if (series.type == DrawType::Bar) {
      // A filled bar too light for the chart is edged inside its own outline, so that its height
      // still reads as its value.
      const bool edged = edge.isValid() && series.fill;
      painter.setPen(edged ? QPen(edge, edgeWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                           : series.fill ? QPen(Qt::NoPen)
                                         : QPen(edge.isValid() ? edge : colour, edge.isValid() ? edgeWidth : 1));
      painter.setBrush(series.fill ? QBrush(colour) : QBrush(Qt::NoBrush));
      const double inset = edged ? edgeWidth / 2 : 0;
      for (int position = 0; position < series.values.size(); ++position) {
        if (!hasValue(series.values[position])) continue;
        const QRectF bar = barRect(chart, s, position);
        painter.drawRect(bar.width() > 2 * inset && bar.height() > 2 * inset ? bar.adjusted(inset, inset, -inset, -inset) : bar);
      }
      painter.setBrush(Qt::NoBrush);
      continue;
    }
    if (chart.positions > chart.plot.width()) {
      const QList<QRect> spans =
          columns.isEmpty() ? columnSpans(chart, series.values, pixelColumns(chart, series.values.size())) : columns[s];
      if (edge.isValid()) {
        const int around = std::max(1, int(std::ceil(edgeWidth - 0.5)));
        QList<QRect> edges;
        for (const QRect& span : spans) edges << span.adjusted(-around, -around, around, around);
        fillSpans(painter, edges, edge);
      }
      fillSpans(painter, spans, colour);
      continue;
    }
    const QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QImage dot = dense ? QImage() : dotImage(colour, edge.isValid() ? edge : colour, painter.device()->devicePixelRatio());
    const QPointF toCorner(dot.width() / dot.devicePixelRatio() / 2, dot.height() / dot.devicePixelRatio() / 2);
    QPolygonF run;
    const auto flush = [&] {
      if (edge.isValid()) {
        painter.setPen(QPen(edge, 2 + 2 * edgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        drawLine(painter, run);
      }
      painter.setPen(pen);
      drawLine(painter, run);
      run.clear();
    };
    for (int position = 0; position < series.values.size(); ++position) {
      const double value = series.values[position];
      if (!hasValue(value)) {
        flush();
        continue;
      }
      const QPointF point(chart.x(position), chart.y(value));
      run.append(point);
      if (!dense) painter.drawImage(point - toCorner, dot);
    }
    flush();
  }
  painter.restore();
  painter.setRenderHint(QPainter::Antialiasing, false);
}

// Where every series is drawn as columns in an opaque colour, each series' columns less what the
// series drawn after it cover; otherwise nothing, and each series is filled whole.
QList<QList<QRect>> SeriesChart::visibleColumns(const QPainter& painter, const Frame& chart) const {
  if (chart.positions <= chart.plot.width() || !fillsWholePixels(painter)) return {};
  qsizetype longest = 0;
  for (const Series& series : mSeries) {
    if (series.type == DrawType::Bar || colourOf(series.colour, Qt::black).alpha() != 255) return {};
    longest = std::max(longest, series.values.size());
  }
  const std::vector<int> pixels = pixelColumns(chart, longest);
  QList<QList<QRect>> layers;
  layers.reserve(mSeries.size());
  for (const Series& series : mSeries) layers.append(columnSpans(chart, series.values, pixels));
  return visibleParts(layers);
}

// One entry per series from the top, in a smaller font where that lets them all be read, down to
// the smallest readable size; those that still do not fit are counted in a last line.
void SeriesChart::drawLegend(QPainter& painter, const Frame& chart) const {
  if (mSeries.isEmpty() || chart.legend.width() <= kLegendSwatch) return;
  const auto lineHeight = [this](double size) { return QFontMetricsF(Fonts::font(fontFace, size)).height() + 2; };
  double size = legendFontSize;
  while (size - 1 >= kSmallestLegendText && lineHeight(size) * double(mSeries.size()) > chart.legend.height()) --size;
  painter.setFont(Fonts::font(fontFace, size));
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height() + 2;
  const int fits = std::max(int(chart.legend.height() / line), 1);
  const int shown = mSeries.size() > fits ? fits - 1 : int(mSeries.size());
  const QColor text = colourOf(legendColour, Qt::black);
  for (int s = 0; s < shown; ++s) {
    const double top = chart.legend.top() + s * line;
    const QRectF swatch(chart.legend.left(), top + (line - kLegendSwatch) / 2, kLegendSwatch, kLegendSwatch);
    const QColor colour = colourOf(mSeries[s].colour, Qt::black);
    if (const QColor edge = edgeFor(colour, chartBackground()); edge.isValid()) {
      // Filled and edged along whole screen pixels, so that the edge keeps its contrast when
      // drawn smaller and no row of the fill lies outside it.
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(QPen(edge, 0));
      painter.setBrush(colour);
      painter.drawRect(BoundaryStyle::pixelCentresIn(painter, swatch));
      painter.restore();
    } else {
      painter.fillRect(swatch, colour);
    }
    painter.setPen(text);
    const QRectF box(chart.legend.left() + kLegendSwatch + 4, top, chart.legend.width() - kLegendSwatch - 4, line);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(mSeries[s].label, Qt::ElideRight, box.width()));
  }
  if (shown < mSeries.size()) {
    painter.setPen(text);
    painter.drawText(QRectF(chart.legend.left(), chart.legend.top() + shown * line, chart.legend.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("+%1").arg(mSeries.size() - shown));
  }
}
