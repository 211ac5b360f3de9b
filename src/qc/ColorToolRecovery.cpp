// Measurements no save has stored yet: kept on disk while the panel holds them and restored at
// the next start (ColorToolQuitting.cpp settles them when the program quits).
#include <QDir>
#include <QTimer>
#include <utility>

#include "colour/T7NCMProfiles.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "edition/OEMControl.h"
#include "platform/WriteFailure.h"
#include "model/PatchSet.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "qc/UnsavedBarRecovery.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

void tell(const QString& message) { T7NApp::T7NMessageBox(OEMControl::GetAppTitle(), message); }

}  // namespace

namespace {

// Two sheets of one job are told apart by when they were measured.
QString keptTime(const QDateTime& keptAt) { return keptAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A waiting sheet as the user knows it: its job, and what tells it from another sheet of that
// job (a job name is often carried from sheet to sheet): its bar where that has another name, how
// much of it is measured and when.
QString describeWaiting(const UnsavedBarRecovery::Waiting& sheet) {
  const QString job = sheet.jobName.isEmpty() ? (sheet.barName.isEmpty() ? Translations::kUntitled() : sheet.barName)
                                              : sheet.jobName;
  const QString measured = Translations::fill(Translations::kUnsavedSheetMeasured(), sheet.measured, sheet.patches,
                                              keptTime(sheet.keptAt));
  if (sheet.barName.isEmpty() || sheet.barName.compare(job, Qt::CaseInsensitive) == 0)
    return Translations::fill(Translations::kUnsavedSheetNamed(), job, measured);
  return Translations::fill(Translations::kUnsavedSheetNamedOnBar(), job, sheet.barName, measured);
}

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
  if (found.kept) {
    restoreKept(*found.kept, found.keptAt);
  } else {
    mNotedBar = mTheColorBar->patches;
    mNotedVersion = mTheColorBar->patches ? mTheColorBar->patches->UpdateVersion : 0;
  }
  offerWaiting(found.waiting);
}

void ColorTool::restoreKept(const UnsavedBarRecovery::Kept& kept, const QDateTime& keptAt) {
  // A sheet kept before its job was named in the dashboard goes by its bar's name, in the
  // dashboard as in the message, so that a save names the job as the message did.
  const QString named = !kept.entries.jobName.trimmed().isEmpty() ? kept.entries.jobName.trimmed()
                                                                  : kept.bar->Name.trimmed();
  {
    StripUpdatesSuppressed suppressed(*this);
    showJobDetails(named, kept.entries.comment, kept.entries.metadata);
    mTheColorBar->setPatchSet(kept.bar);
    mPagePanel1->setCurrentIndex(0);
    checkColorBarButton();
    checkCanGraph();
  }
  ProcessStripReference(mTheColorBar->GetStripReference());
  // What the panel now holds is what the file holds, measured when the file says: noted before
  // the message turns the event loop, whose keeping would otherwise take the restore for a
  // reading and write its time as the measured one.
  mNotedBar = mTheColorBar->patches;
  mNotedVersion = mTheColorBar->patches->UpdateVersion;
  mMeasuredAt = keptAt;
  tell(Translations::fill(Translations::kUnsavedMeasurementsRestored(),
                          named.isEmpty() ? Translations::kUntitled() : named, keptTime(keptAt)));
}

// The sheet on show stays in its file, so taking the waiting one now loses neither: the one on
// show is then the one that waits.
void ColorTool::offerWaiting(const QList<UnsavedBarRecovery::Waiting>& waiting) {
  if (waiting.isEmpty() || !mRecovery) return;
  const UnsavedBarRecovery::Waiting& next = waiting.first();
  if (!T7NMessageBoxConfirm::AskTitled(Translations::kUnsavedSheetWaitsTitle(),
                                       Translations::fill(Translations::kUnsavedSheetWaits(), describeWaiting(next)),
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
  const bool sameBar = bar == mNotedBar.lock();
  mNotedBar = bar;
  mNotedVersion = bar ? bar->UpdateVersion : 0;
  // A change of the sheet on show is a reading or an edit of it, made now. A sheet taken in was
  // measured when its own stamp says; without one nothing tells, and no time is written for it.
  mMeasuredAt = sameBar ? QDateTime::currentDateTime() : bar && bar->stamp.isValid() ? bar->stamp : QDateTime();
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
                                mColorMeasurementDashboard1->getMetadata(), mMeasuredAt});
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

// Says why, what the user can do now, and what of the sheets kept earlier is safe and where.
void ColorTool::tellCannotKeep() {
  const QString reason = WriteFailure::last() != 0 ? WriteFailure::describeLast() + QStringLiteral("\n\n") : QString();
  const QString folder = mRecovery ? QDir::toNativeSeparators(mRecovery->folder()) : QString();
  const qsizetype waiting = mRecovery ? mRecovery->waiting().size() : 0;
  const QString others =
      waiting == 0 ? QString()
                   : QStringLiteral("\n\n") + Translations::fill(waiting == 1 ? Translations::kOneKeptSheetWaits()
                                                                               : Translations::kKeptSheetsWait(),
                                                                  waiting, folder);
  tell(Translations::fill(Translations::kCannotKeepSheet(), reason, folder) + others);
}

bool ColorTool::keepForLater() {
  if (!mRecovery || !keepUnsavedMeasurements()) {
    tellCannotKeep();
    // The sheet stays on show, and is kept as soon as the disk takes it.
    if (mRecovery) mKeepRetryTimer->start();
    return false;
  }
  mRecovery->moveOn();
  mSettledBar = mTheColorBar->patches;
  mSettledVersion = mTheColorBar->patches ? mTheColorBar->patches->UpdateVersion : 0;
  return true;
}

qsizetype ColorTool::keptSheetsWaiting() const { return mRecovery ? mRecovery->waiting().size() : 0; }
QString ColorTool::keptSheetsFolder() const { return mRecovery ? mRecovery->folder() : QString(); }
