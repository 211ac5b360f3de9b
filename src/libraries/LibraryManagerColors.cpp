// Choosing a library and a colour: the buttons a library choice enables, the two search fields,
// the colour list, the details of the shown colour, and saving an edited name or notes.
#include <QDebug>

#include "colour/CMColor.h"
#include "colour/T7NCMTypes.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/ThemeLabel.h"
#include "graphs/SpectralCurveWidget.h"
#include "job_history/HistoryStore.h"
#include "libraries/LibraryManager.h"
#include "libraries/LibraryManagerFiles.h"
#include "controls/PortalWait.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/WriteFailure.h"
#include "portal_state/UnconfirmedChange.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"
#include "visualiser/Visualizer3D.h"

namespace {

const QString kNA = QStringLiteral("N/A");

// A value of blanks only counts as missing. Any other value comes back untrimmed, so its own
// surrounding blanks are shown.
QString orNA(const QString& value) { return value.trimmed().isEmpty() ? kNA : value; }

// The switch is on the number, so a status other than 1 or -1 reads as unknown instead of falling
// through without a text.
QString calibrationText(VEXO::CalibrationStatus status) {
  switch (int(status)) {
    case 1: return Translations::kCurrent();
    case -1: return Translations::kNotCurrent();
    default: return Translations::kUnknown();
  }
}

int selectedRowCount(const LibraryColors& list) {
  int count = 0;
  for (int row = 0; row < list.RowCount(); ++row) count += list.RowSelectedAt(row) ? 1 : 0;
  return count;
}

}  // namespace

// --- Library choice and search -------------------------------------------------------------------

void LibraryManager::libraryList_LibrarySelectionChanged() {
  // Import and new library hang on the workspace alone, so both can be enabled while no library is
  // open.
  mImportColors->setEnabled(CanImportLibraryToSelectedWorkspace());
  mNewLibraryButton->setEnabled(selectedWorkspaceModifiable());
  // What may change in the library is decided when a button is pressed.
  const bool open = CurrentLibrary() != nullptr;
  mDeleteLibraryButton->setEnabled(open);
  maddColorButton->setEnabled(open);
}

// Selects the first row whose text contains the typed one, ignoring case: with rows "Blue",
// "Japan" and "Pantone", typing "pan" lands on "Japan". Blank text or no match leaves the
// selection where it was.
void LibraryManager::SearchLibrary_TextChanged() {
  const QString wanted = mSearchLibrary->getText().trimmed();
  if (wanted.isEmpty()) return;
  for (int row = 0; row < mlibraryList->count(); ++row) {
    if (!mlibraryList->item(row)->text().trimmed().contains(wanted, Qt::CaseInsensitive)) continue;
    // A match that is already selected is not set again, so further letters that still fit it
    // leave the list alone.
    if (row != mlibraryList->selectedRow()) mlibraryList->setRow(row);
    return;
  }
}

void LibraryManager::reloadButton_Pressed() { mlibraryList->listLIbraries(QString()); }

// Every colour listed, in row order, in a new visualiser window under the library's name.
void LibraryManager::visualizeButton_Pressed() {
  const QList<std::shared_ptr<CMColor>> colours = mColorList->GetAllColors();
  if (colours.isEmpty()) return;
  const auto library = CurrentLibrary();
  (new Visualizer3D(colours, library ? library->DisplayName() : QString(), false))->show();
}

// --- The colour list -----------------------------------------------------------------------------

void LibraryManager::doShowColors() {
  mColorList->pauseUpdates = true;
  try {
    QList<std::shared_ptr<CMColor>> colours;
    // With no library the empty list still goes through the call below, so the same path serves
    // both cases.
    if (const auto library = CurrentLibrary()) colours = library->Colors;
    mColorList->AddWIthFilters(msearchColor->getText(), nullptr, colours, T7NCM::DeltaETypes(0));
  } catch (const std::exception& error) {
    qWarning().noquote() << "The library's colours could not be listed:" << error.what();
  }
  // Placed after the catch so that it also runs when the listing threw; pauseUpdates was set
  // before the try.
  mColorList->ping();
}

