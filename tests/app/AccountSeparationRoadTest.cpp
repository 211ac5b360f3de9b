// One account's and one workspace's work never reaches another through the real main window
// against the stand-in portal: the demo account with two workspaces of its own ("Demo Print Shop"
// and "Second Customer") and a second account ("Other Shop") with one. After a sign-out and a
// sign-in as the other account, and after a change of workspace, nothing the first showed stays
// on show or can be opened, a search finds only the jobs of the new workspace, and going back
// shows the first's work again after a search. A local colour bar goes up to the workspace it was
// saved in and to no other; one from a store older than that mark goes up once, to the first
// workspace it is listed in.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUuid>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "colour_views/ColorBar.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "g7_results/G7Results.h"
#include "graphs/CHGraph.h"
#include "graphs/LStarGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "history/HistoryControl.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "libraries/LibraryLookupControl.h"
#include "libraries/LibraryManager.h"
#include "libraries/ToolsControl.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "database/Sqlite.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSync.h"
#include "qc/ColorTool.h"
#include "preferences/StorageSettings.h"
#include "support/MeasuredJob.h"
#include "support/ModalDialogs.h"
#include "texts/Translations.h"
#include "trends/trending.h"

namespace {

const QString kOtherEmail = QStringLiteral("press@othershop.test");
const QString kOtherPassword = QStringLiteral("other-shop-pass");

// What the first account showed in its first workspace; none of it may show afterwards.
const QString kFirstJob = QStringLiteral("Folding carton 142");
const QString kFirstComment = QStringLiteral("Checked at the folder gluer by the day shift");
const QString kFirstPress = QStringLiteral("Heidelberg 9 of the demo shop");
const QString kFirstColour = QStringLiteral("Carton Red 142");
const QString kFirstNextSheet = QStringLiteral("Folding carton 142, the next sheet");
const QString kFirstBar = QStringLiteral("Demo Print Shop bar");
const QString kFirstLibrary = QStringLiteral("Demo Print Shop brand colours");
const QString kFirstLibraryColour = QStringLiteral("Demo shop house green");
const QString kFirstNewLibrary = QStringLiteral("Untitled library");
const QStringList kFirstMarks{kFirstJob, kFirstComment, kFirstPress,         kFirstColour,
                              kFirstBar, kFirstLibrary, kFirstLibraryColour, kFirstNewLibrary};

const QString kSecondWorkspaceJob = QStringLiteral("Second Customer proof");
const QString kOtherShopJob = QStringLiteral("Other Shop private job");

enum class Change { SignInAsOther, OtherWorkspace };
enum class Shown {
  PortalPage,
  OpenRecord,
  SearchLists,
  ResumedJob,
  TrendView,
  ColorBarList,
  LibraryList,
  MeasuredSheet,
  LibraryPage
};

struct Case {
  Change change;
  Shown shown;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const char* change = info.param.change == Change::SignInAsOther ? "SignInAsOther" : "OtherWorkspace";
  const char* shown[] = {"PortalPage",   "OpenRecord",  "SearchLists",   "ResumedJob", "TrendView",
                         "ColorBarList", "LibraryList", "MeasuredSheet", "LibraryPage"};
  return std::string(change) + "_" + shown[int(info.param.shown)];
}

class AccountSeparationRoadTest : public WithStandInPortal<MainGUITest> {
protected:
  void SetUp() override {
    WithStandInPortal::SetUp();
    secondWorkspace = portal->addWorkspace("Second Customer", demo.accountID);
    otherAccount = portal->store().addAccount(kOtherEmail, kOtherPassword);
    otherWorkspace = portal->addWorkspace("Other Shop", otherAccount);
    addJob(demo.workspaceID, demo.accountID, kFirstJob, kFirstComment, kFirstPress, {kFirstColour, "Carton Blue 142"});
    addJob(secondWorkspace, demo.accountID, kSecondWorkspaceJob, "Proofed for the second customer", "Press 2",
           {"Proof Cyan", "Proof Magenta"});
    addJob(otherWorkspace, otherAccount, kOtherShopJob, "Only for the other shop", "Other press",
           {"Other Red", "Other Blue"});
    shell.jobs.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(shell.jobs.history());
    openColorBars();
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    // Every later sign-in is typed into the sign-in window, as a user types it.
    QVDPortal::TakeRunSignIn();
    answers["WinPortalLogin"] = [this](const ModalQuestions::Question& question) { return typeSignIn(question); };
    answer("SignOut", 0);  // "Sign out"
  }
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !portalState.HistorySearchInProgress(); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues); }, 15000));
    EXPECT_TRUE(idle());
    WithStandInPortal::TearDown();
  }

  // Signs the demo account in to its first workspace and opens the main window on its history.
  void open() {
    signIn();
    make();
    history = static_cast<HistoryControl*>(window->tools[Shell::MainGUI::HistoryPage]);
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    ASSERT_TRUE(idle());
  }

  void openColorBars(const QString& file = {}) {
    T7NApp::setColorBars(T7NApp::ColorBarDB().GetDatabase(file.isEmpty() ? path("colorbars.db") : file,
                                                          StorageSettings::colorBarDatabaseKey(),
                                                          T7NApp::ColorBarDB::kVersion));
    ASSERT_TRUE(T7NApp::ColorBars());
    T7NApp::LoadColorBars(shell.colorBars);
  }

  // A job measured `daysAgo` (within the search page's first date option, the last 30 days).
  void addJob(const QString& workspace, const QString& creator, const QString& name, const QString& comments,
              const QString& press, const QStringList& patches, int daysAgo = 1) {
    portal->addQcJob(workspace, creator,
                     {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces),
                      .name = name,
                      .comments = comments,
                      .measuredAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo),
                      .metadata = {{"Press", press}},
                      .patches = patches,
                      .creatorName = name + " maker"});
  }

  bool idle() {
    return QTest::qWaitFor(
        [this] {
          return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()) &&
                 !QVDPortal::ContentSyncPending(portalClient());
        },
        60000);
  }

  // --- The changes, as the user makes them through the account menu ---------------------------

  QVariant typeSignIn(const ModalQuestions::Question& question) {
    const QString email = signInEmail, password = signInPassword, workspace = signInWorkspace;
    duringNextModal<WinPortalLogin::Window>([=](WinPortalLogin::Window& signIn) {
      signIn.email->setText(email);
      signIn.pword->setText(password);
      signIn.checkCanLoad();
      signIn.loadButton->Press();
      // An account with several workspaces is asked which one.
      const bool asked = QTest::qWaitFor([&] { return !signIn.isVisible() || signIn.choosingWorkspace; }, 15000);
      if (asked && signIn.isVisible()) {
        signIn.WorkspaceMenu->setCurrentIndex(int(signIn.mWorkspaceIDs.indexOf(workspace)));
        signIn.loadButton->Press();
      }
      EXPECT_TRUE(QTest::qWaitFor([&] { return !signIn.isVisible(); }, 15000));
    });
    return question.showModal();
  }

  void choose(const QString& tag) {
    answers["AccountMenu"] = [tag](const ModalQuestions::Question&) { return QVariant(tag); };
    window->ShowAccountMenu();
  }
  void signOutAndIn(const QString& email, const QString& password, const QString& workspace = {}) {
    signInEmail = email;
    signInPassword = password;
    signInWorkspace = workspace;
    choose("signout");
    ASSERT_TRUE(portalState.SelectedWorkspace());
    ASSERT_EQ(portalState.RememberedEmail(), email);
  }
  void switchTo(const QString& workspace) {
    choose("workspace:" + workspace);
    ASSERT_TRUE(portalState.SelectedWorkspace());
    ASSERT_EQ(portalState.SelectedWorkspace()->ID, workspace);
  }
  void leave(Change change) {
    if (change == Change::SignInAsOther) signOutAndIn(kOtherEmail, kOtherPassword);
    else switchTo(secondWorkspace);
  }
  void comeBack(Change change) {
    if (change == Change::SignInAsOther)
      signOutAndIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, demo.workspaceID);
    else
      switchTo(demo.workspaceID);
  }

  // --- The history browser, as the user searches ------------------------------------------------

  QString counter() const { return history->RecordNumber()->text(); }
  QString shownJob() const { return history->TheColorBar()->GetPatchSet()->Name; }
  void openSearchPage() {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::HistoryPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->ModifyFIlterButton()->isEnabled(); }, 15000));
    history->ModifyFIlterButton()->Press();
    ASSERT_EQ(history->PagePanel2()->currentIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->ColorUsage()->topLevelItemCount() > 0; }, 15000));
  }
  // Searches with the search page as it stands: the workspace's jobs of the last 30 days, the
  // newest shown first.
  void searchFinds(const QString& job, const QString& shownOfFound = QStringLiteral("1/1")) {
    openSearchPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->applyFilterButton1()->isEnabled(); }, 15000));
    history->applyFilterButton1()->Press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter() == shownOfFound; }, 15000)) << counter().toStdString();
    EXPECT_EQ(shownJob(), job);
    EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);
  }

  void show(Shown shown) {
    switch (shown) {
      case Shown::PortalPage:
        searchFinds(kFirstJob);
        break;
      case Shown::OpenRecord:
        searchFinds(kFirstJob);
        history->TheColorBar()->setSelectedPatch(kFirstColour);
        ASSERT_TRUE(history->theTitle()->text().contains(kFirstColour));
        break;
      case Shown::SearchLists:
        openSearchPage();
        ASSERT_FALSE(history->ColorUsage()->findItems(kFirstColour, Qt::MatchExactly).isEmpty());
        history->filterName()->setText(kFirstJob);
        break;
      case Shown::ResumedJob:
        searchFinds(kFirstJob);
        history->ResumeMeasurementButton()->Press();
        ASSERT_EQ(qc->getLive()->Name, kFirstJob);
        ASSERT_EQ(qc->ColorMeasurementDashboard1()->getJobName(), kFirstJob);
        break;
      case Shown::TrendView:
        // Two sheets of the same bar resumed together: the QC panel charts their trend.
        addJob(demo.workspaceID, demo.accountID, kFirstNextSheet, kFirstComment, kFirstPress,
               {kFirstColour, "Carton Blue 142"}, 0);
        searchFinds(kFirstJob, "1/2");
        answer(QStringLiteral("T7NMessageBoxThreeWay"), int(T7NMessageBoxThreeWay::Action));  // all of them
        history->ResumeMeasurementButton()->Press();
        ASSERT_TRUE(QTest::qWaitFor([&] { return qc->GraphButton()->isEnabled(); }, 15000)) << qc->recent.size();
        QTest::mouseClick(qc->GraphButton(), Qt::LeftButton);
        ASSERT_EQ(qc->trending1()->jobs().size(), 2);
        break;
      case Shown::ColorBarList:
        ASSERT_TRUE(T7NApp::addColorBar(shell.colorBars, barNamed(kFirstBar)));
        ASSERT_TRUE(listedBars().contains(kFirstBar));
        break;
      case Shown::LibraryList:
        // The workspace's own colour library, picked in the tools' lookup, whose comparison shows
        // its colour.
        addFirstLibrary();
        window->ToolTab->setCurrentIndex(Shell::MainGUI::ToolsPage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return libraryRow(kFirstLibrary) >= 0; }, 15000));
        lookup()->libraryList->setRow(libraryRow(kFirstLibrary));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return lookup()->ShownComparison && lookup()->ShownComparison->Title == kFirstLibraryColour; },
            15000));
        break;
      case Shown::MeasuredSheet:
        // The first job resumed and one of its colours read on the QC panel, its reading on the
        // dashboard; the change keeps the sheet for a later start, as the user answers.
        window->restoreUnsavedMeasurements();
        searchFinds(kFirstJob);
        history->ResumeMeasurementButton()->Press();
        window->ToolTab->setCurrentIndex(Shell::MainGUI::QCPage);
        qc->TheColorBar()->setSelectedPatch(kFirstColour);
        ASSERT_TRUE(qc->TheColorBar()->ApplyMeasurement(MeasuredJob::spectrum(3)));
        ASSERT_FALSE(readingsOnShow().isEmpty());
        answer(QStringLiteral("T7NMessageBoxThreeWay"), int(T7NMessageBoxThreeWay::Alternate));  // Keep
        break;
      case Shown::LibraryPage:
        // The workspace's library listed on the library manager's page, which stays on show.
        addFirstLibrary();
        window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return managerRow(kFirstLibrary) >= 0; }, 15000));
        manager()->libraryList()->setRow(managerRow(kFirstLibrary));
        // And one made on the page, whose refresh is still under way at the change.
        QTest::mouseClick(manager()->NewLibraryButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return managerRow(kFirstNewLibrary) >= 0; }, 15000));
        break;
    }
    ASSERT_FALSE(firstMarksOnShow().isEmpty()) << "the case shows nothing of the first workspace to forget";
  }

  void addFirstLibrary() {
    ASSERT_TRUE(portal->store().addColor(demo.workspaceID,
                                         portal->addWorkspaceColorLibrary(demo.workspaceID, kFirstLibrary, 0),
                                         {{"display_name", kFirstLibraryColour},
                                          {"l_value", 52.0},
                                          {"a_value", -48.0},
                                          {"b_value", 20.0},
                                          {"illuminant", "D50"},
                                          {"observer", "2"},
                                          {"measurement_condition", "M0"}}));
    portalState.BeginBackgroundRefresh();
    ASSERT_TRUE(idle());
  }

  // --- What is on show ----------------------------------------------------------------------------

  LibraryManager* manager() const { return static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage]); }
  int managerRow(const QString& name) const {
    const auto rows = manager()->libraryList()->findItems(name, Qt::MatchExactly);
    return rows.isEmpty() ? -1 : manager()->libraryList()->row(rows.first());
  }

  // What of a reading the QC panel's and the history's dashboards still show, and the QC panel's
  // overall result: a dashboard holds numbers, graphs and a verdict, none of them text.
  QStringList readingsOnShow() const {
    QStringList shown;
    const auto dashboardShows = [&](const ColorMeasurementDashboard& dashboard, const QString& holder) {
      if (!dashboard.ReferenceName.isEmpty()) shown << holder + " names the patch " + dashboard.ReferenceName;
      if (dashboard.ToleranceLabel()->text() != Translations::kNoSelection())
        shown << holder + " heading " + dashboard.ToleranceLabel()->text();
      if (dashboard.LabSample()->hasSample) shown << holder + " sample values";
      if (dashboard.labDelta()->hasSample) shown << holder + " difference";
      if (dashboard.specCurve()->Sample) shown << holder + " spectrum";
      if (dashboard.abGraph()->sample) shown << holder + " a*b* marker";
      if (dashboard.lGraph()->Sample) shown << holder + " L* marker";
    };
    dashboardShows(*qc->ColorMeasurementDashboard1(), "QC dashboard");
    dashboardShows(*history->ColorMeasurementDashboard1(), "history dashboard");
    if (qc->statusColor != T7NCM::DEResults::None) shown << "QC result badge";
    return shown;
  }

  LibraryLookupControl* lookup() const {
    return static_cast<ToolsControl*>(window->tools[Shell::MainGUI::ToolsPage])->LibraryLookupControl1();
  }
  int libraryRow(const QString& name) const {
    const auto rows = lookup()->libraryList->findItems(name, Qt::MatchExactly);
    return rows.isEmpty() ? -1 : lookup()->libraryList->row(rows.first());
  }

  static std::shared_ptr<PatchSet> barNamed(const QString& name) {
    auto bar = std::make_shared<PatchSet>();
    for (int i = 0; i < 2; ++i) {
      auto lab = std::make_shared<CMLab>(60 - 10 * i, 30, 20 + 5 * i, QStringLiteral("D50"), QStringLiteral("2"));
      lab->name = QStringLiteral("%1 %2").arg(name).arg(i + 1);
      bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(lab, 100), false);
    }
    bar->Name = name;
    return bar;
  }

  QStringList listedBars() const {
    QStringList names;
    for (const auto& bar : shell.colorBars.colorBars)
      if (bar) names << bar->Name;
    return names;
  }

  // Every text the main window holds in its controls, on show or a page away, with the names of
  // the jobs and bars its panels hold: none of the first workspace's may be among them.
  QStringList heldTexts() const {
    QStringList texts;
    // The two controls have no meta-object of their own for findChildren to tell them by.
    for (const QWidget* control : window->findChildren<QWidget*>()) {
      if (const auto* label = dynamic_cast<const ThemeLabel*>(control)) texts << label->text();
      if (const auto* field = dynamic_cast<const OrvelTextField*>(control)) texts << field->getText();
    }
    for (const QListWidget* list : window->findChildren<QListWidget*>())
      for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    for (const QTreeWidget* tree : window->findChildren<QTreeWidget*>())
      for (int row = 0; row < tree->topLevelItemCount(); ++row) texts << tree->topLevelItem(row)->text(0);
    for (const QComboBox* box : window->findChildren<QComboBox*>())
      for (int row = 0; row < box->count(); ++row) texts << box->itemText(row);
    for (const QTableWidget* table : window->findChildren<QTableWidget*>())
      for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
          if (const QTableWidgetItem* cell = table->item(row, column)) texts << cell->text();
    const auto named = [&](const std::shared_ptr<PatchSet>& set, const QString& holder) {
      if (set) texts << holder + ": " + set->Name << holder + ": " + set->Notes;
    };
    for (const T7NApp::JobHistoryPtr& record : history->records)
      if (record) named(record->job(), "history record");
    named(history->TheColorBar()->GetPatchSet(), "history record view");
    named(history->G7Results1()->thePatchSet(), "history G7 panel");
    named(qc->getLive(), "QC panel");
    named(qc->G7()->thePatchSet(), "QC G7 panel");
    for (const auto& job : qc->trending1()->jobs()) named(job, "QC trend view");
    if (const auto& compared = lookup()->ShownComparison) texts << "tools' lookup: " + compared->Title;
    texts << listedBars();
    return texts;
  }
  QStringList firstMarksOnShow() const {
    QStringList found;
    const QStringList texts = heldTexts();
    for (const QString& mark : kFirstMarks)
      for (const QString& text : texts)
        if (text.contains(mark)) found << mark + " in \"" + text + "\"";
    return found;
  }

  // No way through the record view leads to a job that is not of the new workspace.
  void recordButtonsLeadNowhere() {
    EXPECT_EQ(counter(), "0/0");
    EXPECT_TRUE(history->records.isEmpty());
    EXPECT_FALSE(history->historyPage);
    EXPECT_FALSE(history->historyQuery);
    for (SimpleButton* button : {history->FirstRecord(), history->PrevousRecord(), history->nextRecord(),
                                 history->LastRecord(), history->ResumeMeasurementButton()})
      EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  }

  HistoryControl* history = nullptr;
  ColorTool* qc = nullptr;
  QString secondWorkspace, otherAccount, otherWorkspace;
  QString signInEmail, signInPassword, signInWorkspace;
};

