#include "history_values/QVDPortalHistoryValueRecords.h"

#include <QJsonArray>
#include <QUrl>
#include <stdexcept>

#include "portal_state/QVDPortal.h"

namespace QVDPortal::ValueRecords {

QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
QString key(const QString& text) { return text.toLower(); }

QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

Listed listedOf(const QJsonObject& record) {
  return {record.value(QLatin1String("job_id")).toString().trimmed(),
          JobCaptureID(record.value(QLatin1String("capture_id")).toString()),
          record.value(QLatin1String("created_by")).toString().trimmed().toLower(),
          record.value(QLatin1String("updated_at")).toString().trimmed(),
          record.value(QLatin1String("summary_snapshot")).toObject().value(QLatin1String("patch_count")).toInteger(0)};
}

bool sameText(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool sameJob(const QJsonObject& record, const Listed& listed) {
  const Listed other = listedOf(record);
  return sameText(other.jobID, listed.jobID) && sameText(other.updatedAt, listed.updatedAt) &&
         other.creator == listed.creator;
}

QStringList colorsOf(const QJsonObject& snapshot) {
  QStringList colors;
  for (const QJsonValue& patch : snapshot.value(QLatin1String("patches")).toArray()) {
    if (!patch.isObject()) throw std::runtime_error("A patch of a job record is not an object.");
    const QString name = patch.toObject().value(QLatin1String("name")).toString().trimmed();
    if (!name.isEmpty()) colors.append(name);
  }
  return colors;
}

QList<QPair<QString, QString>> fieldsOf(const QJsonObject& snapshot) {
  QList<QPair<QString, QString>> fields;
  const QJsonValue metadata = snapshot.value(QLatin1String("metadata"));
  if (!metadata.isObject()) return fields;
  const QJsonValue listed = metadata.toObject().value(QLatin1String("fields"));
  if (!listed.isArray()) return fields;
  for (const QJsonValue& field : listed.toArray()) {
    if (field.isNull() || field.isArray()) continue;
    if (!field.isObject()) throw std::runtime_error("A metadata field of a job record is not an object.");
    const QString name = field.toObject().value(QLatin1String("key")).toString().trimmed();
    if (name.isEmpty()) continue;
    fields.append({name, textOf(field.toObject().value(QLatin1String("value"))).trimmed()});
  }
  return fields;
}

}  // namespace QVDPortal::ValueRecords
