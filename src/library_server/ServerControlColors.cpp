// The server administration panel's colour references: the local and the server colour lists
// with their search fields, uploading and deleting colours, and the three-dimensional view.

#include <QListWidget>
#include <QProgressBar>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/PortalWait.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/GA4.h"
#include "library_server/ServerControl.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"
#include "visualiser/Visualizer3D.h"

namespace {

T7NCM::DeltaETypes differenceType() {
  const auto tolerances = T7NCM::defaultTolerance();
  return tolerances ? tolerances->DeltaEType : T7NCM::DeltaETypes::CIE2000;
}

}  // namespace

// --- Filling the two lists -----------------------------------------------------------------------

void ServerControl::showLibraryColors() {
  mColorList->Delete(-1);
  const QString filter = mSearchColor->getText();
  const std::shared_ptr<SpotColorLibrary> library = CurrentSpotColorLibrary();
  if (!library) return;
  mColorList->AddWIthFilters(filter, nullptr, library->Colors, differenceType());
}

void ServerControl::showServerColors() {
  const QList<std::shared_ptr<CMColor>> colours(serverListedColors.cbegin(), serverListedColors.cend());
  mServerColorLIst->AddWIthFilters(mServerSearchcolor->getText(), nullptr, colours, differenceType());
}

void ServerControl::refreshServerColors() {
  if (CurrentLibrary.isEmpty()) return;
  mLiveSocket->CurrentLibrary = CurrentLibrary;
  mLiveSocket->ListColors(CurrentLibrary, {}, {});
}

void ServerControl::searchColor_TextChanged() { showLibraryColors(); }

void ServerControl::libraryList_ShowColors() {
  showLibraryColors();
  UpdateControls();
}

void ServerControl::ColorList_ShowColor() { UpdateControls(); }

// The delete and download buttons depend on what is chosen here.
void ServerControl::ServerColorLIst_ShowColor() { UpdateControls(); }

void ServerControl::serverSearchcolor_TextChanged() { showServerColors(); }

void ServerControl::LiveSocket_GotReference() { ColorList_ShowColor(); }

// The client reports an empty list as it asks and the full one once it has it; a list for
// another library than the one now chosen is not shown. The client keeps the name trimmed.
void ServerControl::LiveSocket_GotColors() {
  mServerColorLIst->Delete(-1);
  if (mLiveSocket->CurrentLibrary.trimmed().compare(CurrentLibrary.trimmed(), Qt::CaseInsensitive) != 0) return;
  serverListedColors.clear();
  mServerColorLIst->Delete(-1);
  if (mRemoteLibraryList->selectedItems().isEmpty()) return;
  for (const auto& colour : std::as_const(mLiveSocket->Colors))
    if (colour) serverListedColors.append(colour);
  showServerColors();
  UpdateControls();
  if (!mLiveSocket->ColourListRefusal.isEmpty())
    T7NApp::T7NMessageBox(mLiveSocket->ColourListRefusalTitle, mLiveSocket->ColourListRefusal);
}

// --- Uploading and deleting colours --------------------------------------------------------------

void ServerControl::UploadSelectionButton_Pressed() {
  if (mRemoteLibraryList->selectedItems().isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kSelectRemoteLibrary(), Translations::kSelectLibraryFromServer());
    return;
  }
  const QList<std::shared_ptr<CMColor>> colours = mColorList->getSelectedColors();
  if (colours.isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kNoSelection(), Translations::kSelectColorsBeforeProceeding());
    return;
  }
  mProgressBar1->setValue(0);
  mProgressBar1->show();
  mLiveSocket->AddColors(colours, CurrentLibrary);
  UpdateControls();
}

void ServerControl::LiveSocket_AddColorResult(Results result) {
  mProgressBar1->setValue(0);
  mProgressBar1->hide();
  answerColourChange(result, Translations::kUploadComplete(), Translations::kUploadSomeErrorsMessage(),
                     Translations::kUploadFailed(), Translations::kUploadFailed());
}

void ServerControl::DeleteSelectionButton_Pressed() {
  const QList<std::shared_ptr<CMColor>> colours = mServerColorLIst->getSelectedColors();
  if (colours.isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kNoReferencesSelected(), Translations::kSelectOneOrMoreReferences());
    return;
  }
  const QString question = colours.size() == 1 ? Translations::kConfirmDeleteReferenceFromServer()
                                               : Translations::kConfirmDeleteReferencesFromServer();
  // The colours go from the library and the server they were chosen in, which an answer from the
  // server may change while the question is open.
  const QString library = CurrentLibrary;
  const QString server = currentServer;
  {
    const PortalWait waiting(this);
    if (!T7NExtensions::Confirm(question, false)) return;
  }
  if (currentServer != server) return;  // signed out, or signed in elsewhere, meanwhile
  mLiveSocket->myAddress = server;
  mLiveSocket->deleteReferences(library, colours);
  // The event's name is the one this action has always been recorded under.
  GA4::AddEvent(QStringLiteral("remote_add_colors"));
}

void ServerControl::LiveSocket_DeleteColorsResult(Results result) {
  answerColourChange(result, Translations::kDeletionComplete(), Translations::kProblemRemovingSelectedColors(),
                     Translations::kError(), Translations::kDeletionFailed());
}

// Adding and deleting colours are answered alike: the colours are asked for again after a change,
// and only some of the words differ.
void ServerControl::answerColourChange(Results result, const QString& doneTitle, const QString& someErrorsText,
                                       const QString& failedTitle, const QString& otherTitle) {
  switch (result) {
    case Results::Success:
      refreshServerColors();
      T7NApp::T7NMessageBox(doneTitle, Translations::kRemoteLibraryUpdated());
      break;
    case Results::CompletedWithErrors:
      refreshServerColors();
      T7NApp::T7NMessageBox(Translations::kSomeErrors(), someErrorsText);
      break;
    case Results::Failed:
      T7NApp::T7NMessageBox(failedTitle, Translations::kTherewasanproblemupdatingthislibrary());
      break;
    case Results::InvalidUser:
      doLogout();
      T7NApp::T7NMessageBox(Translations::kDenied(), Translations::kUserAccountDenied());
      break;
    case Results::InvalidLibrary:
      T7NApp::T7NMessageBox(Translations::kLibraryNotFound(), Translations::kProblemAccessingRemoteLibrary());
      break;
    default:
      T7NApp::T7NMessageBox(otherTitle, Translations::kTherewasanproblemupdatingthislibrary());
      break;
  }
  UpdateControls();
}

// --- The three-dimensional view ------------------------------------------------------------------

void ServerControl::visualizeButton_Pressed() {
  const QList<std::shared_ptr<CMColor>> colours = mServerColorLIst->GetAllColors();
  if (colours.isEmpty()) return;
  auto* view = new Visualizer3D(colours, CurrentLibrary, false);
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->show();
}
