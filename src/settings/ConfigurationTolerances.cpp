// The nine tolerance fields and the Defaults button: a value is stored and saved when the typing
// ends, or at once when the program sets the text; the spot tolerance is also queued for the
// workspace.

#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "colour/T7NCMToleranceSet.h"
#include "settings/Configuration.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {
// "#.#" for the local tolerances; the spot tolerance is shared with the workspace, which keeps it
// from 0.1 to 8, so that a typed value beyond is changed there as soon as it comes back.
constexpr double kLowest = 0.0, kHighest = 9.9, kSpotLowest = 0.1, kSpotHighest = 8.0;
}  // namespace

const std::array<Configuration::ToleranceField, 9> Configuration::kToleranceFields = {{
    {&Configuration::TheToleranceSpot, &T7NCM::ToleranceSet::ToleranceSpot, "3.0", kSpotLowest, kSpotHighest},
    {&Configuration::TheToleranceSubstrate, &T7NCM::ToleranceSet::ToleranceSubstrate, "3.0", kLowest, kHighest},
    {&Configuration::theToleranceCMY, &T7NCM::ToleranceSet::TolerancePrimary, "3.5", kLowest, kHighest},
    {&Configuration::theToleranceRGB, &T7NCM::ToleranceSet::ToleranceOverpint, "4.2", kLowest, kHighest},
    {&Configuration::theToleranceBlack, &T7NCM::ToleranceSet::ToleranceBlack, "5.0", kLowest, kHighest},
    {&Configuration::TheToleranceMaxGray, &T7NCM::ToleranceSet::ToleranceGrayMax, "3.0", kLowest, kHighest},
    {&Configuration::TheToleranceAverageGray, &T7NCM::ToleranceSet::ToleranceGrayAvg, "1.5", kLowest, kHighest},
    {&Configuration::TheToleranceAverageCMYK, &T7NCM::ToleranceSet::toleranceAllAvg, "3.5", kLowest, kHighest},
    {&Configuration::TheToleranceMaxCMYK, &T7NCM::ToleranceSet::ToleranceAllMax, "5.0", kLowest, kHighest},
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

// The typing has ended: a tolerance the field can hold ("#.#") is shown to the tenth and stored,
// brought into the field's range first and told when that changes it (the spot tolerance that
// the workspace keeps from 0.1 to 8); anything else, a sign or a letter included, is told and
// left as typed, so that the user sees what to correct, while the stored value stays. An empty
// field stores nothing.
void Configuration::ToleranceField_TypingEnded(const ToleranceField& entry) {
  QLineEdit* field = this->*entry.field;
  if (!field->isModified()) return;  // nothing typed since the last end: no second message
  field->setModified(false);
  const QString typed = field->text().trimmed();
  if (typed.isEmpty()) return;
  const std::optional<double> value = readTolerance(typed);
  if (!value || T7NCM::roundTo(*value, 10) > kHighest) {
    const auto tolerances = T7NCM::defaultTolerance();
    const QString kept = tolerances ? toleranceText((*tolerances).*entry.tolerance) : QString();
    T7NApp::T7NMessageBox(Translations::kToleranceNotChanged(),
                          Translations::fill(Translations::kToleranceNotReadable(), typed, toleranceText(entry.lowest),
                                             toleranceText(entry.highest), toleranceText(2.5), kept));
    return;
  }
  const double inRange = std::clamp(T7NCM::roundTo(*value, 10), entry.lowest, entry.highest);
  const QString shown = toleranceText(inRange);
  if (field->text() == shown)
    ToleranceField_TextChanged(entry);
  else
    field->setText(shown);  // stores through the change handler
  if (inRange != T7NCM::roundTo(*value, 10))
    T7NApp::T7NMessageBox(Translations::kToleranceLimited(),
                          Translations::fill(Translations::kToleranceLimitedToWorkspaceRange(),
                                             toleranceText(entry.lowest), toleranceText(entry.highest), typed, shown));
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
