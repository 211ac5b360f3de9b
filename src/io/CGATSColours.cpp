// The colours of a CGATS data line, the file's measuring conditions and its row layout.
#include <algorithm>
#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/CMRGB.h"
#include "colour/cmMulti.h"
#include "colour/cmSpectral.h"
#include "io/CGATSReader.h"
#include "io/TextNumbers.h"

namespace {

// The numbers of the given columns, or the name of the first column that holds none.
struct Numbers {
  QList<double> values;
  // An index into the fields and the header; -1 means that every column held a number.
  qsizetype badColumn = -1;
};

// Stops at the first column that fails, so values is complete only while badColumn is -1. The
// columns must be valid indexes into fields; readDataBlock ensures this by first comparing the
// number of fields with the header.
Numbers numbersAt(const QStringList& fields, const QList<qsizetype>& columns) {
  Numbers numbers;
  numbers.values.reserve(columns.size());
  for (const qsizetype column : columns) {
    const auto value = TextNumbers::strict(CGATSReader::CleanQuotes(fields[column]));
    if (!value) {
      numbers.badColumn = column;
      return numbers;
    }
    numbers.values.append(*value);
  }
  return numbers;
}

QString notANumber(qsizetype column, const QStringList& fields, const QStringList& header) {
  return QStringLiteral("Its %1 value %2 is not a number.").arg(header[column], fields[column]);
}

}  // namespace

// Returns an empty string on success, else the reason the line is refused. All kinds of colour are
// parsed before any is stored, so one bad value refuses the whole line.
QString CGATSReader::ProcessLine(const QStringList& fields) {
  std::shared_ptr<CMLab> lab;
  std::shared_ptr<cmSpectral> spectrum;
  std::shared_ptr<CMColor> device;
  if (HasLab) {
    const Numbers numbers = numbersAt(fields, {labColumns[0], labColumns[1], labColumns[2]});
    if (numbers.badColumn >= 0) return notANumber(numbers.badColumn, fields, Header);
    lab = std::make_shared<CMLab>(numbers.values[0], numbers.values[1], numbers.values[2], QStringLiteral("D50"),
                                  QStringLiteral("2"));
  }
  if (hasSpectral) {
    const Numbers numbers = numbersAt(fields, spectralColumns);
    if (numbers.badColumn >= 0) return notANumber(numbers.badColumn, fields, Header);
    // The values stand in the order of spectralColumns, the same order in which the wavelengths
    // went into the placement. The condition passed here is provisional: lookForDeviceInfo runs
    // after the data block and stamps the final one.
    spectrum = std::make_shared<cmSpectral>(spectralBands.place(numbers.values), MeasurementCondition);
  }
  if (HasDevice) {
    const Numbers numbers = numbersAt(fields, deviceColumns);
    if (numbers.badColumn >= 0) return notANumber(numbers.badColumn, fields, Header);
    // One value per device column: four for CMYK, three for RGB, otherwise one per channel.
    const QList<double>& v = numbers.values;
    if (ColorSpace == QLatin1String("CMYK")) {
      device = std::make_shared<CMCMYK>(v[0], v[1], v[2], v[3]);
    } else if (ColorSpace == QLatin1String("RGB")) {
      device = std::make_shared<CMRGB>(v[0], v[1], v[2], QStringLiteral("sRGB"));
    } else {
      // channels and deviceColumns share one order, by channel number, so each name meets its own
      // value.
      QStringList names;
      for (const Channel& channel : channels) names.append(channel.name);
      device = std::make_shared<cmMulti>(v, names);
    }
  }
  // Nothing can fail from here on, so the lists in use grow together and one index means the same
  // sample in each of them and in IDS.
  if (lab) Values.append(lab);
  if (spectrum) ValuesS.append(spectrum);
  if (device) Recipes.append(device);
  return {};
}

// Selector 0 gives the spectra, 1 the Lab colours and 2 the device colours; other selectors give
// an empty list.
QList<std::shared_ptr<CMColor>> CGATSReader::GetSortedList(int selector) const {
  QList<std::shared_ptr<CMColor>> source;
  switch (selector) {
    case 0: source = {ValuesS.begin(), ValuesS.end()}; break;
    case 1: source = {Values.begin(), Values.end()}; break;
    case 2: source = Recipes; break;
    default: return {};
  }
  // Without a row length the file's order is kept.
  if (Rows <= 0) return source;
  // The file lists its samples column by column, Rows to a column; the result row by row. Rows
  // past the last sample are empty, however many the file claims.
  QList<std::shared_ptr<CMColor>> sorted;
  sorted.reserve(source.size());
  // With Rows 2 and five samples, row 0 takes indexes 0, 2, 4 and row 1 takes 1, 3. A short last
  // column just leaves later rows shorter.
  for (qint64 row = 0; row < std::min<qint64>(Rows, source.size()); ++row)
    for (qint64 index = row; index < source.size(); index += Rows) sorted.append(source[index]);
  return sorted;
}

// Row and column count from 1. The result is null when the index falls outside Recipes, so also
// when the file has no device values.
std::shared_ptr<CMColor> CGATSReader::recipeAtPosition(qint64 row, qint64 column) const {
  const qint64 index = (row - 1) * Columns + (column - 1);
  return index >= 0 && index < Recipes.size() ? Recipes[index] : nullptr;
}

