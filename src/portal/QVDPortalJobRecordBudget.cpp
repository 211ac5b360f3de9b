#include "portal/QVDPortalJobRecordBudget.h"

#include <algorithm>

#include "portal/QVDPortalSettings.h"
#include "portal_state/QVDPortal.h"

namespace QVDPortal {

namespace {
// What a job's full record may hold besides its patches, and what each patch it lists may take:
// a record far longer than its patches need is refused as it arrives, before it is read.
constexpr qint64 kRecordBytesBesidesPatches = 256 * 1024;
constexpr qint64 kRecordBytesPerPatch = 8 * 1024;
constexpr qint64 kMiB = 1024 * 1024;

qint64 ownBound(qint64 patchCount) {
  return kRecordBytesBesidesPatches + std::clamp<qint64>(patchCount, 0, kMaxPatches) * kRecordBytesPerPatch;
}
}  // namespace

JobRecordBudget::JobRecordBudget() : mLeft(std::max<qint64>(Settings().historySearchFetchBytes, 0)) {}

JobRecordBudget::LeftOut JobRecordBudget::before(qint64 patchCount) {
  if (patchCount > kMaxPatches) return LeftOut::TooManyPatches;
  if (mSpent || mLeft <= 0) {
    mSpent = true;
    return LeftOut::PageSpent;
  }
  return LeftOut::None;
}

qint64 JobRecordBudget::boundFor(qint64 patchCount) const {
  return std::max<qint64>(std::min(ownBound(patchCount), mLeft), 1);
}

JobRecordBudget::LeftOut JobRecordBudget::after(const QVDAPIClient& client, qint64 patchCount) {
  if (client.TooLarge()) {
    // Past what its patches may take, or past what the page has left: the first tells of the
    // record, the second of every job after it that needs fetching.
    mSpent = ownBound(patchCount) > mLeft;
    return mSpent ? LeftOut::PageSpent : LeftOut::RecordTooLarge;
  }
  mLeft -= client.LastReplyBytes();
  return LeftOut::None;
}

qint64 JobRecordBudget::PageMegabytes() { return (Settings().historySearchFetchBytes + kMiB - 1) / kMiB; }

QString NamedQCJob(const QString& name, const QString& jobID, const QString& captureID) {
  if (!name.isEmpty()) return QStringLiteral("The QC job \u201C%1\u201D").arg(name);
  const QString identifier = jobID.isEmpty() ? captureID : jobID;
  return QStringLiteral("The QC job without a name (identifier \u201C%1\u201D)").arg(identifier);
}

}  // namespace QVDPortal
