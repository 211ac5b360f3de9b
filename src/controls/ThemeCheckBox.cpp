#include "controls/ThemeCheckBox.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "controls/BoundaryStyle.h"
#include "controls/TextContrast.h"

void ThemeCheckBox::paintEvent(QPaintEvent* event) {
  const QColor wanted = TextContrast::readable(T7NGUI::SmartBlack(), T7NGUI::themeColor(T7NGUI::SmartWhite()),
                                               isEnabled(), QFontInfo(font()).pixelSize(), font().bold());
  // Only a change of appearance changes the palette, so the repaint it asks for finds it settled.
  if (palette().color(QPalette::WindowText) != wanted) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, wanted);
    setPalette(colours);
  }
  QCheckBox::paintEvent(event);
  // The box's own outline is the platform's, too faint on a dark page: one that reads against
  // the page is drawn over it.
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  QPainter painter(this);
  const QRectF edge = BoundaryStyle::pixelCentresIn(painter, QRectF(box));
  if (edge.isEmpty()) return;
  painter.setPen(QPen(TextContrast::boundary(), 0));  // one screen pixel at any scale
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(edge);
}