// Instrument, serial number, illuminant, observer and measurement condition from the keyword
// lines, stamped onto the colours. Only labels change: no value is converted.
void CGATSReader::lookForDeviceInfo() {
  // Each INSTRUMENTATION line with a value replaces the one before, until a line that also gives a
  // serial number ends the search.
  for (const Keyword& line : keywords) {
    if (line.name.compare(QStringLiteral("INSTRUMENTATION"), Qt::CaseInsensitive) != 0 || line.value.isEmpty()) continue;
    INSTRUMENTATION = line.value.section(u';', 0, 0).trimmed();
    const qsizetype serial = line.value.indexOf(QStringLiteral("Serial Number"), 0, Qt::CaseInsensitive);
    if (serial >= 0) {
      // 13 is the length of "Serial Number". The value "Meter; Serial Number 42" gives the
      // instrument "Meter" and the serial number "42".
      InstrumentSerialNumber = line.value.mid(serial + 13).trimmed();
      break;
    }
  }
  if (InstrumentSerialNumber == QLatin1String("NA"))
    InstrumentSerialNumber = keyword(QStringLiteral("INSTRUMENT_SN")).value_or(InstrumentSerialNumber);
  // keyword() gives nothing for a missing or empty entry, so the earlier value then stays.
  ILLUMINATION_NAME = keyword(QStringLiteral("ILLUMINATION_NAME")).value_or(ILLUMINATION_NAME);
  MeasurementCondition = keyword(QStringLiteral("MeasurementCondition")).value_or(MeasurementCondition);
  // The spelling with an underscore counts only if the first one is absent or says "NA".
  if (!keyword(QStringLiteral("MeasurementCondition")) || MeasurementCondition.compare(QStringLiteral("NA"), Qt::CaseInsensitive) == 0)
    MeasurementCondition = keyword(QStringLiteral("Measurement_Condition")).value_or(MeasurementCondition);
  // "10º" (ordinal indicator, as some instruments write it) and "10°" are both 10 degrees.
  if (const auto observer = keyword(QStringLiteral("OBSERVER_ANGLE")))
    OBSERVER_ANGLE = observer->trimmed().remove(QChar(0xBA)).remove(QChar(0xB0));

  const auto orDefault = [](QString& value, const char* fallback) {
    if (value.isEmpty() || value.compare(QStringLiteral("NA"), Qt::CaseInsensitive) == 0) value = QLatin1String(fallback);
  };
  // The defaults come after all lookups, since they also replace "NA", and before the loops below,
  // which copy the results onto the colours.
  orDefault(ILLUMINATION_NAME, "D50");
  orDefault(OBSERVER_ANGLE, "2");
  orDefault(MeasurementCondition, "M0");

  // These colours must already exist, which is why the constructor reads the data block first.
  for (const auto& lab : Values) {
    lab->setIlluminantAndObserver(ILLUMINATION_NAME, OBSERVER_ANGLE);
    lab->MeasurementMode = MeasurementCondition;
  }
  for (const auto& spectrum : ValuesS) {
    spectrum->DeviceName = INSTRUMENTATION;
    spectrum->DeviceSN = InstrumentSerialNumber;
    spectrum->MeasurementMode = MeasurementCondition;
  }
}

// Reads a bare list of Lab lines that needs no data format. Its findings go into the returned
// report, not the member one, and Values stays untouched unless the whole list is accepted.
ImportReport CGATSReader::tryLoadTabDelim() {
  ImportReport list;
  QList<std::shared_ptr<CMLab>> triples;
  for (const Line& line : lines) {
    const QStringList fields = cleanLine(line.text);
    QList<double> numbers;
    for (const QString& field : fields)
      if (const auto number = TextNumbers::strict(field)) numbers.append(*number);
    if (numbers.isEmpty()) continue;  // a heading
    // Both counts matter: "A1 50 0 0" holds three numbers but four fields, so it is refused.
    const bool triple = fields.size() == 3 && numbers.size() == 3;
    // Checked before the entry is counted, so such a line appears neither as found nor as skipped.
    if (triple && numbers[0] == 0 && numbers[1] == 0 && numbers[2] == 0) continue;  // an unmeasured sample
    ++list.entriesFound;
    if (!triple) {
      list.skip(place(line), QStringLiteral("It is not three numbers L, a and b."));
      continue;
    }
    triples.append(std::make_shared<CMLab>(numbers[0], numbers[1], -numbers[2], QStringLiteral("D50"), QStringLiteral("2")));
  }
  // Refused lines do not end the reading by themselves; what decides is how many triples are left.
  if (triples.size() != 24 && triples.size() != 140) {
    list.skip(QStringLiteral("file"), QStringLiteral("It lists %1 Lab values; a list of 24 or 140 is read.").arg(triples.size()));
    return list;
  }
  if (triples.size() == 140)
    for (qsizetype p = 0; p < triples.size(); ++p)
      triples[p]->Tag = QStringLiteral("%1%2").arg(QChar(char16_t(u'A' + p / 10))).arg(1 + p % 10);
  Values.append(triples);
  list.entriesRead = triples.size();
  valid = true;
  return list;
}
