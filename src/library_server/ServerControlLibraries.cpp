// The server administration panel's work on whole libraries: the local list, the server's list,
// creating, renaming, deleting, uploading and downloading libraries, and the server's answers.

#include <QDebug>
#include <QListWidget>
#include <QProgressBar>

#include "colour_views/LibraryColors.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NNameBox.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Errors.h"
#include "platform/GA4.h"
#include "library_server/ServerControl.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

// A tooltip shows the name as it stands: whatever markup a server put in a name stays text.
QString plainToolTip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace

QString ServerControl::selectedRemoteLibrary() const {
  const QList<QListWidgetItem*> selected = mRemoteLibraryList->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text();
}

void ServerControl::relistRemoteLibraries() { mLiveSocket->ListLibraries(currentServer); }

// --- Local libraries ------------------------------------------------------------------------------

void ServerControl::listLIbraries(const QString& name) {
  mLibraryList->listLIbraries(name);
  mLibraryList->setFocus();
}

void ServerControl::ReloadLibraries_Pressed() { listLIbraries({}); }

void ServerControl::UploadLibraryButton_Pressed() {
  const std::shared_ptr<SpotColorLibrary> library = CurrentSpotColorLibrary();
  if (!library) {
    T7NApp::T7NMessageBox(Translations::kNoSelection(), Translations::kSelectLibrary());
    return;
  }
  mLiveSocket->myAddress = currentServer;
  try {
    mLiveSocket->UploadLibrary(library->file(), library->DisplayName());
  } catch (const IOException& error) {
    qWarning().noquote() << "The library was not uploaded:" << error.message();
    T7NApp::T7NMessageBox(Translations::kCannotAdd(), Translations::kProblemAddingLibrary());
  }
  UpdateControls();
}

// --- The server's libraries -----------------------------------------------------------------------

void ServerControl::ReloadRemoteLibraries_Pressed() { relistRemoteLibraries(); }

void ServerControl::RemoteLibraryList_SelectionChanged() {
  mServerColorLIst->Delete(-1);
  serverListedColors.clear();
  CurrentLibrary.clear();
  mVisualizeButton->setEnabled(false);
  mLiveSocket->CurrentLibrary.clear();
  UpdateControls();
  const QString library = selectedRemoteLibrary();
  if (mRemoteLibraryList->selectedItems().isEmpty()) return;
  CurrentLibrary = library;
  mLiveSocket->CurrentLibrary = library;
  mLiveSocket->ListColors(library, {}, {});
}

void ServerControl::NewLibraryButton_Pressed() {
  const std::optional<QString> named = T7NNameBox::GetName(
      Translations::kLibraryName(), Translations::kSpecifyRemoteLibraryName(), Translations::kNewLibrary(), {});
  if (!named || named->trimmed().isEmpty()) return;
  const QString name = *named;
  mLiveSocket->myAddress = currentServer;
  mLiveSocket->CreateLibrary(name);
  UpdateControls();
  GA4::AddEvent(QStringLiteral("remote_new_library"));
}

void ServerControl::RenameLibraryButton_Pressed() {
  if (mRemoteLibraryList->selectedItems().isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kNoSelection(), Translations::kSelectLibrary());
    return;
  }
  const QString oldName = selectedRemoteLibrary();
  const QString message = Translations::fill(Translations::kSpecfifyNewNameForRemoteLibrary(), oldName.trimmed());
  const QString newName = T7NNameBox::GetName(Translations::kRenameLibrary(), message, {}, {}).value_or(QString()).trimmed();
  if (newName.isEmpty() || newName.compare(oldName.trimmed(), Qt::CaseInsensitive) == 0) return;
  mLiveSocket->myAddress = currentServer;
  mLiveSocket->RenameLibrary(oldName, newName);
  UpdateControls();
}

void ServerControl::DeleteLibraryButton_Pressed() {
  if (mRemoteLibraryList->selectedItems().isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kNoSelection(), Translations::kPleaseselectaRemoteLibrary());
    return;
  }
  const QString name = selectedRemoteLibrary();
  if (!T7NExtensions::Confirm(Translations::fill(Translations::kConfirmDeleteLibrary(), name.trimmed()), false)) return;
  mLiveSocket->myAddress = currentServer;
  mLiveSocket->DeleteLibrary(name);
  GA4::AddEvent(QStringLiteral("remote_remove_library"));
}

