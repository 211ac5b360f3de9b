#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QJsonArray>
#include <QTest>
#include <QTreeWidget>

#include "HistoryControlFixture.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "controls/CanvasButton.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "history_values/HistorySuggestions.h"

namespace {

const QString kWorkspace = QStringLiteral("ws-1");
const QString kOwnID = QStringLiteral("user-a");

// The search page opened, with the workspace's cloud history values held: colour names, metadata
// and creators as the portal collects them.
class HistoryFiltersTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    if (HasFatalFailure()) return;
    showSearchPage();
  }

  void signIn(const QString& user = kOwnID, const QString& email = QStringLiteral(" ann@example.org ")) {
    auto workspace = std::make_shared<QVDWorkspace>();
    workspace->ID = kWorkspace;
    workspace->Role = QStringLiteral("owner");
    workspace->CanViewAllHistory = true;
    portal.setWorkspaces({workspace});
    portal.setSelectedWorkspaceID(kWorkspace);
    portal.setWorkspaceContentID(kWorkspace);
    portal.setSignedInUser(user, email);
    portal.setCache(std::make_shared<QVDCache>());
  }

  // One job record of the cloud history values a colour list, creator and metadata each.
  struct Job {
    QString creator;
    QStringList colors;
    QList<QPair<QString, QString>> fields;
  };
  void holdCloudValues(const QList<Job>& jobs, const QJsonArray& creators = {}, bool counted = true) {
    QJsonArray records;
    int number = 0;
    for (const Job& job : jobs) {
      QJsonArray fields;
      for (const auto& [key, value] : job.fields) fields.append(QJsonObject{{"key", key}, {"value", value}});
      records.append(QJsonObject{
          {"capture_id", QStringLiteral("00000000-0000-5000-8000-%1").arg(++number, 12, 10, QLatin1Char('0'))},
          {"created_by", job.creator},
          {"colors", QJsonArray::fromStringList(job.colors)},
          {"fields", fields}});
    }
    portal.setHistorySuggestionData(QJsonObject{
        {"scope", portal.HistorySuggestionAccessKey()}, {"records", records}, {"creator_options", creators}});
    // The local counts beside them, which the page would otherwise wait for.
    if (counted) T7NApp::CountSuggestionsAhead(historyValues).waitForFinished();
  }
  static QJsonObject creator(const QString& id, const QString& name) {
    return QJsonObject{{"user_id", id}, {"display_name", name}};
  }

  QStringList creatorRows() const {
    QStringList rows;
    for (int row = 0; row < history->CreatorFilter()->count(); ++row)
      rows.append(history->CreatorFilter()->itemText(row));
    return rows;
  }
  void chooseCreator(int row) { history->CreatorFilter()->setCurrentIndex(row); }

  QStringList colourRows(int column = 0) const {
    QStringList rows;
    for (int row = 0; row < history->ColorUsage()->topLevelItemCount(); ++row)
      rows.append(history->ColorUsage()->topLevelItem(row)->text(column));
    return rows;
  }
  QStringList valueRows() const {
    QStringList rows;
    for (int row = 0; row < history->MetaDataKeys()->count(); ++row)
      rows.append(history->MetaDataKeys()->item(row)->text());
    return rows;
  }
  void pickColour(const QString& name) {
    const QList<QTreeWidgetItem*> found = history->ColorUsage()->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    history->ColorUsage()->clearSelection();
    found.first()->setSelected(true);
  }
  void selectMetadataKey(const QString& key) {
    MetadataTable* table = history->MetadataList()->Table;
    for (int row = 0; row < table->rowCount(); ++row) {
      if (table->item(row, 0) && table->item(row, 0)->text() == key) {
        table->selectRow(row);
        return;
      }
    }
    FAIL() << "no key " << key.toStdString();
  }
};

