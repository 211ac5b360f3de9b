// The colour-library server administration end to end through the main window: the stand-in
// server with its demo accounts and libraries, a bookmark for it, and the user's clicks on the
// server administration panel, from choosing the server to signing out.
#include <QAbstractItemView>
#include <QListWidget>
#include <QProgressBar>

#include "LibraryServerStandIn.h"
#include "MainGUIFixture.h"
#include "colour/CMLab.h"
#include "controls/CanvasButton.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/CredentialStore.h"
#include "library_server/popupServerList.h"
#include "library_server/ServerBookmark.h"
#include "library_server/ServerControl.h"
#include "support/LibraryListDriving.h"
#include "support/QuietWait.h"

namespace {

using Window = Shell::MainGUI;
using Fault = LibraryServerStandIn::Fault;

QStringList namesOf(const QList<std::shared_ptr<CMColor>>& colours) {
  QStringList names;
  for (const auto& colour : colours) names << colour->name;
  return names;
}

QStringList rowsOf(const QListWidget& list) {
  QStringList rows;
  for (int row = 0; row < list.count(); ++row) rows << list.item(row)->text();
  return rows;
}

}  // namespace

// The demo server on a loopback port and its bookmark "Demo server"; the user's library
// "House colours" (Teal, Coral); the main window open with the server administration panel on
// show. Confirmations are answered yes.
class ServerAdministrationRoadTest : public MainGUITest {
protected:
  void SetUp() override {
    MainGUITest::SetUp();
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    auto house = SpotColorLibrary::createLibrary("House colours");
    ASSERT_TRUE(house);
    QString error;
    ASSERT_EQ(house->AddColorsToLocalCache({colour("Teal", 55, -37, -11), colour("Coral", 67, 45, 29)}, error), 2);
    server = std::make_unique<LibraryServerStandIn>(path("server"));
    server->seedDemo();
    ASSERT_TRUE(server->start());
    ServerBookmark::bookmarks() = {std::make_shared<ServerBookmark>(
        "Demo server", server->address(), LibraryServerStandIn::kDemoUser, LibraryServerStandIn::kDemoPassword)};
    answer("T7NMessageBoxConfirm", true);

    make();
    QTest::mouseClick(window->NavigationButton(Window::ServerPage), Qt::LeftButton);
    panel = static_cast<ServerControl*>(window->tools[Window::ServerPage]);
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel->isVisible(); }, 2000));
  }
  void TearDown() override {
    window.reset();
    server.reset();
    MainGUITest::TearDown();
  }

  static std::shared_ptr<CMColor> colour(const QString& name, double L, double a, double b) {
    auto lab = std::make_shared<CMLab>(L, a, b, "D50", "2");
    lab->name = name;
    return lab;
  }
  // Clicks the button as the user does and waits for the server's answer and what it asks next.
  bool click(QWidget* button) {
    if (!button->isEnabled()) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return idle();
  }
  bool idle() const {
    return waitUntilQuiet([this] { return panel->LiveSocket()->busy; });
  }
  // Clicks the row of the list showing that text.
  static void clickRow(QAbstractItemView* list, const QModelIndex& row) {
    ASSERT_TRUE(row.isValid());
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
  }
  static QModelIndex rowShowing(const QListWidget& list, const QString& text) {
    const auto found = list.findItems(text, Qt::MatchExactly);
    return found.size() == 1 ? list.indexFromItem(found.first()) : QModelIndex();
  }

  std::unique_ptr<LibraryServerStandIn> server;
  ServerControl* panel = nullptr;
};

