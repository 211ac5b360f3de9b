/*
 * Stores coordinates with the name of their colour space, and compares, formats and writes them
 * for the kinds derived from it. Kinds may read the list in two ways: CoordinateAtIndex() answers
 * -1000 for a bad index, while coordinate() raises. Record fields reach JSON through two
 * templates, the first of which calls the second.
 */
#include "colour/CMColor.h"

#include <QStringList>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "platform/JsonWriter.h"
#include "platform/NumberFormat.h"

namespace {

// Used for reading and writing alike, so written text reads back; it holds no zone and no fraction
// of a second.
const QString kCreationDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}  // namespace

CMColor::CMColor(const QList<double>& coordinates, const QString& colorSpace) {
  setCoordinates(coordinates, colorSpace);
}

CMColor::~CMColor() = default;

void CMColor::setCoordinates(const QList<double>& coordinates, const QString& colorSpace) {
  Coordinates = coordinates;
  mSpace = colorSpace;
}

double CMColor::CoordinateAtIndex(qint64 index) const {
  return index < 0 || index >= Coordinates.size() ? kNoCoordinate : Coordinates[index];
}

void CMColor::throwNoCoordinate(int index) const {
  const QString kind = mSpace.isEmpty() ? QStringLiteral("colour") : mSpace + QStringLiteral(" colour");
  throw OutOfBoundsException(QStringLiteral("The %1 has no coordinate %2.").arg(kind).arg(index));
}

void CMColor::setCoordinate(int index, double value) {
  // Called only for its range check, which raises before anything is written.
  coordinate(index);
  Coordinates[index] = value;
}

bool CMColor::equivalent(const std::shared_ptr<const CMColor>& other) const {
  const CMColor& that = required(other, "colour to compare with");
  if (mSpace.compare(that.mSpace, Qt::CaseInsensitive) != 0) return false;
  if (Coordinates.size() != that.Coordinates.size()) return false;
  // The factor 4 rounds to quarters: 49.88 and 50.12 both become 50 and are equal, while 50.12 and
  // 50.13 become 50 and 50.25 and differ.
  for (qsizetype i = 0; i < Coordinates.size(); ++i)
    if (T7NCM::roundTo(Coordinates[i], 4) != T7NCM::roundTo(that.Coordinates[i], 4)) return false;
  return true;
}

void CMColor::setCreationDate(const QString& text) {
  if (text.isEmpty()) return;
  const QDateTime when = QDateTime::fromString(text.trimmed(), kCreationDateFormat);
  if (when.isValid()) Created = when;
}

QString CMColor::CreationDateText() const {
  // The reader takes the text as local time, so a UTC value written unconverted would come back
  // shifted.
  return Created.isValid() ? Created.toLocalTime().toString(kCreationDateFormat) : QString();
}

QString CMColor::TipName() const {
  return Comment.isEmpty() ? name : name + QLatin1Char('\n') + Comment;
}

QString CMColor::wholeNumberText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  return QString::number(std::round(value) + 0.0, 'f', 0);  // + 0.0 turns -0 into 0
}

QString CMColor::toRoundedString(int decimals, const QString& separator) const {
  QStringList parts;
  for (double value : Coordinates) {
    // 1234.5 gives 1,234.5 with one decimal but 1235, ungrouped, with none; a negative count acts
    // like 0.
    if (decimals > 0)
      parts << NumberFormat::formatInvariant(T7NCM::roundTo(value, std::pow(10.0, decimals)),
                                             QStringLiteral("###,###,##0.########"));
    else
      parts << wholeNumberText(value);
  }
  return parts.join(separator);
}

QString CMColor::ToString(const QString& format, const QString& separator) const {
  QStringList parts;
  // Values go to the pattern unrounded. In a locale with a decimal comma, a comma as separator
  // would blur where one value ends.
  for (double value : Coordinates) parts << NumberFormat::format(value, format);
  return parts.join(separator);
}

std::shared_ptr<CMColor> CMColor::Duplicate(const std::shared_ptr<const CMColor>& colour) {
  // A null colour fails both casts and ends at the null return, as a CMYK value does, so callers
  // must test the result.
  if (const auto lab = std::dynamic_pointer_cast<const CMLab>(colour)) return std::make_shared<CMLab>(lab);
  if (const auto spectral = std::dynamic_pointer_cast<const cmSpectral>(colour)) return spectral->Copy();
  return nullptr;
}

template <typename Record>
void CMColor::writeRecordMembers(Record& json) const {
  json.insert(QStringLiteral("name"), name);
  json.insert(QStringLiteral("guid"), GUID);
  json.insert(QStringLiteral("device"), DeviceName);
  json.insert(QStringLiteral("devicesn"), DeviceSN);
  json.insert(QStringLiteral("aperture"), T7NCM::apertureToInteger(aperture));
  json.insert(QStringLiteral("calibration"), T7NCM::CalibrationStatusToInteger(calibrationStatus));
  const QString netProfiler = NetProfilerStatus.trimmed();
  // A blank status is left out and any other is written trimmed, whereas the comment keeps its
  // outer spaces.
  if (!netProfiler.isEmpty()) json.insert(QStringLiteral("netprofiler"), netProfiler);
  writeCommentAndCreated(json);
}

template <typename Record>
void CMColor::writeCommentAndCreated(Record& json) const {
  if (!Comment.trimmed().isEmpty()) json.insert(QStringLiteral("comment"), Comment);
  if (Created.isValid()) json.insert(QStringLiteral("created"), CreationDateText());
}

// Kinds in other source files link against these instances; a further record type needs its own
// pair.
template void CMColor::writeRecordMembers(QJsonObject&) const;
template void CMColor::writeRecordMembers(JsonWriter::QtObject&) const;
template void CMColor::writeCommentAndCreated(QJsonObject&) const;
template void CMColor::writeCommentAndCreated(JsonWriter::QtObject&) const;