class AccountSeparationTable : public AccountSeparationRoadTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AccountSeparationTable, NothingOfTheFirstStaysAndGoingBackShowsItAgainAfterASearch) {
  const Case c = GetParam();
  open();
  if (HasFatalFailure()) return;
  show(c.shown);
  if (HasFatalFailure()) return;

  leave(c.change);
  if (HasFatalFailure()) return;
  EXPECT_EQ(firstMarksOnShow(), QStringList()) << "right after the change";
  EXPECT_EQ(readingsOnShow(), QStringList()) << "right after the change";
  recordButtonsLeadNowhere();
  EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);
  ASSERT_TRUE(idle());
  EXPECT_EQ(firstMarksOnShow(), QStringList()) << "after the new workspace's sync";

  // The new workspace's search finds its own job alone.
  searchFinds(c.change == Change::SignInAsOther ? kOtherShopJob : kSecondWorkspaceJob);
  EXPECT_EQ(firstMarksOnShow(), QStringList()) << "after a search in the new workspace";
  EXPECT_FALSE(history->nextRecord()->isEnabled());

  comeBack(c.change);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(idle());
  searchFinds(kFirstJob, c.shown == Shown::TrendView ? "1/2" : "1/1");
  if (c.shown == Shown::ColorBarList) {
    EXPECT_TRUE(listedBars().contains(kFirstBar));
  }
  if (c.shown == Shown::LibraryList) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return libraryRow(kFirstLibrary) >= 0; }, 15000));
  }
  if (c.shown == Shown::LibraryPage) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return managerRow(kFirstLibrary) >= 0; }, 15000));
  }
}

