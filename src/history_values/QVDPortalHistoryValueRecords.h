#pragma once

// What the collection of the cloud history values reads of the portal's job records, and how it
// ends when it stops: shared by its reading of the pages and its keeping of the values.

#include <QJsonObject>
#include <QJsonValue>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace QVDPortal::ValueRecords {

// A stop that is no failure: the collection is no longer wanted, and nothing is told.
struct NoLongerCurrent {};
// The values' member naming the jobs left out of them, each a note for the user, at most
// kMostLeftOutNamed of them, and the member counting them all.
inline constexpr QLatin1String kLeftOut("left_out");
inline constexpr QLatin1String kLeftOutCount("left_out_count");
inline constexpr qsizetype kMostLeftOutNamed = 100;
// A failure with the message the user is shown.
struct Refused {
  QString message;
};

// The text as one segment of a request's path.
QString segment(const QString& text);
// The text as a key of the collection's tables, letter case aside.
QString key(const QString& text);
// A value as text: strings as they are, numbers and Booleans written out, anything else empty.
QString textOf(const QJsonValue& value);

// What the collection compares of a page record: identity, creator and change time.
struct Listed {
  QString jobID;
  QString capture;
  QString creator;
  QString updatedAt;
  qint64 patchCount = 0;
  QString name;  // for the notes of a job left out
};
Listed listedOf(const QJsonObject& record);

// The jobs a collection has taken, as it compares a job met again with them: by job id (letter
// case aside) and by capture id, with the capture, change time and creator each was taken with.
// A hundred thousand of them held as Listed in hash tables took some 50 MB in small blocks
// beside the values; held so, their texts one after another and their places in two tables of
// numbers, less than half of that.
class TakenJobs {
public:
  // The job taken under the job id, letter case aside; -1 for none.
  qsizetype find(const QString& jobID) const;
  bool holdsCapture(QStringView capture) const;
  // A job neither of whose ids is held yet.
  void insert(const Listed& listed);
  // Room for that many jobs in all, like those inserted so far, so that their texts are not
  // copied whole at each doubling.
  void reserveFor(qsizetype jobs);
  QStringView capture(qsizetype job) const { return text(job, kCapture); }
  QStringView updatedAt(qsizetype job) const { return text(job, kUpdatedAt); }
  const QString& creator(qsizetype job) const { return mCreators.at(mCreatorOf[size_t(job)]); }

private:
  enum Text { kKey, kCapture, kUpdatedAt, kTexts };
  static constexpr quint32 kEmpty = ~quint32(0);
  QStringView text(qsizetype job, Text which) const;
  // The slot of the job whose text equals the one given, or the empty slot where it would go.
  size_t slotOf(const std::vector<quint32>& table, Text which, QStringView wanted) const;
  void grow();

  QString mChars;              // each job's key, capture and change time, one after another
  std::vector<quint32> mEnds;  // where each of those texts ends in mChars
  std::vector<quint32> mCreatorOf;
  QStringList mCreators;  // the few creators, each once
  QHash<QString, quint32> mCreatorNumbers;
  std::vector<quint32> mByKey, mByCapture;  // jobs by their texts' hash, kEmpty where there is none
};

bool sameText(QStringView a, QStringView b);
// The record is the page record's job as it stands now: same job, change time and creator.
bool sameJob(const QJsonObject& record, const Listed& listed);

// The colour names of the job's patches, trimmed, blank ones left out, repeats kept.
QStringList colorsOf(const QJsonObject& snapshot);
// The metadata fields with a key; null and list elements are passed over.
QList<QPair<QString, QString>> fieldsOf(const QJsonObject& snapshot);

}  // namespace QVDPortal::ValueRecords
