/*
 * Draws an a/b colour plane with a tolerance contour centred on its target and the samples around
 * it. setPatch takes the contour and target from the first patch and keeps the whole list as
 * samples. Painting then works from that state: buildCache prepares the background and the margin,
 * scale turns the margin and contour into pixels per unit, and paint lays the guide line, contour,
 * samples and frame over the picture. Without a usable contour only the background and frame
 * appear.
 */
#include "controls/CHGraphMulti.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/ResultPictures.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NGUI.h"
#include "controls/GraphPictures.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Appearance.h"
#include "platform/Errors.h"

namespace {

constexpr double kGradientBorder = 66;  // pixels of abgradient around its plotted area
// The full arc of a corner: buildCache halves it, since addRoundedRect takes radii, so 40 gives a
// radius of 20.
constexpr double kCornerArc = 40;
// The guide line towards neutral grey is cut at this distance: the control clips it anyway, and
// the raster engine is spared coordinates far beyond any screen.
constexpr double kLongestGuide = 10000;

}  // namespace

CHGraphMulti::CHGraphMulti(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

// Everything is cleared before the contour is asked for, so each early return leaves an empty
// graph and not a mix of old and new patches. The samples are stored only once there is a contour
// to compare them with.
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
  // Asked once, at the first show, so SetIsSmall must be in place by then; without it the large
  // markers are used.
  runHandler("CHGraphMulti opening", [&] { isSmall = SetIsSmall && SetIsSmall(); });
}

// Pixels per a/b unit. R is the contour's largest distance from the target along either axis, and
// the factor 1.5 lets it fill two thirds of the plotted half width. With width 400, margin 50 and
// R 5, k is 300 / 15 = 20: the contour reaches 100 of the 150 pixels available.
std::optional<double> CHGraphMulti::scale(double width) const {
  if (!Oval || !Centroid) return std::nullopt;
  double R = 0;
  for (const QPointF& point : Oval->Points)
    R = std::max({R, std::abs(point.x() - Centroid->x()), std::abs(point.y() - Centroid->y())});
  const double k = (width - 2 * margin) / (R * 2 * 1.5);
  // A contour without extent makes R zero and the quotient infinite or undefined, and a control
  // narrower than its two margins makes it negative; each gives no scale.
  if (!(R > 0) || !std::isfinite(k) || !(k > 0)) return std::nullopt;
  return k;
}

void CHGraphMulti::buildCache(double ratio) {
  wid = width();
  hid = height();
  // Emptied first, so when no picture can be made paint finds a null cache, draws the frame alone
  // and tries again next time.
  cache = QImage();
  const QImage plane = GraphPictures::fullSize(abgradient());
  if (plane.isNull() || wid < 1 || hid < 1) return;
  margin = kGradientBorder * std::min(wid / plane.width(), hid / plane.height());
  // The image holds device pixels while painting uses the control's units: at ratio 2, a control
  // 300 wide gets an image 600 wide.
  QImage picture(QSize(int(wid * ratio), int(hid * ratio)), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  {
    // The block ends this painter before keepOnly works on the picture.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0, 0, wid, hid), plane);
  }
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(1, 1, wid - 2, hid - 2), kCornerArc / 2, kCornerArc / 2);
  GraphicsEffects::keepOnly(picture, rounded);
  cache = picture;
}

void CHGraphMulti::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("CHGraphMulti paint", [&] { paint(painter); });
}