// Every change over every view.
std::vector<Case> everyCase() {
  std::vector<Case> cases;
  for (Change change : {Change::SignInAsOther, Change::OtherWorkspace})
    for (Shown shown : {Shown::PortalPage, Shown::OpenRecord, Shown::SearchLists, Shown::ResumedJob, Shown::TrendView,
                        Shown::ColorBarList, Shown::LibraryList, Shown::MeasuredSheet, Shown::LibraryPage})
      cases.push_back({change, shown});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ChangesAndViews, AccountSeparationTable, ::testing::ValuesIn(everyCase()), caseName);

// The change itself lets the workspace's libraries go from every library list, the page on show
// among them, before the next workspace's libraries are looked for: however long that takes, or
// if it fails, none of the workspace left stays listed. The computer's own libraries stay.
TEST_F(AccountSeparationRoadTest, TheChangeItselfLetsTheWorkspacesLibrariesGoFromThePageOnShow) {
  open();
  if (HasFatalFailure()) return;
  auto own = std::make_shared<SpotColorLibrary>(path("Shop inks.db"));
  SpotColorLibrary::LibraryRegister(own.get(), false);
  const QString ownName = SpotColorLibrary::DisplayNameForFile(own->file());
  own->disconnect();
  show(Shown::LibraryPage);
  if (HasFatalFailure()) return;
  ASSERT_GE(managerRow(ownName), 0);
  ASSERT_TRUE(manager()->libraryList()->CurrentLibrary);

  QVDPortal::ClearWorkspaceVisibleState(portalClient());
  EXPECT_EQ(managerRow(kFirstLibrary), -1);
  EXPECT_EQ(managerRow(kFirstNewLibrary), -1);
  EXPECT_FALSE(manager()->libraryList()->CurrentLibrary);
  EXPECT_EQ(firstMarksOnShow(), QStringList());
  EXPECT_GE(managerRow(ownName), 0);
}

