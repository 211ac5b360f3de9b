// Substrate correction of the bar's measurements.
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "dialogs/T7NMessageBox.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/GA4.h"
#include "qc/ColorTool.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

using Option = PatchSet::SCCAOption;

// The title and message of a refused correction.
std::pair<QString, QString> refusal(Option option) {
  switch (option) {
    case Option::SubstrateRequired:
      return {Translations::kSubstrateRequired(), Translations::kSccaDefinedSubstrate()};
    case Option::SubstrateNotDefined:
      return {Translations::kSubstrateNotDefined(), Translations::kSccaDefinedSubstrate()};
    case Option::IncompleteMeasurements:
      return {Translations::kIncompleteMeasurements(), Translations::kMeasureAllPatches()};
    case Option::AlreadyAdapted:
      return {Translations::kAlreadyAdapted(), Translations::kSCCAAdaptedDescription()};
    case Option::ReferencesModified:
    // Shares the default, so an option not named above still gets a title and message; CanApply
    // does not get here, because the caller tests for it first.
    default:
      return {Translations::kIncompatibleMeasurement(), Translations::kReferencesModified()};
  }
}

// The question, after a warning line when the substrate is too close to or too far from its aim
// for the correction to be meaningful.
QString question(double substrateDeltaE) {
  const QString confirmation = Translations::kSCCAConfirmation();
  // Both limits are exclusive: 1.9 gets the minimum-difference line, 5.1 the reliability warning,
  // and exactly 2.0 or 5.0 the bare question.
  if (substrateDeltaE < 2.0) return Translations::kSCCASubstrateMinDE() + QLatin1Char('\n') + confirmation;
  if (substrateDeltaE > 5.0) return Translations::kSCCAReliabilityWarning() + QLatin1Char('\n') + confirmation;
  return confirmation;
}

}  // namespace

// Returns false only while the tool is not showing; a refused, declined or failed correction still
// returns true.
bool ColorTool::_EditApplySCCA_Action() {
  if (!isShowing) return false;
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (const Option option = set->canApplySCCA(); option != Option::CanApply) {
    const auto [title, message] = refusal(option);
    T7NApp::T7NMessageBox(title, message);
    return true;
  }
  // Asked only after canApplySCCA has agreed, since first() needs a substrate in the list.
  if (!T7NExtensions::Confirm(question(set->substrates.first()->computedDE), false)) return true;
  if (set->ApplySCCA()) {
    // The correction works on the bar's own set, which is then handed back to the bar; the button
    // check comes after it, because it reads SCCAApplied from that set to decide whether patches
    // can still be added.
    mTheColorBar->setPatchSet(set);
    mPagePanel1->setCurrentIndex(0);
    checkColorBarButton();
  } else {
    T7NMessageBox::ShowPlain(Translations::kSCCAProblem());
  }
  GA4::AddEvent(QStringLiteral("scca_applied"));
  return true;
}