void CHGraphMulti::paint(QPainter& painter) {
  Graphics g(painter);
  const double W = width(), H = height();
  const auto frame = [&] {
    g.setColor(T7NGUI::SmartBlack());
    g.setPenSize(2);
    g.drawRoundRect(1, 1, W - 2, H - 2, kCornerArc, kCornerArc);
  };

  const double ratio = devicePixelRatioF();
  if (cache.isNull() || W != wid || H != hid || cache.devicePixelRatio() != ratio) buildCache(ratio);
  if (cache.isNull()) return frame();
  painter.drawImage(QRectF(0, 0, W, H), cache);

  // Must follow buildCache, which sets the margin that scale reads.
  const std::optional<double> k = scale(W);
  if (!patchDef || !Std || !Oval || Oval->Points.isEmpty() || !k) return frame();
  double Ea = 0, Eb = 0;
  for (const QPointF& point : Oval->Points) {
    Ea = std::max(Ea, std::abs(point.x() - Centroid->x()));
    Eb = std::max(Eb, std::abs(point.y() - Centroid->y()));
  }
  // The target lands in the centre, and b is subtracted because screen y grows downwards. With k
  // 20, a 400 by 400 control and the target at (2, 3), the colour (4, 4) is drawn at (240, 180).
  const auto plotted = [&](double a, double b) {
    return QPointF(W / 2 + (a - Centroid->x()) * *k, H / 2 - (b - Centroid->y()) * *k);
  };

  QPainterPath outline;
  outline.moveTo(plotted(Oval->Points.first().x(), Oval->Points.first().y()));
  for (const QPointF& point : Oval->Points) outline.lineTo(plotted(point.x(), point.y()));
  outline.closeSubpath();

  QPointF neutral = plotted(0, 0) - QPointF(W / 2, H / 2);
  // Shortening both parts by one factor keeps the direction: a length of 25000 is multiplied by
  // 0.4.
  if (const double length = std::hypot(neutral.x(), neutral.y()); length > kLongestGuide)
    neutral *= kLongestGuide / length;
  g.setColor(T7NGUI::allWhite());
  g.setPenSize(3);
  g.drawLine(W / 2 - 1, H / 2 - 1, W / 2 + neutral.x() - 1, H / 2 + neutral.y() - 1);

  painter.setPen(QPen(T7NCM::DEResultToColor(T7NCM::DEResults::Pass, false), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);

  g.setPenSize(2);
  for (const auto& patch : sample) {
    const auto lab = patch ? patch->getSampleLab() : nullptr;
    if (!lab) continue;
    const double da = T7NCM::Deltaa(lab, Std), db = T7NCM::Deltab(lab, Std);
    if (std::abs(da) > Ea || std::abs(db) > Eb) {
      // Only the direction matters for a sample outside: its hue seen from the target, at chroma
      // 1, gives a unit vector that is stretched to the rim. A difference of (3, 4) gives (0.6,
      // 0.8); with r 150 in a 400 by 400 control the rim point is (290, 80).
      const auto direction = std::make_shared<CMLab>(50, lab->a() - Centroid->x(), lab->b() - Centroid->y(),
                                                     QStringLiteral("D50"), QStringLiteral("2"));
      const auto unit = T7NCM::LCH2Lab(50, 1, T7NCM::Hue(direction));
      const double r = W / 2 - margin;
      const QPointF rim(W / 2 + r * unit->a(), H / 2 - r * unit->b());
      g.setColor(T7NGUI::ColorFail());
      g.drawLine(W / 2, H / 2, rim.x(), rim.y());
      const QIcon marker = Appearance::isDarkMode() ? colorbarredXddown1x() : colorbarredXldown1x();
      const double side = isSmall ? 20 : 50;
      painter.save();
      painter.translate(rim);
      // Hue runs counterclockwise and Qt's rotation clockwise, hence the minus. At hue 0 the
      // marker turns by -90 degrees, so its lower edge faces outwards, to the right.
      painter.rotate(-(T7NCM::Hue(unit) + 90));
      marker.paint(&painter, QRectF(-side / 2, -side / 2, side, side).toRect());
      painter.restore();
    } else {
      const QPointF at = plotted(lab->a(), lab->b());
      const double d = isSmall ? 10 : 24;
      g.setColor(T7NCM::DEResultToColor(patch->Result, false));
      g.fillOval(at.x() - d / 2, at.y() - d / 2, d, d);
      g.setColor(T7NCM::DEResultToColor(patch->Result, true));
      g.drawOval(at.x() - d / 2, at.y() - d / 2, d, d);
    }
  }
  // Drawn last, so guide lines and markers do not cover it.
  frame();
}
