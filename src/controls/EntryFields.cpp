// The CMYK and Lab entry fields: both validate typed text only on confirmation or focus loss.
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/CMYKField.h"
#include "controls/ConfirmationKey.h"
#include "controls/KeyKeeping.h"
#include "controls/LabField.h"
#include "controls/ValidatedField.h"

// Group separators are refused: these values never reach a thousand, and a locale that groups
// with the other separator would read "2.500" (German) or "2,500" (English) as 2500 where "2.5"
// and "2,5" are both a tenth. The other separator is what a number keypad or a copied value gives.
std::optional<double> ValidatedField::readNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
  bool ok = false;
  double number = locale.toDouble(trimmed, &ok);
  if (!ok) number = QLocale::c().toDouble(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
  if (!ok || std::isnan(number)) return std::nullopt;
  return number;
}

void ValidatedField::keyPressEvent(QKeyEvent* event) {
  if (isConfirmationKey(event))
    doValidate();
  else
    QLineEdit::keyPressEvent(event);
  keepKey(this, event);
}

// A context menu opened on the field takes the focus for a moment, but the user has not left
// the field: the text is validated once the user really moves on.
void ValidatedField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason) doValidate();
}

void CMYKField::setValue(int value) {
  if (value == mvalue) return;
  mvalue = value;
  setText(QString::number(value));
  emit ValueChanged();
}

std::optional<int> CMYKField::readPercentage(const QString& text) {
  QString number = text.trimmed();
  if (number.endsWith(QLatin1Char('%'))) number.chop(1);
  const std::optional<double> read = readNumber(number);
  if (!read) return std::nullopt;
  const double rounded = std::round(*read);
  if (!(rounded >= 0 && rounded <= 100)) return std::nullopt;  // an infinity too
  return static_cast<int>(rounded);
}

// A refused text is named while it is still on show, so that the owner's message and the field
// agree; then the field shows the value the build keeps.
void CMYKField::doValidate() {
  const QString trimmed = text().trimmed();
  const std::optional<int> percentage = trimmed.isEmpty() ? 0 : readPercentage(trimmed);
  if (percentage) {
    setValue(*percentage);
  } else {
    emit Refused(trimmed);
    setText(QString::number(mvalue));
  }
  emit ValueChanged();
}

void LabField::setValue(double value) {
  if (value == mvalue) return;
  mvalue = value;
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  setText(locale.toString(value, 'g', QLocale::FloatingPointShortest));
  emit ValueChanged();
}

void LabField::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  isLuminance = Luminance ? Luminance() : false;
}

double LabField::typedValue() const {
  const QString trimmed = text().trimmed();
  if (trimmed.isEmpty()) return isLuminance ? 100 : 0;
  return readNumber(trimmed).value_or(0);
}

void LabField::doValidate() {
  const double typed = typedValue();
  setValue(isLuminance ? std::clamp(typed, 0.0, 100.0) : std::clamp(typed, -128.0, 128.0));
  emit ValueChanged();
}
