// The history browser's items of the application's menu bar: binding and enabling.
#include <QAction>

#include "colour_views/ColorBar.h"
#include "controls/MenuItems.h"
#include "history/HistoryControl.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "job_results/JobResultPanel.h"
#include "job_results/PanelMenus.h"
#include "portal/QVDPortalHistorySearch.h"

using PanelMenus::enable;

void HistoryControl::AddMenuHandlers() {
  PanelMenus::bind(this,
                   mJobResults->exportBindings() + QList<PanelMenus::Binding>{
                       {"FilePrint", [this] { return _FilePrint_Action(); }},
                       {"FileResumemeasurements", [this] { return _FileResumemeasurements_Action(); }},
                       {"FileSaveColorBar", [this] { return _FileSaveColorBar_Action(); }},
                   },
                   [this] { Event_MenuBarSelected(); });
}

// Also run whenever the records change, so that a shortcut never acts on a state the menu no
// longer shows.
void HistoryControl::Event_MenuBarSelected() {
  if (!isShowing || !MenuItems::applicationMenuBar()) return;
  const bool hasRows = mTheColorBar->RowCount() > 0;
  enable(FileSaveColorBar(), hasRows);
  JobResultPanel::enableExports(hasRows, hasRows);
  enable(FilePrint(), recordShown());
  enable(FileResumemeasurements(), !records.isEmpty() && currentRecordIdx != -1);
}

void HistoryControl::Event_Opening() {
  UpdateHistorySearchAvailability();
  QVDPortal::ReadKeptHistoryValuesAhead(mValues);
}

bool HistoryControl::recordShown() const { return currentRecordIdx >= 0 && currentRecordIdx < records.size(); }