// --- Leaving the sign-in window after a sign-out ----------------------------------------------------

// After a sign-out that kept the sheet for later, Escape in the sign-in window, which would end
// the program, first says what stays and where: going back leaves the window open for the
// sign-in, and only the user's word ends the program. With nothing left behind Escape ends it at
// once, as a cancel of the sign-in does.
class LeavingTheSignInRoadTest : public AccountSeparationRoadTest {
protected:
  // Signs out through the account menu and presses Escape in the sign-in window that follows;
  // when the window stays open, signs in to the first workspace as typed. True when it stayed.
  bool signOutAndPressEscape() {
    bool stayedOpen = false;
    answers["WinPortalLogin"] = [&](const ModalQuestions::Question& question) {
      duringNextModal<WinPortalLogin::Window>([&](WinPortalLogin::Window& signIn) {
        signIn.email->theText->setFocus();
        QTest::keyClick(signIn.email->theText, Qt::Key_Escape);
        stayedOpen = signIn.isVisible();
        if (!stayedOpen) return;
        signIn.email->setText(PortalStandIn::kDemoEmail);
        signIn.pword->setText(PortalStandIn::kDemoPassword);
        signIn.checkCanLoad();
        signIn.loadButton->Press();
        if (QTest::qWaitFor([&] { return !signIn.isVisible() || signIn.choosingWorkspace; }, 15000) &&
            signIn.isVisible()) {
          signIn.WorkspaceMenu->setCurrentIndex(int(signIn.mWorkspaceIDs.indexOf(demo.workspaceID)));
          signIn.loadButton->Press();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !signIn.isVisible(); }, 15000));
      });
      return question.showModal();
    };
    choose("signout");
    return stayedOpen;
  }
};

