// The colour-library server page: the server's address and login, a chooser of saved servers,
// the server's libraries, the colours of the chosen one with their search field, and the tints
// of the colours to add; the server client's answers.
#include <QDebug>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <exception>

#include "colour/CMColor.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "controls/OrvelTextField.h"
#include "colour_views/PanelMessage.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NMessageBox.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "library_server/ServerBookmark.h"
#include "library_server/ServerLogin.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

// No reflectance measured or printed comes near this; a value beyond it is the peer's fault.
constexpr double kMaxReflectance = 10;

// A Lab colour as it is; a spectrum by its reflectances and by its Lab under the bar's light.
bool plausibleColour(const std::shared_ptr<CMColor>& colour, const T7NCM::ToleranceSet& tolerances) {
  using Builder = ColorBarBuilder;
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) return Builder::plausibleLab(lab);
  const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour);
  if (!spectral) return false;
  const QList<double> reflectances = spectral->GetCoordinates();
  const bool readable = std::all_of(reflectances.begin(), reflectances.end(), [](double reflectance) {
    return std::abs(reflectance) <= kMaxReflectance;
  });
  return readable && Builder::plausibleLab(spectral->ToLab(tolerances.defaultIll, tolerances.DefaultObs));
}

}  // namespace

// --- Opening -------------------------------------------------------------------------------------

void ColorBarBuilder::SelectedServerAddress_Opening() {
  OrvelTextField* address = SelectedServerAddress();
  address->setFont(QStringLiteral("Arial"), 14);
  const QString remembered = ServerLogin::remembered().address;
  if (!remembered.isEmpty()) address->setText(remembered);
}

void ColorBarBuilder::serverUserName_Opening() {
  LoginField_Opening(serverUserName(), false);
  serverUserName()->setText(ServerLogin::remembered().user);
}

void ColorBarBuilder::ServerPassword_Opening() {
  LoginField_Opening(ServerPassword(), true);
  ServerPassword()->setText(ServerLogin::remembered().password);
}

void ColorBarBuilder::ServerSelectedSpotTints_Opening() { spotTintList_Opening(ServerSelectedSpotTints()); }

void ColorBarBuilder::ReloadServerLibraryButton_Opening() {
  centerCaption(ReloadServerLibraryButton(), Translations::kListLibraries());
}

// --- The login and the server's libraries --------------------------------------------------------

// A library list belongs to the login it was listed with: any change of the login empties it.
void ColorBarBuilder::SelectedServerAddress_TextChanged() { removeServerLibraries(); }
void ColorBarBuilder::serverUserName_TextChanged() { removeServerLibraries(); }
void ColorBarBuilder::ServerPassword_TextChanged() { removeServerLibraries(); }

void ColorBarBuilder::Servers_ServerSelected(const std::shared_ptr<ServerBookmark>& bookmark) {
  if (!bookmark) return;
  SelectedServerAddress()->setText(bookmark->URL);
  serverUserName()->setText(bookmark->UserName);
  ServerPassword()->setText(bookmark->Password);
  if (!bookmark->URL.trimmed().isEmpty() && !bookmark->UserName.trimmed().isEmpty() &&
      !bookmark->Password.trimmed().isEmpty())
    ListRemoteLibraries();
}

// Return lists once address and user name are typed; a missing password is then told by the
// listing itself.
bool ColorBarBuilder::ServerPassword_KeyDown(const QString& key) {
  if (key.isEmpty() || (key.at(0) != QChar(13) && key.at(0) != QChar(10))) return false;
  if (SelectedServerAddress()->getText().isEmpty() || serverUserName()->getText().isEmpty()) return false;
  ListRemoteLibraries();
  return true;
}

void ColorBarBuilder::ReloadServerLibraryButton_Pressed() { ListRemoteLibraries(); }

void ColorBarBuilder::ListRemoteLibraries() {
  ServerLogin::listLibraries(*LiveSocket(), {SelectedServerAddress()->getText(), serverUserName()->getText(),
                                             ServerPassword()->getText()});
}

