#include "cloud_libraries/Tintory.h"

#include <QDebug>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

#include "cloud_libraries/TintoryManager.h"
#include "colour/CMLab.h"
#include "platform/Errors.h"
#include "texts/Translations.h"

namespace {

// A whole number in its digits, any other number in its shortest form.
QString numberText(double number) {
  if (std::trunc(number) == number && std::abs(number) < 0x1p53) return QString::number(qint64(number));
  return QString::number(number, 'g', 17);
}

// Absent and null members take the default; texts, numbers and Booleans convert; an object or
// array where a text belongs cannot be read.
QString textOf(const QJsonObject& json, QLatin1StringView key, const QString& fallback = {}) {
  const QJsonValue value = json.value(key);
  switch (value.type()) {
  case QJsonValue::Undefined:
  case QJsonValue::Null: return fallback;
  case QJsonValue::String: return value.toString();
  case QJsonValue::Double: return numberText(value.toDouble());
  case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  default: throw JSONException(QStringLiteral("The member \"%1\" is not a text.").arg(key));
  }
}

// A whole number within 64 bits, as a number or as digits; anything else cannot be read (a
// fraction or 1e300 would have no defined conversion).
qint64 integerOf(const QJsonObject& json, QLatin1StringView key, qint64 fallback) {
  const QJsonValue value = json.value(key);
  if (value.isUndefined() || value.isNull()) return fallback;
  if (value.isDouble()) {
    const double number = value.toDouble();
    if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63) return qint64(number);
  } else if (value.isString()) {
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (ok) return number;
  }
  throw JSONException(QStringLiteral("The member \"%1\" is not a whole number.").arg(key));
}

double doubleOf(const QJsonObject& json, QLatin1StringView key, double fallback) {
  const QJsonValue value = json.value(key);
  if (value.isUndefined() || value.isNull()) return fallback;
  if (value.isDouble()) return value.toDouble();
  if (value.isString()) {
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (ok) return number;
  }
  throw JSONException(QStringLiteral("The member \"%1\" is not a number.").arg(key));
}

// The three channels of a "labValue" or "xyzValue" object appended to `channels`; nothing when
// the member is absent.
void readChannels(const QJsonObject& json, QLatin1StringView key, QList<double>& channels) {
  const QJsonValue value = json.value(key);
  if (value.isUndefined() || value.isNull()) return;
  if (!value.isObject()) throw JSONException(QStringLiteral("The member \"%1\" is not an object.").arg(key));
  const QJsonObject object = value.toObject();
  channels.reserve(channels.size() + 3);
  for (const char* channel : {"channel1", "channel2", "channel3"}) {
    channels.append(doubleOf(object, QLatin1StringView(channel), 0));
  }
}

// The one reading rule of every list answer: the objects of "data" in order, other elements
// passed over, and the list ending before a record that cannot be read.
template <class Record, class Keep>
QList<std::shared_ptr<Record>> readList(const QJsonObject* answer, Keep keep) {
  QList<std::shared_ptr<Record>> records;
  if (!answer) return records;
  const QJsonValue data = answer->value(QStringLiteral("data"));
  if (!data.isArray()) return records;
  const QJsonArray elements = data.toArray();
  records.reserve(elements.size());
  for (const QJsonValue& element : elements) {
    if (!element.isObject()) continue;
    const QJsonObject object = element.toObject();
    try {
      auto record = std::make_shared<Record>(&object);
      if (keep(*record)) records.append(std::move(record));
    } catch (const RuntimeException& failure) {
      qWarning().noquote() << "A cloud library answer was read up to a record it could not read:" << failure.message();
      break;
    }
  }
  return records;
}

bool allFinite(const QList<double>& numbers) {
  return std::all_of(numbers.begin(), numbers.end(), [](double n) { return std::isfinite(n); });
}

}  // namespace

