#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "colour/T7NGUI.h"
#include "support/TextPrinting.h"
#include "platform/Appearance.h"

// Theme colours loaded and the appearance fixed (light unless a test says otherwise).
class ControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
  }
  static void useDarkAppearance() { Appearance::setDarkModeOverride(true); }

  // Shows a widget as its own window and waits until it can be drawn and receive input.
  static void showAndWait(QWidget& widget) {
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  }
  static void showActive(QWidget& widget) {
    showAndWait(widget);
    widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
  }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  int count() const { return mCount; }
  // Lets pending repaints happen and answers how many there were since the last call.
  int settle() {
    QApplication::processEvents();
    QApplication::processEvents();
    const int painted = mCount;
    mCount = 0;
    return painted;
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++mCount;
    return false;
  }

private:
  int mCount = 0;
};


inline QColor rgb(int red, int green, int blue) { return QColor(red, green, blue); }

// The bounding box of the pixels of a region that lie within a tolerance of a colour in every
// channel (anti-aliased text counts by its darker core); an empty rect when there are none.
inline QRect extentOfColour(const QImage& image, const QRect& region, const QColor& colour, int tolerance = 60) {
  QRect found;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance &&
          qAbs(c.blue() - colour.blue()) <= tolerance) {
        found = found.isNull() ? QRect(x, y, 1, 1) : found.united(QRect(x, y, 1, 1));
      }
    }
  }
  return found;
}

// The RGB of one pixel, without alpha, for comparison with rgb().
inline QColor pixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y).toRgb(); }

#define EXPECT_RGB(actual, expected)                                              \
  EXPECT_EQ(QColor(actual).name().toStdString(), QColor(expected).name().toStdString())