TEST_F(LeavingTheSignInRoadTest, EscapeAfterASignOutThatKeptTheSheetAsksFirst) {
  open();
  if (HasFatalFailure()) return;
  window->restoreUnsavedMeasurements();
  searchFinds(kFirstJob);
  history->ResumeMeasurementButton()->Press();
  qc->TheColorBar()->setSelectedPatch(kFirstColour);
  ASSERT_TRUE(qc->TheColorBar()->ApplyMeasurement(MeasuredJob::spectrum(3)));
  answer(QStringLiteral("T7NMessageBoxThreeWay"), int(T7NMessageBoxThreeWay::Alternate));  // Keep

  struct Row {
    const char* name;
    bool exit;
  };
  for (const Row row : {Row{"back to the sign-in", false}, Row{"exit", true}}) {
    SCOPED_TRACE(row.name);
    questions.clear();
    answer(QStringLiteral("T7NMessageBoxConfirm"), row.exit);
    const bool stayedOpen = signOutAndPressEscape();
    const QStringList asked = this->asked(QStringLiteral("T7NMessageBoxConfirm"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(Translations::kQuitWithoutSignIn() + "|")) << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(Translations::fill(Translations::kOneKeptSheetWaits(), 1,
                                                          QDir::toNativeSeparators(T7NCM::systemFolder()))))
        << asked.first().toStdString();
    EXPECT_EQ(questions.last().choices, (QStringList{Translations::kBackToSignIn(), Translations::kQuit()}));
    EXPECT_EQ(stayedOpen, !row.exit);
    EXPECT_EQ(exitCodes, row.exit ? QList<int>{0} : QList<int>{});
    if (!row.exit) {
      ASSERT_TRUE(portalState.SelectedWorkspace());
      ASSERT_TRUE(idle());
    }
  }
}

