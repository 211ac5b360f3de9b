#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <memory>

class CMColor;
class CMLab;

// A window that shows colours as points in CIELAB space, seen at a fixed angle: L* upwards, a*
// to the right and b* into the depth, each point painted in its own colour. Colours that have no
// Lab values (neither Lab nor spectral) are left out.
class Visualizer3D : public QWidget {
  Q_OBJECT
public:
  // `unused` is kept for the callers that pass it; it changes nothing.
  Visualizer3D(const QList<std::shared_ptr<CMColor>>& colours, const QString& title, bool unused = false,
               QWidget* parent = nullptr);

  const QList<std::shared_ptr<CMLab>>& points() const { return mPoints; }
  // Where a Lab value lands in the window as it is now sized.
  QPointF project(double L, double a, double b) const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void drawAxes(QPainter& painter) const;

  QList<std::shared_ptr<CMLab>> mPoints;
  QList<QColor> mColours;
};
