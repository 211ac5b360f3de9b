// The Library page of the real main window over a home holding user libraries, a library the
// portal provides and a workspace library made on the stand-in portal: the order of its list,
// and renaming in place, which every other shown list follows.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <memory>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "controls/PagePanel.h"
#include "colour_views/SpotLibraryListBox.h"
#include "libraries/LibraryManager.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSync.h"
#include "portal_cache/QVDCache.h"
#include "support/LibraryListDriving.h"

namespace {

using namespace LibraryListDriving;

QString libraryFile(const QString& name) { return QDir(SpotColorLibrary::LibraryFolder()).filePath(name + ".vexo"); }

class LibraryPageTest : public WithStandInPortal<MainGUITest> {
protected:
  // Two user libraries, a provided one as the synchronisation leaves it in the portal's folder,
  // and "Atelier Spots" made in the demo workspace; then the main window on its Library page.
  void SetUp() override {
    WithStandInPortal::SetUp();
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    // The portal lists the provided library, so that bringing the files in line with the
    // workspace keeps it.
    portal->store().setLibraries(demo.workspaceID, PortalStandIn::kLibraries,
                                 {QJsonObject{{"library_id", "cat-1"}, {"display_name", "Catalogue Greens"},
                                              {"is_available", true}, {"color_count", 0}, {"updated_at", "r7"},
                                              {"measurement_conditions", QJsonArray{"M0"}}}});
    signIn();
    ASSERT_TRUE(SpotColorLibrary::createLibrary("Packaging 2026"));
    ASSERT_TRUE(SpotColorLibrary::createLibrary("Brand Colours"));
    SpotColorLibrary provided(QDir(portalState.Cache()->ManagedLibrariesFolder()).filePath("cat-1.vexo"));
    ASSERT_TRUE(provided.SetPortalMetadata("cat-1", demo.workspaceID, "Catalogue Greens", true, false,
                                           QVDPortal::ManagedLibraryContentRevision("r7", 0, "M0")));
    ASSERT_TRUE(SpotColorLibrary::RegisterPortalLibrary(&provided));
    QString error;
    const auto workspace = SpotColorLibrary::CreateWorkspaceLibrary(portalState, "Atelier Spots", error);
    ASSERT_TRUE(workspace) << error.toStdString();
    workspaceLibraryID = workspace->PortalLibraryID;

    make();
    // Renaming is under test, not the content sync, which would rebuild the libraries as files
    // of the portal's cache and move the lists to them.
    QVDPortal::HoldContentSyncBack(portalClient(), true);
    window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
    list = static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage])->libraryList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible() && list->count() > 0; }, 2000));
  }
  void TearDown() override {
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
    WithStandInPortal::TearDown();
  }

  // Picks the library's row with a click, as a user does.
  static void click(SpotLibraryListBox& shown, const QString& file) {
    const int row = rowOf(shown, file);
    ASSERT_GE(row, 0) << file.toStdString();
    shown.scrollToItem(shown.item(row));
    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, shown.visualItemRect(shown.item(row)).center());
    ASSERT_TRUE(shown.CurrentLibrary);
    ASSERT_TRUE(SpotColorLibrary::SameFile(shown.CurrentLibrary->file(), file));
  }

  // Another list shown meanwhile, as a second window's.
  std::unique_ptr<SpotLibraryListBox> otherList() {
    auto other = std::make_unique<SpotLibraryListBox>(portalState);
    other->resize(285, 514);
    other->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    return other;
  }

  QString portalName(const QString& libraryID) {
    for (const auto& entry : portal->store().libraries(demo.workspaceID, PortalStandIn::kColorLibraries))
      if (entry.toObject().value("library_id").toString() == libraryID) return entry.toObject().value("display_name").toString();
    return {};
  }

  SpotLibraryListBox* list = nullptr;
  QString workspaceLibraryID;
};

TEST_F(LibraryPageTest, TheProvidedLibraryComesFirstThenTheOthersInNameOrder) {
  EXPECT_EQ(rowTexts(*list), QStringList({"Catalogue Greens", "Atelier Spots", "Brand Colours", "Packaging 2026"}));
  EXPECT_TRUE(list->UserCanEdit);
}

TEST_F(LibraryPageTest, ARenameInPlaceReachesTheFileOrThePortalAndEveryShownListFollowsWithItsPick) {
  const struct {
    const char* what;
    QString picked;  // the library's file before and after
    QString renamed;
    QString typed;
    QStringList rows;
    std::function<void()> check;
  } cases[] = {
      {"a user library: its file takes the name", libraryFile("Brand Colours"), libraryFile("House Colours"),
       "House Colours", {"Catalogue Greens", "Atelier Spots", "House Colours", "Packaging 2026"},
       [] { EXPECT_FALSE(QFile::exists(libraryFile("Brand Colours"))); }},
      {"a workspace library: the portal and its portal row take the name", libraryFile("Atelier Spots"),
       libraryFile("Atelier Spots"), "Studio Spots", {"Catalogue Greens", "House Colours", "Packaging 2026", "Studio Spots"},
       [this] {
         EXPECT_EQ(portalName(workspaceLibraryID), "Studio Spots");
         const SpotColorLibrary stored(libraryFile("Atelier Spots"), true);
         EXPECT_EQ(stored.PortalDisplayName, "Studio Spots");
         EXPECT_EQ(stored.PortalLibraryID, workspaceLibraryID);
       }},
  };
  const auto other = otherList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click(*other, c.picked);
    click(*list, c.picked);
    typeName(*list, c.typed);
    EXPECT_TRUE(asked().isEmpty()) << asked().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(c.renamed));
    c.check();
    for (SpotLibraryListBox* shown : {list, other.get()}) {
      ASSERT_TRUE(waitForPick(*shown));
      EXPECT_EQ(rowTexts(*shown), c.rows);
      EXPECT_EQ(shown->item(shown->selectedRow())->text(), c.typed);
      ASSERT_TRUE(shown->CurrentLibrary);
      EXPECT_TRUE(SpotColorLibrary::SameFile(shown->CurrentLibrary->file(), c.renamed));
      EXPECT_EQ(shown->CurrentLibrary->DisplayName(), c.typed);
    }
  }
}

}  // namespace
