// What the user makes on this computer is kept here and listed from here at once, whatever the
// portal does, and reaches the portal once it takes it: a colour bar saved from the QC panel and
// a measured job, each refused by the portal, saved while the portal is stopped, or saved in a
// start that worked offline, with the program started again before the portal took it. The
// workspace's colour bars of the last sync stay listed at a start that works offline. A change
// of a workspace library is made on the portal first: while the portal fails it is told with
// what to do, leaves the library as it was, and goes through once the portal takes it.
#include <QJsonArray>
#include <QMenu>

#include "PortalAppFixture.h"
#include "colour/CMLab.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "controls/MenuItems.h"
#include "colour_views/LibraryColors.h"
#include "controls/SimpleButton.h"
#include "libraries/LibraryManager.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalSync.h"
#include "qc/ColorTool.h"
#include "support/LibraryListDriving.h"
#include "support/MeasuredJob.h"

namespace {

enum class Outage { Refused, Stopped, OfflineStart };

struct Row {
  const char* name;
  Outage outage;
};

const QList<Row> kRows = {
    {"RefusedWith422", Outage::Refused},
    {"SavedWhileThePortalIsStopped", Outage::Stopped},
    {"SavedInAnOfflineStart", Outage::OfflineStart},
};

class LocalItemsRoadTest : public PortalAppTest {
protected:
  void TearDown() override {
    EXPECT_TRUE(idle());
    PortalAppTest::TearDown();
  }

  bool idle() {
    return QTest::qWaitFor(
        [this] {
          return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()) &&
                 !QVDPortal::ContentSyncPending(portalClient());
        },
        30000);
  }
  bool titleSays(const QString& status) const {
    return QTest::qWaitFor([&] { return window && window->windowTitle().endsWith(" - " + status); }, 30000);
  }