TEST_F(LeavingTheSignInRoadTest, EscapeAfterASignOutThatLeavesNothingEndsTheProgramAtOnce) {
  open();
  if (HasFatalFailure()) return;
  window->restoreUnsavedMeasurements();
  EXPECT_FALSE(signOutAndPressEscape());
  EXPECT_TRUE(asked(QStringLiteral("T7NMessageBoxConfirm")).isEmpty());
  EXPECT_EQ(exitCodes, QList<int>{0});
}

// --- Local colour bars go up where they were saved ------------------------------------------------

class LocalColorBarOwnerRoadTest : public AccountSeparationRoadTest {
protected:
  // The desktop bars of that name the stand-in holds, by workspace.
  QStringList workspacesHolding(const QString& name) {
    QStringList holding;
    for (const QString& workspace : {demo.workspaceID, secondWorkspace, otherWorkspace})
      for (const QJsonObject& bar : portal->store().colorBars(workspace))
        if (bar.value("display_name").toString() == name) holding << workspace;
    return holding;
  }
  bool synced() {
    QVDPortal::StartContentSync(portalClient());
    return idle();
  }
};

TEST_F(LocalColorBarOwnerRoadTest, ABarSavedInTheFirstWorkspaceGoesThereOnceAndNowhereElse) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(T7NApp::addColorBar(shell.colorBars, barNamed(kFirstBar)));
  ASSERT_TRUE(synced());
  EXPECT_EQ(workspacesHolding(kFirstBar), QStringList{demo.workspaceID});

  switchTo(secondWorkspace);
  ASSERT_TRUE(synced());
  EXPECT_FALSE(listedBars().contains(kFirstBar));
  // The other account saves a bar of its own while it is signed in.
  signOutAndIn(kOtherEmail, kOtherPassword);
  ASSERT_TRUE(synced());
  EXPECT_FALSE(listedBars().contains(kFirstBar));
  ASSERT_TRUE(T7NApp::addColorBar(shell.colorBars, barNamed("Other Shop private bar")));
  ASSERT_TRUE(synced());

  signOutAndIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, secondWorkspace);
  ASSERT_TRUE(synced());
  EXPECT_FALSE(listedBars().contains("Other Shop private bar"));
  EXPECT_FALSE(listedBars().contains(kFirstBar));
  switchTo(demo.workspaceID);
  ASSERT_TRUE(synced());
  EXPECT_EQ(listedBars().count(kFirstBar), 1) << listedBars().join(", ").toStdString();

  EXPECT_EQ(workspacesHolding(kFirstBar), QStringList{demo.workspaceID});
  EXPECT_EQ(workspacesHolding("Other Shop private bar"), QStringList{otherWorkspace});
  // Both stay in this computer's store whoever is signed in.
  auto rows = T7NApp::ColorBars()->prepare("select count(*) from colorbar");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.columnInt64(0), 2);
}

