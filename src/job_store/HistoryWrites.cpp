#include "job_store/HistoryWrites.h"

#include <vector>

namespace T7NApp {

namespace {

// Registered at load, before any test or start-up runs, so never reset with the process state;
// read from any thread that writes the history.
std::vector<HistoryWriteHandlers>& registered() {
  static std::vector<HistoryWriteHandlers> handlers;
  return handlers;
}

}  // namespace

OnHistoryWrites::OnHistoryWrites(HistoryWriteHandlers handlers) { registered().push_back(handlers); }

void TellNewJobSaved(QVDPortal::PortalState& portal, const QString& jobID, const HistoryChangeMark& before,
                     const HistoryChangeMark& after) {
  for (const HistoryWriteHandlers& handlers : registered())
    if (handlers.newJobSaved) handlers.newJobSaved(portal, jobID, before, after);
}

void TellUploadMarksWrittenLocked(QVDPortal::PortalState& portal, const HistoryChangeMark& before,
                                  const HistoryChangeMark& after) {
  for (const HistoryWriteHandlers& handlers : registered())
    if (handlers.uploadMarksWrittenLocked) handlers.uploadMarksWrittenLocked(portal, before, after);
}

void TellUploadMarksWritten(QVDPortal::PortalState& portal, const HistoryChangeMark& before,
                            const HistoryChangeMark& after) {
  for (const HistoryWriteHandlers& handlers : registered())
    if (handlers.uploadMarksWritten) handlers.uploadMarksWritten(portal, before, after);
}

}  // namespace T7NApp
