#pragma once

#include <QWidget>

// A pair of small arrows, one above the other: a press on the upper half raises UpPressed, on
// the lower half DownPressed.
class UpDownArrows : public QWidget {
  Q_OBJECT
public:
  explicit UpDownArrows(QWidget* parent = nullptr);

signals:
  void UpPressed();
  void DownPressed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};
