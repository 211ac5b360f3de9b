#pragma once

#include <QPainter>
#include <QWidget>
#include <functional>

// A control that draws itself with the function its owner gives. It takes no focus. Presses
// reach its parent unless the owner sets MouseDown: then MouseDown decides whether a press is
// taken, and only a press taken is followed by MouseUp when the button is released.
class Canvas : public QWidget {
public:
  explicit Canvas(QWidget* parent, std::function<void(QPainter&)> paint = {})
      : QWidget(parent), Paint(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
  }

  std::function<void(QPainter&)> Paint;
  std::function<bool()> MouseDown;
  std::function<void()> MouseUp;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool mPressTaken = false;
};