namespace Tintory {

ILLUMINANT IlluminantFromInteger(qint64 code) { return code >= 1 && code <= 9 ? ILLUMINANT(code) : ILLUMINANT::Unrecognised; }

QString IlluminantToString(ILLUMINANT illuminant) {
  static const char* const kTexts[] = {"ERR", "A", "C", "D50", "D55", "D65", "D75", "F2", "F7", "F11"};
  const qint64 code = qint64(illuminant);
  return QString::fromLatin1(code >= 0 && code <= 9 ? kTexts[code] : kTexts[0]);
}

OBSERVER_ANGLE ObserverFromInteger(qint64 code) {
  return code == 1 || code == 4 ? OBSERVER_ANGLE(code) : OBSERVER_ANGLE::Unrecognised;
}

QString ObserverToString(OBSERVER_ANGLE observer) {
  switch (observer) {
  case OBSERVER_ANGLE::Degree2: return QStringLiteral("2");
  case OBSERVER_ANGLE::Degree10: return QStringLiteral("10");
  default: return QStringLiteral("ERR");
  }
}

MEASUREMENT_MODE MeasurementModeFromInteger(qint64 code) {
  return code >= 1 && code <= 3 ? MEASUREMENT_MODE(code) : MEASUREMENT_MODE::Unrecognised;
}

QString MeasurementModeToString(MEASUREMENT_MODE mode) {
  switch (mode) {
  case MEASUREMENT_MODE::M0: return QStringLiteral("M0");
  case MEASUREMENT_MODE::M1: return QStringLiteral("M1");
  case MEASUREMENT_MODE::M2: return QStringLiteral("M2");
  default: return QStringLiteral("ERR");
  }
}

LIBRARY_TYPES LibraryTypeFromInteger(qint64 code) {
  switch (code) {
  case 1:
  case 2:
  case 4:
  case 6:
  case 8:
  case 9: return LIBRARY_TYPES(code);
  default: return LIBRARY_TYPES::Unrecognised;
  }
}

VexoColor::VexoColor(const QJsonObject* json) {
  if (!json) return;
  id = textOf(*json, QLatin1StringView("id"));
  name = textOf(*json, QLatin1StringView("name"));
  customLibraryId = textOf(*json, QLatin1StringView("customLibraryId"));
  customCollectionId = textOf(*json, QLatin1StringView("customCollectionId"));
  createdByUserId = textOf(*json, QLatin1StringView("createdByUserId"));
  organizationId = textOf(*json, QLatin1StringView("organizationId"));
  ccode = textOf(*json, QLatin1StringView("code"));
  HexString = textOf(*json, QLatin1StringView("hexString"), QStringLiteral("#FFFFFF"));
  Note = textOf(*json, QLatin1StringView("note"));
  illuminant = IlluminantFromInteger(integerOf(*json, QLatin1StringView("illuminant"), -1));
  observer = ObserverFromInteger(integerOf(*json, QLatin1StringView("observer"), -1));
  MeasurementMode = MeasurementModeFromInteger(integerOf(*json, QLatin1StringView("measurementMode"), -1));
  readChannels(*json, QLatin1StringView("labValue"), Lab);
  readChannels(*json, QLatin1StringView("xyzValue"), xyz);
}

std::shared_ptr<CMLab> VexoColor::CMLabalue() {
  if (mCMLabValue) return mCMLabValue;
  if (Lab.size() < 3) throw OutOfBoundsException(QStringLiteral("The cloud colour \"%1\" has no Lab value.").arg(name));
  auto value = std::make_shared<CMLab>(Lab[0], Lab[1], Lab[2], IlluminantToString(illuminant), ObserverToString(observer));
  value->MeasurementMode = MeasurementModeToString(MeasurementMode);
  QString display;
  if (name.trimmed().toLower() != ccode.trimmed().toLower()) {
    display = name + QStringLiteral(" - ") + ccode;
  } else {
    display = name.trimmed().isEmpty() ? ccode : name;
  }
  value->name = display.trimmed().isEmpty() ? Translations::kUntitled() : display;
  mCMLabValue = value;
  return value;
}

QColor VexoColor::ColorValue() const {
  const auto isHexDigit = [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  };
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    const QString pair = HexString.mid(1 + 2 * i, 2);
    if (pair.size() != 2 || !isHexDigit(pair[0]) || !isHexDigit(pair[1])) return QColor(Qt::white);
    channels[i] = pair.toInt(nullptr, 16);
  }
  return QColor(channels[0], channels[1], channels[2]);
}

ColorPtr VexoColor::Copy() const {
  auto copy = std::make_shared<VexoColor>(*this);
  copy->mCMLabValue.reset();
  return copy;
}