  // A first start that synchronized the workspace, to which a colleague then added a colour bar
  // that a second sync brought.
  void startSynchronized() {
    start();
    ASSERT_TRUE(window);
    ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
    ASSERT_TRUE(idle());
    const QString colleague = mPortal->store().addAccount("colleague@orvel.test", "colleague-pass");
    QString message;
    const auto definition = QVDPortal::PortalColorBarDefinition(barOf(kColleaguesBar).get(), message);
    ASSERT_TRUE(definition) << message.toStdString();
    mPortal->store().addColorBar(mDemo.workspaceID,
                                 {{"display_name", kColleaguesBar},
                                  {"source_app", "web"},
                                  {"source_id", "colleague-1"},
                                  {"definition", *definition}},
                                 colleague);
    refreshAccess();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedBars().contains(kColleaguesBar); }, 30000));
    ASSERT_TRUE(idle());
  }
  void refreshAccess() {
    accountChoice = "refresh";
    window->ShowAccountMenu();
  }

  // The messages of this start that name the item as not sent.
  qsizetype toldNotSent(const QString& name) const {
    return std::count_if(messages.begin(), messages.end(), [&](const QString& text) {
      return text.contains(name) && text.contains("was not sent to the portal");
    });
  }

  static std::shared_ptr<PatchSet> barOf(const QString& name) {
    auto bar = std::make_shared<PatchSet>();
    for (int i = 0; i < 3; ++i) {
      auto lab = std::make_shared<CMLab>(70 - 5 * i, 20 + 4 * i, 40 - 6 * i, QStringLiteral("D50"), QStringLiteral("2"));
      lab->name = QStringLiteral("%1 %2").arg(name).arg(i + 1);
      bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(lab, 100), false);
    }
    bar->Name = name;
    return bar;
  }

  ColorTool* qc() const { return static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]); }

  // The QC panel's bar saved with File > Save Color Bar under that name.
  void saveColorBar(const QString& name) {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::QCPage);
    qc()->TheColorBar()->setPatchSet(barOf(name));
    answers["T7NNameBox"] = name;
    QMenu* file = MenuItems::find(QStringLiteral("FileMenu"))->menu();
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    QAction* action = MenuItems::find(QStringLiteral("FileSaveColorBar"));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    file->hide();
  }

  // The rows of the colour-bar builder's page of saved bars, opened as the user opens it.
  QStringList listedBars() {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::QCPage);
    ColorBarBuilder* builder = qc()->ColorBarBuilder1();
    if (!builder->colorBarList()->isVisible()) {
      QTest::mouseClick(qc()->addToColorBarButton(), Qt::LeftButton);
      QListWidget* types = builder->AdditionType();
      QListWidgetItem* row = types->item(int(ColorBarBuilder::kColorBarRow));
      types->scrollToItem(row);
      QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(row).center());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return builder->colorBarList()->isVisible(); }));
    QStringList names;
    for (int row = 0; row < builder->colorBarList()->count(); ++row) names << builder->colorBarList()->item(row)->text();
    return names;
  }

  // The workspace's colour bars of this desktop with that name, as the portal holds them.
  qsizetype barsOnThePortal(const QString& name) const {
    const auto bars = mPortal->store().colorBars(mDemo.workspaceID);
    return std::count_if(bars.begin(), bars.end(), [&](const QJsonObject& bar) {
      return bar.value("source_app") == QLatin1String("desktop") && bar.value("display_name") == name;
    });
  }

  // The jobs of that name the history holds for the portal's upload, and those the portal holds.
  qsizetype jobsKept(const QString& workspaceID, const QString& name) {
    qsizetype kept = 0;
    for (const auto& entry : T7NApp::HistoryUploadEntries(portalState, workspaceID, true)) {
      const auto job = T7NApp::HistoryJobForPortal(portalState, entry.jobID);
      kept += job && job->Name == name;
    }
    return kept;
  }
  qsizetype jobsOnThePortal(const QString& name) const {
    const auto jobs = mPortal->store().qcJobs(mDemo.workspaceID);
    return std::count_if(jobs.begin(), jobs.end(), [&](const QJsonObject& job) {
      return job.value("source_app") == QLatin1String("desktop") && job.value("job_name") == name;
    });
  }

  LibraryManager* libraryPage() const {
    return static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage]);
  }
  // The library's row of the library page picked, as the user picks it.
  void pickLibrary(const QString& name) {
    using LibraryListDriving::rowTexts;
    window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
    SpotLibraryListBox& list = *libraryPage()->libraryList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isVisible() && rowTexts(list).contains(name); }, 10000))
        << rowTexts(list).join(", ").toStdString();
    QListWidgetItem* row = list.item(int(rowTexts(list).indexOf(name)));
    list.scrollToItem(row);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(row).center());
    ASSERT_TRUE(libraryPage()->CurrentLibrary());
    ASSERT_EQ(libraryPage()->CurrentLibrary()->DisplayName(), name);
  }
  // A colour typed as Lab values into the library with the page's add button.
  void addLabColour(const QString& library, const QString& name) {
    pickLibrary(library);
    ASSERT_FALSE(HasFatalFailure());
    answers["T7NLabDialogue"] = QVariantMap{{"name", name}, {"L", 48.0}, {"a", 68.0}, {"b", 45.0}};
    SimpleButton* add = libraryPage()->addColorButton();
    ASSERT_TRUE(add->isVisible() && add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
  }
  QStringList listedColours() const {
    QStringList names;
    for (const auto& colour : libraryPage()->ColorList()->GetAllColors()) names << colour->name;
    return names;
  }
  // Each colour of the library's file on this computer: its id, name and values.
  static QStringList storedColours(const QString& libraryID) {
    SpotColorLibrary library(SpotColorLibrary::RegisteredPortalLibraryFile(libraryID), false);
    QStringList colours;
    for (const auto& colour : library.Colors) {
      QStringList values;
      for (double value : colour->GetCoordinates()) values << QString::number(value, 'g', 17);
      colours << colour->GUID + ' ' + colour->name + ' ' + values.join(',');
    }
    library.disconnect();
    return colours;
  }
  QString portalLibraryID(const QString& name) const {
    for (const QJsonValue& library : mPortal->store().libraries(mDemo.workspaceID, PortalStandIn::kColorLibraries))
      if (library.toObject().value("display_name") == name) return library.toObject().value("library_id").toString();
    return {};
  }
  qsizetype coloursOnThePortal(const QString& libraryID, const QString& name) const {
    const QJsonArray colours = mPortal->store().colors(mDemo.workspaceID, libraryID);
    return std::count_if(colours.begin(), colours.end(),
                         [&](const QJsonValue& colour) { return colour.toObject().value("display_name") == name; });
  }

  static constexpr auto kColleaguesBar = "Atelier proof strip";
};

