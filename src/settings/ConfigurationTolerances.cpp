// The nine tolerance fields and the Defaults button: every change of a field's text that reads
// as a number is stored and saved at once; the spot tolerance is also queued for the workspace.

#include <QLineEdit>
#include <QLocale>

#include "colour/T7NCMToleranceSet.h"
#include "settings/Configuration.h"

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

void Configuration::ToleranceField_TextChanged(const ToleranceField& entry) {
  if (settingUP) return;
  const QString text = (this->*entry.field)->text().trimmed();
  if (text.isEmpty()) return;
  bool readable = false;
  const double value = QLocale().toDouble(text, &readable);
  const auto tolerances = T7NCM::defaultTolerance();
  if (!readable || !tolerances) return;
  (*tolerances).*entry.tolerance = value;
  saveSettings();
  if (entry.field == &Configuration::TheToleranceSpot) queueWorkspaceSave();
}

// Writes the factory texts, each in the locale's own form so that a comma locale reads them too;
// each field's change handler stores its value. A field that already shows the factory text (a
// stored 2.96 shows "3.0") raises no change of its own, so its handler is run here: every value
// is reset and saved whatever the fields showed.
void Configuration::DefaultButton_Pressed() {
  for (const ToleranceField& entry : kToleranceFields) {
    QLineEdit* field = this->*entry.field;
    const QString text = QLocale().toString(QByteArray(entry.defaultText).toDouble(), 'f', 1);
    if (field->text() == text)
      ToleranceField_TextChanged(entry);
    else
      field->setText(text);
  }
}
