// The colour clipboard text written and read.

#include "libraries/LibraryFilesClipboard.h"

#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "library_store/SpotColorLibrary.h"

namespace LibraryFilesClipboard {

namespace {

constexpr int kFirstWavelength = 380;
constexpr int kLastWavelength = 730;
constexpr int kWavelengthStep = 10;
constexpr qsizetype kLabFields = 4;
constexpr qint64 kDefaultPasteLineLimit = 10000;
std::atomic<qint64> gPasteLineLimit{kDefaultPasteLineLimit};

QString header() {
  QStringList fields{QStringLiteral("name"), QStringLiteral("L*"), QStringLiteral("a*"), QStringLiteral("b*")};
  for (int wavelength = kFirstWavelength; wavelength <= kLastWavelength; wavelength += kWavelengthStep)
    fields << QString::number(wavelength) + QStringLiteral("_nm");
  return fields.join(QLatin1Char('\t'));
}

// A field or line break inside a name would split its line on the way back.
QString nameField(const QString& name) {
  static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n\\x{2028}\\x{2029}]"));
  QString field = name;
  return field.replace(breaks, QStringLiteral(" "));
}

// A finite number in the locale, else in the C locale (a copy from a machine that writes the
// point); text that either locale would read with grouping is refused, as is one beyond double.
std::optional<double> fieldNumber(const QString& field, const QLocale& locale) {
  for (QLocale reader : {locale, QLocale::c()}) {
    reader.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(field, &ok);
    if (ok) return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
  }
  return std::nullopt;
}

// Grouping is left out: a separator between thousands would read back as another number. Qt
// cannot read back every locale's form of every number (an Arabic negative, for one); those are
// written in the C locale's form, which a paste reads as well.
QString numberText(double value, QLocale locale) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  const QString text = locale.toString(value, 'g', QLocale::FloatingPointShortest);
  const auto readBack = fieldNumber(text, locale);
  return readBack && *readBack == value ? text : QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString colourLine(const CMColor& colour, const QString& illuminant, const QString& observer, const QLocale& locale) {
  QList<double> numbers;
  if (const auto* spectral = dynamic_cast<const cmSpectral*>(&colour)) {
    numbers = spectral->ToLab(illuminant, observer)->GetCoordinates() + spectral->GetCoordinates();
  } else {
    const auto& lab = dynamic_cast<const CMLab&>(colour);  // a library holds no other kind
    numbers = {lab.L(), lab.a(), lab.b()};
  }
  QStringList fields{nameField(colour.name)};
  for (const double number : numbers) fields << numberText(number, locale);
  return fields.join(QLatin1Char('\t'));
}

std::optional<PastedLab> pastedLab(const QString& line, const QLocale& locale) {
  const QStringList fields = line.split(QLatin1Char('\t'));
  if (fields.size() != kLabFields || fields[0].trimmed().isEmpty()) return std::nullopt;
  PastedLab lab{fields[0].trimmed()};
  for (auto [index, value] : {std::pair{1, &lab.L}, std::pair{2, &lab.a}, std::pair{3, &lab.b}}) {
    const auto number = fieldNumber(fields[index], locale);
    if (!number) return std::nullopt;
    *value = *number;
  }
  return lab;
}

}  // namespace

qint64 pasteLineLimit() { return gPasteLineLimit; }

void setPasteLineLimit(qint64 lines) {
  if (lines >= 1) gPasteLineLimit = lines;
}

bool exceedsPasteLineLimit(const QString& text) {
  const qint64 limit = pasteLineLimit();
  qint64 lines = 0;
  bool blank = true;
  for (const QChar c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      if (!blank && ++lines > limit) return true;
      blank = true;
    } else if (!c.isSpace()) {
      blank = false;
    }
  }
  return !blank && ++lines > limit;
}

QString colourClipboardText(const QList<std::shared_ptr<CMColor>>& colours, const QString& illuminant,
                            const QString& observer, const QLocale& locale) {
  QStringList lines{header()};
  for (const auto& colour : colours) lines << colourLine(*colour, illuminant, observer, locale);
  return lines.join(QLatin1Char('\n'));
}

std::optional<QList<PastedLab>> readPastedLines(const QString& text, const QLocale& locale) {
  QString cleaned = text.trimmed();
  cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  bool anyLine = false;
  QList<PastedLab> labs;
  for (const QString& line : cleaned.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    anyLine = true;
    if (const auto lab = pastedLab(trimmed, locale)) labs.append(*lab);
  }
  if (!anyLine) return std::nullopt;
  return labs;
}

PasteConditions pasteConditions(const SpotColorLibrary& library) {
  PasteConditions conditions;
  if (!library.Colors.isEmpty()) {
    if (const auto* lab = dynamic_cast<const CMLab*>(library.Colors.first().get()))
      conditions = {lab->Illuminant(), lab->Observer(), lab->MeasurementMode};
  }
  const auto tolerances = T7NCM::defaultTolerance();
  const bool incomplete = conditions.illuminant.trimmed().isEmpty() || conditions.observer.trimmed().isEmpty() ||
                          conditions.measurementMode.isEmpty();
  if (incomplete && tolerances) {
    conditions = {tolerances->defaultIll, tolerances->DefaultObs,
                  T7NCM::MeasurementModeToString(tolerances->defaultMCondition)};
  }
  return conditions;
}

std::optional<QString> addPastedColours(SpotColorLibrary& library, const QList<PastedLab>& lines) {
  const PasteConditions conditions = pasteConditions(library);
  QList<std::shared_ptr<CMColor>> colours;
  for (const PastedLab& line : lines) {
    auto colour = std::make_shared<CMLab>(line.L, line.a, line.b, conditions.illuminant, conditions.observer);
    colour->name = line.name;
    colour->MeasurementMode = conditions.measurementMode;
    colours << colour;
  }
  // A local library takes the paste in one transaction: one write to the disk instead of one
  // per colour, and a failure on the way stores none of it rather than a part.
  if (library.PortalLibraryID.trimmed().isEmpty()) {
    QString error;
    return library.AddColorsToLocalCache(colours, error) < 0 ? std::optional<QString>(error) : std::nullopt;
  }
  std::optional<QString> firstRefusal;
  for (const auto& colour : colours) {
    QString refusal;
    try {
      if (library.addColor(colour)) continue;
      refusal = library.LastMutationError;
    } catch (const std::exception& failure) {
      refusal = QString::fromUtf8(failure.what());
    }
    if (!firstRefusal) firstRefusal = refusal;
  }
  return firstRefusal;
}

}  // namespace LibraryFilesClipboard