TEST_F(HistoryFiltersTest, CreatorFilterRowsAndTheIdTheyGive) {
  history->PopulateCreatorFilter(false);
  EXPECT_EQ(creatorRows(), QStringList({"My jobs \u2014 Me", "All visible users"})) << "signed out";
  EXPECT_EQ(history->CreatorFilter()->currentIndex(), 0);
  EXPECT_EQ(history->SelectedCreatorUserID(), "");

  signIn();
  holdCloudValues({}, {creator("USER-B ", "Bea"), creator("user-c", ""), creator("user-a", "Ann A.")});
  history->PopulateCreatorFilter(false);
  EXPECT_EQ(creatorRows(), QStringList({"My jobs \u2014 Ann A.", "All visible users", "Bea", "Workspace user"}));
  EXPECT_EQ(history->SelectedCreatorUserID(), kOwnID);
  const QStringList ids = {kOwnID, "", "user-b", "user-c"};
  for (int row = 0; row < ids.size(); ++row) {
    chooseCreator(row);
    EXPECT_EQ(history->SelectedCreatorUserID(), ids[row]) << row;
  }
  history->CreatorFilter()->setCurrentIndex(-1);
  EXPECT_EQ(history->SelectedCreatorUserID(), kOwnID) << "no row chosen";
}

// The browser reads the portal state it was given, not whichever was made last: another state,
// signed in as someone else, changes neither its own row nor the creator its search is for.
TEST_F(HistoryFiltersTest, TheBrowserReadsThePortalStateItWasGiven) {
  signIn();
  QVDPortal::PortalState other;
  other.setSignedInUser("user-b", "bea@example.org");
  history->PopulateCreatorFilter(false);
  EXPECT_EQ(creatorRows(), QStringList({"My jobs \u2014 ann@example.org", "All visible users"}));
  EXPECT_EQ(history->SelectedCreatorUserID(), kOwnID);
  history->CreatorFilter()->setCurrentIndex(-1);
  EXPECT_EQ(history->SelectedCreatorUserID(), kOwnID) << "no row chosen";
  // The filter lists, counted for its state too.
  holdCloudValues({{kOwnID, {"Cyan"}, {{"Press", "Night"}}}});
  history->PopulateCreatorFilter(false);
  history->ReloadColorUsage();
  EXPECT_EQ(colourRows(), QStringList({"Cyan"}));
}

TEST_F(HistoryFiltersTest, ARefillKeepsTheChoiceWhileItIsStillOffered) {
  signIn();
  holdCloudValues({}, {creator("user-b", "Bea")});
  history->PopulateCreatorFilter(false);
  struct Case {
    int chosen;
    bool keep;
    bool stillOffered;
    int selected;
  };
  const Case cases[] = {
      {1, true, true, 1},   // all visible users
      {2, true, true, 2},   // another creator
      {2, false, true, 0},  // not asked to keep
      {2, true, false, 0},  // no longer offered: the own row
  };
  for (const Case& c : cases) {
    holdCloudValues({}, {creator("user-b", "Bea")});
    history->PopulateCreatorFilter(false);
    chooseCreator(c.chosen);
    if (!c.stillOffered) holdCloudValues({}, {});
    history->PopulateCreatorFilter(c.keep);
    EXPECT_EQ(history->CreatorFilter()->currentIndex(), c.selected) << c.chosen << c.keep << c.stillOffered;
  }
}

// The lists follow the creator chosen by the user, never a row a refill passes through.
TEST_F(HistoryFiltersTest, ChoosingACreatorReloadsTheListsForThatCreator) {
  signIn();
  holdCloudValues({{kOwnID, {"Cyan"}, {{"Press", "Night"}}}, {"user-b", {"Black"}, {{"Press", "Day"}, {"Shift", "1"}}}},
                  {creator("user-b", "Bea")});
  history->PopulateCreatorFilter(false);
  history->loadMetadata();
  history->ReloadColorUsage();
  EXPECT_EQ(colourRows(), QStringList({"Cyan"}));
  selectMetadataKey("Press");
  EXPECT_EQ(valueRows(), QStringList({"Night"}));

  chooseCreator(2);
  EXPECT_EQ(colourRows(), QStringList({"Black"}));
  EXPECT_EQ(valueRows(), QStringList({"Day"}));
  EXPECT_EQ(history->MetadataList()->Table->rowCount(), 2) << "Shift merged in, Press kept";

  history->ColorUsage()->clear();
  history->PopulateCreatorFilter(false);
  EXPECT_EQ(history->CreatorFilter()->currentIndex(), 0);
  EXPECT_EQ(history->ColorUsage()->topLevelItemCount(), 0) << "a refill's selections run nothing";
  chooseCreator(1);
  EXPECT_EQ(colourRows(), QStringList({"Black", "Cyan"})) << "after the refill a choice runs the work again";
}

