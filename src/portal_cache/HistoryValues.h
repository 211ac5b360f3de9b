#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <span>

namespace QVDPortal {

// How much of the portal a forced reload of the values reads: every page, or the first page
// alone while it lists the newest jobs, the total and the creators as the values held have them.
// The second is what opening the search page again asks for: at a hundred thousand jobs every page
// is two hundred requests, and what a colleague adds or changes lands among the newest jobs.
enum class ReloadReach { EveryPage, FirstPageWhileUnchanged };

// This program's upload marks (JobUploadMark) when a collection of the values read its first page
// and its latest, whose total the values keep. The jobs uploaded from here since raise the
// portal's total and, a backlog going up oldest first, take the top of its first page, without
// changing what the values show: the local history counts them.
struct ValuesUploadMarks {
  qint64 firstPage = 0;
  qint64 latestPage = 0;
  // Values an earlier run kept: this run's marks do not tell what went up since, and the history's
  // own notes of its jobs on the portal do instead (T7NApp::HistoryJobsNotedOnPortal).
  bool earlierRun = false;
};

// The cloud history values as the filter lists read them: each job's identity, creator, change
// time, colour names and metadata fields, the texts stored one after another and every colour,
// key, value and creator once however many jobs name it. A hundred thousand jobs held as JSON
// took over a hundred megabytes in small pieces, freed one by one whenever the values were
// replaced; held so, they take a fifth of that in a few blocks. Values whose records do not have
// the collection's shape (a record that is no object, a member of another type or name) are kept
// as they were given. Either way toJson gives back an object equal to the one given. Copies
// share one unchangeable whole and may pass between threads.
class HistoryValues {
public:
  // A text of the values by its place among them; kNone for a member the record lacks.
  using TextID = quint32;
  static constexpr TextID kNone = ~TextID(0);
  struct Field {
    TextID key = kNone;
    TextID value = kNone;
  };
  // One job's values. A record without "colors" or "fields" has no such list (not an empty one).
  struct Job {
    TextID jobID = kNone;
    TextID captureID = kNone;
    TextID createdBy = kNone;
    TextID updatedAt = kNone;
    std::optional<std::span<const TextID>> colors;
    std::optional<std::span<const Field>> fields;
  };

  // One job's values as the collection reads them, before they are held.
  struct JobTexts {
    QString jobID;
    QString captureID;
    QString createdBy;
    QString updatedAt;
    QStringList colors;
    QList<QPair<QString, QString>> fields;  // key and value
  };

  // Collects the values a job at a time, as the collection reads them.
  class Builder {
  public:
    Builder();
    ~Builder();
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) noexcept;
    void append(const QJsonValue& record);
    // A job of the collection's shape, held without passing through JSON: a thousand jobs made
    // into records only to be read back took longer than reading them from the history.
    void append(const JobTexts& job);
    // A job of other values, copied without passing through JSON.
    void append(const HistoryValues& from, qsizetype job);
    qsizetype size() const;
    // Room for that many jobs in all, like those appended so far: grown as they come, the lists
    // of a hundred thousand jobs were copied whole at each doubling, the old beside the new.
    void reserveFor(qsizetype jobs);
    // The values, with the members besides "records" (scope, total, ...).
    HistoryValues finish(QJsonObject members) &&;

  private:
    struct State;
    std::unique_ptr<State> s;
  };

  HistoryValues();
  // The values as JSON, held as above (not explicit: they are the values the same way).
  HistoryValues(const QJsonObject& json);

  QJsonObject toJson() const;
  // The values as bytes to keep on disk between runs, in the form they are held: a hundred
  // thousand jobs take tens of megabytes so, and many times that as JSON. Empty when they are not
  // held job by job.
  QByteArray toBytes() const;
  // The size of toBytes, and the slice of it from `from` of at most size bytes, made without the
  // whole: a hundred thousand jobs take some 67 MB as bytes.
  qsizetype keptSize() const;
  QByteArray toBytes(qsizetype from, qsizetype size) const;
  // Values kept so; none when the bytes are not such values (cut short, damaged, of another form).
  static std::optional<HistoryValues> fromBytes(QByteArrayView bytes);
  // The kept bytes in order, a piece at a time, so that the values can be read from them without
  // the whole held beside them (some 34 MB at a hundred thousand jobs).
  class KeptPieces {
  public:
    virtual ~KeptPieces() = default;
    // The bytes of all pieces together.
    virtual qsizetype size() const = 0;
    // The next piece; empty when none is left or it cannot be read.
    virtual QByteArray next() = 0;
  };
  // As above, each piece let go of once it is read.
  static std::optional<HistoryValues> fromBytes(KeptPieces& pieces);
  // A member other than "records"; undefined when there is none.
  QJsonValue value(QLatin1String member) const;

  // Whether the records are held job by job; when not, only toJson gives them.
  bool isCompact() const;
  qsizetype jobCount() const;
  Job job(qsizetype index) const;
  QStringView text(TextID id) const;  // empty for kNone
  // One more than the largest TextID.
  qsizetype textCount() const;

private:
  struct Data;
  explicit HistoryValues(std::shared_ptr<const Data> data);
  QJsonObject jobJson(qsizetype index) const;

  std::shared_ptr<const Data> d;
};

}  // namespace QVDPortal
