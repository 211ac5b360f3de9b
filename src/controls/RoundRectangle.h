#pragma once

#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>

#include "colour/T7NGUI.h"

class QPainter;

// A rounded rectangle filling the control: a fill and a border of theme colour groups, read when
// it paints, a border thickness (0: none) and the corner's arc size. The rectangle's controls
// are its children. A missing group leaves that part unpainted.
class RoundRectangle : public QWidget {
public:
  explicit RoundRectangle(QWidget* parent);

  std::shared_ptr<const T7NGUI::ColorGroup> FillColor, BorderColor;
  double BorderThickness = 0;
  double CornerSize = 10;

  // The opaque fill under the whole of `child`, one of its controls, when no control before it
  // overlaps it: then the child is painted onto that colour alone. None otherwise.
  std::optional<QColor> plainFillUnder(const QWidget& child) const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // The whole pixels that neither the corners' arcs nor the border reach: the rounded fill
  // covers each of them wholly.
  QRegion interior() const;
  // Fills `region` with the opaque fill colour plainly where it lies within the interior and the
  // painter lays whole pixels, and answers whether it did. A panel repaints under a child
  // whenever the child changes, and rasterizing the whole rounded path for that cost more than
  // the child's own paint.
  bool fillInteriorPlainly(QPainter& painter, const QRegion& region) const;
};