void ServerControl::DownloadLibraryButton_Pressed() {
  if (CurrentLibrary.trimmed().isEmpty()) return;
  mLiveSocket->myAddress = currentServer;
  mLiveSocket->DownloadLibrary();
}

// --- The client's answers about libraries ---------------------------------------------------------

void ServerControl::LiveSocket_GotLibraries() {
  // Emptying the list raises no change of its choice, so the choice is let go here.
  mRemoteLibraryList->clear();
  CurrentLibrary.clear();
  mLiveSocket->CurrentLibrary.clear();
  for (const QString& name : std::as_const(mLiveSocket->Libraries)) {
    auto* row = new QListWidgetItem(name, mRemoteLibraryList);
    row->setToolTip(plainToolTip(name));
  }
  UpdateControls();
}

void ServerControl::LiveSocket_SendingProgressed(qint64 bytesSent, qint64 bytesLeft) {
  const double total = double(bytesSent) + double(bytesLeft);
  if (total <= 0) return;  // nothing to tell yet
  mProgressBar1->setRange(0, 100);  // from a sign of waiting to a measure
  mProgressBar1->setValue(int(double(bytesSent) / total * 100));
}

void ServerControl::LiveSocket_NewLibraryResult(Results result) {
  switch (result) {
    case Results::Success:
      relistRemoteLibraries();
      break;
    case Results::Failed:
      T7NApp::T7NMessageBox(Translations::kCannotAdd(), Translations::kProblemAddingLibrary());
      break;
    case Results::DuplicateName:
      T7NApp::T7NMessageBox(Translations::kDuplicateName(), Translations::kLibraryNameExists());
      break;
    case Results::InvalidUser:
      doLogout();
      T7NApp::T7NMessageBox(Translations::kDenied(), Translations::kUserAccountDenied());
      break;
    default:
      break;
  }
  UpdateControls();
}

void ServerControl::LiveSocket_RenameLibraryResult(Results result) {
  switch (result) {
    case Results::Success:
      relistRemoteLibraries();
      break;
    case Results::Failed:
      T7NApp::T7NMessageBox(Translations::kError(), Translations::kProblemRenamingLibrary());
      break;
    case Results::InvalidUser:
      doLogout();
      T7NApp::T7NMessageBox(Translations::kDenied(), Translations::kAccessDenied());
      break;
    case Results::InvalidLibrary:
      relistRemoteLibraries();
      T7NApp::T7NMessageBox(Translations::kLibraryNotFound(), Translations::kProblemAccessingRemoteLibrary());
      break;
    case Results::LibraryExists:
      relistRemoteLibraries();
      T7NApp::T7NMessageBox(Translations::kDuplicateName(), Translations::kLibraryNameExists());
      break;
    default:
      break;
  }
  UpdateControls();
}

void ServerControl::LiveSocket_DeleteLibraryResult(Results result) {
  if (result == Results::InvalidUser) {
    doLogout();
    T7NApp::T7NMessageBox(Translations::kDenied(), Translations::kUserAccountDenied());
  } else {
    relistRemoteLibraries();
    if (result == Results::InvalidLibrary)
      T7NApp::T7NMessageBox(Translations::kLibraryNotAvailable(), Translations::kLibraryNoLongerAvailable());
    else if (result != Results::Success)
      T7NApp::T7NMessageBox(Translations::kError(), Translations::kProblemRemovingLibrary());
  }
  UpdateControls();
}

void ServerControl::LiveSocket_GotLibrary(const QString& name) {
  if (name.trimmed().isEmpty()) {
    T7NMessageBox::ShowPlain(Translations::klProblemDownloadingLibrary() + QStringLiteral(".\n\n") +
                             mLiveSocket->DownloadRefusal());
  } else {
    // Every library list shows the new library, this panel's among them, each keeping its choice.
    SpotLibraryListBox::LibraryAdded();
    mLibraryList->setFocus();
  }
  UpdateControls();
}

void ServerControl::LiveSocket_ProhibitedContent() {
  UpdateControls();
  T7NMessageBox::ShowPlain(QStringLiteral("Prohibted content\nThis content isn't available for offline browsing"));
}
