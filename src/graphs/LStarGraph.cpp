/*
 * Paints a lightness scale for two widgets: the base class does all the drawing and asks its
 * subclass at each paint for the gradient, the label shift, the reference and the samples. The
 * owner of a single graph assigns its colours and then calls ping, while setup does both for the
 * multi graph. Each subclass shares one static gradient among its instances, so paint must set the
 * end points again for the size of the widget at hand.
 */
#include "graphs/LStarGraph.h"

#include <QPainter>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

constexpr double kBand = 30;      // the label bands above and below the bar
constexpr double kHalfBar = 15;   // the bar is 30 wide with half circles of radius 15 at its ends
constexpr double kDisc = 15;

}  // namespace

std::optional<QLinearGradient> LStarGraph::linBrush;
std::optional<QLinearGradient> LStarGraphMulti::linBrush;

LStarScale::LStarScale(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
}

// The 45 is the band of 30 plus the end radius of 15, so the scale runs between the centres of the
// half circles: at height 490, L* 100 lies at 45, L* 50 at 245 and L* 0 at 445.
double LStarScale::yOf(double lightness, double height) { return (height - 45) - lightness * (height - 90) / 100; }

QLinearGradient LStarScale::newBrush() {
  QLinearGradient gradient;
  gradient.setColorAt(0.05, QColor(255, 255, 255));
  gradient.setColorAt(1.0, QColor(40, 40, 40));
  return gradient;
}

void LStarScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("L* graph paint", [&] { paint(painter); });
}

void LStarScale::paint(QPainter& painter) {
  QLinearGradient& gradient = brush();
  Graphics g(painter);
  const double W = width(), H = height();
  const double cx = W / 2;
  const QColor ink = T7NGUI::themeColor(T7NGUI::SmartBlack());
  g.setColor(ink);
  const QFont font = Fonts::font(QStringLiteral("Arial"), 14);
  g.setFont(font);
  const QFontMetricsF metrics = g.metrics();
  const auto centredLabel = [&](const QString& text, double baseline) {
    g.drawText(text, cx - metrics.horizontalAdvance(text) / 2, baseline);
  };
  // Centres the text in its band: half of the spare height above it, then the ascent down to the
  // baseline.
  const double inBand = metrics.ascent() + (kBand - metrics.height()) / 2;
  centredLabel(QStringLiteral("L* = 100"), inBand + labelShift());
  centredLabel(QStringLiteral("L* = 0"), H - kBand + inBand - labelShift());

  // The run is taken from the bar's top-left corner, so the shading spans the bar end to end.
  const QRectF bar(cx - kHalfBar, kBand, 2 * kHalfBar, H - 2 * kBand);
  gradient.setStart(bar.left() + 15, bar.top());
  gradient.setFinalStop(bar.left() + 15, bar.top() + H - 60);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawRoundedRect(bar, kHalfBar, kHalfBar);

  const auto sideLabel = [&](const QString& text, double x, double degrees) {
    // The shift and turn must be undone afterwards, since the marks below use the widget's own
    // coordinates.
    painter.save();
    painter.translate(x, H / 2);
    painter.rotate(degrees);
    painter.setPen(ink);
    painter.drawText(QPointF(-metrics.horizontalAdvance(text) / 2, 0), text);
    painter.restore();
  };
  sideLabel(Translations::kReference(), cx - 40, -90);
  sideLabel(Translations::kSample(), cx + 40, 90);

  g.setPenSize(1);
  // The middle of the widget is L* 50, as yOf places it.
  g.drawLine(cx - kHalfBar, H / 2, std::floor(cx + kHalfBar) - 1, H / 2);

  // A mark: the tick from `tickFrom` to the bar's edge and the disc beside it.
  const auto mark = [&](const std::shared_ptr<CMLab>& lab, double tickFrom, double tickTo, double discLeft) {
    const double y = yOf(lab->L(), H);
    // A lightness that is not finite has no place on the scale; its mark is skipped and the others
    // are still drawn.
    if (!std::isfinite(y)) return;
    g.setPenSize(2);
    g.setColor(ink);
    g.drawLine(tickFrom, y, tickTo, y);
    g.setPenSize(1);
    g.setColor(T7NCM::ScreenSimulation(lab));
    g.fillOval(discLeft, y - kDisc / 2, kDisc, kDisc);
    g.setColor(ink);
    g.drawOval(discLeft, y - kDisc / 2, kDisc, kDisc);
  };
  // The reference disc fills the bar's left half and the samples' discs its right half, so equal
  // colours sit side by side instead of hiding each other.
  if (const auto ref = reference()) mark(ref, cx - 30, cx - kHalfBar, cx - kHalfBar);
  for (const auto& sample : samples())
    if (sample) mark(sample, cx + 30, cx + kHalfBar, cx);

  g.setPenSize(1);
  g.setColor(ink);
  g.drawRoundRect(bar.x(), bar.y(), bar.width(), bar.height(), 2 * kHalfBar, 2 * kHalfBar);
}

QLinearGradient& LStarGraph::brush() {
  if (!linBrush) linBrush = newBrush();
  return *linBrush;
}

QList<std::shared_ptr<CMLab>> LStarGraph::samples() const {
  if (!Sample) return {};
  return {Sample};
}

QLinearGradient& LStarGraphMulti::brush() {
  if (!linBrush) linBrush = newBrush();
  return *linBrush;
}

void LStarGraphMulti::setup(const QList<std::shared_ptr<ColorBarPatchDefinition>>& patches) {
  Reference = nullptr;
  Sample.clear();
  // Asked for ahead of the early return, so a setup that ends empty also wipes the old marks. The
  // paint comes only after this method has returned and so sees the finished lists.
  ping();
  if (!patches.isEmpty() && (!patches.first() || !patches.first()->hasReference())) return;
  for (qsizetype i = 0; i < patches.size(); ++i) {
    const auto& patch = patches[i];
    if (!patch) continue;
    if (i == 0) {
      const auto reference = patch->ReferenceLab();
      if (!reference) continue;
      Reference = reference;
    }
    if (const auto sample = patch->getSampleLab()) Sample << sample;
  }
}
