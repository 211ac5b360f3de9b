#include "controls/BoundaryStyle.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "controls/TextContrast.h"

BoundaryStyle::BoundaryStyle(QStyle* base) : QProxyStyle(base) {}

void BoundaryStyle::install() {
  if (qobject_cast<BoundaryStyle*>(QApplication::style())) return;
  QStyle* platform = QStyleFactory::create(QApplication::style()->name());
  QApplication::setStyle(new BoundaryStyle(platform));
}

QColor BoundaryStyle::outlineColour(const QPalette& palette) {
  return outlineColour(QList<QColor>{palette.color(QPalette::Window), palette.color(QPalette::Base)});
}

QColor BoundaryStyle::outlineColour(const QList<QColor>& around) {
  // From the lightest to the darkest, whatever order the colours were found in, so that the same
  // colours always give the same outline.
  QList<QColor> sorted = around;
  std::sort(sorted.begin(), sorted.end(), [](const QColor& a, const QColor& b) {
    return TextContrast::ratio(a, Qt::black) > TextContrast::ratio(b, Qt::black) ||
           (TextContrast::ratio(a, Qt::black) == TextContrast::ratio(b, Qt::black) && a.rgba() < b.rgba());
  });
  QColor colour = TextContrast::boundary();
  // Until no colour moves it, so that a colour moved for a later one is checked against the
  // earlier ones again.
  for (int pass = 0; pass < 4; ++pass) {
    bool moved = false;
    for (const QColor& each : sorted)
      if (TextContrast::ratio(colour, each) < TextContrast::kBoundary) {
        colour = TextContrast::readable(colour, each, TextContrast::kBoundary);
        moved = true;
      }
    if (!moved) break;
  }
  return colour;
}

QRectF BoundaryStyle::pixelCentresIn(const QPainter& painter, const QRectF& area) {
  // The whole screen pixels inside the area, their centres taken back to the painter's units: a
  // line through them lies on one row of pixels at any scale, where the area's own edge (7.5 at
  // 0.75) would fall between two, or outside the widget's part of the screen.
  const QTransform& toDevice = painter.deviceTransform();
  const QRectF onScreen = toDevice.mapRect(area);
  const double left = std::ceil(onScreen.left() - 1e-6), top = std::ceil(onScreen.top() - 1e-6);
  const double right = std::floor(onScreen.right() + 1e-6) - 1, bottom = std::floor(onScreen.bottom() + 1e-6) - 1;
  if (right - left < 2 || bottom - top < 2 || !toDevice.isInvertible()) return {};
  return toDevice.inverted().mapRect(QRectF(left + 0.5, top + 0.5, right - left, bottom - top));
}

void BoundaryStyle::outline(QPainter* painter, const QRectF& area, const QColor& colour) {
  const QRectF centres = pixelCentresIn(*painter, area);
  if (centres.isEmpty()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(colour, 0));  // cosmetic: one pixel of the screen at any scale
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(centres);
  painter->restore();
}

QList<QColor> BoundaryStyle::partColours(const QStyleOptionSlider& bar, SubControl part, const QWidget* widget) const {
  // The platform's part alone, drawn on a bar of the same size: the colours of its fill and its
  // edges, each on a twentieth of its pixels or more, and not those of an arrow drawn on it.
  QStyleOptionSlider alone = bar;
  alone.rect = QRect(QPoint(0, 0), bar.rect.size());
  alone.subControls = part;
  alone.activeSubControls = SC_None;
  QImage picture(alone.rect.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(bar.palette.color(QPalette::Window));
  {
    QPainter onPicture(&picture);
    baseStyle()->drawComplexControl(CC_ScrollBar, &alone, &onPicture, widget);
  }
  const QRect area = baseStyle()->subControlRect(CC_ScrollBar, &alone, part, widget) & picture.rect();
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y)];
  QList<QColor> colours;
  for (auto each = counts.cbegin(); each != counts.cend(); ++each)
    if (each.value() * 20 >= area.width() * area.height()) colours << QColor::fromRgba(each.key());
  return colours;
}

void BoundaryStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element == PE_IndicatorCheckBox) outline(painter, option->rect, outlineColour(option->palette));
}

void BoundaryStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element == CE_ProgressBar) {
    // Over the whole bar, once its chunk is drawn: the chunk covers the groove's left edge.
    outline(painter, option->rect, outlineColour(option->palette));
  } else if (element == CE_PushButtonBevel) {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (button && !button->features.testFlag(QStyleOptionButton::Flat)) outline(painter, option->rect, outlineColour(option->palette));
  }
}

void BoundaryStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  switch (control) {
    case CC_ComboBox:
      if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && combo->frame)
        outline(painter, option->rect, outlineColour(option->palette));
      break;
    case CC_SpinBox:
      if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option); spin && spin->frame)
        outline(painter, option->rect, outlineColour(option->palette));
      break;
    case CC_Slider:
      outline(painter, subControlRect(control, option, SC_SliderHandle, widget), outlineColour(option->palette));
      break;
    case CC_ScrollBar:
      if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option); bar && bar->maximum > bar->minimum) {
        // The thumb is found against its track and, at the ends of the bar, its arrow buttons,
        // which the platform shades apart from the page.
        const QList<QColor> around =
            partColours(*bar, SC_ScrollBarGroove, widget) + partColours(*bar, SC_ScrollBarAddLine, widget);
        outline(painter, subControlRect(control, option, SC_ScrollBarSlider, widget), outlineColour(around));
      }
      break;
    default:
      break;
  }
}
