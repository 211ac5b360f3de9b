#pragma once

#include <QPainter>
#include <QWidget>
#include <functional>

// A control that draws itself with the function its owner gives. It takes no focus and does not
// handle mouse presses, so they reach its parent.
class Canvas : public QWidget {
public:
  explicit Canvas(QWidget* parent, std::function<void(QPainter&)> paint = {})
      : QWidget(parent), Paint(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
  }

  std::function<void(QPainter&)> Paint;

protected:
  void paintEvent(QPaintEvent* event) override;
};