// A reload that finds the counts as they were, as each upload of the content sync brings one,
// leaves the lists' rows as they are: the page is not made and drawn again for nothing.
TEST_F(HistoryFiltersTest, AReloadFindingTheSameCountsLeavesTheListsAsTheyAre) {
  signIn();
  const QList<Job> jobs{{kOwnID, {"Cyan", "Black"}, {{"Press", "Night"}}}, {kOwnID, {"Cyan"}, {{"Press", "Day"}}}};
  holdCloudValues(jobs);
  history->PortalHistorySuggestionsChanged(true);  // the signed-in scope's lists
  selectMetadataKey("Press");
  ASSERT_EQ(colourRows().size(), 2);
  ASSERT_EQ(valueRows().size(), 2);
  const QTreeWidgetItem* colourRow = history->ColorUsage()->topLevelItem(0);
  const QListWidgetItem* valueRow = history->MetaDataKeys()->item(0);

  history->PortalHistorySuggestionsChanged(true);
  EXPECT_EQ(history->ColorUsage()->topLevelItem(0), colourRow) << "the colour rows were made again";
  EXPECT_EQ(history->MetaDataKeys()->item(0), valueRow) << "the value rows were made again";

  holdCloudValues(jobs + QList<Job>{{kOwnID, {"Magenta"}, {{"Press", "Dawn"}}}});
  history->PortalHistorySuggestionsChanged(true);
  EXPECT_EQ(colourRows().size(), 3) << "new counts show";
  EXPECT_EQ(valueRows().size(), 3);
}

// Another program's job, which this program learns of only from the file: the colour usage it
// outdated is not shown while its counts are made on a worker thread, and fills when they arrive.
TEST_F(HistoryFiltersTest, ListsOutdatedByAnotherProgramFillWhenTheirCountsArrive) {
  signIn();
  Sqlite::Connection other(path("history.db"), StorageSettings::historyDatabaseKey(),
                           Sqlite::Connection::OpenMode::OpenExisting);
  const auto addJob = [&other](int number, const QString& colour) {
    const QString id = QStringLiteral("00000000000050008000%1").arg(number, 12, 10, QLatin1Char('0'));
    Sqlite::Statement job = other.prepare(
        QStringLiteral("insert into history (id, stamp, title, workspace_id, created_by_user_id)"
                       " values (?, '2026-01-01 10:00:00', 'job', ?, ?)"));
    job.bindText(1, id).bindText(2, kWorkspace).bindText(3, kOwnID);
    job.step();
    Sqlite::Statement colours = other.prepare(QStringLiteral("insert into colors (job_id, color) values (?, ?)"));
    colours.bindText(1, id).bindText(2, colour);
    colours.step();
  };
  addJob(1, "Cyan");  // a copy of the portal's first job, counted through it
  addJob(2, "Teal");
  holdCloudValues({{kOwnID, {"Black"}, {}}});
  history->PopulateCreatorFilter(false);
  history->ReloadColorUsage();
  EXPECT_EQ(colourRows(), QStringList({"Black", "Teal"}));

  addJob(3, "Violet");
  history->ReloadColorUsage();
  // A count of so small a history may be over before the lists ask for it: then it shows at once.
  EXPECT_NE(colourRows(), QStringList({"Black", "Teal"})) << "not the counts of the history before";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !colourRows().isEmpty(); }, 20000));
  EXPECT_EQ(colourRows(), QStringList({"Black", "Teal", "Violet"}));

  // The same when the page reloads its lists for new cloud values, as opening it does. Their
  // second job is the portal's copy of job 2.
  history->PortalHistorySuggestionsChanged(true);  // the page's scope, its lists as they stand
  ASSERT_EQ(colourRows(), QStringList({"Black", "Teal", "Violet"}));
  addJob(4, "Wine");
  holdCloudValues({{kOwnID, {"Black"}, {}}, {kOwnID, {"Grey"}, {}}}, {}, false);
  history->PortalHistorySuggestionsChanged(true);
  EXPECT_NE(colourRows(), QStringList({"Black", "Teal", "Violet"})) << "not the counts of the history before";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !colourRows().isEmpty(); }, 20000));
  EXPECT_EQ(colourRows(), QStringList({"Black", "Grey", "Violet", "Wine"}));
}

