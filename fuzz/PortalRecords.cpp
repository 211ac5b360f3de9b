// The portal's colour-bar and QC-job records, as its answers and the portal cache hold them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalColorBars.h"
#include "portal_state/QVDPortal.h"

ORVEL_FUZZ_TARGET(PortalRecords) {
  FuzzInput::startColourScience();
  const QJsonDocument document = QJsonDocument::fromJson(FuzzInput::bytes(data, size));
  const QJsonValue record = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
  const QJsonObject answer = record.toObject();
  const QString workspace = answer.value("workspace_id").toString();
  // The checks of the sync and the migration, then what a record is built into.
  QVDPortal::ColorBarCacheKey(record);
  QVDPortal::ColorBarRecordIsCurrent(record, record, workspace);
  QVDPortal::ColorBarRecordMatches(record, workspace, answer.value("source_id").toString());
  if (const auto colorBar = QVDPortal::PortalColorBarPatchSet(record)) colorBar->toJSON(false, false, true, true);
  const QString capture = QVDPortal::JobCaptureID(answer.value("capture_id").toString());
  QVDPortal::JobRecordSourcePlatform(record);
  QVDPortal::JobRecordMatches(record, workspace, capture,
                              answer.value("summary_snapshot").toObject().value("patch_count").toInteger(0), false, {});
  QVDPortal::PortalJobManifestMatches(record, workspace);
  if (const auto job = QVDPortal::PatchSetFromPortalJobRecord(record)) {
    try {
      job->getOveralStatus();
      job->toJSON(true, false, true, true);
    } catch (const std::exception&) {
    }
  }
}
