#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <any>
#include <memory>
#include <optional>

#include "colour/T7NGUI.h"

// A chart of numbered positions along the horizontal axis, each with an optional category label,
// and series of values drawn over them as lines through points or as bars side by side, with a
// legend and a grid. A series value that is NaN is no value: the line breaks there and no bar
// stands, so a missing value never reads as a measured one. A press on a point or bar reports
// the series and the position through `pressed`.
class SeriesChart : public QWidget {
  Q_OBJECT
public:
  enum class DrawType { Line, Bar };

  struct Series {
    QString label;
    std::shared_ptr<const T7NGUI::ColorGroup> colour;
    bool fill = false;
    DrawType type = DrawType::Line;
    QList<double> values;  // one per position; NaN for none
    std::any tag;          // what the owner needs to resolve a press
  };

  explicit SeriesChart(QWidget* parent = nullptr);

  void addSeries(Series series);
  const QList<Series>& series() const { return mSeries; }
  void addLabels(const QStringList& labels) { mLabels += labels; update(); }
  const QStringList& labels() const { return mLabels; }
  // Removes every series and every category label.
  void clearContent();

  QString title;
  QString fontFace = QStringLiteral("Arial");
  double fontSize = 12;
  double legendFontSize = 12;
  std::shared_ptr<const T7NGUI::ColorGroup> titleColour, legendColour, textColour, backgroundColour;
  std::shared_ptr<const T7NGUI::ColorGroup> gridColour;
  bool legendShown = true;
  bool gridShown = true;
  // The vertical axis runs from zero unless a value lies below it.
  bool startAtZero = true;

  // Where the press at `point` lands: the series and the position, or nothing.
  struct Hit {
    int series = -1;
    int position = -1;
  };
  std::optional<Hit> hitTest(const QPointF& point) const;
  // The centre of a value's point or the top of its bar, in the chart's coordinates.
  std::optional<QPointF> valuePoint(int series, int position) const;

  // Draws the chart at the given size; paintEvent draws it on the widget.
  void draw(QPainter& painter, const QSize& size) const;

signals:
  void pressed(int series, int position);

protected:
  void resetStyle();
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  struct Frame;
  Frame frame(const QSize& size) const;
  int positionCount() const;
  QRectF barRect(const Frame& frame, int series, int position) const;
  void drawAxes(QPainter& painter, const Frame& frame) const;
  void drawLabels(QPainter& painter, const Frame& frame) const;
  void drawLegend(QPainter& painter, const Frame& frame) const;
  void drawSeries(QPainter& painter, const Frame& frame) const;
  QColor chartBackground() const;
  QList<QList<QRect>> visibleColumns(const QPainter& painter, const Frame& frame) const;

  QList<Series> mSeries;
  QStringList mLabels;
};
