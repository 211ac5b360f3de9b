/*
 * Builds Lab colours from numbers, JSON, a binary block, NUL-separated text or another Lab value,
 * and writes them back out. A JSON or block constructor that cannot read its input raises nothing
 * and may leave the value without coordinates; L(), a() and b() then throw, so ChannelCount() is
 * the test for a usable value. The other fields travel through takeRecordFrom for copies and
 * through readJson and writeJson for storage.
 */
#include "colour/CMLab.h"

#include <QStringList>
#include <algorithm>

#include "colour/ColourBytes.h"
#include "colour/ColourJson.h"
#include "platform/JsonWriter.h"
#include "platform/T7NExtensions.h"

namespace {

const QString kLabSpace = QStringLiteral("Lab");
constexpr qsizetype kBlockSize = 24;

}  // namespace

CMLab::CMLab(const std::shared_ptr<const CMLab>& other) {
  const CMLab& that = required(other, "Lab value to copy");
  // A source without coordinates throws here, before any other field is taken over.
  setCoordinates({that.L(), that.a(), that.b()}, kLabSpace);
  takeRecordFrom(that);
}

CMLab::CMLab(double L, double a, double b, const QString& illuminant, const QString& observer)
    : CMColor({L, a, b}, kLabSpace), mIlluminant(illuminant), mObserver(observer) {}

CMLab::CMLab(const QJsonObject* json) {
  if (!json) return;
  try {
    readJson(*json);
  } catch (const RuntimeException&) {
    // Outside data: keep what was read before the member that could not be converted.
  }
}

CMLab::CMLab(const QByteArray& block) {
  if (block.size() != kBlockSize) return;
  setCoordinates(ColourBytes::read<double>(block, 3), kLabSpace);
}

CMLab::CMLab(const QString& text) : mIlluminant(QStringLiteral("D50")), mObserver(QStringLiteral("2")) {
  // Empty parts are kept by the split, so a record with an empty name still counts four fields.
  const QStringList fields = text.split(QChar(0));
  // With four fields the first is the name and the numbers start at index 1; with three they start
  // at 0 and the name is left alone.
  const qsizetype first = fields.size() == 4 ? 1 : 0;
  double values[3] = {0, 0, 0};
  if (fields.size() == 3 || fields.size() == 4) {
    if (first == 1) name = fields[0].trimmed();
    for (int i = 0; i < 3; ++i) values[i] = fields[first + i].trimmed().toDouble();  // no number reads as 0
  }
  setCoordinates({values[0], values[1], values[2]}, kLabSpace);
}

void CMLab::readJson(const QJsonObject& json) {
  using namespace ColourJson;
  if (!hasType(json, QStringLiteral("lab"))) return;
  name = text(json, QStringLiteral("name"));
  // Absent or null numbers read as 0, so a "lab" object without them still becomes a Lab value of
  // 0, 0, 0.
  const double L = number(json, QStringLiteral("l"), 0);
  const double a = number(json, QStringLiteral("a"), 0);
  const double b = number(json, QStringLiteral("b"), 0);
  calibrationStatus = T7NCM::IntegerToCalibrationStatus(integer(json, QStringLiteral("calibration"), 0));
  // Both are read before the coordinates are set: if either cannot be converted, the value stays
  // without coordinates instead of holding numbers with no illuminant and observer.
  const QString observer = text(json, QStringLiteral("obs"), QStringLiteral("2"));
  const QString illuminant = text(json, QStringLiteral("ill"), QStringLiteral("D50"));
  GUID = text(json, QStringLiteral("guid"));
  // From here on the value is usable. A later member that cannot be converted, such as an object
  // under "aperture", ends the reading, and the fields after it keep their defaults.
  setCoordinates({L, a, b}, kLabSpace);
  mIlluminant = illuminant;
  mObserver = observer;
  aperture = T7NCM::integerToAperture(integer(json, QStringLiteral("aperture"), -1));
  Colorimeter = boolean(json, QStringLiteral("colorimeter"), false);
  NetProfilerStatus = text(json, QStringLiteral("netprofiler"));
  MeasurementMode = text(json, QStringLiteral("filter"), QStringLiteral("M0"));
  DeviceName = text(json, QStringLiteral("device"));
  DeviceSN = text(json, QStringLiteral("devicesn"));
  Comment = text(json, QStringLiteral("comment"));
  setCreationDate(text(json, QStringLiteral("created")));
}

