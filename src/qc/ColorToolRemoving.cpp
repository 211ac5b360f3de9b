// Removing patches from the bar and clearing their measurements.
#include "colour_views/ColorBar.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "model/ColorBarPatchDefinition.h"
#include "qc/ColorTool.h"
#include "texts/Translations.h"

namespace {

// "Selected" or "All" after a question that ends with the warning; -1 for cancel.
int askSelectedOrAll(const QString& title, const QString& question) {
  return T7NMessageBoxThreeWay::Ask(title, question + QStringLiteral("\n\n") + Translations::kCannotBeUndone(),
                                    Translations::kSelected(), Translations::kAll());
}

}  // namespace

// Row -1 stands for every row, so "the selected patch" with none selected does nothing.
void ColorTool::RemoveButton_Pressed() {
  const int selected = mTheColorBar->SelectedRowIndex();
  // With a single patch, selected and all would come to the same, so a yes-or-no question is
  // enough; an empty bar goes on to the three-way question.
  if (mTheColorBar->RowCount() == 1) {
    if (!T7NExtensions::Confirm(Translations::RemovePatchConfirmation(), false) || selected < 0) return;
    mTheColorBar->Delete(selected);
    checkColorBarButton();
    return;
  }
  const int choice = askSelectedOrAll(Translations::kRemovePatches(), Translations::RemoveOneOrAllPatches());
  // Alternate is the All answer, which needs no selected row; the other answer does.
  const bool all = choice == T7NMessageBoxThreeWay::Alternate;
  if (choice == T7NMessageBoxThreeWay::Cancelled || (!all && selected < 0)) return;
  mTheColorBar->Delete(all ? -1 : selected);
  checkColorBarButton();
  // Saved jobs may no longer fit the changed bar: this drops those from the trend list, and hides
  // the graph for an empty bar or when fewer than two jobs remain.
  checkCanGraph();
}

// Counts the samples first, because exactly one gets a yes-or-no question, while none or several
// get the three-way one.
void ColorTool::ClearButton_Pressed() {
  const int selected = mTheColorBar->SelectedRowIndex();
  int measured = 0;
  bool selectedMeasured = false;
  const QList<Patch> patches = mTheColorBar->GetAllPatches();
  // Goes by index so that each row can be compared with the selection; a negative selection
  // matches no row.
  for (qsizetype row = 0; row < patches.size(); ++row) {
    if (!patches[row] || !patches[row]->SampleValue()) continue;
    ++measured;
    if (row == selected) selectedMeasured = true;
  }
  const auto clearSamples = [this](int row) {
    mTheColorBar->Clear(row, false, true);
    mTheColorBar->DisplayUpdates(false);
    checkColorBarButton();
  };

  if (measured == 1) {
    const QString question = selectedMeasured ? Translations::kSureClearMeasurement() : Translations::kSureClearMeasurements();
    // If the only sample is in row 5 while row 2 is selected, -1 clears every row, which comes to
    // clearing that one sample.
    if (T7NExtensions::Confirm(question, false)) clearSamples(selectedMeasured ? selected : -1);
    return;
  }
  const int choice = askSelectedOrAll(Translations::kClearMeasurements(), Translations::kClearSelectedOrAll());
  const bool all = choice == T7NMessageBoxThreeWay::Alternate;
  if (choice == T7NMessageBoxThreeWay::Cancelled || (!all && selected < 0)) return;
  clearSamples(all ? -1 : selected);
  checkCanGraph();
}
