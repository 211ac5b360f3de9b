#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class Canvas;
class QLabel;
class densityDELegend;

// A frameless help window on what the density and colour-difference prediction means: the
// graph's legend under a title, then the three cases (in spec, in spec by adjusting the density,
// not in spec) as pictures with captions and paragraphs. Black with white texts in both
// appearances. A click on it, Escape, or the activation moving elsewhere, closes and discards it.
class DensityDEHelp : public QWidget {
  Q_OBJECT
public:
  DensityDEHelp();

  // The three help pictures scaled to fit a picture canvas, shared by every help window and
  // built by the first paint of a picture canvas.
  static QList<QImage> images;
  void buildImages();

  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
  densityDELegend* Container11;
  Canvas *Canvas1, *Canvas2, *Canvas3;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void CreateControls();
  void activated();
  bool mOpened = false;
};
