#include "controls/ThemeCheckBox.h"

#include <QFontInfo>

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
}
