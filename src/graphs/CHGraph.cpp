#include "graphs/CHGraph.h"

#include <QPainter>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "graphs/ABPlaneMarks.h"
#include "graphs/GraphPictures.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"

QImage CHGraph::LCHImage;

CHGraph::CHGraph(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void CHGraph::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& def) {
  patchDef = def;
  Std = nullptr;
  sample = nullptr;
  Oval = nullptr;
  Centroid.reset();
  update();
  if (!def) return;
  try {
    Oval = def->Oval();
  } catch (const RuntimeException&) {
    Oval = nullptr;  // no tolerance set to build the contour with: nothing to centre on
  }
  if (!Oval) return;
  sample = Oval->Sample;
  Std = Oval->Target;
  if (Std) Centroid = QPointF(Std->a(), Std->b());
}

void CHGraph::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  runHandler("CHGraph opening", [&] { isSmall = SetIsSmall && SetIsSmall(); });
}

void CHGraph::BuildLCHImage() {
  const QImage asset = GraphPictures::fullSize(graph_gradient());
  if (asset.isNull()) return;
  QImage picture = asset.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const double W = picture.width(), H = picture.height();
  {
    QPainter painter(&picture);
    Graphics g(painter);
    const double p = 2;
    g.setColor(QColor(50, 50, 50));
    g.setPenSize(p);
    g.drawLine(W / 2 - p / 2, 0.03 * H, W / 2 - p / 2, H - 0.03 * H - p);
    g.drawLine(0.03 * W, H / 2 - p / 2, W - 0.03 * W - p, H / 2 - p / 2);
    // Three overlapping veils lighten the picture towards the centre, where the contour lies.
    g.setColor(QColor(255, 255, 255, 255 - 225));
    for (const double f : {0.03, 0.13, 0.26}) {
      const double m = f * W;
      g.fillOval(m, m, W - 2 * m, W - 2 * m);
    }
  }
  LCHImage = picture;
}

void CHGraph::buildCache(double ratio) {
  wid = width();
  hid = height();
  cache = QImage();
  if (LCHImage.isNull()) BuildLCHImage();
  if (LCHImage.isNull() || wid < 1 || hid < 1) return;
  // The picture covers the control and is centred; what falls outside is cut off.
  const double s = std::max(wid / LCHImage.width(), hid / LCHImage.height());
  margin = ABPlaneMarks::kGradientBorder * s;
  const QSizeF shown(LCHImage.width() * s, LCHImage.height() * s);
  cache = ABPlaneMarks::roundedBackground(QSizeF(wid, hid), ratio, [&](QPainter& painter) {
    painter.drawImage(QRectF(QPointF(wid / 2 - shown.width() / 2, hid / 2 - shown.height() / 2), shown), LCHImage);
  });
}

void CHGraph::DrawABAxis(Graphics& g) {
  const double W = width(), H = height();
  const double size = 0.07 * std::max(W, H);
  // Black in the dark appearance too: they stand on the light picture.
  g.setColor(QColor(0, 0, 0));
  g.setFont(Fonts::font(QStringLiteral("Arial Bold"), size));
  g.drawText(QStringLiteral(" +b"), W / 2, 10 + size);
  g.drawText(QStringLiteral(" -b"), W / 2, H - 10);
  g.drawText(QStringLiteral("-a"), 10, H / 2 + size);
  g.drawText(QStringLiteral("+a"), W - (g.metrics().horizontalAdvance(QStringLiteral("+a")) + 10), H / 2 + size);
}

void CHGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("CHGraph paint", [&] { paint(painter); });
}

void CHGraph::paint(QPainter& painter) {
  Graphics g(painter);
  const double W = width(), H = height();
  const double ratio = devicePixelRatioF();
  if (cache.isNull() || W != wid || H != hid || cache.devicePixelRatio() != ratio) buildCache(ratio);
  if (cache.isNull()) return ABPlaneMarks::drawFrame(painter, W, H);
  const double size = std::min(W, H);
  painter.drawImage(QRectF(0, 0, W, H), cache);
  DrawABAxis(g);

  if (!patchDef || !Std || !Oval || Oval->Points.isEmpty()) return ABPlaneMarks::drawFrame(painter, W, H);
  const ABPlaneMarks::Extent extent = ABPlaneMarks::extentOf(Oval->Points, *Centroid);
  const std::optional<double> k = ABPlaneMarks::scale(size, margin, extent);
  if (!k) return ABPlaneMarks::drawFrame(painter, W, H);
  const auto plotted = [&](QPointF ab) {
    return QPointF(W / 2 + (ab.x() - Centroid->x()) * *k, H / 2 - (ab.y() - Centroid->y()) * *k);
  };
  ABPlaneMarks::drawContour(painter, Oval->Points, plotted);

  const double da = sample ? std::abs(T7NCM::Deltaa(sample, Std)) : NAN;
  const double db = sample ? std::abs(T7NCM::Deltab(sample, Std)) : NAN;
  if (std::isfinite(da) && std::isfinite(db)) {  // a sample that is not a number has no place
    if (da > extent.a || db > extent.b) {
      // The rim on the shorter side, so that a marker stays on a control that is not square.
      ABPlaneMarks::drawBeyond(painter, QPointF(W / 2, H / 2), std::max(0.0, size / 2 - margin),
                               sample->a() - Centroid->x(), sample->b() - Centroid->y(), isSmall ? 20 : 50);
    } else {
      ABPlaneMarks::drawDisc(painter, plotted(QPointF(sample->a(), sample->b())), isSmall ? 10 : 24, patchDef->Result);
    }
  }
  ABPlaneMarks::drawFrame(painter, W, H);
}
