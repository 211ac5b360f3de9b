// The nine tolerance fields and the Defaults button: a value is stored and saved when the typing
// ends, or at once when the program sets the text; the spot tolerance is also queued for the
// workspace.

#include <QLineEdit>
#include <QLocale>
#include <cmath>

#include "colour/T7NCMToleranceSet.h"
#include "settings/Configuration.h"
#include "storage/T7NApp.h"

const std::array<Configuration::ToleranceField, 9> Configuration::kToleranceFields = {{
    {&Configuration::TheToleranceSpot, &T7NCM::ToleranceSet::ToleranceSpot, "3.0"},
    {&Configuration::TheToleranceSubstrate, &T7NCM::ToleranceSet::ToleranceSubstrate, "3.0"},
    {&Configuration::theToleranceCMY, &T7NCM::ToleranceSet::TolerancePrimary, "3.5"},
    {&Configuration::theToleranceRGB, &T7NCM::ToleranceSet::ToleranceOverpint, "4.2"},
    {&Configuration::theToleranceBlack, &T7NCM::ToleranceSet::ToleranceBlack, "5.0"},
    {&Configuration::TheToleranceMaxGray, &T7NCM::ToleranceSet::ToleranceGrayMax, "3.0"},
    {&Configuration::TheToleranceAverageGray, &T7NCM::ToleranceSet::ToleranceGrayAvg, "1.5"},
    {&Configuration::TheToleranceAverageCMYK, &T7NCM::ToleranceSet::toleranceAllAvg, "3.5"},
    {&Configuration::TheToleranceMaxCMYK, &T7NCM::ToleranceSet::ToleranceAllMax, "5.0"},
}};

// To the nearest tenth, "##0.0" in the current locale: 4.27 shows "4.3", with a comma "4,3".
QString Configuration::toleranceText(double tolerance) {
  return QLocale().toString(T7NCM::roundTo(tolerance, 10), 'f', 1);
}

void Configuration::ToleranceField_Opening(const ToleranceField& entry) {
  const auto tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return;
  settingUP = true;
  (this->*entry.field)->setText(toleranceText((*tolerances).*entry.tolerance));
  settingUP = false;
}

// A text set by the program (Defaults, a finished typing) is stored at once; one being typed
// waits for the typing to end.
void Configuration::ToleranceField_TextChanged(const ToleranceField& entry) {
  QLineEdit* field = this->*entry.field;
  if (settingUP || field->isModified()) return;
  const std::optional<double> value = readTolerance(field->text());
  const auto tolerances = T7NCM::defaultTolerance();
  if (!value || !tolerances) return;
  (*tolerances).*entry.tolerance = *value;
  saveSettings();
  if (entry.field == &Configuration::TheToleranceSpot) queueWorkspaceSave();
}

// The typing has ended: a tolerance of "#.#" is shown to the tenth and stored; anything else is
// told and left as typed, so that the user sees what to correct, while the stored value stays.
// An empty field stores nothing.
void Configuration::ToleranceField_TypingEnded(const ToleranceField& entry) {
  QLineEdit* field = this->*entry.field;
  if (!field->isModified()) return;  // nothing typed since the last end: no second message
  field->setModified(false);
  if (field->text().trimmed().isEmpty()) return;
  const std::optional<double> value = readTolerance(field->text());
  constexpr double kHighest = 9.9;  // "#.#"
  if (!value || T7NCM::roundTo(*value, 10) > kHighest) {
    const auto tolerances = T7NCM::defaultTolerance();
    const QString kept = tolerances ? toleranceText((*tolerances).*entry.tolerance) : QString();
    T7NApp::T7NMessageBox(QStringLiteral("Tolerance not changed"),
                          QStringLiteral("\"%1\" is no tolerance here. Type a number from %2 to %3, such as %4; "
                                         "until then the tolerance stays %5.")
                              .arg(field->text().trimmed(), toleranceText(0), toleranceText(kHighest),
                                   toleranceText(2.5), kept));
    return;
  }
  const QString shown = toleranceText(*value);
  if (field->text() == shown)
    ToleranceField_TextChanged(entry);
  else
    field->setText(shown);  // stores through the change handler
}

// Digits with a point or a comma: the field takes either separator whatever the locale.
std::optional<double> Configuration::readTolerance(const QString& text) {
  QString typed = text.trimmed();
  typed.replace(QLatin1Char(','), QLatin1Char('.'));
  bool readable = false;
  const double value = QLocale::c().toDouble(typed, &readable);
  if (!readable || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// Writes the factory texts, each in the locale's own form so that a comma locale reads them too;
// each field's change handler stores its value. A field that already shows the factory text (a
// stored 2.96 shows "3.0") raises no change of its own, so its handler is run here: every value
// is reset and saved whatever the fields showed.
void Configuration::DefaultButton_Pressed() {
  for (const ToleranceField& entry : kToleranceFields) {
    QLineEdit* field = this->*entry.field;
    field->setModified(false);  // what was being typed gives way to the factory value
    const QString text = QLocale().toString(QByteArray(entry.defaultText).toDouble(), 'f', 1);
    if (field->text() == text)
      ToleranceField_TextChanged(entry);
    else
      field->setText(text);
  }
}
