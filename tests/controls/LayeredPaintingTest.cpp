// Drawings shared out over layers painted on several threads must give the pixels of painting
// them in turn, but for rounding; where layers would not show what painting does, they are
// painted in turn, on the caller's thread.
#include "controls/GraphicsEffects.h"
#include "support/ControlsTestSupport.h"
#include "support/TestWorkPool.h"

#include <QPainterPath>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <functional>
#include <mutex>

namespace {

class LayeredPaintingTest : public ControlsTest {};

// Overlapping outlined ovals with halos over an opaque plane, as a printed a*b* plot draws its
// contours, each remembering the thread that painted it.
struct Ovals {
  std::mutex guard;
  QSet<QThread*> threads;

  QList<std::function<void(QPainter&)>> drawings(int count) {
    QList<std::function<void(QPainter&)>> list;
    for (int i = 0; i < count; ++i) {
      list << [this, i](QPainter& painter) {
        {
          const std::lock_guard lock(guard);
          threads << QThread::currentThread();
        }
        QPainterPath path;
        path.addEllipse(QRectF(20 + (i * 37) % 300, 20 + (i * 53) % 300, 40 + i % 30, 25 + i % 20));
        painter.fillPath(path, QColor::fromHsv((i * 29) % 360, 200, 230));
        GraphicsEffects::withHalo(painter, path.boundingRect(), {}, [&](QPainter& onto) {
          onto.setPen(QPen(QColor(0, 0, 0), 1));
          onto.setBrush(Qt::NoBrush);
          onto.drawPath(path);
        });
      };
    }
    return list;
  }
};

TEST_F(LayeredPaintingTest, LayersPaintWhatPaintingInTurnPaintsButForRounding) {
  struct Case {
    const char* what;
    QTransform world;
    int drawings;
    bool clipped = false;
    bool layered = true;  // else painted in turn: the very same pixels, on this thread alone
    bool pooled = true;
  };
  const Case cases[] = {
      {"at the report's scale", QTransform::fromScale(709.0 / 576, 709.0 / 576), 160},
      {"unscaled, moved by a fraction", QTransform::fromTranslate(0.4, 0.7), 160},
      {"under a clip", QTransform::fromScale(1.5, 1.5), 160, true, false},
      {"too few to share", QTransform::fromScale(1.5, 1.5), 40, false, false},
      {"without a pool", QTransform::fromScale(1.5, 1.5), 160, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ovals ovals;
    const auto painted = [&](bool inLayers) {
      QImage picture(520, 520, QImage::Format_ARGB32_Premultiplied);
      picture.fill(QColor(235, 240, 245));
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setTransform(c.world);
      if (c.clipped) painter.setClipRect(QRectF(30, 30, 250, 250));
      const auto drawings = ovals.drawings(c.drawings);
      if (inLayers)
        GraphicsEffects::paintInLayers(painter, drawings, 4, c.pooled ? &testWorkPool() : nullptr);
      else
        for (const auto& drawing : drawings) drawing(painter);
      return picture;
    };
    const QImage inTurn = painted(false);
    ovals.threads.clear();
    const QImage layered = painted(true);
    EXPECT_EQ(ovals.threads.size(), c.layered ? 4 : 1);
    if (!c.layered) {
      EXPECT_EQ(layered, inTurn);
      continue;
    }
    int largest = 0, differing = 0;
    for (int y = 0; y < inTurn.height(); ++y)
      for (int x = 0; x < inTurn.width(); ++x) {
        const QRgb a = inTurn.pixel(x, y), b = layered.pixel(x, y);
        const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
        largest = std::max(largest, difference);
        differing += difference > 0;
      }
    EXPECT_LE(largest, 2) << differing << " pixels differ";
    EXPECT_LT(differing, inTurn.width() * inTurn.height() / 10) << "rounding, where the ovals overlap";
  }
}

}  // namespace
