#pragma once

#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"

// A rounded rectangle filling the control: a fill and a border of theme colour groups, read when
// it paints, a border thickness (0: none) and the corner's arc size. The rectangle's controls
// are its children. A missing group leaves that part unpainted.
class RoundRectangle : public QWidget {
public:
  explicit RoundRectangle(QWidget* parent);

  std::shared_ptr<const T7NGUI::ColorGroup> FillColor, BorderColor;
  double BorderThickness = 0;
  double CornerSize = 10;

protected:
  void paintEvent(QPaintEvent* event) override;
};
