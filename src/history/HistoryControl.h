#pragma once

#include <QList>
#include <QString>

#include "controls/AwareContainer.h"
#include "storage/JobHistory.h"

// The history browser of the main window. It will search, page and show saved jobs; for now it
// keeps the jobs that other panels hand it through the main window.
class HistoryControl : public AwareContainer {
  Q_OBJECT
public:
  explicit HistoryControl(QWidget* parent = nullptr);

  // Shows the given jobs, in order, in place of those shown before, and keeps the name of the
  // patch to select in the job on show.
  void LoadJobsToHistory(const QList<T7NApp::PatchSetPtr>& jobs, const QString& patchName);

  // The jobs shown, one record per job.
  QList<T7NApp::JobHistoryPtr> records;
  // The name of the patch to select in the job on show.
  QString selectedPatchName() const { return mSelectedPatchName; }

private:
  QString mSelectedPatchName;
};
