// Saving the measured job, printing and the PDF report, hot-folder output and the panel's
// standard saving messages.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>

#include "colour/T7NCMGrading.h"
#include "controls/AppCore.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NMessageBox.h"
#include "io/Exporter.h"
#include "io/G7Report.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "platform/GA4.h"
#include "platform/WriteFailure.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "job_results/JobExports.h"
#include "job_results/ReportPrinting.h"
#include "preferences/Preferences.h"
#include "job_store/JobStore.h"
#include "texts/Translations.h"

namespace {

const QString kHotFolderName = QStringLiteral("Vexo Orvel Output");

// The job name as one file-name component, so that a hot-folder file always lands in the folder
// itself: separators and control characters become "_", and "." or ".." is left out.
QString fileNameComponent(const QString& name) {
  QString component = name;
  for (QChar& c : component) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) c = u'_';
  }
  return component == QLatin1String(".") || component == QLatin1String("..") ? QString() : component;
}

// Writes the text under a temporary name in the folder, then renames it to the first free name
// of `candidate` (0, 2, 3, ...), never over an existing file. Failures leave no file behind.
void writeNewFile(const QString& folder, const QString& text, const std::function<QString(int)>& candidate) {
  QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".hot-XXXXXX.part")));
  if (!part.open()) return;
  const QByteArray bytes = text.toUtf8();
  if (part.write(bytes) != bytes.size() || !part.flush()) return;
  const QString partName = part.fileName();
  for (int counter = 0;; counter = counter == 0 ? 2 : counter + 1) {
    const QString target = QDir(folder).filePath(candidate(counter));
    if (QFile::rename(partName, target)) {
      part.setAutoRemove(false);
      return;
    }
    if (!QFileInfo::exists(target)) return;  // refused for another reason: no retry
  }
}

}  // namespace

// --- Saving ---------------------------------------------------------------------------------------

bool ColorTool::canSave() { return canOfferSave(); }

bool ColorTool::canOfferSave() {
  const PatchSetPtr bar = mTheColorBar->patches;
  return bar && bar->complete();
}

ColorTool::PatchSetPtr ColorTool::storeJob(const PatchSetPtr& bar) {
  if (!bar || bar->count() == 0) {
    NoDataMessage();
    return nullptr;
  }
  if (!bar->complete()) {
    incompleteMessage();
    return nullptr;
  }
  bar->setMetadata(mColorMeasurementDashboard1->getMetadata());
  bar->Notes = mColorMeasurementDashboard1->getComment();
  bar->Name = mColorMeasurementDashboard1->getJobName();
  QString whyNot;
  const PatchSetPtr job = mJobs.saveMeasuredJob(bar, &whyNot);
  if (!job) ProblemSavingMessage(whyNot);
  return job;
}

// A saved job joins the trend list. Jobs that fit one bar fit each other, and the trend charts only
// the newest of them, so older ones beyond that can never be charted again: they leave the list,
// which would otherwise keep every job of a day's work, each with its colour transforms.
void ColorTool::rememberStoredJob(const PatchSetPtr& job, const PatchSetPtr& bar) {
  recent.append(job);
  qsizetype fitting = 0;
  for (qsizetype i = recent.size() - 1; i >= 0; --i) {
    if (!job->compatible(recent.at(i), true)) continue;
    if (++fitting > kMostChartedJobs) recent.removeAt(i);
  }
  bar->UpdateVersion = -1;
  mStoredBar = bar;
  mStoredVersion = bar->UpdateVersion;
  noteBarChanged();
}

bool ColorTool::hasUnsavedMeasurements() const {
  const PatchSetPtr& bar = mTheColorBar->patches;
  if (!bar || (bar == mStoredBar.lock() && bar->UpdateVersion == mStoredVersion)) return false;
  if (bar == mSettledBar.lock() && bar->UpdateVersion == mSettledVersion) return false;
  const auto patches = bar->getAllPatches();
  return std::any_of(patches.begin(), patches.end(), [](const Patch& patch) { return patch && patch->SampleValue(); });
}

