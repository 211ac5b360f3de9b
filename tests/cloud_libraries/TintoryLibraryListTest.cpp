#include <QScopeGuard>
#include <gtest/gtest.h>

#include "TintoryFixture.h"
#include "colour/CMLab.h"
#include "cloud_libraries/TintoryLibraryList.h"
#include "support/ScreenshotsFixture.h"

namespace {

using Kind = CloudLibraryStandIn::Fault::Kind;
using Categories = Tintory::Library::Categories;

// The list as a window uses it, with what it tells the window written down in order.
class TintoryListTest : public TintoryTest {
protected:
  // The base fixture runs first because the list is built on its catalogue, and the colours are
  // loaded before the widget exists. The signals are connected before a test can call Reload(), so
  // mEvents misses none of them.
  void SetUp() override {
    TintoryTest::SetUp();
    T7NGUI::loadColors();
    mList = std::make_unique<TintoryLibraryList>(catalogue);
    mList->resize(320, 360);
    QObject::connect(mList.get(), &TintoryLibraryList::ColorsCleared, [this] { mEvents << "ColorsCleared"; });
    QObject::connect(mList.get(), &TintoryLibraryList::FailedToConnect, [this] { mEvents << "FailedToConnect"; });
    QObject::connect(mList.get(), &TintoryLibraryList::Unauthorized, [this] { mEvents << "Unauthorized"; });
    QObject::connect(mList.get(), &TintoryLibraryList::ShowColors, [this](const QList<Tintory::ColorPtr>& colours) {
      mEvents << QStringLiteral("ShowColors %1").arg(colours.size());
      mShown = colours;
    });
  }
  void TearDown() override {
    // The list goes before the base fixture takes down what the list was built on.
    mList.reset();
    TintoryTest::TearDown();
  }

  // Waits until every job has answered.
  static bool settled() {
    // qWaitFor runs the event loop, which is what delivers the answers. The job list is fetched
    // again on each pass, no jobs at all counts as settled, and false means that ten seconds were
    // not enough.
    return QTest::qWaitFor([] {
      const auto jobs = TintoryThread::Threads();
      return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->finished(); });
    }, 10000);
  }
  // Clears the events last, so a test sees just what its own steps cause. A failed ASSERT leaves
  // this helper but not the test that called it.
  void reload(QList<Categories> categories) {
    mList->CategoriesOfInterest = categories;
    mList->Reload();
    ASSERT_TRUE(settled());
    mEvents.clear();
  }
  // The rows as "depth:text", in list order.
  QStringList rows() const {
    QStringList texts;
    // A std::function, since the lambda has to call itself. It visits a parent before its children
    // and goes by childCount(), so children under a closed row would be listed too.
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* row, int depth) {
      texts << QStringLiteral("%1:%2").arg(depth).arg(row->text(0));
      for (int i = 0; i < row->childCount(); ++i) walk(row->child(i), depth + 1);
    };
    for (int i = 0; i < mList->topLevelItemCount(); ++i) walk(mList->topLevelItem(i), 0);
    return texts;
  }
  // Matches the whole text at any depth, so "Partner" does not find "Empty partner". With several
  // matches the first one counts, and with none the result is null.
  QTreeWidgetItem* row(const QString& text) const {
    const auto found = mList->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
  }
  // The row must exist, as the result of row() is used unchecked.
  void expand(const QString& text) {
    row(text)->setExpanded(true);
    ASSERT_TRUE(settled());
  }

  std::unique_ptr<TintoryLibraryList> mList;
  QStringList mEvents;
  // The colours of the latest ShowColors. Neither reload() nor ColorsCleared empties it.
  QList<Tintory::ColorPtr> mShown;
};

