#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;
class QWidget;

// A control's next paint drawn on a helper thread while its window paints the controls before
// it, and laid by the control's own paint. Its owner starts it when the window is about to
// paint, once nothing changes the control until the paint.
//
// Only a control standing wholly on one opaque colour is drawn ahead: its picture starts filled
// with that colour and in the window picture's format, and is laid as it is, so it holds the
// very pixels the control's own paint would leave. The drawing may read the control and what it
// was handed, and nothing the GUI thread changes meanwhile: every event the control receives,
// the next lay() and forget() wait for it first.
class PaintedAhead : public QObject {
public:
  // Draws the control onto the painter and answers true, or answers false when it cannot be
  // drawn off the GUI thread this time; the control then paints itself.
  using Draw = std::function<bool(QPainter&)>;

  explicit PaintedAhead(QWidget& control);
  ~PaintedAhead() override;

  // The window's picture, when the window paints into an image of a format the drawing can
  // match; null otherwise.
  static const QImage* windowPicture(const QPaintDevice* device);

  // Starts drawing the control for the window's next paint onto `window`, over `ground`.
  void start(const QImage& window, const QColor& ground, Draw draw);
  // Lays the picture started for what `painter` paints onto, once it is drawn, and answers true;
  // false when none was started for it or the drawing declined.
  bool lay(QPainter& painter);
  // Waits for a drawing under way and drops it.
  void forget();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Drawing;
  QWidget& mControl;
  const int mLane;  // the helper thread that draws it
  std::shared_ptr<Drawing> mDrawing;
  QImage mSpare;  // the last picture laid, to draw the next onto
};
