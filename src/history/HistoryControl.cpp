#include "history/HistoryControl.h"

HistoryControl::HistoryControl(QWidget* parent) : AwareContainer(parent) {}

void HistoryControl::LoadJobsToHistory(const QList<T7NApp::PatchSetPtr>& jobs, const QString& patchName) {
  records.clear();
  for (const T7NApp::PatchSetPtr& job : jobs) {
    auto record = std::make_shared<T7NApp::JobHistory>();
    record->setJob(job);
    records.append(record);
  }
  mSelectedPatchName = patchName;
}
