/*
 * Turns an overall result and a patch into what a title bar shows: paintStatus draws with the
 * colours and word statusLook picks, while the cross, the swatch's first look and the title text
 * are independent helpers that keep no state between calls.
 */
#include "job_results/ResultTitleBar.h"

#include "colour/CMCMYK.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/RoundRectangle.h"
#include "controls/TextContrast.h"
#include "controls/ThemeLabel.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace ResultTitleBar {

StatusLook statusLook(T7NCM::DEResults status) {
  switch (status) {
    case T7NCM::DEResults::Pass: return {T7NGUI::ColorPass(), T7NGUI::ColorPassContrast(), Translations::kPass()};
    case T7NCM::DEResults::Fail: return {T7NGUI::ColorFail(), T7NGUI::ColorFailContrast(), Translations::kFail()};
    case T7NCM::DEResults::Caution:
      return {T7NGUI::ColorCaution(), T7NGUI::ColorCautionContrast(), Translations::kCaution()};
    // Every value without a case above reads N/A on dark grey.
    default: return {T7NGUI::SmartDarkGray(), T7NGUI::SmartWhite(), QStringLiteral("N/A")};
  }
}

void paintStatus(QPainter& painter, const QSize& size, T7NCM::DEResults status) {
  const StatusLook look = statusLook(status);
  Graphics g(painter);
  const double w = size.width();
  const double h = size.height();
  g.setColor(look.fill);
  g.fillRoundRect(0, 0, w, h, 10, 10);
  g.setPenSize(1);
  g.setColor(T7NGUI::SmartBlack());
  g.drawRoundRect(0, 0, w, h, 10, 10);

  // Both lines are small text.
  g.setColor(TextContrast::readable(look.text, T7NGUI::themeColor(look.fill), true, 11));
  g.setFont(Fonts::font(QStringLiteral("Arial"), 14));
  // Measured after the font is set, since centring needs the width in that font.
  g.drawText(look.word, w / 2 - g.metrics().horizontalAdvance(look.word) / 2, h / 2 - 4);
  g.setFont(Fonts::font(QStringLiteral("Arial Narrow"), 11));
  const QString hint = Translations::kClickToSeeReport();
  // On a canvas 40 high with a line height of 13, the word is drawn at y 16 and this hint at 13 +
  // 20 + 2 = 35.
  g.drawText(hint, w / 2 - g.metrics().horizontalAdvance(hint) / 2, g.metrics().height() + h / 2 + 2);
}

void drawCross(QPainter& painter, const QSize& size, const ThemeLabel& title) {
  Graphics g(painter);
  g.setColor(title.textColor());
  g.setPenSize(1);
  // The width sets the inset on both axes: at 40 by 40 it is 12, and the strokes run between 12
  // and 28.
  const double m = 0.3 * size.width();
  g.drawLine(m, m, size.width() - m, size.height() - m);
  g.drawLine(m, size.height() - m, size.width() - m, m);
}

void openSwatch(RoundRectangle& swatch) {
  swatch.BorderThickness = 1;
  swatch.BorderColor = T7NGUI::SmartBlack();
  swatch.FillColor = T7NGUI::SmartWhite();
  swatch.CornerSize = 10;
  // The look is assigned field by field, so one update after the last covers them all.
  swatch.update();
}

QString patchTitle(const ColorBarPatchDefinition& patch) {
  // A missing process value or a blank profile name leaves the title without brackets.
  if (!patch.ProcessValue || patch.ProcessValue->iccProfileName.trimmed().isEmpty()) return patch.Title;
  QString profile = patch.ProcessValue->iccProfileName.trimmed();
  // Each ending is tried once, in this order and in any letter case: "a.icm.icc" becomes "a", but
  // "a.icc.icm" becomes "a.icc".
  for (const QString& extension : {QStringLiteral(".icc"), QStringLiteral(".icm")})
    if (profile.endsWith(extension, Qt::CaseInsensitive)) profile.chop(extension.size());
  return patch.Title + QStringLiteral(" (") + profile + QLatin1Char(')');
}

}  // namespace ResultTitleBar
