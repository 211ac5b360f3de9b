// The server source: the server's address and login (the one the colour-bar builder remembers),
// a chooser of saved servers, the server's libraries, the colours of the chosen one nearest the
// reading, and a pressed colour shown against the reading; the server client's answers.
#include <QSignalBlocker>
#include <exception>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "colour_views/LibraryColors.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "colour_views/PanelMessage.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NMessageBox.h"
#include "libraries/LibraryLookupControl.h"
#include "model/ColorBarPatchDefinition.h"
#include "library_server/ServerBookmark.h"
#include "library_server/ServerLogin.h"
#include "library_server/T7NServerSocket.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

// --- Opening -------------------------------------------------------------------------------------

void LibraryLookupControl::SelectedServerAddress_Opening() {
  SelectedServerAddress->setFont(QStringLiteral("Arial"), 14);
  const QString remembered = ServerLogin::remembered().address;
  if (!remembered.isEmpty()) SelectedServerAddress->setText(remembered);
}

void LibraryLookupControl::serverUserName_Opening() {
  serverUserName->setFont(QStringLiteral("Arial"), 14);
  serverUserName->setText(ServerLogin::remembered().user);
}

void LibraryLookupControl::ServerPassword_Opening() {
  ServerPassword->setFont(QStringLiteral("Arial"), 14);
  ServerPassword->SetPassword(true);
  ServerPassword->setText(ServerLogin::remembered().password);
}

void LibraryLookupControl::ReloadServerLibraryButton_Opening() {
  ReloadServerLibraryButton->setCaption(Translations::kListLibraries());
  ReloadServerLibraryButton->setAlignment(SimpleButton::Center);
}

// --- The login and the server's libraries --------------------------------------------------------

// A library list belongs to the login it was listed with: any change of the login empties it.
void LibraryLookupControl::SelectedServerAddress_TextChanged() { removeServerLibraries(); }
void LibraryLookupControl::serverUserName_TextChanged() { removeServerLibraries(); }
void LibraryLookupControl::ServerPassword_TextChanged() { removeServerLibraries(); }

void LibraryLookupControl::Servers_ServerSelected(const std::shared_ptr<ServerBookmark>& bookmark) {
  if (!bookmark) return;
  SelectedServerAddress->setText(bookmark->URL);
  serverUserName->setText(bookmark->UserName);
  ServerPassword->setText(bookmark->Password);
  if (bookmark->Valid()) ListRemoteLibraries();
}

void LibraryLookupControl::ReloadServerLibraryButton_Pressed() { ListRemoteLibraries(); }

void LibraryLookupControl::ListRemoteLibraries() {
  ServerLogin::listLibraries(*LiveSocket, {SelectedServerAddress->getText(), serverUserName->getText(),
                                           ServerPassword->getText()});
}

void LibraryLookupControl::LiveSocket_GotLibraries() {
  removeServerLibraries();
  for (const QString& name : std::as_const(LiveSocket->Libraries)) {
    auto* row = new QListWidgetItem(name, serverLibraryList);
    row->setToolTip(name);
  }
}

// Qt's list clears without telling of the selection it drops; the colours of the library that
// was chosen go as a change of choice would take them.
void LibraryLookupControl::removeServerLibraries() {
  const bool chosen = !serverLibraryList->selectedItems().isEmpty();
  {
    const QSignalBlocker quiet(serverLibraryList);
    serverLibraryList->clear();
  }
  if (chosen) serverLibraryList_SelectionChanged();
}

QString LibraryLookupControl::chosenServerLibrary() const {
  const QList<QListWidgetItem*> chosen = serverLibraryList->selectedItems();
  return chosen.isEmpty() ? QString() : chosen.first()->text();
}

// --- The colours of the chosen library -----------------------------------------------------------

// The request still on its way belongs to a library no longer chosen: it is abandoned, and the
// colours of the new choice are asked for at once.
void LibraryLookupControl::serverLibraryList_SelectionChanged() {
  ServerColorLIst->Delete(-1);
  ServerListedColors.clear();
  // The colour compared so far, local or of another library, is no colour of this choice.
  ShowComparison(nullptr);
  const QString library = chosenServerLibrary();
  if (library.isEmpty()) return;
  if (LiveSocket->busy) {
    LiveSocket->Disconnect();
    LiveSocket->busy = false;
  }
  LiveSocket->myAddress = SelectedServerAddress->getText().trimmed();
  const std::shared_ptr<T7NCM::ToleranceSet> tolerances = T7NCM::defaultTolerance();
  LiveSocket->ListColors(library, tolerances->defaultIll, tolerances->DefaultObs);
}

// Only the colours of the library still chosen are shown; those of an earlier choice are
// dropped.
void LibraryLookupControl::LiveSocket_GotColors() {
  ServerListedColors.clear();
  ServerColorLIst->Delete(-1);
  const QString library = chosenServerLibrary();
  if (library.isEmpty()) return;
  if (LiveSocket->CurrentLibrary.trimmed().compare(library.trimmed(), Qt::CaseInsensitive) != 0) return;
  for (const std::shared_ptr<CMLab>& colour : std::as_const(LiveSocket->Colors))
    if (colour) ServerListedColors.append(colour);
  showServerColors();
}

void LibraryLookupControl::showServerColors() {
  ServerColorLIst->AddWIthFilters(serverSearchcolor->getText(), measurementSample, ServerListedColors,
                                  T7NCM::defaultTolerance()->DeltaEType);
}

void LibraryLookupControl::serverSearchcolor_TextChanged() { showServerColors(); }

// The roles are the other way about from the local source: the reading is the standard and the
// server's colour its sample. False always, so that the list selects the pressed row as usual.
bool LibraryLookupControl::ServerColorLIst_CellPressed(int row) {
  if (row < 0 || row >= ServerColorLIst->RowCount()) return false;
  const std::shared_ptr<CMColor> colour = ServerColorLIst->getSelectedColor(row);
  if (!colour) {
    ShowComparison(nullptr);
    return false;
  }
  const std::shared_ptr<ColorBarPatchDefinition> comparison =
      ColorBarPatchDefinition::CreateGenericReference(measurementSpectral, 100);
  comparison->Title = colour->name;
  if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) {
    comparison->setSampleValue(spectral);
  } else if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) {
    comparison->simpleSample = lab;
    comparison->tryCompute();
  }
  ShowComparison(comparison);
  return false;
}

// --- The client's answers ------------------------------------------------------------------------

// The lookup asks for no single colour.
void LibraryLookupControl::LiveSocket_GotReference(const std::shared_ptr<CMColor>&) {}

void LibraryLookupControl::LiveSocket_LoginResult(bool accepted, bool) {
  T7NMessageBox::ShowPlain(accepted ? Translations::kLoggedIn() : Translations::kLoginFailed());
}

void LibraryLookupControl::LiveSocket_Denied() { LiveSocket_PermissionError(); }

void LibraryLookupControl::LiveSocket_PermissionError() {
  T7NApp::T7NMessageBox(Translations::kAccessDenied(), Translations::kNoAccessToServer());
}

void LibraryLookupControl::LiveSocket_CannotReachServer() {
  ShowPanelMessage(this, Translations::kServerNotAccessible(), Translations::kServerNotAvaialableMessage());
}
