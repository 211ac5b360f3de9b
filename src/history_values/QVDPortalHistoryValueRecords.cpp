/*
 * Packs the texts of the jobs taken into one string, indexed by two open-addressing tables of job
 * numbers, and reduces JSON records to the plain texts that are compared and kept. A job's number
 * is its order of insertion; it indexes mCreatorOf directly and mEnds in groups of kTexts, so
 * entries are only ever appended. Lookup, insertion and rehashing all go through slotOf, which
 * ends only because grow keeps empty slots in both tables. The JSON readers turn absent members
 * into empty results and throw only for list elements of the wrong type.
 */
#include "history_values/QVDPortalHistoryValueRecords.h"

#include <QJsonArray>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

#include "portal_state/QVDPortal.h"

namespace QVDPortal::ValueRecords {

QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
QString key(const QString& text) { return text.toLower(); }

qsizetype TakenJobs::find(const QString& jobID) const {
  // Before the first insert the table has no slots, and slotOf would index into nothing.
  if (mByKey.empty()) return -1;
  const QString wanted = key(jobID);
  const quint32 job = mByKey[slotOf(mByKey, kKey, wanted)];
  return job == kEmpty ? -1 : qsizetype(job);
}

bool TakenJobs::holdsCapture(QStringView capture) const {
  return !mByCapture.empty() && mByCapture[slotOf(mByCapture, kCapture, capture)] != kEmpty;
}

void TakenJobs::insert(const Listed& listed) {
  // At most half of the slots filled, so that a search meets an empty one soon.
  if (2 * (mCreatorOf.size() + 1) > mByKey.size()) grow();
  const auto job = quint32(mCreatorOf.size());
  const QString jobKey = key(listed.jobID);
  // The order must be that of the enum Text, by which text() finds each one again.
  for (const QStringView text : {QStringView(jobKey), QStringView(listed.capture), QStringView(listed.updatedAt)}) {
    mChars.append(text);
    mEnds.push_back(quint32(mChars.size()));
  }
  auto creator = mCreatorNumbers.constFind(listed.creator);
  if (creator == mCreatorNumbers.constEnd()) {
    creator = mCreatorNumbers.insert(listed.creator, quint32(mCreators.size()));
    mCreators.append(listed.creator);
  }
  mCreatorOf.push_back(*creator);
  // Only after the texts are appended: text() reads them through mEnds. An equal text already held
  // would have its slot overwritten, hence the precondition that neither id is held.
  mByKey[slotOf(mByKey, kKey, text(job, kKey))] = job;
  mByCapture[slotOf(mByCapture, kCapture, text(job, kCapture))] = job;
}

void TakenJobs::reserveFor(qsizetype jobs) {
  const auto soFar = qsizetype(mCreatorOf.size());
  if (soFar == 0 || jobs <= soFar) return;
  // Scales the average text length so far, plus a quarter: 10 jobs with 600 characters, asked for
  // 1000, reserve 600 + 59400 * 5 / 4 = 74850.
  mChars.reserve(mChars.size() + (mChars.size() * (jobs - soFar) / soFar) * 5 / 4);
  mEnds.reserve(size_t(jobs) * kTexts);
  mCreatorOf.reserve(size_t(jobs));
}

QStringView TakenJobs::text(qsizetype job, Text which) const {
  // Job 2's change time is entry 2 * 3 + 2 = 8, running from mEnds[7] to mEnds[8].
  const size_t at = size_t(job) * kTexts + which;
  const quint32 start = at > 0 ? mEnds[at - 1] : 0;
  return QStringView(mChars).sliced(start, mEnds[at] - start);
}

size_t TakenJobs::slotOf(const std::vector<quint32>& table, Text which, QStringView wanted) const {
  // Works as a mask because grow makes only powers of two.
  const size_t mask = table.size() - 1;
  for (size_t slot = qHash(wanted) & mask;; slot = (slot + 1) & mask) {
    if (table[slot] == kEmpty || text(table[slot], which) == wanted) return slot;
  }
}

void TakenJobs::grow() {
  // The 513th job needs 1026 slots, more than 1024, so the tables double to 2048.
  const size_t size = std::max<size_t>(1024, 2 * mByKey.size());
  mByKey.assign(size, kEmpty);
  mByCapture.assign(size, kEmpty);
  for (quint32 job = 0; job < quint32(mCreatorOf.size()); ++job) {
    mByKey[slotOf(mByKey, kKey, text(job, kKey))] = job;
    mByCapture[slotOf(mByCapture, kCapture, text(job, kCapture))] = job;
  }
}

QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  // Seventeen digits tell any two doubles apart, at the price of 0.1 reading 0.10000000000000001.
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

Listed listedOf(const QJsonObject& record) {
  return {record.value(QLatin1String("job_id")).toString().trimmed(),
          JobCaptureID(record.value(QLatin1String("capture_id")).toString()),
          record.value(QLatin1String("created_by")).toString().trimmed().toLower(),
          record.value(QLatin1String("updated_at")).toString().trimmed(),
          record.value(QLatin1String("summary_snapshot")).toObject().value(QLatin1String("patch_count")).toInteger(0),
          record.value(QLatin1String("job_name")).toString().trimmed()};
}

bool sameText(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool sameJob(const QJsonObject& record, const Listed& listed) {
  const Listed other = listedOf(record);
  // The creators are compared exactly, since listedOf has lowercased both. The capture id is not
  // compared here.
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
    // Null and list elements are skipped, while a bare string, number or Boolean throws below.
    if (field.isNull() || field.isArray()) continue;
    if (!field.isObject()) throw std::runtime_error("A metadata field of a job record is not an object.");
    const QString name = field.toObject().value(QLatin1String("key")).toString().trimmed();
    if (name.isEmpty()) continue;
    // A field whose value is empty is still kept under its key.
    fields.append({name, textOf(field.toObject().value(QLatin1String("value"))).trimmed()});
  }
  return fields;
}

}  // namespace QVDPortal::ValueRecords