TEST_F(TintoryListTest, CategoriesOfInterestGiveABoldRowForEachThatHoldsLibraries) {
  addLibrary("custom", "House");
  addLibrary("purchased", "Premium set");
  reload({Categories::Custom, Categories::Shared});
  // Shared was asked for but holds nothing, and the purchased library was not asked for, so
  // neither gives a row.
  EXPECT_EQ(rows(), QStringList{"0:Custom"});
  EXPECT_TRUE(row("Custom")->font(0).bold());
  EXPECT_FALSE(row("Custom")->isExpanded());

  expand("Custom");
  EXPECT_EQ(rows(), (QStringList{"0:Custom", "1:House"}));
  expand("House");
  EXPECT_EQ(rows(), (QStringList{"0:Custom", "1:House", "2:House set"}));
}

TEST_F(TintoryListTest, OneCategoryOfInterestListsItsLibrariesAtTheTop) {
  addLibrary("shared", "Partner", 2);
  // Added straight to the service, so this library has no collection, unlike those from the
  // fixture's addLibrary().
  mService->addLibrary("shared", "Empty partner");
  reload({Categories::Shared});
  EXPECT_EQ(rows(), (QStringList{"0:Partner", "0:Empty partner"}));
  expand("Partner");
  expand("Empty partner");
  EXPECT_EQ(rows(), (QStringList{"0:Partner", "1:Partner set", "0:Empty partner"}));
  // An answer without collections leaves the row open although it has no children.
  EXPECT_TRUE(row("Empty partner")->isExpanded());
}

TEST_F(TintoryListTest, AnAnswerForARowClosedOrAskedAgainMeanwhileIsDropped) {
  addLibrary("custom", "House");
  addLibrary("shared", "Partner");
  reload({Categories::Custom, Categories::Shared});
  // Opened and closed before the answer: nothing comes in.
  row("Custom")->setExpanded(true);
  // Closed before the event loop runs again, so the answer cannot have come in between.
  row("Custom")->setExpanded(false);
  ASSERT_TRUE(settled());
  EXPECT_EQ(rows(), (QStringList{"0:Custom", "0:Shared"}));

  // Opened, closed and opened again: only the last request's answer fills it, once.
  row("Shared")->setExpanded(true);
  row("Shared")->setExpanded(false);
  row("Shared")->setExpanded(true);
  ASSERT_TRUE(settled());
  EXPECT_EQ(rows(), (QStringList{"0:Custom", "0:Shared", "1:Partner"}));
  // A dropped answer still costs a request: two for the categories in reload(), one for Custom,
  // and two for Shared, which was opened twice.
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kCategory), 2 + 1 + 2);

  // The same for a library whose first request is still under way.
  row("Partner")->setExpanded(true);
  row("Partner")->setExpanded(false);
  row("Partner")->setExpanded(true);
  ASSERT_TRUE(settled());
  EXPECT_EQ(rows(), (QStringList{"0:Custom", "0:Shared", "1:Partner", "2:Partner set"}));

  // Emptied meanwhile: the late answer finds no row to fill.
  mList->Reload();
  // Called before control returns to the event loop, so the answer to Reload() is still to come
  // when the rows go.
  mList->Empty();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(TintoryListTest, SelectingARowShowsTheColoursOfWhatItStandsFor) {
  const QString id = mService->addLibrary("custom", "House");
  mService->addColours(id, mService->addCollection(id, "Reds"), 2, "Red");
  mService->addColours(id, mService->addCollection(id, "Blues"), 3, "Blue");
  reload({Categories::Custom, Categories::Shared});
  mList->setCurrentItem(row("Custom"));
  // A category row stands for no library, so the colours are cleared and no ShowColors follows.
  EXPECT_EQ(mEvents, QStringList{"ColorsCleared"});
  EXPECT_FALSE(mList->currentLibrary);

  expand("Custom");
  mEvents.clear();
  mList->setCurrentItem(row("House"));  // its colours have not come yet
  EXPECT_EQ(mEvents, (QStringList{"ColorsCleared", "ShowColors 0"}));

  mEvents.clear();
  expand("House");  // they come with its collections, and the selected row shows them
  // House is still the current row, so its arrival reports again: 2 reds and 3 blues make 5.
  EXPECT_EQ(mEvents, (QStringList{"ColorsCleared", "ShowColors 5"}));

  mEvents.clear();
  mList->setCurrentItem(row("Blues"));
  EXPECT_EQ(mEvents, (QStringList{"ColorsCleared", "ShowColors 3"}));
  ASSERT_TRUE(mList->currentLibrary && mList->currentCollection);
  EXPECT_EQ(mList->currentLibrary->Name, "House");
  EXPECT_EQ(mList->currentCollection->Name, "Blues");
  EXPECT_EQ(mShown.value(0)->name, "Blue 1");
  EXPECT_EQ(mShown.value(0)->CMLabalue()->name, "Blue 1 - C1");
}

