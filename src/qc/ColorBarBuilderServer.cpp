// The colour-library server page: the server's address and login, a chooser of saved servers,
// the server's libraries, the colours of the chosen one with their search field, and the tints
// of the colours to add; the server client's answers.
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "qc/ColorBarBuilder.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "texts/Translations.h"

void ColorBarBuilder::SelectedServerAddress_Opening() {
  OrvelTextField* address = SelectedServerAddress();
  address->setFont(QStringLiteral("Arial"), 14);
  const T7NDictionary* preferences = T7NApp::Preferences();
  const QString remembered = preferences ? preferences->StringValue(QStringLiteral("colorbarserver")) : QString();
  if (!remembered.isEmpty()) address->setText(remembered);
}

void ColorBarBuilder::serverUserName_Opening() { LoginField_Opening(serverUserName(), false); }
void ColorBarBuilder::ServerPassword_Opening() { LoginField_Opening(ServerPassword(), true); }

void ColorBarBuilder::ServerSelectedSpotTints_Opening() { spotTintList_Opening(ServerSelectedSpotTints()); }

void ColorBarBuilder::ReloadServerLibraryButton_Opening() {
  centerCaption(ReloadServerLibraryButton(), Translations::kListLibraries());
}

// The page's reactions to the user and to the server: bound, and deciding nothing yet.
void ColorBarBuilder::SelectedServerAddress_TextChanged() {}
void ColorBarBuilder::Servers_ServerSelected(const std::shared_ptr<ServerBookmark>&) {}
void ColorBarBuilder::ReloadServerLibraryButton_Pressed() {}
void ColorBarBuilder::serverLibraryList_SelectionChanged() {}
void ColorBarBuilder::serverSearchcolor_TextChanged() {}
void ColorBarBuilder::ServerColorLIst_ShowColor(const std::shared_ptr<CMColor>&) {}
void ColorBarBuilder::ServerSelectedSpotTints_SelectionCountChanged() {}
void ColorBarBuilder::serverUserName_TextChanged() {}
void ColorBarBuilder::ServerPassword_TextChanged() {}
bool ColorBarBuilder::ServerPassword_KeyDown(const QString&) { return false; }
void ColorBarBuilder::LiveSocket_GotLibraries() {}
void ColorBarBuilder::LiveSocket_GotColors() {}
void ColorBarBuilder::LiveSocket_CannotReachServer() {}
void ColorBarBuilder::LiveSocket_GotReference(const std::shared_ptr<CMColor>&) {}
void ColorBarBuilder::LiveSocket_LoginResult(bool, bool) {}
void ColorBarBuilder::LiveSocket_Denied() {}
void ColorBarBuilder::LiveSocket_PermissionError() {}

// The page's cases: not built yet.
void ColorBarBuilder::CheckAddSpotServerButton() {}
void ColorBarBuilder::addServerColor() {}
