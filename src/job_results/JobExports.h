#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "controls/FileTypes.h"
#include "model/PatchSet.h"

class ColorBarPatchDefinition;
namespace T7NApp {
class ColorBarRegistry;
}

// The exports of one job that the QC panel and the history browser share: the colour-bar
// template and the job file, tab and CSV text, the spreadsheet workbook, the CxF3 document and
// saving the job as a new colour bar. Each asks for the file itself and sends the "export" (or
// "save") event once the file is written; a cancelled dialog ends it silently. What the panel
// checks first (a complete job, the panel on show) and which copy of the job it hands in stay
// with the panel.
namespace JobExports {

using PatchSetPtr = std::shared_ptr<PatchSet>;
using Patches = QList<std::shared_ptr<ColorBarPatchDefinition>>;

// The panel's own wording of each failure. A file not written comes with the system's reason in
// the user's words (WriteFailure), which the message adds to its own; empty where no write failed.
struct Messages {
  std::function<void()> noData;                                 // the job has no patch
  std::function<void(const QString& reason)> problemSaving;     // a measurement file or text was not written
  std::function<void(const QString& reason)> problemSavingColorBar;  // a template or colour bar was not stored
  std::function<void()> noColorBarData;                         // save as colour bar of a job without patches
};

// The dashboard's entries, which go into the job before its file is asked for.
struct Entries {
  QList<PatchSet::MetadataPair> metadata;
  QString comment;
};

// The job with the entries as its metadata and notes, as a template or a measured-job file under
// a name chosen in the titled save dialog (the job's name proposed).
void ColorBarTemplate(const PatchSetPtr& job, const Entries& entries, const Messages& say);
void QCResults(const PatchSetPtr& job, const Entries& entries, const Messages& say);

// The job's results table as text; ".txt" is added to a tab file's name without it, and ".csv"
// to a CSV file's when asked (else it keeps the name as chosen). A table that cannot be built (a
// patch without a sample) is said before any dialog.
void TabDelimited(const PatchSetPtr& job, const Messages& say);
void CSV(const PatchSetPtr& job, bool addExtension, const Messages& say);

// The spreadsheet report; a new file without ".xlsx" gets it, an existing file keeps its name. A
// workbook not written, or one that cannot be built, is said.
void Spreadsheet(const PatchSetPtr& job, const Messages& say);

// The patches' aims and samples as a CxF3 document. A patch without a sample stops it with a
// message before any dialog; an error while building or writing it says nothing was saved.
void CxF3(const Patches& patches, const Messages& say);

// The job, with the entries' metadata, stored as a new colour bar of `colorBars` under a name
// the user gives that none of them has. True once it is stored.
bool SaveAsColorBar(T7NApp::ColorBarRegistry& colorBars, const PatchSetPtr& job,
                    const QList<PatchSet::MetadataPair>& metadata, const Messages& say);

// A separate set equal to the job, with its results, notes and metadata, so that what an export
// changes never reaches the job on show.
PatchSetPtr copyOf(const PatchSetPtr& job);

}  // namespace JobExports
