// The QC panel's part in quitting and in every command that replaces the sheet: measurements no
// save has stored yet are saved, kept for the next start or discarded, as the user answers.
#include <QTimer>

#include "colour_views/ColorBar.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "model/PatchSet.h"
#include "qc/ColorTool.h"
#include "qc/UnsavedBarRecovery.h"
#include "texts/Translations.h"

// Only a bar that can be stored offers Save. Discarding is the step that loses data, so at the
// quit a box closed without a choice keeps, and the warning is said of Discard alone. Before a
// command the user may also change their mind: Cancel is offered, and a closed box cancels. Every
// question, with or without Save, is titled alike.
ColorTool::UnsavedChoice ColorTool::askAboutUnsavedMeasurements(bool mayCancel) {
  const auto warned = [](const QString& question) {
    return question + QStringLiteral("\n\n") + Translations::kDiscardCannotBeUndone();
  };
  const UnsavedChoice closed = mayCancel ? UnsavedChoice::Cancel : UnsavedChoice::Keep;
  if (!canOfferSave()) {
    const QString question = warned(Translations::kUnsavedMeasurementsIncomplete());
    if (mayCancel) {
      switch (T7NMessageBoxThreeWay::Ask(Translations::kConfirm(), question, Translations::kDiscard(),
                                         Translations::kKeep())) {
        case T7NMessageBoxThreeWay::Action: return UnsavedChoice::Discard;
        case T7NMessageBoxThreeWay::Alternate: return UnsavedChoice::Keep;
        default: return closed;
      }
    }
    const bool discard =
        T7NMessageBoxConfirm::AskTitled(Translations::kConfirm(), question, Translations::kDiscard(), Translations::kKeep());
    return discard ? UnsavedChoice::Discard : closed;
  }
  switch (T7NMessageBoxThreeWay::Ask(Translations::kConfirm(), warned(Translations::kUnsavedMeasurements()),
                                     Translations::kSave(), Translations::kDiscard(),
                                     mayCancel ? Translations::kCancel() : Translations::kKeep(),
                                     mayCancel ? Translations::kKeep() : QString())) {
    case T7NMessageBoxThreeWay::Action: return UnsavedChoice::Save;
    case T7NMessageBoxThreeWay::Alternate: return UnsavedChoice::Discard;
    case T7NMessageBoxThreeWay::Extra: return UnsavedChoice::Keep;
    default: return closed;
  }
}

void ColorTool::settleBeforeQuit(bool mayAsk) {
  mRecoveryTimer->stop();
  mKeepRetryTimer->stop();
  if (mayAsk && hasUnsavedMeasurements()) {
    const UnsavedChoice choice = askAboutUnsavedMeasurements(false);
    if (choice == UnsavedChoice::Discard) {
      if (mRecovery) mRecovery->forget();
      return;
    }
    // A save refused or failed has said why; what it left unsaved is kept.
    if (choice == UnsavedChoice::Save) PrimarySaveButton_Pressed();
  }
  // The user who chose to keep hears when the sheet could not be; at the session's end no box may
  // wait for a user who is gone.
  if (!keepUnsavedMeasurements() && mayAsk) tellCannotKeep();
}

bool ColorTool::settleBeforeReplacing() {
  if (!hasUnsavedMeasurements()) return true;
  switch (askAboutUnsavedMeasurements(true)) {
    case UnsavedChoice::Save:
      PrimarySaveButton_Pressed();
      return !hasUnsavedMeasurements();
    case UnsavedChoice::Keep: return keepForLater();
    case UnsavedChoice::Discard:
      if (mRecovery) mRecovery->forget();
      mSettledBar = mTheColorBar->patches;
      mSettledVersion = mTheColorBar->patches->UpdateVersion;
      return true;
    case UnsavedChoice::Cancel: return false;
  }
  return false;
}