TEST_F(LocalColorBarOwnerRoadTest, TheBarsOfAnOlderStoreGoOnceToTheFirstWorkspaceTheyAreListedIn) {
  // A store as the program before the mark wrote it: schema version 1, one table of records.
  const QString file = path("colorbars-before-the-mark.db");
  {
    SQLiteHelper before;
    before.CreateTables = [](Sqlite::Connection& database) {
      database.exec("create table colorbar ( id text, data text )");
      return true;
    };
    before.AddInitialData = [](Sqlite::Connection&) { return true; };
    auto old = before.GetDatabase(file, StorageSettings::colorBarDatabaseKey(), 1);
    ASSERT_TRUE(old);
    for (const QString& name : {QStringLiteral("Old press bar"), QStringLiteral("Old proof bar")}) {
      auto bar = barNamed(name);
      bar->ID = QUuid::createUuid().toString(QUuid::WithoutBraces);
      old->prepare("insert into colorbar (id, data) values (?, ?)")
          .bindText(1, bar->ID)
          .bindText(2, QString::fromUtf8(QJsonDocument(bar->toJSON(false, true, false, true)).toJson()))
          .step();
    }
  }
  T7NApp::setColorBars(nullptr);
  openColorBars(file);
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(synced());
  switchTo(secondWorkspace);
  ASSERT_TRUE(synced());
  signOutAndIn(kOtherEmail, kOtherPassword);
  ASSERT_TRUE(synced());
  for (const QString& name : {QStringLiteral("Old press bar"), QStringLiteral("Old proof bar")}) {
    EXPECT_EQ(workspacesHolding(name), QStringList{demo.workspaceID}) << name.toStdString();
    EXPECT_FALSE(listedBars().contains(name));
  }
}

}  // namespace
