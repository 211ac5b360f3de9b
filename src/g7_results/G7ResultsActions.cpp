// The G7 panel's opening, the switch between its two pages and the export of the PDF report.

#include "colour/T7NGUI.h"
#include "controls/AppCore.h"
#include "controls/FileTypes.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/FileChoosers.h"
#include "graphs/DotGainCanvas.h"
#include "io/G7Report.h"
#include "edition/OEMControl.h"
#include "platform/WriteFailure.h"
#include "dialogs/DialogFrame.h"
#include "g7_results/G7Results.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"
#include "visualiser/Visualizer3D.h"

// --- Opening -------------------------------------------------------------------------------------

// Every label, members of control sets included, in the theme's text colour.
void G7Results::Event_Opening() {
  for (ThemeLabel* label : mLabels) label->setTextColor(T7NGUI::SmartBlack());
}

// A patch set handed to the chart shows the curves of all its patches, not only the last one's.
void G7Results::allDotGain_Opening() { mallDotGain->setIsMulti(true); }

// The 3-D view is offered at all times: before a job was shown it opens empty.
void G7Results::visualizeButton_Opening() {
  mvisualizeButton->setEnabled(true);
  connect(mvisualizeButton, &SimpleButton::Pressed, this, &G7Results::visualizeButton_Pressed);
}

void G7Results::visualizeButton_Pressed() { (new Visualizer3D(mThePatchSet))->show(); }

// --- Pages ---------------------------------------------------------------------------------------

void G7Results::SimpleButton1_Pressed() {
  if (mPagePanel1->currentIndex() == 0) {
    mPagePanel1->setCurrentIndex(1);
    mSimpleButton1->setCaption(Translations::kShowingIndividualPatchj());
  } else {
    mPagePanel1->setCurrentIndex(0);
    mSimpleButton1->setCaption(Translations::kShowingSummaryMessage());
  }
}

// --- The report ----------------------------------------------------------------------------------

G7Results::ReportOpener& G7Results::reportOpener() {
  static ReportOpener opener;
  return opener;
}

void G7Results::setReportOpener(ReportOpener opener) { reportOpener() = std::move(opener); }

void G7Results::ReportButton_Pressed() {
  try {
    exportReport();
  } catch (const std::exception& error) {
    AppCore::Event_UnhandledException(error);
  }
}

// The host says go, the user chooses the file, the report of the job on show is written there and
// opened; the host hears of the end before the report opens or the failure is told.
void G7Results::exportReport() {
  if (!getPatchSet || !getPatchSet()) return;
  const QString proposed = OEMControl::GetAppTitle() + QLatin1Char(' ') + Translations::kResults() + QStringLiteral(".pdf");
  const QString file = FileChoosers::saveFile({FileTypes::Pdf(), QStringLiteral("pdf"), proposed, {}});
  if (file.isEmpty()) {
    emit ReportComplete(false);
    return;
  }
  // A failed write answers false; a report that cannot be built at all raises, and is told the
  // same way with its reason, so that the host never goes on as if it had been written.
  QString failure;
  try {
    if (!G7Report(mThePatchSet).BuildReport(file))
      failure = WriteFailure::withReason(Translations::kProblemSavingFile(), WriteFailure::describeLast());
  } catch (const std::exception& error) {
    failure = Translations::kProblemSavingFile() + QStringLiteral("\n\n") + QString::fromUtf8(error.what());
  }
  emit ReportComplete(!failure.isEmpty());
  // A failed write has one title wherever it happens.
  if (!failure.isEmpty()) return T7NApp::T7NMessageBox(Translations::kCouldNotSave(), failure);
  if (reportOpener()) reportOpener()(file);
  else DialogFrame::openFile(file, QStringLiteral("The report"));
}
