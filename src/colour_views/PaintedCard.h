#pragma once

#include <QWidget>

// A result card that draws its texts itself (the Lab and the grey result panels). Its first
// opening gives an empty card's texts their opening colours, while a card shown a value before
// keeps the readable colours that value gave them, and then tells its opener.
class PaintedCard : public QWidget {
  Q_OBJECT
public:
  explicit PaintedCard(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
  void Opening();

protected:
  // The texts of a card no value was shown on take their opening colours.
  virtual void colourEmptyTexts() = 0;
  // What else the first opening does, after the colours and before the opener is told.
  virtual void opened() {}
  // A value is on show: the first opening keeps its colours.
  void markFilled() { mFilled = true; }

  void showEvent(QShowEvent* event) override;

private:
  bool mOpened = false;
  bool mFilled = false;
};