class KeptUntilSentRoadTest : public LocalItemsRoadTest, public ::testing::WithParamInterface<Row> {
protected:
  // The portal fails as the row says, at the route of the uploads it refuses.
  void failAt(const char* route) {
    switch (GetParam().outage) {
    case Outage::Refused:
      mPortal->setFault(route, PortalStandIn::Fault(PortalStandIn::Fault::Kind::Status, 422,
                                                    R"({"msg":"The item does not pass the portal's checks."})"));
      break;
    case Outage::Stopped: mPortal.reset(); break;
    case Outage::OfflineStart:
      mPortal.reset();
      startAgain();
      ASSERT_TRUE(window);
      ASSERT_TRUE(titleSays("Working offline")) << window->windowTitle().toStdString();
      break;
    }
  }
  // The portal takes everything again; the user asks for Refresh access.
  void mend() {
    if (mPortal) {
      mPortal->clearFaults();
    } else {
      restartPortal();
    }
    ASSERT_TRUE(idle());
    refreshAccess();
  }

  // What the user makes here, saved while the portal fails as the row says.
  struct Item {
    QString name;
    const char* route;                 // where the portal refuses it
    std::function<void()> save;        // as the user saves it
    std::function<bool()> listed;      // listed as the user sees it
    std::function<qsizetype()> onThePortal;
  };
  // Listed at once and after a restart, told once a start at most while refused, and sent once
  // when the portal takes it.
  void keptUntilThePortalTakesIt(const Item& item) {
    startSynchronized();
    ASSERT_FALSE(HasFatalFailure());
    failAt(item.route);
    ASSERT_FALSE(HasFatalFailure());

    item.save();
    EXPECT_TRUE(item.listed()) << "at once";
    ASSERT_TRUE(idle());
    if (GetParam().outage == Outage::Refused) {
      EXPECT_EQ(toldNotSent(item.name), 1) << messages.join('\n').toStdString();
      // Offered again at the next sync of the same start, and not told again.
      QVDPortal::StartContentSync(portalClient());
      ASSERT_TRUE(idle());
      EXPECT_EQ(toldNotSent(item.name), 1) << messages.join('\n').toStdString();
    }

    startAgain();
    ASSERT_TRUE(window);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(item.listed()) << "after a restart";
    EXPECT_LE(toldNotSent(item.name), 1) << messages.join('\n').toStdString();
    if (mPortal) EXPECT_EQ(item.onThePortal(), 0);

    mend();
    ASSERT_TRUE(titleSays("Data synchronized")) << window->windowTitle().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(item.onThePortal(), 1);
    EXPECT_TRUE(item.listed()) << "once on the portal";

    startAgain();
    ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(item.listed()) << "at the next start";
    EXPECT_EQ(item.onThePortal(), 1) << "sent once";
  }
};

TEST_P(KeptUntilSentRoadTest, AColourBarIsListedAtOnceAfterARestartAndReachesThePortalOnce) {
  const QString name = QStringLiteral("Night press bar");
  const QStringList listed{kColleaguesBar, name};  // its portal copy never beside it
  keptUntilThePortalTakesIt({name, PortalStandIn::kColorBarsPost, [&] { saveColorBar(name); },
                             [&] { return listedBars() == listed; }, [&] { return barsOnThePortal(name); }});
}

TEST_P(KeptUntilSentRoadTest, AJobIsKeptAfterARestartAndReachesThePortalOnce) {
  const QString name = QStringLiteral("Night press job");
  keptUntilThePortalTakesIt(
      {name, PortalStandIn::kQcJobsPost, [&] { ASSERT_TRUE(MeasuredJob::saved(shell.jobs, name)); },
       [&] { return jobsKept(mDemo.workspaceID, name) == 1; }, [&] { return jobsOnThePortal(name); }});
}

// The library page's colour typed as Lab values into the workspace's colour library, while the
// portal fails as the row says. The portal holds the library's colours: the change is not kept
// here to be sent later, so it is told with what to do and the library, on the page and in its
// file, stays as it was until the same change is made again once the portal takes it.
TEST_P(KeptUntilSentRoadTest, AWorkspaceLibraryChangeThePortalDidNotTakeLeavesTheLibraryAsItWas) {
  const QString library = QStringLiteral("Brand Colours");
  const QString name = QStringLiteral("Night press red");
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  ASSERT_TRUE(idle());
  const QString libraryID = portalLibraryID(library);
  ASSERT_FALSE(libraryID.isEmpty());
  const QStringList before = storedColours(libraryID);
  ASSERT_EQ(before.size(), 12);
  failAt(PortalStandIn::kColorsPost);
  ASSERT_FALSE(HasFatalFailure());

  messages.clear();
  addLabColour(library, name);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  if (GetParam().outage == Outage::Refused) {
    EXPECT_TRUE(messages[0].contains("The item does not pass the portal's checks.")) << messages[0].toStdString();
  } else {
    EXPECT_TRUE(messages[0].contains("Check the network connection, then try again.")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("The library was not changed.")) << messages[0].toStdString();
  }
  EXPECT_FALSE(messages[0].contains("kept on this computer")) << "nothing was kept to be sent later";
  EXPECT_FALSE(listedColours().contains(name));
  EXPECT_EQ(storedColours(libraryID), before);
  ASSERT_TRUE(idle());

  startAgain();
  ASSERT_TRUE(window);
  ASSERT_TRUE(idle());
  pickLibrary(library);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(listedColours().contains(name)) << "after a restart";
  EXPECT_EQ(storedColours(libraryID), before) << "after a restart";

  mend();
  ASSERT_TRUE(titleSays("Data synchronized")) << window->windowTitle().toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(coloursOnThePortal(libraryID, name), 0) << "nothing half made on the portal";
  EXPECT_EQ(storedColours(libraryID), before);

  messages.clear();
  addLabColour(library, name);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_TRUE(listedColours().contains(name));
  EXPECT_EQ(coloursOnThePortal(libraryID, name), 1);
  ASSERT_TRUE(idle());

  startAgain();
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  ASSERT_TRUE(idle());
  pickLibrary(library);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(listedColours().contains(name)) << "at the next start";
  EXPECT_EQ(storedColours(libraryID).size(), before.size() + 1);
  EXPECT_EQ(coloursOnThePortal(libraryID, name), 1) << "made once";
}

INSTANTIATE_TEST_SUITE_P(Outages, KeptUntilSentRoadTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// A start while the portal is stopped, or while it stalls behind the window, lists the
// workspace's colour bars that the last sync brought, from what it left on this computer.
TEST_F(LocalItemsRoadTest, AStartThatWorksOfflineOrStallsListsTheColourBarsOfTheLastSync) {
  startSynchronized();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(listedBars(), QStringList{kColleaguesBar});

  mPortal.reset();
  startAgain();
  ASSERT_TRUE(window);
  ASSERT_TRUE(titleSays("Working offline")) << window->windowTitle().toStdString();
  EXPECT_EQ(listedBars(), QStringList{kColleaguesBar}) << "offline";

  restartPortal();
  mPortal->setFault(PortalStandIn::kRefreshToken, PortalStandIn::Fault(PortalStandIn::Fault::Kind::Stall));
  startAgain();
  ASSERT_TRUE(window);
  ASSERT_TRUE(titleSays("Checking for updates...")) << window->windowTitle().toStdString();
  EXPECT_EQ(listedBars(), QStringList{kColleaguesBar}) << "stalled";

  mPortal->answerStalled();
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(listedBars(), QStringList{kColleaguesBar}) << "listed once after the sync";
}

}  // namespace
