// Printing the shown job's report, and resuming measuring on it (with the compatible jobs of the
// result list as its history) in the QC panel.
#include "controls/MainGUIHook.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "history/HistoryControl.h"
#include "io/G7Report.h"
#include "model/PatchSet.h"
#include "platform/GA4.h"
#include "job_results/ReportPrinting.h"
#include "texts/Translations.h"

HistoryControl::PatchSetPtr HistoryControl::shownRecordJob() {
  return recordShown() ? records.at(currentRecordIdx)->job() : nullptr;
}

bool HistoryControl::_FilePrint_Action() { return doPrint(); }

bool HistoryControl::_FileResumemeasurements_Action() {
  callResumeMeasurements();
  GA4::AddEvent(QStringLiteral("resume"), {{QStringLiteral("name"), QStringLiteral("History")}});
  return true;
}

// The report is built before any dialog; a job that gives none (not complete, not readable) is
// passed over without a word. A shortcut reaches here without the menu's enabling, so the record
// is checked again.
bool HistoryControl::doPrint() {
  if (!isShowing) return false;
  const PatchSetPtr job = shownRecordJob();
  if (!job) return true;
  const auto report = G7Report(job).GetReportPDF();
  if (report) ReportPrinting::printReport(report, true, this, ReportPrinting::rebuildingReportOf(job));
  return true;
}

// The shown job and, in result order, every other job of the list measured on the same bar with
// the same tolerances.
QList<HistoryControl::PatchSetPtr> HistoryControl::compatibleJobs(const PatchSetPtr& selected) {
  QList<PatchSetPtr> jobs;
  for (qsizetype i = 0; i < records.size(); ++i) {
    if (i == currentRecordIdx) {
      jobs.append(selected);
    } else if (const PatchSetPtr job = records.at(i)->job(); job && selected->compatible(job, true)) {
      jobs.append(job);
    }
  }
  return jobs;
}

void HistoryControl::callResumeMeasurements() {
  const PatchSetPtr selected = shownRecordJob();
  if (!selected) {
    mResumeMeasurementButton->setEnabled(false);
    return;
  }
  const QList<PatchSetPtr> compatible = compatibleJobs(selected);
  QList<PatchSetPtr> handedOver = compatible;
  if (compatible.size() > 1) {
    const QString question =
        compatible.size() == records.size()
            ? Translations::kResumeAllOrOne()
            : Translations::fill(Translations::kResumeAllOrOneCompatible(), compatible.size(), records.size());
    const int choice = T7NMessageBoxThreeWay::Ask(Translations::kResumeOptions(), question, Translations::kAll(),
                                                  Translations::kSelected());
    if (choice == T7NMessageBoxThreeWay::Cancelled) return;
    if (choice == T7NMessageBoxThreeWay::Alternate) handedOver = {selected};
  }
  MainGUI::ContinueMeasurement(handedOver);
  GA4::AddEvent(QStringLiteral("resume_job"), {{QStringLiteral("item_count"), qint64(compatible.size())}});
}
