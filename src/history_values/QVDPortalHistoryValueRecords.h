#pragma once

// What the collection of the cloud history values reads of the portal's job records, and how it
// ends when it stops: shared by its reading of the pages and its keeping of the values.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace QVDPortal::ValueRecords {

// A stop that is no failure: the collection is no longer wanted, and nothing is told.
struct NoLongerCurrent {};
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
};
Listed listedOf(const QJsonObject& record);

bool sameText(QStringView a, QStringView b);
// The record is the page record's job as it stands now: same job, change time and creator.
bool sameJob(const QJsonObject& record, const Listed& listed);

// The colour names of the job's patches, trimmed, blank ones left out, repeats kept.
QStringList colorsOf(const QJsonObject& snapshot);
// The metadata fields with a key; null and list elements are passed over.
QList<QPair<QString, QString>> fieldsOf(const QJsonObject& snapshot);

}  // namespace QVDPortal::ValueRecords
