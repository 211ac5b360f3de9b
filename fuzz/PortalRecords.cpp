// The portal's colour-bar and QC-job records, as its answers and the portal cache hold them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "model/PatchSet.h"
#include "portal/PortalClient.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSettings.h"
#include "portal_state/HistoryPage.h"
#include "portal_state/QVDPortal.h"

namespace {

// A managed-library list, as the content refresh and the offline snapshot hand it over: never
// built past the limit, which is short here so that refusals are reached.
void readManagedLibraries(QVDPortal::PortalClient& client, const QJsonObject& answer) {
  QVDPortal::ConnectionSettings settings = QVDPortal::Settings();
  settings.maxManagedLibraries = 16;
  QVDPortal::setSettings(settings);
  QVDPortal::ApplyManagedLibraries(client, answer);
  if (QVDPortal::ManagedLibraries(client).size() > settings.maxManagedLibraries) std::abort();
  if (!QVDPortal::ManagedLibrariesRefusal(answer).isEmpty() && !QVDPortal::ManagedLibraries(client).isEmpty()) std::abort();
  for (const auto& library : QVDPortal::ManagedLibraries(client)) QVDPortal::ManagedLibraryMeasurementConditions(library.get());
  QVDPortal::ApplyManagedLibraries(client, std::nullopt);
}

}  // namespace

ORVEL_FUZZ_TARGET(PortalRecords) {
  FuzzInput::startColourScience();
  const QJsonDocument document = QJsonDocument::fromJson(FuzzInput::bytes(data, size));
  const QJsonValue record = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
  const QJsonObject answer = record.toObject();
  const QString workspace = answer.value("workspace_id").toString();
  QVDPortal::PortalState portal;  // nobody signed in
  QVDPortal::PortalClient client(portal);
  // The checks of the sync and the migration, then what a record is built into.
  QVDPortal::ColorBarCacheKey(record);
  QVDPortal::ColorBarRecordIsCurrent(record, record, workspace);
  QVDPortal::ColorBarRecordMatches(record, workspace, answer.value("source_id").toString());
  if (const auto colorBar = QVDPortal::PortalColorBarPatchSet(record)) colorBar->toJSON(false, false, true, true);
  const QString capture = QVDPortal::JobCaptureID(answer.value("capture_id").toString());
  QVDPortal::JobRecordSourcePlatform(record);
  portal.JobRecordMatches(record, workspace, capture,
                              answer.value("summary_snapshot").toObject().value("patch_count").toInteger(0), false, {});
  portal.PortalJobManifestMatches(record, workspace);
  readManagedLibraries(client, answer);
  // A history search page as the search and the browser read it: checked, then indexed.
  if (portal.HistorySearchPageMatches(answer, workspace)) {
    const QVDPortal::HistoryPage page(answer, 0, QVDPortal::kHistoryPageSize, 0);
    for (const QString& listed : page.captures())
      if (!page.recordOfCapture(listed)) std::abort();
  }
  if (const auto job = QVDPortal::PatchSetFromPortalJobRecord(record)) {
    try {
      job->getOveralStatus();
      job->toJSON(true, false, true, true);
    } catch (const std::exception&) {
    }
  }
}