// New cloud values of the same history, as a collection hands them over: the lists keep what
// they show while the local counts are made again for them, never drawn blank, and then show the
// new counts.
TEST_F(HistoryFiltersTest, NewCloudValuesKeepTheListsOnShowUntilTheirCountsArrive) {
  signIn();
  holdCloudValues({{kOwnID, {"Black"}, {}}});
  history->PortalHistorySuggestionsChanged(true);
  ASSERT_EQ(colourRows(), QStringList({"Black"}));
  const QTreeWidgetItem* shown = history->ColorUsage()->topLevelItem(0);

  portal.setHistorySuggestionData(QJsonObject{
      {"scope", portal.HistorySuggestionAccessKey()},
      {"records", QJsonArray{QJsonObject{{"capture_id", "00000000-0000-5000-8000-000000000001"}, {"created_by", kOwnID},
                                         {"colors", QJsonArray{"Black"}}},
                             QJsonObject{{"capture_id", "00000000-0000-5000-8000-000000000002"}, {"created_by", kOwnID},
                                         {"colors", QJsonArray{"Cyan", "Cyan"}}}}}});
  history->PortalHistorySuggestionsChanged(true);
  // A count of so small a history may be over before the lists ask for it: then it shows at once.
  if (colourRows() == QStringList({"Black"})) EXPECT_EQ(history->ColorUsage()->topLevelItem(0), shown);
  else EXPECT_EQ(colourRows(), QStringList({"Cyan", "Black"}));
  ASSERT_TRUE(QTest::qWaitFor([this] { return colourRows().size() == 2; }, 20000));
  EXPECT_EQ(colourRows(), QStringList({"Cyan", "Black"}));
}

// Counts the watchers' call-outs (a future started, a result, its end) delivered meanwhile.
class FutureCallOuts : public QObject {
 public:
  FutureCallOuts() { qApp->installEventFilter(this); }
  ~FutureCallOuts() override { qApp->removeEventFilter(this); }
  int delivered = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FutureCallOut) ++delivered;
    return false;
  }
};

TEST_F(HistoryFiltersTest, ListsThatCannotBeCountedStayEmptyWithoutCountingAgainAndAgain) {
  signIn();
  jobStore.history()->close();  // every statement fails from now on, the change mark's too
  holdCloudValues({{kOwnID, {"Black"}, {}}});
  FutureCallOuts callOuts;
  history->ReloadColorUsage();
  QTest::qWait(300);
  EXPECT_EQ(colourRows(), QStringList());
  // A count that cannot be made is not watched, nor tried again on a timer: asked once.
  EXPECT_EQ(callOuts.delivered, 0) << "a count asked for again at each end of the last";
  EXPECT_EQ(history->localCountsAsked, 1) << "a count that cannot be made, tried again and again";
}

