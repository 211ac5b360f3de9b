#pragma once

#include <QWidget>

class Canvas;
class QLabel;

// The key to the marks of the density and colour-difference prediction graph: the measured
// point, the Delta E curve, the optimal-density line and the Delta E threshold, each drawn small
// beside its caption on a white panel with rounded corners. Looks the same in both appearances.
class densityDELegend : public QWidget {
public:
  explicit densityDELegend(QWidget* parent = nullptr);

  Canvas *Canvas1, *Canvas2, *Canvas3, *Canvas4;
  QLabel *Label1, *Label2, *Label3, *Label4;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void CreateControls();
  bool mOpened = false;
};