void ColorBarBuilder::LiveSocket_GotLibraries() {
  askForWantedServerColoursSoon();
  removeServerLibraries();
  ListBox* libraries = serverLibraryList();
  for (const QString& name : std::as_const(LiveSocket()->Libraries)) {
    auto* row = new QListWidgetItem(name, libraries);
    row->setToolTip(name);
  }
}

// Qt's list clears without telling of the selection it drops; the colours of the library that
// was chosen go as a change of choice would take them.
void ColorBarBuilder::removeServerLibraries() {
  ListBox* libraries = serverLibraryList();
  const bool chosen = !libraries->selectedItems().isEmpty();
  {
    const QSignalBlocker quiet(libraries);
    libraries->clear();
  }
  if (chosen) serverLibraryList_SelectionChanged();
}

QListWidgetItem* ColorBarBuilder::chosenServerLibrary() const {
  const QList<QListWidgetItem*> chosen = serverLibraryList()->selectedItems();
  return chosen.isEmpty() ? nullptr : chosen.first();
}

// --- The colours of the chosen library -----------------------------------------------------------

// A library chosen while the client is busy is asked for once it is idle again, so that the
// library on show never stays without its colours.
void ColorBarBuilder::serverLibraryList_SelectionChanged() {
  ServerColorLIst()->Delete(-1);
  ServerListedColors.clear();
  mServerColoursWanted = false;
  CheckAddSpotServerButton();
  const QListWidgetItem* library = chosenServerLibrary();
  if (!library) return;
  T7NServerSocket* socket = LiveSocket();
  socket->myAddress = SelectedServerAddress()->getText().trimmed();
  const std::shared_ptr<PatchSet> bar = patchSet();
  const std::shared_ptr<T7NCM::ToleranceSet> tolerances = bar ? bar->getTolerances() : nullptr;
  if (!tolerances) return;
  if (socket->busy) {
    mServerColoursWanted = true;
    return;
  }
  socket->ListColors(library->text(), tolerances->defaultIll, tolerances->DefaultObs);
}

// After every event of a reply, which may come before the reply's last event.
void ColorBarBuilder::askForWantedServerColoursSoon() {
  if (!mServerColoursWanted) return;
  QTimer::singleShot(0, this, [this] {
    if (mServerColoursWanted && !LiveSocket()->busy) serverLibraryList_SelectionChanged();
  });
}

// Only the list of the library still chosen is shown; one that arrives for an earlier choice
// is dropped. Colours that no instrument could have measured are left out.
void ColorBarBuilder::LiveSocket_GotColors() {
  askForWantedServerColoursSoon();
  ServerListedColors.clear();
  ServerColorLIst()->Delete(-1);
  CheckAddSpotServerButton();
  const QListWidgetItem* library = chosenServerLibrary();
  if (!library) return;
  T7NServerSocket* socket = LiveSocket();
  if (socket->CurrentLibrary.trimmed().compare(library->text().trimmed(), Qt::CaseInsensitive) != 0) return;
  mServerColoursWanted = false;
  for (const std::shared_ptr<CMLab>& colour : std::as_const(socket->Colors)) {
    if (!colour) continue;
    if (plausibleLab(colour))
      ServerListedColors.append(colour);
    else
      qWarning().noquote() << "The server's colour" << colour->name << "was left out: its Lab value is no colour.";
  }
  showServerColors();
}

// The list is always told to announce its selection at the end, so that the add button follows
// it even when the refill failed.
void ColorBarBuilder::showServerColors() {
  LibraryColors* colours = ServerColorLIst();
  const QString search = serverSearchcolor()->text();
  try {
    const std::shared_ptr<PatchSet> bar = patchSet();
    if (const auto tolerances = bar ? bar->getTolerances() : nullptr) {
      colours->pauseUpdates = true;
      colours->AddWIthFilters(search, nullptr, ServerListedColors, tolerances->DeltaEType);
    }
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The server's colours could not be listed:" << failure.what();
  }
  colours->ping();
}

