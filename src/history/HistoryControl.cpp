#include "history/HistoryControl.h"

#include "model/PatchSet.h"

HistoryControl::HistoryControl(QWidget* parent) : AwareContainer(parent) {
  _Layout();
  CreateControls();
}

HistoryControl::~HistoryControl() = default;

void HistoryControl::LoadJobsToHistory(const QList<PatchSetPtr>& jobs, const QString&) {
  records.clear();
  for (const PatchSetPtr& job : jobs) {
    auto record = std::make_shared<T7NApp::JobHistory>();
    record->setJob(job);
    records.append(record);
  }
}