TEST_F(ServerAdministrationRoadTest, ChooseSignInUploadDownloadAddAndDeleteColoursSignOut) {
  ServerControl& p = *panel;
  ASSERT_EQ(p.PagePanel1()->currentIndex(), 0);

  // The chooser fills the sign-in form with the bookmark; the sign-in opens the library page.
  popupServerList* chooser = p.Servers();
  chooser->showPopup();
  clickRow(chooser->view(), chooser->model()->index(0, 0));
  EXPECT_EQ(p.SelectedServerAddress()->getText(), server->address());
  EXPECT_EQ(p.theUserName()->getText(), "demo");
  ASSERT_TRUE(click(p.LoginButton()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.RemoteLibraryList()->count() == 3; }, 5000));
  ASSERT_TRUE(idle());
  EXPECT_EQ(p.PagePanel1()->currentIndex(), 1);
  EXPECT_EQ(rowsOf(*p.RemoteLibraryList()), (QStringList{"Demo Spot Colours", "Demo Brand Colours", "Demo Empty"}));

  // Upload the local library.
  clickRow(p.libraryList(), rowShowing(*p.libraryList(), "House colours"));
  EXPECT_EQ(namesOf(p.ColorList()->GetAllColors()), (QStringList{"Teal", "Coral"}));
  ASSERT_TRUE(click(p.UploadLibraryButton()));
  EXPECT_EQ(namesOf(server->shelf().colours("House colours")), (QStringList{"Teal", "Coral"}));
  EXPECT_TRUE(rowsOf(*p.RemoteLibraryList()).contains("House colours"));

  // Download a server library into the library list; the local choice stays.
  clickRow(p.RemoteLibraryList(), rowShowing(*p.RemoteLibraryList(), "Demo Brand Colours"));
  ASSERT_TRUE(idle());
  EXPECT_EQ(namesOf(p.ServerColorLIst()->GetAllColors()), (QStringList{"Brand Teal", "Brand Grey", "Brand Coral"}));
  ASSERT_TRUE(click(p.DownloadLibraryButton()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowShowing(*p.libraryList(), "Demo Brand Colours").isValid(); }, 3000));
  ASSERT_TRUE(LibraryListDriving::waitForPick(*p.libraryList()));
  ASSERT_TRUE(p.CurrentSpotColorLibrary());
  EXPECT_EQ(p.CurrentSpotColorLibrary()->DisplayName(), "House colours");
  EXPECT_EQ(SpotColorLibrary::GetLibrary("Demo Brand Colours", false)->Colors.size(), 3);

  // Add a local colour to the empty server library, then delete it there again.
  clickRow(p.RemoteLibraryList(), rowShowing(*p.RemoteLibraryList(), "Demo Empty"));
  ASSERT_TRUE(idle());
  clickRow(p.ColorList(), p.ColorList()->model()->index(1, 0));
  ASSERT_TRUE(click(p.UploadSelectionButton()));
  EXPECT_EQ(namesOf(server->shelf().colours("Demo Empty")), QStringList{"Coral"});
  EXPECT_EQ(namesOf(p.ServerColorLIst()->GetAllColors()), QStringList{"Coral"});
  ASSERT_TRUE(click(p.DeleteSelectionButton()));
  EXPECT_TRUE(server->shelf().colours("Demo Empty").isEmpty());
  EXPECT_EQ(p.ServerColorLIst()->RowCount(), 0);
  EXPECT_EQ(asked(), (QStringList{"Upload complete|The remote library was successfully updated.",
                                  "Deletion complete|The remote library was successfully updated."}));

  // Sign out: the sign-in page, and nothing of the session left on the client.
  ASSERT_TRUE(click(p.LoginButton1()));
  EXPECT_EQ(p.PagePanel1()->currentIndex(), 0);
  EXPECT_TRUE(p.LiveSocket()->token.isEmpty());
  EXPECT_TRUE(p.currentServer.isEmpty());
  EXPECT_EQ(p.LoginButton()->caption(), "Connect");
}

// The server goes away while the user works: a message, the sign-in page, and a bookmark and a
// library folder as they were.
TEST_F(ServerAdministrationRoadTest, AServerThatGoesAwayLosesNothing) {
  ServerControl& p = *panel;
  emit p.Servers()->activated(0);
  ASSERT_TRUE(click(p.LoginButton()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.RemoteLibraryList()->count() == 3; }, 5000));
  ASSERT_TRUE(idle());
  const QStringList libraries = QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files);

  clickRow(p.RemoteLibraryList(), rowShowing(*p.RemoteLibraryList(), "Demo Spot Colours"));
  ASSERT_TRUE(idle());
  server->setFault("get_library", Fault::dropMidway(R"({"result":"success","data":"AAAA"})"));
  ASSERT_TRUE(click(p.DownloadLibraryButton()));
  EXPECT_EQ(asked(), (QStringList{"|There was a problem downloading this library.\n\nThe server sent no library. Try "
                                  "again, or ask its administrator whether the library is still there.",
                                  "Server not accessible|The server is not available. Please verify the address."}));
  EXPECT_EQ(p.PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files), libraries);
  ASSERT_EQ(ServerBookmark::bookmarks().size(), 1);
  EXPECT_EQ(ServerBookmark::bookmarks().first()->Password, LibraryServerStandIn::kDemoPassword);
  EXPECT_TRUE(window->isEnabled());
}
