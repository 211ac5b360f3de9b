#include "controls/PaintedAhead.h"

#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QThreadPool>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "controls/GraphicsEffects.h"

struct PaintedAhead::Drawing {
  const void* window = nullptr;
  QRect area;  // the control's part of the picture
  std::mutex guard;
  std::condition_variable drawn;
  bool finished = false;
  QImage picture;  // the helper's until finished; then null when the drawing declined or failed

  void finish(bool made) {
    {
      std::lock_guard lock(guard);
      if (!made) picture = QImage();
      finished = true;
    }
    drawn.notify_all();
  }
  void wait() {
    std::unique_lock lock(guard);
    drawn.wait(lock, [&] { return finished; });
  }
};

namespace {

// Two helper threads, each with a queue of its own; controls take them in turn as they are made,
// so that each control is always drawn on the same thread, whose kept texts and shapes are then
// its own. The threads are kept: waking one costs less than starting one. Each waits for its
// drawings when the program ends.
QThreadPool& helper(int lane) {
  struct Helper : QThreadPool {
    Helper() {
      setMaxThreadCount(1);
      setExpiryTimeout(-1);
    }
  };
  static Helper helpers[2];
  return helpers[lane];
}

int nextLane() {
  static std::atomic<int> made = 0;
  return made++ % 2;
}

}  // namespace

PaintedAhead::PaintedAhead(QWidget& control) : mControl(control), mLane(nextLane()) {
  control.installEventFilter(this);
}

PaintedAhead::~PaintedAhead() { forget(); }

const QImage* PaintedAhead::windowPicture(const QPaintDevice* device) {
  if (!device || device->devType() != QInternal::Image) return nullptr;
  const auto* picture = static_cast<const QImage*>(device);
  const QImage::Format format = picture->format();
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ? picture : nullptr;
}

void PaintedAhead::start(const QImage& window, const QColor& ground, Draw draw) {
  forget();
  const double ratio = mControl.devicePixelRatioF();
  // Where the window's paint puts the control, in the window picture's pixels.
  const QPoint place = mControl.mapTo(mControl.window(), QPoint(0, 0)) * ratio;
  const QRect area(place, mControl.size() * ratio);
  if (area.isEmpty() || place.x() < 0 || place.y() < 0 || ratio != std::trunc(ratio) || ground.alpha() != 255) return;
  auto drawing = std::make_shared<Drawing>();
  drawing->window = &window;
  drawing->area = area;

  // What QPainter takes from a widget when it begins on one, read here on the GUI thread. The
  // picture's resolution is the control's, so that fonts sized in points come out the same.
  const QPalette palette = mControl.palette();
  const QPen pen(palette.color(mControl.foregroundRole()));
  const QBrush background = palette.brush(mControl.backgroundRole());
  const QFont font = mControl.font();
  const Qt::LayoutDirection direction = mControl.layoutDirection();
  const int dpmX = qRound(mControl.logicalDpiX() / 0.0254), dpmY = qRound(mControl.logicalDpiY() / 0.0254);
  const QImage::Format format = window.format();
  const QRgb fill = ground.rgba();
  // The picture reaches from the window's corner to the control's far corner, and the control
  // is drawn where the window would draw it: Qt's thin anti-aliased lines come out a little
  // differently elsewhere. Only the control's part is ever touched. The last picture laid is
  // drawn over again, as a fresh one costs its pages' first touch; the helper alone touches it
  // until it has finished.
  const QSize reach(area.right() + 1, area.bottom() + 1);
  drawing->picture = std::exchange(mSpare, QImage());
  if (drawing->picture.size() != reach || drawing->picture.format() != format) drawing->picture = QImage(reach, format);
  if (drawing->picture.isNull()) return;  // too large to make, or no memory: the control paints itself
  mDrawing = drawing;

  helper(mLane).start([=, draw = std::move(draw)] {
    QImage& picture = drawing->picture;
    picture.setDevicePixelRatio(ratio);
    picture.setDotsPerMeterX(dpmX);
    picture.setDotsPerMeterY(dpmY);
    for (int y = area.top(); y <= area.bottom(); ++y)
      std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)) + area.left(), area.width(), fill);
    // Clipped to the control, as the window's paint is.
    picture.paintEngine()->setSystemClip(QRegion(area));
    bool drawn = false;
    try {
      QPainter painter(&picture);
      painter.setPen(pen);
      painter.setBackground(background);
      painter.setFont(font);
      painter.setLayoutDirection(direction);
      painter.translate(QPointF(place) / ratio);
      drawn = draw(painter);
    } catch (...) {
      // The control paints itself instead, and its own paint reports the fault.
    }
    drawing->finish(drawn);
  });
}

bool PaintedAhead::lay(QPainter& painter) {
  const std::shared_ptr<Drawing> drawing = std::exchange(mDrawing, nullptr);
  if (!drawing) return false;
  drawing->wait();
  // The picture was drawn for the window's paint, not for a grab or a print of the control.
  const QPaintEngine* engine = painter.paintEngine();
  const bool laid = !drawing->picture.isNull() && engine && engine->paintDevice() == drawing->window;
  if (laid) GraphicsEffects::drawPicturePart(painter, QPointF(0, 0), drawing->picture, drawing->area);
  mSpare = std::move(drawing->picture);
  return laid;
}

void PaintedAhead::forget() {
  const std::shared_ptr<Drawing> drawing = std::exchange(mDrawing, nullptr);
  if (!drawing) return;
  drawing->wait();
  mSpare = std::move(drawing->picture);
}

bool PaintedAhead::eventFilter(QObject*, QEvent* event) {
  // A paint lays the drawing; anything else may change what the control shows, and may be
  // handled only once the helper no longer reads the control.
  if (event->type() != QEvent::Paint) forget();
  return false;
}
