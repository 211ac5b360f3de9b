#include <QJsonArray>
#include <cmath>

#include "platform/Errors.h"
#include "platform/JsonWriter.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintoryManager.h"

namespace {

using Tintory::Collection;
using Tintory::Library;
using Tintory::VexoColor;

// An identifier of a reply: text, or a number in its digits; anything else cannot be taken.
QString identifierText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble() && std::isfinite(value.toDouble())) return QString::number(value.toDouble(), 'g', 17);
  if (value.isUndefined() || value.isNull()) return {};
  throw JSONException(QStringLiteral("An identifier of the reply is not a text."));
}

std::optional<QJsonObject> post(Tintory::Catalogue& catalogue, const QString& path, const QByteArray& body) {
  Tintory::Manager manager(catalogue);
  manager.SetRequestContent(body, QByteArrayLiteral("application/json"));
  return manager.GetData(path, true);
}

// The identifiers of a creation reply, one for each object of its body; none when "ids" is
// missing, no array or empty.
std::optional<QJsonArray> replyIds(const std::optional<QJsonObject>& reply) {
  if (!reply) return std::nullopt;
  const QJsonValue ids = reply->value(QStringLiteral("ids"));
  if (!ids.isArray() || ids.toArray().isEmpty()) return std::nullopt;
  return ids.toArray();
}

QByteArray libraryBody(const Library& library) {
  JsonWriter::Object scan;
  scan.add(QStringLiteral("excellent"), 2).add(QStringLiteral("good"), 4).add(QStringLiteral("passable"), 10);
  JsonWriter::Object control;
  control.add(QStringLiteral("pass"), library.PassThreshold).add(QStringLiteral("marginalPass"), library.MarginalThreshold);
  JsonWriter::Object body;
  body.add(QStringLiteral("name"), library.Name)
      .add(QStringLiteral("countryId"), Tintory::Settings().countryID)
      .add(QStringLiteral("multiPointAverageCount"), 1)
      .add(QStringLiteral("illuminant"), qint64(library.Illuminant))
      .add(QStringLiteral("observerAngle"), qint64(library.ObserverAngle))
      .add(QStringLiteral("measurementMode"), qint64(library.MeasurementMode))
      .add(QStringLiteral("deltaEScanThresholds"), scan)
      .add(QStringLiteral("deltaEQualityControlThresholds"), control)
      .add(QStringLiteral("type"), qint64(library.LibraryType));
  return body.toJson();
}

// Three finite channels; anything else cannot be sent.
JsonWriter::Object channels(const QList<double>& values) {
  if (values.size() < 3 || !std::isfinite(values[0]) || !std::isfinite(values[1]) || !std::isfinite(values[2])) {
    throw OutOfBoundsException(QStringLiteral("A colour lacks three finite channels."));
  }
  JsonWriter::Object object;
  object.add(QStringLiteral("channel1"), values[0]).add(QStringLiteral("channel2"), values[1]).add(QStringLiteral("channel3"), values[2]);
  return object;
}

QByteArray coloursBody(const QString& collectionID, const QList<Tintory::ColorPtr>& colours) {
  JsonWriter::Array body;
  for (const Tintory::ColorPtr& colour : colours) {
    if (!colour) throw NilObjectException(QStringLiteral("A colour is missing."));
    JsonWriter::Object object;
    object.add(QStringLiteral("customCollectionId"), collectionID)
        .add(QStringLiteral("name"), colour->name)
        .add(QStringLiteral("code"), colour->ccode)
        .add(QStringLiteral("hexString"), colour->HexString)
        .add(QStringLiteral("labValue"), channels(colour->Lab))
        .add(QStringLiteral("xyzValue"), channels(colour->xyz));
    body.add(object);
  }
  return body.toJson();
}

}  // namespace

namespace Tintory {

// The records are read, and the new identifiers written, under the catalogue's lock; the
// request itself is made without it.
bool Manager::Create(Catalogue& catalogue, const LibraryPtr& library) {
  if (!library) return false;
  try {
    QByteArray body;
    {
      const auto lock = LockCatalogue(catalogue);
      if (!library->ID.trimmed().isEmpty()) return false;  // it is on the service already
      if (!std::isfinite(library->PassThreshold) || !std::isfinite(library->MarginalThreshold)) return false;
      body = libraryBody(*library);
    }
    const std::optional<QJsonObject> reply = post(catalogue, QStringLiteral("libraries"), body);
    if (!reply) return false;
    const QString id = identifierText(reply->value(QStringLiteral("id")));
    if (id.trimmed().isEmpty()) return false;
    CatalogueChange(catalogue, [&] { library->ID = id; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Manager::Create(Catalogue& catalogue, const LibraryPtr& library, const CollectionPtr& collection) {
  if (!library || !collection) return false;
  try {
    QString path;
    JsonWriter::Object entry;
    {
      const auto lock = LockCatalogue(catalogue);
      if (library->ID.trimmed().isEmpty() || collection->Name.trimmed().isEmpty()) return false;
      path = QStringLiteral("libraries/") + PathSegment(library->ID) + QStringLiteral("/collections");
      entry.add(QStringLiteral("name"), collection->Name);
    }
    const auto ids = replyIds(post(catalogue, path, JsonWriter::Array().add(entry).toJson()));
    if (!ids) return false;
    const QString id = identifierText(ids->at(0));
    if (id.trimmed().isEmpty()) return false;
    CatalogueChange(catalogue, [&] { collection->ID = id; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Manager::Create(Catalogue& catalogue, const CollectionPtr& collection, const QList<ColorPtr>& colours) {
  if (!collection || colours.isEmpty()) return false;
  try {
    QString path;
    QByteArray body;
    {
      const auto lock = LockCatalogue(catalogue);
      if (collection->ID.trimmed().isEmpty() || collection->CustomLIbraryID.trimmed().isEmpty()) return false;
      body = coloursBody(collection->ID.trimmed(), colours);
      path = QStringLiteral("libraries/") + PathSegment(collection->CustomLIbraryID.trimmed()) + QStringLiteral("/colors");
    }
    const auto ids = replyIds(post(catalogue, path, body));
    if (!ids || ids->size() != colours.size()) return false;
    const auto lock = LockCatalogue(catalogue);
    for (qsizetype i = 0; i < colours.size(); ++i) colours[i]->id = identifierText(ids->at(i));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Tintory