QList<ColorPtr> VexoColor::ColorsFromJSON(const QJsonObject* answer) {
  // Counted before any is built: building costs far more than the answer's parsing did.
  const qint64 limit = Settings().maxColours;
  if (const qint64 listed = answer ? answer->value(QLatin1String("data")).toArray().size() : 0; listed > limit) {
    throw JSONException(QStringLiteral("The cloud library holds %1 colors, more than the %2 that are read. Raise the "
                                       "setting \u201C%3\u201D to load it.")
                            .arg(listed)
                            .arg(limit)
                            .arg(QLatin1String(kColourLimitSetting)));
  }
  QStringList notFinite;
  const QList<ColorPtr> colours = readList<VexoColor>(answer, [&](const VexoColor& colour) {
    // A colour without a Lab value is kept: asking it for its Lab value fails where it is used.
    if (allFinite(colour.Lab) && allFinite(colour.xyz)) return true;
    notFinite.append(colour.name);
    return false;
  });
  // One line for the answer, however many it holds.
  if (!notFinite.isEmpty()) {
    qWarning().noquote() << QStringLiteral("%1 cloud colour(s) were passed over, a coordinate not being a finite number: \"%2\"%3")
                                .arg(notFinite.size())
                                .arg(notFinite.first(), notFinite.size() > 1 ? QStringLiteral(" and others") : QString());
  }
  return colours;
}

Collection::Collection(const QJsonObject* json) {
  if (!json) return;
  ID = textOf(*json, QLatin1StringView("id"));
  CustomLIbraryID = textOf(*json, QLatin1StringView("customLibraryId"));
  CreatedByUserId = textOf(*json, QLatin1StringView("createdByUserId"));
  OrganizationID = textOf(*json, QLatin1StringView("organizationId"));
  Name = textOf(*json, QLatin1StringView("name"));
}

QList<CollectionPtr> Collection::CollectionsFromJSON(const QJsonObject* answer) {
  return readList<Collection>(answer, [](const Collection&) { return true; });
}

Library::Library(const QJsonObject* json) {
  if (!json) return;
  ID = textOf(*json, QLatin1StringView("id"));
  Name = textOf(*json, QLatin1StringView("name"));
  CustomLibraryFileID = textOf(*json, QLatin1StringView("customLibraryFileId"));
  CustomLibraryFileVersion = integerOf(*json, QLatin1StringView("customLibraryFileVersion"), 1);
  LibraryType = LibraryTypeFromInteger(integerOf(*json, QLatin1StringView("type"), -1));
  CountryID = textOf(*json, QLatin1StringView("countryId"));
  CreatedByUserId = textOf(*json, QLatin1StringView("createdByUserId"));
  OrganizationId = textOf(*json, QLatin1StringView("organizationId"));
  MultiPointAverageCount = integerOf(*json, QLatin1StringView("multiPointAverageCount"), 1);
  Illuminant = IlluminantFromInteger(integerOf(*json, QLatin1StringView("illuminant"), -1));
  ObserverAngle = ObserverFromInteger(integerOf(*json, QLatin1StringView("observerAngle"), -1));
  MeasurementMode = MeasurementModeFromInteger(integerOf(*json, QLatin1StringView("measurementMode"), -1));
}

Library::Comparisons Library::Compare(const LibraryPtr& other) const {
  if (!other || other->ID.compare(ID, Qt::CaseInsensitive) != 0) return Comparisons::NotSameLibrary;
  if (other->CustomLibraryFileVersion < CustomLibraryFileVersion) return Comparisons::NewerThanOther;
  if (CustomLibraryFileVersion < other->CustomLibraryFileVersion) return Comparisons::OlderThanOther;
  return Comparisons::SameVersion;
}

QList<ColorPtr> Library::GetColors(const QString& collectionID) const {
  if (collectionID.isEmpty()) return Colors;
  QList<ColorPtr> colours;
  for (const ColorPtr& colour : Colors) {
    if (colour && colour->customCollectionId.compare(collectionID, Qt::CaseInsensitive) == 0) colours.append(colour);
  }
  return colours;
}

LibraryPtr Library::Copy() const {
  auto copy = std::make_shared<Library>(*this);
  for (CollectionPtr& collection : copy->Collections) {
    if (collection) collection = collection->Copy();
  }
  for (ColorPtr& colour : copy->Colors) {
    if (colour) colour = colour->Copy();
  }
  return copy;
}

QList<LibraryPtr> Library::LibraryListFromJSON(const QJsonObject* answer) {
  return readList<Library>(answer, [](const Library&) { return true; });
}

}  // namespace Tintory
