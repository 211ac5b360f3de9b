// The library manager page: its library list where the layout puts it, filled from the
// registered libraries, and pictures of the page in both appearances.
#include <QTest>
#include <memory>

#include "controls/SpotLibraryListBox.h"
#include "libraries/LibraryManager.h"
#include "support/LibraryListFixture.h"
#include "support/ScreenshotsFixture.h"

namespace {

class LibraryManagerTest : public LibraryListTest {
protected:
  // A few libraries of each kind: user ones, a workspace one and a provided one.
  static void someLibraries() {
    userLibrary("Brand Colours");
    userLibrary("Packaging 2026");
    userLibrary("Inks");
    portalLibrary("ws-lib-1", "lib-1", "Workspace Spots");
    portalLibrary("catalogue", "cat-1", "Catalogue Greens", true);
  }
};

TEST_F(LibraryManagerTest, TheLibraryListSitsAtItsPlaceListsTheLibrariesAndFollowsTheBottomEdge) {
  someLibraries();
  LibraryManager page;
  SpotLibraryListBox* list = page.libraryList;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->parentWidget(), &page);
  EXPECT_EQ(list->geometry(), QRect(20, 113, 285, 514));
  EXPECT_TRUE(list->UserCanEdit);
  EXPECT_EQ(list->identifier, "LibraryManager");

  showAndWait(page);
  QStringList rows;
  for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
  EXPECT_EQ(rows, QStringList({"Catalogue Greens", "Brand Colours", "Inks", "Packaging 2026", "Workspace Spots"}));

  page.resize(page.width() + 100, page.height() + 50);
  EXPECT_EQ(list->geometry(), QRect(20, 113, 285, 564));
}

using LibraryManagerScreenshots = ScreenshotsOf<LibraryManagerTest>;

TEST_P(LibraryManagerScreenshots, LibraryPage) {
  someLibraries();
  auto window = host(1408, 792);
  auto* page = new LibraryManager(window.get());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  page->libraryList->listLIbraries("Inks");
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->libraryList->CurrentLibrary != nullptr; }, 2000));
  save(*window, QStringLiteral("library-manager"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, LibraryManagerScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