bool ColorTool::doSave() {
  PatchSetPtr job;
  try {
    const PatchSetPtr bar = mTheColorBar->GetPatchSet();
    job = storeJob(bar);
    if (!job) return false;
    // Kept first: the steps after it may fail, and the job is in the history by now.
    rememberStoredJob(job, bar);
    const QString result = T7NCM::DEResultToString(job->getOveralStatus()).trimmed().toLower();
    SaveToHot(job);
    GA4::AddEvent(QStringLiteral("job_saved"), {{QStringLiteral("qc_result"), result}});
    checkCanGraph();
    if (mPagePanel2->currentIndex() == 1) tryShowGraph();
    return true;
  } catch (const std::exception& error) {
    AppCore::Event_UnhandledException(error);
    return job != nullptr;
  }
}

void ColorTool::doSaveColorBar() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  if (JobExports::SaveAsColorBar(mColorBars, bar, mColorMeasurementDashboard1->getMetadata(), exportMessages()))
    mPagePanel1->setCurrentIndex(0);
}

// --- Printing and the PDF report ------------------------------------------------------------------

std::shared_ptr<MyDynaPDFMBS> ColorTool::doSaveGetPDF() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  const PatchSetPtr job = storeJob(bar);
  if (!job) return nullptr;
  rememberStoredJob(job, bar);
  checkCanGraph();
  // The bar's own set, which storing has just stamped with the save time.
  const auto report = G7Report(bar).GetReportPDF();
  if (!report) NoDataMessage();
  return report;
}

bool ColorTool::doPrint(bool showPrintDialog) {
  if (!isShowing) return false;
  if (!canSave()) return true;
  const auto report = doSaveGetPDF();
  if (!report) return true;
  // The stored job, which the clearing of the bar leaves as it was saved, for a report laid out
  // again for smaller sheets.
  const ReportPrinting::Rebuild again = ReportPrinting::rebuildingReportOf(recent.isEmpty() ? nullptr : recent.last());
  ClearPatchesForNewJob();
  SavedMessage();
  ReportPrinting::printReport(report, showPrintDialog, this, again);
  return true;
}

bool ColorTool::printSavedJob(bool showPrintDialog) {
  try {
    const auto report = G7Report(mTheColorBar->GetPatchSet()).GetReportPDF();
    return report && ReportPrinting::printReport(report, showPrintDialog, this,
                                                 ReportPrinting::rebuildingReportOf(mTheColorBar->GetPatchSet()));
  } catch (const std::exception& error) {
    AppCore::Event_UnhandledException(error);
    return false;
  }
}

// --- Hot folder -----------------------------------------------------------------------------------

void ColorTool::SaveToHot(const PatchSetPtr& job) {
  if (!job || job->count() == 0) return;
  try {
    const QFileInfo folder(QDir(Folders::desktop()).filePath(kHotFolderName));
    if (!folder.isDir()) return;
    const QString text = Exporter::patchesToText(job->getAllPatches(), Exporter::ExportTypes::CSV);
    if (text.trimmed().isEmpty()) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_M_d-H_m_s"));
    const QString base = fileNameComponent(job->Name) + stamp;
    writeNewFile(folder.absoluteFilePath(), text, [&](int counter) {
      return counter == 0 ? base + QStringLiteral(".csv")
                          : QString::number(counter) + base.trimmed() + QStringLiteral(".csv");
    });
  } catch (const std::exception&) {
    // The hot folder never disturbs saving.
  }
}

// --- Messages -------------------------------------------------------------------------------------

void ColorTool::NoDataMessage() {
  T7NApp::T7NMessageBox(Translations::kNoData(), Translations::kNoColorBarDataToSave());
}

void ColorTool::incompleteMessage() {
  T7NApp::T7NMessageBox(Translations::kIncomoplete(), Translations::kMeasureAllPatches());
}

void ColorTool::ProblemSavingMessage(const QString& reason) {
  T7NApp::T7NMessageBox(Translations::kCouldNotSave(),
                        WriteFailure::withReason(Translations::kProblemSavingMeasurements(), reason));
}

// A failed write has one title wherever it happens.
void ColorTool::ProblemSavingColorBarMessage(const QString& reason) {
  T7NApp::T7NMessageBox(Translations::kCouldNotSave(),
                        WriteFailure::withReason(Translations::kProblemSavingColorBar(), reason));
}

void ColorTool::SavedMessage() {
  T7NApp::T7NMessageBox(Translations::kSaved(), Translations::kMeasurementsSavedToDatabase() +
                                                    QStringLiteral("\n\n") + Translations::kContinueMeasuring());
}