TEST_F(TintoryListTest, ADoublePressOpensAndClosesOnlyRowsThatOpen) {
  addLibrary("custom", "House");
  reload({Categories::Custom});
  // The presses go to screen positions, so the list has to be laid out and visible first.
  mList->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mList.get()));
  const auto doublePress = [&](const QString& text) {
    const QRect area = mList->visualItemRect(row(text));
    // As a desktop delivers it: a click, then the second press as a double click.
    QTest::mouseClick(mList->viewport(), Qt::LeftButton, {}, area.center());
    QTest::mouseDClick(mList->viewport(), Qt::LeftButton, {}, area.center());
    QTest::mouseRelease(mList->viewport(), Qt::LeftButton, {}, area.center());
    ASSERT_TRUE(settled());
  };
  doublePress("House");
  EXPECT_EQ(rows(), (QStringList{"0:House", "1:House set"}));
  doublePress("House set");
  // A collection row has nothing to open, so the double press changes nothing.
  EXPECT_EQ(rows(), (QStringList{"0:House", "1:House set"}));
  doublePress("House");
  // rows() also lists children of closed rows, so the missing "House set" shows that closing takes
  // the children out.
  EXPECT_EQ(rows(), QStringList{"0:House"});
}

TEST_F(TintoryListTest, AServiceThatFailsLeavesTheListEmptyAndSaysWhy) {
  addLibrary("custom", "House");
  reload({Categories::Custom, Categories::Shared});
  mService->setFault(CloudLibraryStandIn::kCategory, fault(Kind::Message));
  expand("Custom");
  // The refusal empties the whole list, not just the row that was being opened.
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_EQ(mEvents, (QStringList{"ColorsCleared", "Unauthorized"}));

  mService.reset();
  mEvents.clear();
  mList->Reload();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(rows().isEmpty());
  // One more ColorsCleared than after the refusal above, as this run starts with Reload() instead
  // of an opened row.
  EXPECT_EQ(mEvents, (QStringList{"ColorsCleared", "ColorsCleared", "FailedToConnect"}));
}

using TintoryListScreenshots = ScreenshotsOf<TintoryListTest>;

TEST_P(TintoryListScreenshots, TheCatalogueWithACategoryLibraryAndCollectionsOpen) {
  mService->seedDemo();
  reload({Categories::Custom, Categories::Shared});
  expand("Custom");
  expand("House Colours");
  // "Brand" can be found only after both rows above it are open and filled.
  mList->setCurrentItem(row("Brand"));
  auto window = host(340, 300);
  mList->setParent(window.get());
  // Locals are destroyed in reverse order, so this runs before the window goes. Otherwise the
  // window would delete its child and mList would delete it a second time.
  const auto giveBack = qScopeGuard([this] { mList->setParent(nullptr); });  // the fixture owns the list
  // setParent() moves a widget to the origin of its new parent, so the place is set afterwards. It
  // leaves 10 pixels on each side: 10 + 320 + 10 = 340 and 10 + 280 + 10 = 300.
  mList->setGeometry(10, 10, 320, 280);
  save(*window, QStringLiteral("cloud-library-list"));
}

// Bool() gives false and true, so the picture is taken once for each value, and appearanceName
// names the two runs.
INSTANTIATE_TEST_SUITE_P(Appearances, TintoryListScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
