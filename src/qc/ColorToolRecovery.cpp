// Measurements no save has stored yet: kept on disk while the panel holds them and restored at
// the next start (ColorToolQuitting.cpp settles them when the program quits).
#include <QTimer>
#include <utility>

#include "colour/T7NCMProfiles.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "platform/OEMControl.h"
#include "platform/WriteFailure.h"
#include "model/PatchSet.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "qc/UnsavedBarRecovery.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

namespace {

void tell(const QString& message) { T7NApp::T7NMessageBox(OEMControl::GetAppTitle(), message); }

}  // namespace

namespace {

// Two sheets of one job are told apart by when they were kept.
QString keptTime(const QDateTime& keptAt) { return keptAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace

void ColorTool::restoreUnsavedMeasurements() {
  if (mRecovery) return;
  mRecovery = std::make_unique<UnsavedBarRecovery>(T7NCM::systemFolder());
  UnsavedBarRecovery::Found found;
  // Without a file (a full disk) the panel works on all the same, and each keep claims one again:
  // the user hears of it once there is a sheet to lose.
  if (mRecovery->claim(found)) takeFound(found);
}

void ColorTool::takeFound(const UnsavedBarRecovery::Found& found) {
  if (!found.damagedFile.isEmpty()) {
    const QString kept = found.keptAside.isEmpty() ? QStringLiteral("It was left where it is.")
                                                   : QStringLiteral("It was kept as \"%1\".").arg(found.keptAside);
    tell(QStringLiteral("The file of unsaved measurements \"%1\" could not be read. %2 The QC panel starts without "
                        "them; measure the sheet again.")
             .arg(found.damagedFile, kept));
  }
  if (found.kept) restoreKept(*found.kept, found.keptAt);
  // What the panel now holds is what the file holds, measured when the file says.
  mNotedBar = mTheColorBar->patches;
  mNotedVersion = mTheColorBar->patches ? mTheColorBar->patches->UpdateVersion : 0;
  if (found.kept) mMeasuredAt = found.keptAt;
  offerWaiting(found.waiting);
}

void ColorTool::restoreKept(const UnsavedBarRecovery::Kept& kept, const QDateTime& keptAt) {
  {
    StripUpdatesSuppressed suppressed(*this);
    mTheColorBar->setPatchSet(kept.bar);
    mColorMeasurementDashboard1->setJobName(kept.entries.jobName);
    mColorMeasurementDashboard1->setComment(kept.entries.comment);
    mColorMeasurementDashboard1->setMetadata(kept.entries.metadata);
    mPagePanel1->setCurrentIndex(0);
    checkColorBarButton();
    checkCanGraph();
  }
  ProcessStripReference(mTheColorBar->GetStripReference());
  const QString name = !kept.entries.jobName.trimmed().isEmpty() ? kept.entries.jobName.trimmed()
                       : !kept.bar->Name.trimmed().isEmpty()      ? kept.bar->Name.trimmed()
                                                                   : Translations::kUntitled();
  tell(Translations::fill(Translations::kUnsavedMeasurementsRestored(), name, keptTime(keptAt)));
}

// The sheet on show stays in its file, so taking the waiting one now loses neither: the one on
// show is then the one that waits.
void ColorTool::offerWaiting(const QList<UnsavedBarRecovery::Waiting>& waiting) {
  if (waiting.isEmpty() || !mRecovery) return;
  const UnsavedBarRecovery::Waiting& next = waiting.first();
  const QString job = next.jobName.isEmpty() ? Translations::kUntitled() : next.jobName;
  if (!T7NMessageBoxConfirm::AskTitled(Translations::kUnsavedSheetWaitsTitle(),
                                       Translations::fill(Translations::kUnsavedSheetWaits(), job, keptTime(next.keptAt)),
                                       Translations::kRestoreItNow(), Translations::kLater()))
    return;
  // The sheet on show is only swapped once its file holds it.
  if (!keepUnsavedMeasurements()) return tellCannotKeep();
  const QString shown = mRecovery->file();
  const QString wanted = next.file;
  UnsavedBarRecovery::Found found;
  if (mRecovery->claimWaiting(wanted, found)) return takeFound(found);
  // Another copy took it meanwhile: this copy goes on with its own sheet.
  UnsavedBarRecovery::Found own;
  // Taken too: the next keep claims a free file.
  mRecovery->claimWaiting(shown, own);
}

void ColorTool::noteBarChanged() {
  if (!mRecovery) return;
  const PatchSetPtr& bar = mTheColorBar->patches;
  if (bar == mNotedBar.lock() && (!bar || bar->UpdateVersion == mNotedVersion)) return;
  mNotedBar = bar;
  mNotedVersion = bar ? bar->UpdateVersion : 0;
  mMeasuredAt = QDateTime::currentDateTime();
  // Written once the reading or edit has been handled in full, never inside it.
  mRecoveryTimer->start();
}

bool ColorTool::keepUnsavedMeasurements() {
  mRecoveryTimer->stop();
  if (!mRecovery) return true;  // before the start has claimed a file: nothing is kept yet
  const PatchSetPtr& bar = mTheColorBar->patches;
  if (!hasUnsavedMeasurements()) {
    mRecovery->forget();
    return true;
  }
  WriteFailure::note(0);
  if (!mRecovery->claimed() && !mRecovery->claimFree()) return false;
  return mRecovery->keep(*bar, {mColorMeasurementDashboard1->getJobName(), mColorMeasurementDashboard1->getComment(),
                                mColorMeasurementDashboard1->getMetadata(),
                                mMeasuredAt.isValid() ? mMeasuredAt : QDateTime::currentDateTime()});
}

void ColorTool::keepAndRetry() {
  if (keepUnsavedMeasurements()) {
    mKeepRetryTimer->stop();
    mToldCannotKeep = false;
    return;
  }
  mKeepRetryTimer->start();
  // Set first: the box turns the event loop, and the keeps it runs are not told again.
  if (std::exchange(mToldCannotKeep, true)) return;
  tellCannotKeep();
}

void ColorTool::tellCannotKeep() {
  const QString reason = WriteFailure::last() != 0 ? WriteFailure::describeLast() + QStringLiteral("\n\n") : QString();
  tell(QStringLiteral("The measurements on the QC panel that are not saved cannot be kept on this computer now: if "
                      "Vexo Orvel quits or stops, they are lost.\n\n%1They are kept again as soon as their file can "
                      "be written. Until then, save each sheet once every patch is measured.")
           .arg(reason));
}

bool ColorTool::keepForLater() {
  if (!mRecovery || !keepUnsavedMeasurements()) {
    tellCannotKeep();
    return false;
  }
  mRecovery->moveOn();
  mSettledBar = mTheColorBar->patches;
  mSettledVersion = mTheColorBar->patches ? mTheColorBar->patches->UpdateVersion : 0;
  return true;
}