// Refills the list and selects the colour called `name`. A blank name means the colour selected
// now, whose name must be read before the rows are deleted. When nothing matches, the first row is
// selected.
void LibraryManager::showLibraryColors(const QString& name) {
  QString wanted = T7NApp::NormalizedText(name);
  if (wanted.isEmpty())
    if (const auto selected = mColorList->getSelectedColor()) wanted = T7NApp::NormalizedText(selected->name);
  mColorList->Delete(-1);
  const auto library = CurrentLibrary();
  if (!library) return;
  // Filled as one batch: the list reports the selection once, at the end.
  mColorList->pauseUpdates = true;
  int match = -1;
  for (const std::shared_ptr<CMColor>& colour : library->Colors) {
    if (!colour) continue;
    mColorList->addColor(colour, false);
    // The match is a row of the list, not an index into Colors, because null entries get no row:
    // for A, null, B the row of B is 1. With equal names the last one wins, as each later match
    // overwrites the earlier.
    if (!wanted.isEmpty() && T7NApp::NormalizedText(colour->name) == wanted) match = mColorList->RowCount() - 1;
  }
  if (mColorList->RowCount() > 0) mColorList->setSelectedRowIndex(match >= 0 ? match : 0);
  mColorList->ping();
}

void LibraryManager::ColorList_ShowColor(const std::shared_ptr<CMColor>& colour) {
  // Set before the details are drawn, since showCurrentColor and checkSaveColorButton both read
  // this field rather than the argument.
  currentColor = colour;
  showCurrentColor();
  mdeleteColorButton->setEnabled(colour != nullptr);
}

// --- Details -------------------------------------------------------------------------------------

void LibraryManager::showCurrentColor() {
  // Page 0 stands for no colour, 1 for the details of one and 2 for several. The test for several
  // comes second, so two selected rows give page 2 even when currentColor is null.
  if (!currentColor) mPagePanel1->setCurrentIndex(0);
  const bool several = selectedRowCount(*mColorList) > 1;
  if (several) mPagePanel1->setCurrentIndex(2);
  if (!currentColor || several) {
    showNoColour();
  } else {
    const auto library = CurrentLibrary();
    mTheColorname->setText(currentColor->name);
    const auto patch = ColorBarPatchDefinition::CreateGenericReference(currentColor, 100);
    mSpotSpectralCurve->Setup(patch);
    mSpotColorDetails->setLabValue(patch, ColorContainer::Modes::ColorInfo);
    mPagePanel1->setCurrentIndex(1);
    mcolorNotes->setText(currentColor->Comment);
    const bool modifiable = library && library->CanModify();
    mTheColorname->readOnly(!modifiable);
    // The portal keeps no notes a user may change: its colours' names only.
    mcolorNotes->readOnly(!modifiable || !library->PortalLibraryID.trimmed().isEmpty());
    showColourFacts(*currentColor);
  }
  // Has to come last: the check compares the fields with currentColor, and before they are filled
  // it would compare the previous colour's text.
  checkSaveColorButton();
}

void LibraryManager::showNoColour() {
  mTheColorname->readOnly(true);
  // With several rows selected currentColor may still be set and the page is not 0, so this empty
  // name is what keeps the save button disabled.
  mTheColorname->setText(QString());
  mcolorNotes->readOnly(true);
  mcolorNotes->setText(QString());
  for (ThemeLabel* fact : {mDeviceName, mdeviceSN, mcolorGUID, maperture, mdeviceCalibration}) fact->setText(kNA);
  mSpotSpectralCurve->Setup(nullptr);
  mSpotColorDetails->setLabValue(nullptr, ColorContainer::Modes::ColorInfo);
}

void LibraryManager::showColourFacts(const CMColor& colour) {
  mDeviceName->setText(orNA(colour.DeviceName));
  mdeviceSN->setText(orNA(colour.DeviceSN));
  maperture->setText(T7NCM::ApertureToString(colour.aperture));
  mcolorGUID->setText(colour.GUID);
  mdeviceCalibration->setText(calibrationText(colour.calibrationStatus));
}