void ColorBarBuilder::serverSearchcolor_TextChanged() { showServerColors(); }
void ColorBarBuilder::ServerColorLIst_ShowColor(const std::shared_ptr<CMColor>&) { CheckAddSpotServerButton(); }
void ColorBarBuilder::ServerSelectedSpotTints_SelectionCountChanged() { CheckAddSpotServerButton(); }

// The add button serves every page: a reply that lands while another page is on show leaves
// that page's state of it alone.
void ColorBarBuilder::CheckAddSpotServerButton() {
  if (PagePanel1()->currentIndex() != kServerPage) return;
  setAddEnabled(ServerColorLIst()->SelectedRowIndex() >= 0 && ServerSelectedSpotTints()->getCount() > 0);
}

// --- Adding the chosen colour --------------------------------------------------------------------

// Only asks for the colour's reference; its patches are made when the reference arrives. A
// press while the client is busy sends nothing.
void ColorBarBuilder::addServerColor() {
  LibraryColors* colours = ServerColorLIst();
  if (colours->SelectedRowIndex() < 0) {
    setAddEnabled(false);
    return;
  }
  const std::shared_ptr<CMColor> colour = colours->getSelectedColor(-1);
  if (!colour) return;
  const std::shared_ptr<PatchSet> bar = patchSet();
  if (!bar) return;
  if (!bar->isCompatible(colour)) {
    messageIncompatible(colour);
    return;
  }
  T7NServerSocket* socket = LiveSocket();
  if (socket->busy) return;
  const QListWidgetItem* library = chosenServerLibrary();
  socket->myAddress = SelectedServerAddress()->getText().trimmed();
  socket->CurrentLibrary = library ? library->text() : QString();
  socket->GetColorReference(colour->name);
}

// The reference arrives outside the add button's press, so its failures end here, logged.
void ColorBarBuilder::LiveSocket_GotReference(const std::shared_ptr<CMColor>& colour) {
  askForWantedServerColoursSoon();
  try {
    addServerReference(colour);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The server's colour could not be added:" << failure.what();
  }
}

// A reference for a colour no longer chosen is dropped; one that no instrument could have
// measured counts as none. The reference takes the bar's light as library colours do.
void ColorBarBuilder::addServerReference(const std::shared_ptr<CMColor>& reference) {
  const auto messageNoReference = [] {
    T7NApp::T7NMessageBox(Translations::kCannotAccessReference(), Translations::kProblemAccessingRequestedColor());
  };
  if (!reference) {
    messageNoReference();
    return;
  }
  const std::shared_ptr<CMColor> chosen = ServerColorLIst()->getSelectedColor(-1);
  if (!chosen || chosen->name.trimmed().toLower() != reference->name.trimmed().toLower()) return;
  const std::shared_ptr<PatchSet> bar = patchSet();
  const std::shared_ptr<T7NCM::ToleranceSet> tolerances = bar ? bar->getTolerances() : nullptr;
  if (!tolerances) return;
  if (!plausibleColour(reference, *tolerances)) {
    qWarning().noquote() << "The server's reference" << reference->name << "holds values that are no colour.";
    messageNoReference();
    return;
  }
  if (const auto patches = spotPatches(bar, {reference}, ServerSelectedSpotTints(), LightTest::AlreadyTested))
    handOver(*patches);
}

// --- The client's failures -----------------------------------------------------------------------

// A library chosen meanwhile is not asked for: the server has just shown it cannot answer.
void ColorBarBuilder::LiveSocket_CannotReachServer() {
  mServerColoursWanted = false;
  ShowPanelMessage(this, Translations::kServerNotAccessible(), Translations::kServerNotAvaialableMessage());
}

void ColorBarBuilder::LiveSocket_LoginResult(bool accepted, bool) {
  askForWantedServerColoursSoon();
  if (!accepted) T7NMessageBox::ShowPlain(Translations::kLoginFailed());
}

void ColorBarBuilder::LiveSocket_Denied() { LiveSocket_PermissionError(); }

void ColorBarBuilder::LiveSocket_PermissionError() {
  askForWantedServerColoursSoon();
  T7NApp::T7NMessageBox(Translations::kAccessDenied(), Translations::kNoAccessToServer());
}
