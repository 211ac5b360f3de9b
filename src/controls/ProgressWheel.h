#pragma once

#include <QTimer>
#include <QWidget>

// A small turning wheel that shows work under way; it turns only while visible.
class ProgressWheel : public QWidget {
  Q_OBJECT
public:
  explicit ProgressWheel(QWidget* parent = nullptr);

  bool isTurning() const { return mTimer.isActive(); }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QTimer mTimer;
  int mStep = 0;  // which of the spokes is brightest
};