// --- Saving an edit ------------------------------------------------------------------------------

void LibraryManager::checkSaveColorButton() {
  const auto library = CurrentLibrary();
  bool wanted = false;
  if (mPagePanel1->currentIndex() != 0 && library && library->CanModify() && currentColor &&
      !mTheColorname->getText().trimmed().isEmpty()) {
    // The stored notes are compared as stored: surrounding blanks there make a difference.
    wanted = mcolorNotes->getText().trimmed().compare(currentColor->Comment, Qt::CaseInsensitive) != 0 ||
             T7NApp::NormalizedText(mTheColorname->getText()) != T7NApp::NormalizedText(currentColor->name);
  }
  mSaveColorButton->setEnabled(wanted);
}

void LibraryManager::TheColorname_enterPressed() { mSaveColorButton->Press(); }

void LibraryManager::SaveColorButton_Pressed() {
  const auto library = CurrentLibrary();
  // Held locally because a refill during the portal's wait can change currentColor; the update and
  // the restore must both act on the colour that was edited.
  const auto colour = currentColor;
  if (!library || !colour) return;
  const QString newName = mTheColorname->getText().trimmed();
  const QString oldName = colour->name, oldComment = colour->Comment;
  // Only a name that differs after normalisation is checked for uniqueness, so an edit of the
  // notes alone skips the question.
  if (T7NApp::NormalizedText(newName) != T7NApp::NormalizedText(oldName)) {
    bool allowed = false;
    try {
      allowed = library->CanRenameSpot(colour, newName);
    } catch (const std::exception&) {
      // A check that fails refuses the rename.
    }
    if (!allowed) {
      T7NApp::T7NMessageBox(Translations::kDuplicateName(), QStringLiteral("Please pick a unique name"));
      // Nothing has been changed yet, so there is nothing to restore and the typed name stays in
      // its field.
      return;
    }
  }
  // The shared colour object is changed before the store is asked, which is why the old name and
  // notes were kept above.
  colour->name = newName;
  if (library->PortalLibraryID.trimmed().isEmpty()) colour->Comment = mcolorNotes->getText();
  bool stored = false;
  {
    // The wait is limited to this block. While mBusy is set, SetMeasurement takes no reading, and
    // the message below should appear after the wait has ended.
    const PortalWait waiting(this, &mBusy);
    // Clears any earlier write failure, so that tellColourNotChanged does not report an old system
    // reason for this save.
    WriteFailure::note(0);
    stored = library->UpdateColorConfirmed(colour);
  }
  if (!stored) {
    // Undone before the message box opens, so colour and fields already show the old values while
    // the user reads it.
    restoreColour(*colour, oldName, oldComment);
    tellColourNotChanged(library->LastMutationError);
    return;
  }
  const int row = mColorList->SelectedRowIndex();
  if (row == -1) return;
  mColorList->RefreshCell(row);
  checkSaveColorButton();
  showCurrentColor();
}

// The store's reason says what happened, a file that could not be written (with the system's
// reason) or a portal that refused or never answered: the box is titled by that, not as a file.
void LibraryManager::tellColourNotChanged(const QString& reason) {
  // The title is chosen from the same text that is shown, so a blank reason falls back to the
  // general wording for both.
  const QString said = reason.trimmed().isEmpty() ? Translations::kColorCouldNotBeChanged() : reason.trimmed();
  T7NApp::T7NMessageBox(UnconfirmedChange::title(Translations::kColorNotChanged(), said),
                        WriteFailure::last() != 0 ? WriteFailure::withReason(said, WriteFailure::describeLast()) : said);
}

// Puts back the colour object as well as the two fields; resetting the fields alone would leave
// the refused name in the object the library shares.
void LibraryManager::restoreColour(CMColor& colour, const QString& name, const QString& comment) {
  colour.name = name;
  colour.Comment = comment;
  mTheColorname->setText(name);
  mcolorNotes->setText(comment);
}
