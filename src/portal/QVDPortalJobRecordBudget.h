#pragma once

#include <QString>

#include "portal/QVDAPIClient.h"

// What the full records of one page of QC jobs may take when fetched: each record no more than a
// job of its patches may need, and the page's records together no more than the setting
// "portalhistoryfetchlimit" (ConnectionSettings::historySearchFetchBytes). A page of the largest
// records would otherwise hold its worker for minutes and take gigabytes. The history search and
// the collection of the history values hold their fetches to it and name the jobs left out.
namespace QVDPortal {

class JobRecordBudget {
public:
  // Why a job's record is not read.
  enum class LeftOut { None, TooManyPatches, RecordTooLarge, PageSpent };

  // A page's budget, from the setting.
  JobRecordBudget();

  // Before the fetch: a job listing more patches than a job may hold, or one met once the page's
  // bytes are spent, is not fetched at all.
  LeftOut before(qint64 patchCount);
  // The most bytes the record of a job of that many patches may take now.
  qint64 boundFor(qint64 patchCount) const;
  // After a fetch with boundFor: a record refused for its length (the client's TooLarge) is left
  // out, for its own size or for what the page has left, which then counts as spent; the bytes of
  // a record that came are taken from the page's.
  LeftOut after(const QVDAPIClient& client, qint64 patchCount);

  // The setting's value in whole megabytes, as the notes name it.
  static qint64 PageMegabytes();

private:
  qint64 mLeft;
  bool mSpent = false;
};

// The job as notes name it: "The QC job “<name>”", or by its identifier when it has no name.
QString NamedQCJob(const QString& name, const QString& jobID, const QString& captureID);

}  // namespace QVDPortal
