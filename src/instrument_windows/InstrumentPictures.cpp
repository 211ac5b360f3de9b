/*
 * Serves the pictures of battery and interface state and draws them, and the signal bars, at the
 * size wanted. The choice between light and dark variants goes through drawsDark. Sizes start from
 * an icon's narrowest rendition, which pictureSize takes as the natural size; drawPictureCentred
 * works out a rectangle from it and leaves the painting to drawPicture.
 */
#include "instrument_windows/InstrumentPictures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "instruments/VEXODevice.h"
#include "platform/Appearance.h"
#include "platform/Pictures.h"

namespace {

// Dark pictures unless the appearance is light; the other way round when inverted.
bool drawsDark(bool invert) { return Appearance::isDarkMode() != invert; }

// The paint device's size in the painter's own units.
QSizeF logicalSize(const QPaintDevice& device) {
  // A widget reports its size in logical units already, while a pixmap or an image reports pixels:
  // 400 pixels at ratio 2 give 200 units.
  const double ratio = device.devType() == QInternal::Widget ? 1.0 : device.devicePixelRatioF();
  return QSizeF(device.width(), device.height()) / ratio;
}

}  // namespace

ORVEL_KEPT_PICTURE(Black0, false)
ORVEL_KEPT_PICTURE(Black25, false)
ORVEL_KEPT_PICTURE(Black50, false)
ORVEL_KEPT_PICTURE(Black75, false)
ORVEL_KEPT_PICTURE(Black100, false)
ORVEL_KEPT_PICTURE(White0, false)
ORVEL_KEPT_PICTURE(White25, false)
ORVEL_KEPT_PICTURE(White50, false)
ORVEL_KEPT_PICTURE(White75, false)
ORVEL_KEPT_PICTURE(White100, false)
ORVEL_KEPT_PICTURE(WhitePlug, false)
ORVEL_KEPT_PICTURE(USBblack, false)
ORVEL_KEPT_PICTURE(USBwhite, false)
ORVEL_KEPT_PICTURE(icon_connecting_bluetooth_dark1x, true)
ORVEL_KEPT_PICTURE(icon_connecting_bluetooth_light1x, true)
ORVEL_KEPT_PICTURE(GenericCalibrationVexo, false)
ORVEL_KEPT_PICTURE(GenericCalibrationTile, false)

QSize pictureSize(const QIcon& picture) {
  const QList<QSize> sizes = picture.availableSizes();
  if (sizes.isEmpty()) return {};
  return *std::min_element(sizes.begin(), sizes.end(),
                           [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
}

void drawPicture(QPainter& g, const QIcon& picture, const QRectF& target) {
  if (picture.isNull() || target.isEmpty()) return;
  const double ratio = g.device() ? g.device()->devicePixelRatioF() : 1.0;
  // The largest rendition up to the pixels drawn; smaller ones are enlarged.
  const QPixmap pixmap = picture.pixmap((target.size() * ratio).toSize().expandedTo(pictureSize(picture)));
  g.save();
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  // The source rectangle is in the pixmap's own pixels, so the whole picture fills the target
  // whatever pixel ratio the pixmap carries.
  g.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
  g.restore();
}

void drawPictureCentred(QPainter& g, const QIcon& picture, const QSizeF& area) {
  const QSize size = pictureSize(picture);
  if (size.isEmpty()) return;
  // The smaller ratio keeps the whole picture inside: a 40 by 20 picture in a 28 by 28 area takes
  // min(0.7, 1.4) = 0.7 and is drawn 28 by 14, starting 7 units down.
  const double scale = std::min(area.width() / size.width(), area.height() / size.height());
  const QSizeF drawn = QSizeF(size) * scale;
  drawPicture(g, picture, QRectF(QPointF(area.width() / 2 - drawn.width() / 2, area.height() / 2 - drawn.height() / 2), drawn));
}

namespace VEXO {

QIcon BatteryIcon(double level, bool invert) {
  const bool dark = drawsDark(invert);
  // The limits are exclusive: exactly 0.85 gives the 75 picture and exactly 0.1 the empty one. The
  // plug has a single picture, so `invert` does not change it.
  if (level > 2.0) return WhitePlug();
  if (level > 0.85) return dark ? White100() : Black100();
  if (level > 0.65) return dark ? White75() : Black75();
  if (level > 0.45) return dark ? White50() : Black50();
  if (level > 0.1) return dark ? White25() : Black25();
  return dark ? White0() : Black0();
}

QIcon InterfaceIcon(InterfaceType type, bool invert) {
  const bool dark = drawsDark(invert);
  switch (type) {
    case InterfaceType::Bluetooth:
      // The suffix runs opposite to the flag: the light1x picture is the one for a dark
      // background.
      return dark ? icon_connecting_bluetooth_light1x() : icon_connecting_bluetooth_dark1x();
    case InterfaceType::USB: return dark ? USBwhite() : USBblack();
  }
  return {};
}

void PaintSignalStrength(QPainter* g, double strength, int margin, bool invert) {
  if (!g || !g->device()) return;
  // NaN fails every comparison and lights no bar.
  const int lit = strength >= -45 ? 4 : strength >= -60 ? 3 : strength >= -75 ? 2 : strength >= -90 ? 1 : 0;
  const bool dark = drawsDark(invert);
  const QColor litColour = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
  const QColor unlitColour = dark ? QColor(80, 80, 80) : QColor(200, 200, 200);
  const QColor outline = dark ? QColor(0, 0, 0) : QColor(255, 255, 255);

  const QSizeF size = logicalSize(*g->device());
  const double m = margin;
  // A fifth of the inner width per bar, with the first fifth left empty: 60 wide with a margin of
  // 5 gives w = 10 and bars starting at 15, 25, 35 and 45. Their lower edges line up 2 units above
  // the margin.
  const double w = (size.width() - 2 * m) / 5;
  g->save();
  g->setPen(QPen(outline, 0.5));
  for (int i = 1; i <= 4; ++i) {
    const double h = i * (size.height() - 2 * m) / 5;
    const QRectF bar(i * w + m, size.height() - 2 - m - h, w, h);
    g->fillRect(bar, i <= lit ? litColour : unlitColour);
    g->drawRect(bar);
  }
  g->restore();
}

}  // namespace VEXO
