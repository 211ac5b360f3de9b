/*
 * Turns colour values into screen colours once, in setValues, and paints from those stored colours
 * alone, so a repaint needs no colour conversion. The number of stored colours decides between an
 * empty disc, a plain one and slices.
 */
#include "graphs/AverageWidget.h"

#include <QPainter>
#include <QPainterPath>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "controls/Graphics.h"

AverageWidget::AverageWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

namespace {

// Black stands for a missing value.
QColor screenColour(const std::shared_ptr<CMLab>& lab) { return lab ? T7NCM::ScreenSimulation(lab) : QColor(Qt::black); }

}  // namespace

void AverageWidget::setValues(const QList<std::shared_ptr<CMLab>>& readings, const std::shared_ptr<CMLab>& average) {
  Colors.clear();
  // A null reading still takes a slice, so the slices stay in step with the readings.
  for (const auto& reading : readings) Colors << screenColour(reading);
  centroid = screenColour(average);
  update();
}

void AverageWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("AverageWidget paint", [&] {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double d = std::min(width(), height());
    const QRectF disc(0, 0, d, d);
    const qsizetype n = Colors.size();
    // Without readings the disc is white, even if an average was given.
    if (n == 0) {
      painter.setBrush(Qt::white);
      painter.drawEllipse(disc);
    } else if (n == 1) {
      // Uses the average, not Colors[0], so a single reading passed without an average shows
      // black.
      painter.setBrush(centroid);
      painter.drawEllipse(disc);
    } else {
      // Three readings give 120 degrees each, the first starting at three o'clock.
      const double step = 360.0 / double(n);
      for (qsizetype i = 0; i < n; ++i) {
        QPainterPath wedge(disc.center());
        wedge.arcTo(disc, -step * double(i), -step);  // angles grow clockwise on screen
        wedge.closeSubpath();
        painter.fillPath(wedge, Colors[i]);
      }
      painter.setBrush(centroid);
      painter.drawEllipse(QRectF(d / 4, d / 4, d / 2, d / 2));
    }
    const double pen = 1;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, pen));
    // Inset by half the pen so the outline stays inside the square of side d.
    painter.drawEllipse(QRectF(pen / 2, pen / 2, d - pen, d - pen));
  });
}
