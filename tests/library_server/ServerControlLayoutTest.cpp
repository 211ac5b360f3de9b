#include <QProgressBar>
#include <QScopeGuard>

#include "controls/ThemeLabel.h"
#include "library_server/ServerControlFixture.h"
#include "library_server/popupServerList.h"
#include "support/ScreenshotsFixture.h"

namespace {

QWidget* byName(ServerControl& panel, const char* name) {
  const QHash<QString, QWidget*> controls{
      {"ColorReferencesLabel", panel.ColorReferencesLabel()}, {"searchColor", panel.searchColor()},
      {"ColorList", panel.ColorList()}, {"UploadSelectionButton", panel.UploadSelectionButton()},
      {"RemoteLibraryLabel", panel.RemoteLibraryLabel()}, {"ReloadRemoteLibraries", panel.ReloadRemoteLibraries()},
      {"RemoteLibraryList", panel.RemoteLibraryList()}, {"NewLibraryButton", panel.NewLibraryButton()},
      {"RenameLibraryButton", panel.RenameLibraryButton()}, {"DeleteLibraryButton", panel.DeleteLibraryButton()},
      {"RemoveColorReferenceLabel", panel.RemoveColorReferenceLabel()}, {"ProgressBar1", panel.ProgressBar1()},
      {"serverSearchcolor", panel.serverSearchcolor()}, {"ServerColorLIst", panel.ServerColorLIst()},
      {"DeleteSelectionButton", panel.DeleteSelectionButton()}, {"visualizeButton", panel.visualizeButton()},
      {"DownloadLibraryButton", panel.DownloadLibraryButton()}, {"LoginButton1", panel.LoginButton1()},
      {"libraryList", panel.libraryList()}, {"UploadLibraryButton", panel.UploadLibraryButton()}};
  return controls.value(name);
}

// Left edge and width (-1: as laid out) of each control the arrangement places, for the panel's
// width.
struct Placement {
  const char* control;
  int left, width;
};

void expectPlaced(ServerControl& panel, const QList<Placement>& placements, int panelWidth) {
  for (const Placement& p : placements) {
    QWidget* control = byName(panel, p.control);
    ASSERT_NE(control, nullptr) << p.control;
    EXPECT_EQ(control->x(), p.left) << p.control << " at panel width " << panelWidth;
    if (p.width >= 0) {
      EXPECT_EQ(control->width(), p.width) << p.control << " at panel width " << panelWidth;
    }
  }
}

}  // namespace

