#include "graphs/CHGraph.h"

#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/TextContrast.h"
#include "graphs/GraphPictures.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"

QImage CHGraph::LCHImage;

namespace {

// The mean colour of the opaque part of `picture` under `box`, given in the picture's logical
// units; white where there is none.
QColor averageColour(const QImage& picture, const QRectF& box) {
  const double ratio = picture.devicePixelRatio();
  const QRect area = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect() & picture.rect();
  double red = 0, green = 0, blue = 0, weight = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      red += pixel.redF() * pixel.alphaF();
      green += pixel.greenF() * pixel.alphaF();
      blue += pixel.blueF() * pixel.alphaF();
      weight += pixel.alphaF();
    }
  }
  if (weight <= 0) return QColor(Qt::white);
  return QColor::fromRgbF(red / weight, green / weight, blue / weight);
}

}  // namespace

CHGraph::CHGraph(QWidget* parent) : ABPlane(parent) {}

// A drawing under way reads this graph's members and the plane's; it ends before either goes.
CHGraph::~CHGraph() { mAhead.forget(); }

void CHGraph::paintAhead(const QImage& window, const QColor& ground) {
  if (LCHImage.isNull()) BuildLCHImage();  // the picture is shared by every graph
  if (LCHImage.isNull()) return;
  mAhead.start(window, ground, [this](QPainter& painter) {
    if (marksBeyond()) return false;
    paint(painter);
    return true;
  });
}

void CHGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!mAhead.lay(painter)) paintReporting(painter);
}

void CHGraph::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& def) {
  mAhead.forget();
  sample = takeContour(def) ? Oval->Sample : nullptr;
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

bool CHGraph::paintBackground(QPainter& painter, const QSizeF& size) {
  if (LCHImage.isNull()) BuildLCHImage();
  if (LCHImage.isNull()) return false;
  // The picture covers the control and is centred; what falls outside is cut off.
  const double s = std::max(size.width() / LCHImage.width(), size.height() / LCHImage.height());
  margin = kGradientBorder * s;
  const QSizeF shown(LCHImage.width() * s, LCHImage.height() * s);
  const QPointF topLeft(size.width() / 2 - shown.width() / 2, size.height() / 2 - shown.height() / 2);
  painter.drawImage(QRectF(topLeft, shown), LCHImage);
  return true;
}

double CHGraph::plotSpan() const { return std::min(width(), height()); }

QList<ABPlane::Sample> CHGraph::samples() const {
  if (!sample || !patchDef) return {};
  return {{sample, patchDef->Result}};
}

void CHGraph::drawOverBackground(QPainter& painter) const { DrawABAxis(painter); }

void CHGraph::DrawABAxis(QPainter& painter) const {
  Graphics g(painter);
  const double W = width(), H = height();
  const double size = 0.07 * std::max(W, H);
  g.setFont(Fonts::font(QStringLiteral("Arial Bold"), size));
  // Each label stands on the picture's darkened rim: black or white, whichever reads there.
  const auto label = [&](AxisLabel& kept, const QString& text, double x, double baseline) {
    const QFontMetricsF metrics = g.metrics();
    const QRectF box(x, baseline - metrics.ascent(), metrics.horizontalAdvance(text), metrics.height());
    if (kept.background != cache.cacheKey() || kept.box != box)
      kept = {cache.cacheKey(), box, TextContrast::onPatch(averageColour(cache, box))};
    g.setColor(kept.colour);
    g.drawText(text, x, baseline);
  };
  label(mAxisLabels[0], QStringLiteral(" +b"), W / 2, 10 + size);
  label(mAxisLabels[1], QStringLiteral(" -b"), W / 2, H - 10);
  label(mAxisLabels[2], QStringLiteral("-a"), 10, H / 2 + size);
  label(mAxisLabels[3], QStringLiteral("+a"), W - (g.metrics().horizontalAdvance(QStringLiteral("+a")) + 10), H / 2 + size);
}