// Takes over everything but the coordinates. A field added to the class has to be added here too,
// or the copy constructor and Copy() both drop it.
void CMLab::takeRecordFrom(const CMLab& other) {
  mIlluminant = other.mIlluminant;
  mObserver = other.mObserver;
  MeasurementMode = other.MeasurementMode;
  aperture = other.aperture;
  calibrationStatus = other.calibrationStatus;
  Comment = other.Comment;
  DeviceName = other.DeviceName;
  DeviceSN = other.DeviceSN;
  GUID = other.GUID;
  name = other.name;
  Created = other.Created;
  Colorimeter = other.Colorimeter;
  NetProfilerStatus = other.NetProfilerStatus;
}

void CMLab::setIlluminantAndObserver(const QString& illuminant, const QString& observer) {
  mIlluminant = illuminant;
  mObserver = observer;
}

// Differs from Limit only in the upper end of a* and b*: 127.6 stays as it is here and becomes 127
// there.
void CMLab::Clip() {
  setL(std::clamp(L(), 0.0, 100.0));
  setA(std::clamp(a(), -128.0, 128.0));
  setB(std::clamp(b(), -128.0, 128.0));
}

void CMLab::Limit() {
  setL(std::clamp(L(), 0.0, 100.0));
  setA(std::clamp(a(), -128.0, 127.0));
  setB(std::clamp(b(), -128.0, 127.0));
}

QColor CMLab::Contrastcolor() const {
  // The bound is exclusive: an L* of exactly 70 still gets the light grey.
  return L() > 70 ? QColor(10, 10, 10) : QColor(245, 245, 245);
}

std::shared_ptr<CMLab> CMLab::Copy() const {
  auto copy = std::make_shared<CMLab>(L(), a(), b(), mIlluminant, mObserver);
  copy->takeRecordFrom(*this);
  return copy;
}

std::shared_ptr<cmDensity> CMLab::getDensity_OLD(const QString&) const { return nullptr; }

std::shared_ptr<CMLab> CMLab::fromJSON(const QJsonObject* container, const QString& key) {
  // With an object under "l" the constructor stops before the coordinates and the result is none;
  // with one under "aperture" the coordinates are already set and the value is returned.
  auto lab = ColourJson::readChild<CMLab>(container, key, QStringLiteral("lab"));
  // A record whose numbers could not be read is no Lab value for the caller.
  return lab && lab->ChannelCount() == 3 ? lab : nullptr;
}

QByteArray CMLab::MemoryBlockValue() const {
  // Three doubles of 8 bytes make the 24 bytes that the block constructor insists on.
  return ColourBytes::write<double>({L(), a(), b()});
}

QString CMLab::roundedText() const {
  return QStringList{wholeNumberText(L()), wholeNumberText(a()), wholeNumberText(b())}.join(QLatin1Char(' '));
}

QString CMLab::toDictionaryString() const {
  // Blankness is judged on the trimmed name, but the name is written untrimmed; the text
  // constructor trims it. Illuminant and observer are not in the text, so they come back as "D50"
  // and "2".
  const QString title = name.trimmed().isEmpty() ? QStringLiteral("Untitled") : name;
  return QStringList{title, T7NExtensions::doubleToString(L()), T7NExtensions::doubleToString(a()),
                     T7NExtensions::doubleToString(b())}
      .join(QChar(0));
}

QJsonObject CMLab::toJson() const { return JsonWriter::nested<QJsonObject>(*this); }

// The keys and the "lab" tag must match those in readJson, which ignores an object with another
// tag and gives fallbacks for keys it does not find.
template <typename Record>
void CMLab::writeJson(Record& json) const {
  json.insert(QStringLiteral("type"), QStringLiteral("lab"));
  json.insert(QStringLiteral("l"), L());
  json.insert(QStringLiteral("a"), a());
  json.insert(QStringLiteral("b"), b());
  json.insert(QStringLiteral("ill"), mIlluminant);
  json.insert(QStringLiteral("obs"), mObserver);
  json.insert(QStringLiteral("filter"), MeasurementMode);
  json.insert(QStringLiteral("colorimeter"), Colorimeter);
  writeRecordMembers(json);
}

// The template body is visible only in this source file, so each record type used elsewhere needs
// its instantiation here, or linking fails.
template void CMLab::writeJson(QJsonObject&) const;
template void CMLab::writeJson(JsonWriter::QtObject&) const;
