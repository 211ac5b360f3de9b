#include "graphs/CHGraphMulti.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "graphs/ABPlaneMarks.h"
#include "graphs/GraphPictures.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"

namespace {

// The guide line towards neutral grey is cut at this distance: the control clips it anyway, and
// the raster engine is spared coordinates far beyond any screen.
constexpr double kLongestGuide = 10000;

}  // namespace

CHGraphMulti::CHGraphMulti(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void CHGraphMulti::setPatch(const QList<std::shared_ptr<ColorBarPatchDefinition>>& patches) {
  patchDef = patches.isEmpty() ? nullptr : patches.first();
  Std = nullptr;
  sample.clear();
  Oval = nullptr;
  Centroid.reset();
  update();
  if (!patchDef) return;
  try {
    Oval = patchDef->Oval();
  } catch (const RuntimeException&) {
    Oval = nullptr;  // no tolerance set to build the contour with: nothing to centre on
  }
  if (!Oval) return;
  Std = Oval->Target;
  sample = patches;
  if (Std) Centroid = QPointF(Std->a(), Std->b());
}

void CHGraphMulti::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  runHandler("CHGraphMulti opening", [&] { isSmall = SetIsSmall && SetIsSmall(); });
}

std::optional<double> CHGraphMulti::scale(double width) const {
  if (!Oval || !Centroid) return std::nullopt;
  return ABPlaneMarks::scale(width, margin, ABPlaneMarks::extentOf(Oval->Points, *Centroid));
}

void CHGraphMulti::buildCache(double ratio) {
  wid = width();
  hid = height();
  cache = QImage();
  const QImage plane = GraphPictures::fullSize(abgradient());
  if (plane.isNull() || wid < 1 || hid < 1) return;
  margin = ABPlaneMarks::kGradientBorder * std::min(wid / plane.width(), hid / plane.height());
  cache = ABPlaneMarks::roundedBackground(QSizeF(wid, hid), ratio,
                                          [&](QPainter& painter) { painter.drawImage(QRectF(0, 0, wid, hid), plane); });
}

void CHGraphMulti::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("CHGraphMulti paint", [&] { paint(painter); });
}

void CHGraphMulti::paint(QPainter& painter) {
  Graphics g(painter);
  const double W = width(), H = height();
  const double ratio = devicePixelRatioF();
  if (cache.isNull() || W != wid || H != hid || cache.devicePixelRatio() != ratio) buildCache(ratio);
  if (cache.isNull()) return ABPlaneMarks::drawFrame(painter, W, H);
  painter.drawImage(QRectF(0, 0, W, H), cache);

  const std::optional<double> k = scale(W);
  if (!patchDef || !Std || !Oval || Oval->Points.isEmpty() || !k) return ABPlaneMarks::drawFrame(painter, W, H);
  const ABPlaneMarks::Extent extent = ABPlaneMarks::extentOf(Oval->Points, *Centroid);
  const auto plotted = [&](QPointF ab) {
    return QPointF(W / 2 + (ab.x() - Centroid->x()) * *k, H / 2 - (ab.y() - Centroid->y()) * *k);
  };

  QPointF neutral = plotted(QPointF(0, 0)) - QPointF(W / 2, H / 2);
  if (const double length = std::hypot(neutral.x(), neutral.y()); length > kLongestGuide)
    neutral *= kLongestGuide / length;
  g.setColor(T7NGUI::allWhite());
  g.setPenSize(3);
  g.drawLine(W / 2 - 1, H / 2 - 1, W / 2 + neutral.x() - 1, H / 2 + neutral.y() - 1);

  ABPlaneMarks::drawContour(painter, Oval->Points, plotted);

  for (const auto& patch : sample) {
    const auto lab = patch ? patch->getSampleLab() : nullptr;
    if (!lab) continue;
    const double da = T7NCM::Deltaa(lab, Std), db = T7NCM::Deltab(lab, Std);
    if (std::abs(da) > extent.a || std::abs(db) > extent.b) {
      ABPlaneMarks::drawBeyond(painter, QPointF(W / 2, H / 2), W / 2 - margin, lab->a() - Centroid->x(),
                               lab->b() - Centroid->y(), isSmall ? 20 : 50);
    } else {
      ABPlaneMarks::drawDisc(painter, plotted(QPointF(lab->a(), lab->b())), isSmall ? 10 : 24, patch->Result);
    }
  }
  ABPlaneMarks::drawFrame(painter, W, H);
}
