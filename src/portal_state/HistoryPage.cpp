#include "portal_state/HistoryPage.h"

#include "portal_state/QVDPortal.h"

namespace QVDPortal {

QHash<QString, QJsonObject> RecordsByCapture(const QJsonArray& records) {
  QHash<QString, QJsonObject> byCapture;
  for (const QJsonValue& entry : records) {
    const QJsonObject record = entry.toObject();
    const QString capture = JobCaptureID(record.value(QLatin1String("capture_id")).toString());
    // The first record of a capture id answers for it, as a pass over the page in order would.
    if (!capture.isEmpty() && !byCapture.contains(capture)) byCapture.insert(capture, record);
  }
  return byCapture;
}

HistoryPage::HistoryPage(QJsonObject page, qint64 offset, qint64 limit, qint64 uploadMark)
    : mPage(std::move(page)), mOffset(offset), mLimit(limit), mUploadMark(uploadMark) {
  for (const QJsonValue& entry : records())
    mCaptures.insert(JobCaptureID(entry.toObject().value(QLatin1String("capture_id")).toString()));
  mRecordOfCapture = RecordsByCapture(records());
}

const QJsonObject* HistoryPage::recordOfCapture(const QString& captureID) const {
  const auto found = mRecordOfCapture.constFind(captureID);
  return found == mRecordOfCapture.constEnd() ? nullptr : &*found;
}

}  // namespace QVDPortal