TEST_F(HistoryFiltersTest, ColourUsageCountsAndColourSearch) {
  signIn();
  QList<Job> jobs;
  for (int i = 0; i < 100; ++i) jobs.append({kOwnID, {"Blue 072"}, {}});
  for (int i = 0; i < 10; ++i) jobs.append({kOwnID, {"Reflex Red"}, {}});
  for (int i = 0; i < 9; ++i) jobs.append({kOwnID, {"Warm red 2"}, {}});
  holdCloudValues(jobs);
  history->PopulateCreatorFilter(false);
  history->ReloadColorUsage();
  EXPECT_EQ(colourRows(), QStringList({"Blue 072", "Reflex Red", "Warm red 2"}));
  EXPECT_EQ(colourRows(1), QStringList({"100", "10", "9"}));

  QTreeWidget* list = history->ColorUsage();
  list->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(colourRows(1), QStringList({"9", "10", "100"})) << "by number, not by text";
  list->sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(colourRows(), QStringList({"Blue 072", "Reflex Red", "Warm red 2"}));

  history->colorSearch()->setText("  RED ");
  EXPECT_EQ(colourRows(), QStringList({"Reflex Red", "Warm red 2"}));
  history->colorSearch()->setText("   ");
  EXPECT_EQ(colourRows().size(), 3);

  history->theColors = {{"Process Black", 1234567}};
  history->showFilteredCOlors();
  EXPECT_EQ(colourRows(1), QStringList({"1,234,567"}));
  EXPECT_EQ(list->topLevelItem(0)->data(1, Qt::UserRole).toLongLong(), 1234567);
}

TEST_F(HistoryFiltersTest, APickedColourJoinsTheFilterUnlessItIsListed) {
  history->theColors = {{"Red", 3}, {" Cyan ", 2}, {"Dark Red", 1}};
  history->showFilteredCOlors();
  struct Case {
    QString field, picked, result;
  };
  const Case cases[] = {
      {"", "Red", "Red"},
      {"Dark Red", "Red", "Dark Red,Red"},
      {"dark red, RED ", "Red", "dark red, RED "},
      {"Red,", "Dark Red", "Red,Dark Red"},
      {"Red", " Cyan ", "Red,Cyan"},
  };
  for (const Case& c : cases) {
    history->filterColors()->setText(c.field);
    pickColour(c.picked);
    EXPECT_EQ(history->filterColors()->getText(), c.result) << c.field.toStdString() << " + " << c.picked.toStdString();
  }
  history->ColorUsage()->clearSelection();
  EXPECT_EQ(history->filterColors()->getText(), "Red,Cyan") << "losing the selection adds nothing";
}

TEST_F(HistoryFiltersTest, APickedValueFillsTheSelectedMetadataRow) {
  signIn();
  holdCloudValues({{kOwnID, {}, {{"Operator", " Jo "}}}, {kOwnID, {}, {{"Operator", "Kim"}}}});
  history->PopulateCreatorFilter(false);
  history->loadMetadata();
  EXPECT_EQ(valueRows(), QStringList()) << "no key selected";
  selectMetadataKey("Operator");
  ASSERT_EQ(valueRows().size(), 2);

  EXPECT_EQ(valueRows(), QStringList({"Jo", "Kim"}));
  history->MetaDataKeys()->addItem(" Lee ");
  history->MetaDataKeys()->addItem("   ");
  history->MetaDataKeys()->item(2)->setSelected(true);
  EXPECT_EQ(history->MetadataList()->getMetadata().value(0).second, "Lee") << "written without its blanks";
  history->MetaDataKeys()->item(3)->setSelected(true);
  EXPECT_EQ(history->MetadataList()->getMetadata().value(0).second, "Lee") << "a blank value changes nothing";

  history->deleteButton()->Press();
  EXPECT_EQ(history->MetadataList()->getMetadata().value(0), qMakePair(QStringLiteral("Operator"), QString()));
}