TEST_F(ServerControlTest, ANewPanelShowsTheSignInPageAndOpensItsControls) {
  ServerControl& p = make(false);
  EXPECT_EQ(p.PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(p.VexoPrintServerAdminLbl()->text(), "Print Server administration");
  EXPECT_EQ(p.LoginButton()->caption(), "Login");
  EXPECT_EQ(p.LoginButton1()->caption(), "Exit");
  EXPECT_EQ(p.RemoveColorReferenceLabel()->text(), "Remote color references");
  EXPECT_EQ(p.visualizeButton()->caption(), "Graph 3D");
  EXPECT_FALSE(p.visualizeButton()->isEnabled());
  EXPECT_TRUE(p.ProgressBar1()->isHidden());
  EXPECT_EQ(p.ProgressBar1()->maximum(), 100);
  for (SimpleButton* reload : {p.ReloadLibraries(), p.ReloadRemoteLibraries()}) {
    EXPECT_TRUE(reload->caption().isEmpty());
    EXPECT_EQ(reload->alignment(), 0);
  }
  EXPECT_EQ(ServerControl::current(), nullptr);

  showAndWait(p);
  EXPECT_EQ(ServerControl::current(), &p);
  EXPECT_FALSE(p.ColorList()->isVisible());  // page 2 exists but is not on show
  for (SimpleButton* reload : {p.ReloadLibraries(), p.ReloadRemoteLibraries()}) {
    EXPECT_EQ(reload->caption(), "Reload libraries");
    EXPECT_EQ(reload->alignment(), 1);
  }
  EXPECT_FALSE(p.visualizeButton()->isHidden());
  EXPECT_FALSE(p.visualizeButton()->isEnabled());  // until the server list holds colours
  // Every label follows the theme, the credential captions too.
  for (ThemeLabel* label : {p.VexoPrintServerAdminLbl(), p.serverAddressLabel(), p.LoginCredentialLabel(),
                            p.UserNamelabel(), p.passwordLabel(), p.LocalLibraryLabel(), p.ColorReferencesLabel(),
                            p.RemoteLibraryLabel(), p.RemoveColorReferenceLabel()})
    EXPECT_EQ(label->textColor(), T7NGUI::SmartBlack());
  EXPECT_EQ(p.libraryList()->identifier, "Server");
  EXPECT_FALSE(p.libraryList()->UserCanEdit);
  EXPECT_EQ(p.ColorList()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(p.RemoteLibraryList()->selectionMode(), QAbstractItemView::SingleSelection);

  panel.reset();
  EXPECT_EQ(ServerControl::current(), nullptr);
}

TEST_F(ServerControlTest, TheLibraryPageIsArrangedForThePanelsWidth) {
  ServerControl& p = make();
  p.PagePanel1()->setCurrentIndex(1);
  QApplication::processEvents();
  // The exit button keeps its red face once it has opened.
  EXPECT_RGB(pixelAt(p.LoginButton1()->grab().toImage(), 8, 20), rgb(0xFF, 0x26, 0x00));
  // At the design size the two colour columns are 294.5 points wide, cut to 294 where given.
  expectPlaced(p,
               {{"ColorReferencesLabel", 355, 294}, {"searchColor", 355, 294}, {"ColorList", 355, 294},
                {"UploadSelectionButton", 355, 294}, {"RemoteLibraryLabel", 669, 329},
                {"ReloadRemoteLibraries", 669, 330}, {"RemoteLibraryList", 669, 330}, {"NewLibraryButton", 669, 100},
                {"RenameLibraryButton", 789, 100}, {"DeleteLibraryButton", 898, 100},
                {"RemoveColorReferenceLabel", 1018, 294}, {"ProgressBar1", 1018, 294}, {"serverSearchcolor", 1018, 294},
                {"ServerColorLIst", 1018, 294}, {"DeleteSelectionButton", 1018, 155}, {"DownloadLibraryButton", 1183, 129},
                {"visualizeButton", 1314, 109}, {"LoginButton1", 1314, 109}},
               1440);

  // Wider and taller: the exit button keeps its distance to the right edge, the columns share
  // the new width ((1474 - 40 - 315 - 330 - 40) / 2 = 374.5), the lists grow down and the
  // buttons under them keep their distance to the bottom.
  p.resize(1600, 742);
  QApplication::processEvents();
  expectPlaced(p,
               {{"LoginButton1", 1474, 109}, {"visualizeButton", 1474, 109}, {"ColorList", 355, 374},
                {"RemoteLibraryList", 749, 330}, {"RenameLibraryButton", 869, 100}, {"DeleteLibraryButton", 978, 100},
                {"ServerColorLIst", 1098, 374}, {"ProgressBar1", 1098, 374}, {"DownloadLibraryButton", 1343, 129},
                {"DeleteSelectionButton", 1098, 235}, {"libraryList", 20, 315}},
               1600);
  for (const char* name : {"libraryList", "ColorList", "RemoteLibraryList", "ServerColorLIst"})
    EXPECT_EQ(byName(p, name)->height(), 556) << name;
  for (const char* name : {"UploadLibraryButton", "NewLibraryButton", "DownloadLibraryButton"})
    EXPECT_EQ(byName(p, name)->y(), 682) << name;

  // Made narrower while the sign-in page is on show, the library page is arranged as it
  // comes on show again.
  p.PagePanel1()->setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_EQ(p.VexoPrintServerAdminLbl()->width(), 1560);
  p.resize(1440, 642);
  QApplication::processEvents();
  p.PagePanel1()->setCurrentIndex(1);
  QApplication::processEvents();
  expectPlaced(p, {{"LoginButton1", 1314, 109}, {"ColorList", 355, 294}, {"DownloadLibraryButton", 1183, 129}}, 1440);
}

using ServerControlScreenshots = ScreenshotsOf<ServerControlTest>;

// The panel signed out, with a bookmark chosen, and signed in with a local and a remote library
// chosen and their colours listed.
TEST_P(ServerControlScreenshots, SignedOutAndSignedIn) {
  ServerControl& p = make(false);
  auto window = host(1440, 642);
  p.setParent(window.get());
  // The fixture owns the panel: the host window must not take it down with itself.
  const auto release = qScopeGuard([&p] { p.setParent(nullptr); });
  p.move(0, 0);
  p.SelectedServerAddress()->setText(server->address());
  p.theUserName()->setText("ann");
  save(*window, "server-panel-signed-out");

  ASSERT_TRUE(server->shelf().create("Press colours"));
  ASSERT_EQ(server->shelf().addColours("Press colours", {lab("Warm Red", 52, 68, 52), lab("Reflex Blue", 25, 19, -61),
                                                         lab("Green", 54, -72, 18)}),
            0);
  signIn();
  ASSERT_EQ(p.PagePanel1()->currentIndex(), 1);
  chooseLocal("House colours", {lab("Light grey", 80, 0, 1), lab("Orange", 63, 58, 80), lab("Teal", 55, -37, -11)});
  chooseRemote("Press colours");
  ASSERT_EQ(p.ServerColorLIst()->RowCount(), 3);
  save(*window, "server-panel-signed-in");
}

INSTANTIATE_TEST_SUITE_P(Appearances, ServerControlScreenshots, ::testing::Bool(), appearanceName);
