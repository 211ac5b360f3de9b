#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

// One page of the cloud history search as its search returns it to the history browser, which
// hands it on to the local history: the page object (its records, offset, page size, total and
// the creators it lists), the offset and page size it was asked with, and the upload mark its
// search took before asking. Its records are indexed by capture id once, when it is made, so that
// finding the record of a job costs a look-up rather than a pass over the page. Whether it is a
// valid page of the history workspace is decided where it is read (HistorySearchPageMatches),
// since the workspace and its rights may have changed since it arrived.
namespace QVDPortal {

class HistoryPage {
public:
  HistoryPage(QJsonObject page, qint64 offset, qint64 limit, qint64 uploadMark);

  const QJsonObject& json() const { return mPage; }
  QJsonArray records() const { return mPage.value(QLatin1String("records")).toArray(); }
  qint64 offset() const { return mOffset; }
  qint64 limit() const { return mLimit; }
  qint64 uploadMark() const { return mUploadMark; }
  // The canonical capture ids of the records.
  QSet<QString> captures() const { return mCaptures; }
  // The first record of the canonical capture id; nullptr when the page has none.
  const QJsonObject* recordOfCapture(const QString& captureID) const;

private:
  QJsonObject mPage;
  qint64 mOffset = 0;
  qint64 mLimit = 0;
  qint64 mUploadMark = 0;
  QSet<QString> mCaptures;
  QHash<QString, QJsonObject> mRecordOfCapture;
};

// The first record of each canonical capture id among the records, for look-ups by capture id.
QHash<QString, QJsonObject> RecordsByCapture(const QJsonArray& records);

}  // namespace QVDPortal