TEST_F(HistoryFiltersTest, DateOptionsAndPickers) {
  const auto selected = [this] {
    QList<int> on;
    for (int i = 0; i < 7; ++i)
      if (history->dateoption(i)->getSelected()) on.append(i);
    return on;
  };
  EXPECT_EQ(selected(), QList<int>({0}));
  EXPECT_EQ(history->dateOptionPanel()->currentIndex(), 0);
  EXPECT_EQ(history->dateoption(5)->getTitle(), "Within dates");
  EXPECT_TRUE(history->dateoption(6)->isBottom);

  QTest::mouseClick(history->dateoption(5), Qt::LeftButton);
  EXPECT_EQ(selected(), QList<int>({5}));
  EXPECT_TRUE(history->firstDate()->isVisible());
  EXPECT_TRUE(history->secondDate()->isVisible());
  EXPECT_EQ(history->secondDate()->maximumDate(), QDate::currentDate()) << "no date after the opening";

  const QDate march10(2025, 3, 10), march20(2025, 3, 20);
  history->firstDate()->setDate(march10);
  history->secondDate()->setDate(march20);
  EXPECT_EQ(history->secondDate()->minimumDate(), march10);
  EXPECT_EQ(history->firstDate()->maximumDate(), march20);

  QTest::mouseClick(history->dateoption(1), Qt::LeftButton);
  EXPECT_EQ(selected(), QList<int>({1}));
  EXPECT_EQ(history->dateOptionPanel()->currentIndex(), 1);
  EXPECT_EQ(history->firstDate()->date(), march10) << "the picked dates stay";

  EXPECT_EQ(history->deleteButton()->fontSize(), 14);
  EXPECT_EQ(history->ReloadMetadataButton()->fontSize(), 14);
  history->filterName()->setText("Job 7");
  history->ClearALL1()->Press();
  EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);
  EXPECT_EQ(history->filterName()->getText(), "Job 7");
}

// The lists belong to one scope (workspace, user and rights): a new scope empties them even on a
// notification that only brings a status; the same scope keeps what the user chose and typed.
TEST_F(HistoryFiltersTest, SuggestionScope) {
  signIn();
  holdCloudValues({{kOwnID, {"Cyan"}, {{"Press", "Night"}}}, {"user-b", {"Black"}, {{"Shift", "1"}}}},
                  {creator("user-b", "Bea")});
  // As the end of a collection tells the browser (the reload button would start a new one).
  history->PortalHistorySuggestionsChanged(true);
  chooseCreator(1);
  selectMetadataKey("Press");
  history->MetadataList()->SetValueAtSelection("Night");
  ASSERT_EQ(colourRows(), QStringList({"Black", "Cyan"}));

  holdCloudValues({{kOwnID, {"Cyan"}, {{"Press", "Night"}}}, {"user-b", {"Black", "Red"}, {{"Shift", "1"}}}},
                  {creator("user-b", "Bea")});
  history->PortalHistorySuggestionsChanged(true);
  EXPECT_EQ(history->CreatorFilter()->currentIndex(), 1) << "same scope: the choice stays";
  EXPECT_EQ(history->MetadataList()->getMetadata().value(0),
            qMakePair(QStringLiteral("Press"), QStringLiteral("Night")));
  EXPECT_EQ(colourRows(), QStringList({"Black", "Cyan", "Red"})) << "reloaded";
  EXPECT_TRUE(history->ReloadMetadataButton()->isEnabled());
  EXPECT_TRUE(history->deleteButton1()->isEnabled());

  portal.setUsingOfflineCache(true);  // history values are out of reach while offline
  history->PortalHistorySuggestionsChanged(false);
  EXPECT_EQ(history->HistorySuggestionNotice()->text(), "Cloud history values are unavailable while offline.");
  EXPECT_EQ(history->HistorySuggestionNotice()->toolTip(), history->HistorySuggestionNotice()->text());
  EXPECT_EQ(colourRows(), QStringList({"Black", "Cyan", "Red"})) << "a status alone leaves the lists";
  portal.setUsingOfflineCache(false);

  signIn("user-z");
  history->PortalHistorySuggestionsChanged(false);
  EXPECT_TRUE(history->theColors.isEmpty()) << "another user: nothing of the last one stays";
  EXPECT_EQ(history->ColorUsage()->topLevelItemCount(), 0);
  EXPECT_EQ(history->MetadataList()->Table->rowCount(), 0);
  EXPECT_EQ(history->MetaDataKeys()->count(), 0);
  EXPECT_EQ(history->CreatorFilter()->currentIndex(), 1) << "the creator waits for a refresh";

  signIn("user-y");
  history->PortalHistoryChanged();
  EXPECT_EQ(history->CreatorFilter()->currentIndex(), 0) << "a new scope starts on the own row";
}

}  // namespace
