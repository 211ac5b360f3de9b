// The QC panel's part in quitting: measurements no save has stored yet are saved, kept for the
// next start or discarded, as the user answers.
#include <QTimer>

#include "dialogs/T7NMessageBoxConfirm.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "qc/ColorTool.h"
#include "qc/UnsavedBarRecovery.h"
#include "texts/Translations.h"

// Only a bar that can be stored offers Save. Discarding is the step that loses data, so a box
// closed without a choice keeps, and the warning is said of Discard alone. Both questions, with
// or without Save, are titled alike.
ColorTool::QuitChoice ColorTool::askBeforeQuit() {
  const auto warned = [](const QString& question) {
    return question + QStringLiteral("\n\n") + Translations::kDiscardCannotBeUndone();
  };
  if (!canOfferSave()) {
    const bool discard =
        T7NMessageBoxConfirm::AskTitled(Translations::kConfirm(), warned(Translations::kUnsavedMeasurementsIncomplete()),
                                        Translations::kDiscard(), Translations::kKeep());
    return discard ? QuitChoice::Discard : QuitChoice::Keep;
  }
  switch (T7NMessageBoxThreeWay::Ask(Translations::kConfirm(), warned(Translations::kUnsavedMeasurements()),
                                     Translations::kSave(), Translations::kDiscard(), Translations::kKeep())) {
    case T7NMessageBoxThreeWay::Action: return QuitChoice::Save;
    case T7NMessageBoxThreeWay::Alternate: return QuitChoice::Discard;
    default: return QuitChoice::Keep;
  }
}

void ColorTool::settleBeforeQuit(bool mayAsk) {
  mRecoveryTimer->stop();
  if (mayAsk && hasUnsavedMeasurements()) {
    const QuitChoice choice = askBeforeQuit();
    if (choice == QuitChoice::Discard) {
      if (mRecovery) mRecovery->forget();
      return;
    }
    // A save refused or failed has said why; what it left unsaved is kept.
    if (choice == QuitChoice::Save) PrimarySaveButton_Pressed();
  }
  keepUnsavedMeasurements();
}
