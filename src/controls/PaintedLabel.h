#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>

#include "colour/T7NGUI.h"

// One text of a result panel at a label's place of the panel's layout. The panels draw these
// themselves rather than showing label widgets, so that the same texts go on screen and into
// the report picture.
struct PaintedLabel {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  QString face;  // a face of the layouts, such as "Arial Bold"
  double size = 0;
  Qt::Alignment alignment = Qt::AlignLeft;  // AlignHCenter and AlignRight; anything else is left
  QString Text;
  // A theme group follows a later change of appearance; a group of one colour does not.
  std::shared_ptr<const T7NGUI::ColorGroup> TextColor = std::make_shared<T7NGUI::ColorGroup>(QColor(0, 0, 0));
};

namespace PaintedLabels {

// What a value without a number reads.
inline const QString kNoValue = QStringLiteral("N/A");

// A text colour of one colour in both appearances: it stays whatever the appearance becomes.
inline std::shared_ptr<const T7NGUI::ColorGroup> fixedColour(const QColor& colour) {
  return std::make_shared<T7NGUI::ColorGroup>(colour);
}

// The panel's card on screen: a rounded rectangle with corner arcs of 10 in `fill`, outlined
// in SmartBlack with a pen of 1, and the labels on it, each in its colour where that reads on the
// fill and in the nearest one that does where it does not.
void paintCard(QPainter& painter, const QRectF& card, const std::shared_ptr<const T7NGUI::ColorGroup>& fill,
               const QList<const PaintedLabel*>& labels);

// One label on screen: the ascent of its text centred in its box, at a whole-pixel x.
void drawLabel(QPainter& painter, const PaintedLabel& label);

// The panel as a picture for reports: the card at the full `size` in `fill`, outlined in pure
// black with a pen of 2, and each text at the top of its box, placed without rounding, in the
// colours of the card on screen.
QImage toPicture(const QSize& size, const QColor& fill, const QList<const PaintedLabel*>& labels);

}  // namespace PaintedLabels
