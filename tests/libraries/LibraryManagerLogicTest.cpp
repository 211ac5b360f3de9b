// The library manager page at work: the lock cover, the menu items, the workspace's rights, the
// Save rule and saving, adding, measuring and removing colours, and naming new libraries.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "LibraryManagerFixture.h"
#include "support/LibraryListDriving.h"
#include "support/RequiredSelectionPresses.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/LibraryColors.h"
#include "controls/MenuItems.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "portal_state/QVDWorkspace.h"

namespace {

std::shared_ptr<cmSpectral> spectrum(const char* condition, double level) {
  QList<double> reflectances;
  for (int i = 0; i < 31; ++i) reflectances << level + i * 0.001;
  auto measured = std::make_shared<cmSpectral>(reflectances, QLatin1String(condition));
  measured->DeviceName = QStringLiteral("Vexo One");
  return measured;
}

class LibraryManagerLogicTest : public LibraryManagerTest {
protected:
  void SetUp() override {
    LibraryManagerTest::SetUp();
    // Messages recorded as "title / text"; every other question answered from `answers` by
    // its kind and recorded as "kind / text".
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      if (question.kind == QLatin1String("message")) {
        messages << question.title + QStringLiteral(" / ") + question.text;
        return QVariant(0);
      }
      questions << question.kind + QStringLiteral(" / ") + question.text;
      waitAsTheProgramDoes();
      return answers.value(question.kind);
    });
    portalColours();
  }

  // The portal of the fixture's workspace keeps colours as "c<n>" and refuses to delete those
  // listed in `undeletable`.
  void portalColours() {
    QVDPortal::WorkspaceLibraryCalls calls;
    calls.CanModifyWorkspaceLibraries = [this](const QString& id) { return workspaceWritable && id == kWorkspace; };
    calls.CreateWorkspaceColor = [this](const QString&, const QString&, const std::shared_ptr<const CMColor>& colour,
                                        QString& error) -> std::optional<QJsonObject> {
      if (watched) {
        enabledDuringPortalCalls << watched->isEnabled();
        // A reading the instrument sends meanwhile.
        watched->SetMeasurement(cmSpectralSet(spectrum("M0", 0.3)));
      }
      waitAsTheProgramDoes();
      if (!portalRefusal.isEmpty()) {
        error = portalRefusal;
        return std::nullopt;
      }
      return QJsonObject{{"color_id", QStringLiteral("c%1").arg(++portalColourCount)}, {"display_name", colour->name}};
    };
    calls.DeleteWorkspaceColor = [this](const QString&, const QString&, const QString& id, QString& error) {
      waitAsTheProgramDoes();
      error = undeletable.value(id);
      if (!undeletable.contains(id)) deletedOnPortal << id;
      return !undeletable.contains(id);
    };
    calls.CreateWorkspaceLibrary = [this](const QString& name, QString& error) -> std::optional<QJsonObject> {
      error.clear();
      createdLibraries << name;
      return QJsonObject{{"library_id", QStringLiteral("new-%1").arg(createdLibraries.size())}, {"display_name", name}};
    };
    calls.DeleteWorkspaceLibrary = [this](const QString& workspace, const QString& library, QString&) {
      waitAsTheProgramDoes();
      deletedOnPortal << workspace + " " + library;
      return true;
    };
    calls.RenameWorkspaceLibrary = [this](const QString&, const QString&, const QString& newName, QString& error) {
      return portalRename ? portalRename(newName, error) : true;
    };
    calls.BeginBackgroundRefresh = [this] { ++refreshes; };
    calls.ReconcilePortalLibraries = [] {};
    portal.setWorkspaceLibraryCalls(calls);
  }

  void selectWorkspace(bool canModifyLibraries) {
    auto workspace = std::make_shared<QVDWorkspace>();
    workspace->ID = QLatin1String(kWorkspace);
    workspace->CanModifyLibraries = canModifyLibraries;
    portal.setWorkspaces({workspace});
    portal.setSelectedWorkspaceID(QLatin1String(kWorkspace));
  }

  static std::shared_ptr<CMLab> lab(const QString& name, double L, const QString& comment = {}) {
    auto colour = std::make_shared<CMLab>(L, 10, -10, QStringLiteral("D50"), QStringLiteral("2"));
    colour->name = name;
    colour->Comment = comment;
    return colour;
  }
  static QStringList listed(const LibraryManager& page) {
    QStringList names;
    for (const auto& colour : page.ColorList()->GetAllColors()) names << colour->name;
    return names;
  }
  static QString selectedName(const LibraryManager& page) {
    const auto colour = page.ColorList()->getSelectedColor();
    return colour ? colour->name : QString();
  }
  static void selectRows(LibraryManager& page, const QList<int>& rows) {
    LibraryColors* list = page.ColorList();
    list->selectionModel()->clearSelection();
    for (int row : rows)
      list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  }

  QHash<QString, QVariant> answers;
  QStringList questions;
  // The page whose state the portal's calls note.
  LibraryManager* watched = nullptr;
  QList<bool> enabledDuringPortalCalls;
  QString portalRefusal;
  QHash<QString, QString> undeletable;
  // Run inside every question and portal call: what a synchronisation or a reading does while
  // the page waits.
  std::function<void()> duringWait;
  // A real question and a real request turn the event loop while they wait: what duringWait set
  // off happens then, such as a refilled list choosing its row a tenth of a second later.
  void waitAsTheProgramDoes() {
    if (!duringWait) return;
    duringWait();
    QTest::qWait(250);
  }
  // Whether the page told, once, that readings it could not take while busy were not added: the
  // box comes once the page is free again. The message is taken from those recorded.
  bool toldUntakenReadingOnce() {
    const QString told = QStringLiteral("Measurement not added / A measurement arrived while the library was waiting "
                                        "for the portal or for your answer, and it was not added. Measure the color "
                                        "again to add it.");
    if (!QTest::qWaitFor([&] { return messages.contains(told); }, 2000)) return false;
    QTest::qWait(300);  // a second box would come by now
    return messages.removeAll(told) == 1;
  }
  QStringList deletedOnPortal;
  QStringList createdLibraries;
  int portalColourCount = 0;
  int refreshes = 0;
};

// --- Lock ------------------------------------------------------------------------------------------

// The colour list requires a selection: no press leaves the page without the colour it shows.
// The library list does not, and a Control-press lets the library go.
TEST_F(LibraryManagerLogicTest, NoPressClearsTheShownColourButTheLibraryMayBeLetGo) {
  auto library = userLibrary("Inks");
  ASSERT_TRUE(library->addColor(lab("Red 12", 50)));
  ASSERT_TRUE(library->addColor(lab("Red 13", 52)));
  auto page = shownPage();
  pick(*page, "Inks");
  ASSERT_EQ(page->ColorList()->RowCount(), 2);
  RequiredSelectionPresses::expectKept(*page->ColorList(), "ColorList");
  SpotLibraryListBox& libraries = *page->libraryList();
  QTest::mouseClick(libraries.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    libraries.visualItemRect(libraries.item(libraries.selectedRow())).center());
  EXPECT_FALSE(page->CurrentLibrary());
}

// While a rename in place waits for the portal the whole page is held still and takes no
// reading; a refill that closes the library meanwhile leaves every row with its file.
TEST_F(LibraryManagerLogicTest, ARenameInPlaceHoldsThePageWhileThePortalAnswers) {
  portalLibrary("team", "team-1", "Team Spots");
  userLibrary("Alpha");
  auto page = shownPage();
  pick(*page, "Team Spots");
  const qsizetype coloursBefore = page->CurrentLibrary()->Colors.size();
  bool pageEnabled = true, newButtonEnabled = true;
  portalRename = [&](const QString&, QString&) {
    pageEnabled = page->isEnabled();
    newButtonEnabled = page->NewLibraryButton()->isEnabled();
    page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.3)));  // a reading the instrument sends
    page->libraryList()->listLIbraries({});
    QTest::qWait(200);  // its pick made again, the library held before is closed
    return true;
  };
  LibraryListDriving::typeName(*page->libraryList(), "Brand Spots");
  EXPECT_TRUE(toldUntakenReadingOnce()) << messages.join(u'|').toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_FALSE(pageEnabled);
  EXPECT_FALSE(newButtonEnabled);
  EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
  EXPECT_TRUE(page->isEnabled());
  const SpotLibraryListBox& list = *page->libraryList();
  for (int row = 0; row < list.count(); ++row) EXPECT_FALSE(list.fileAt(row).isEmpty()) << row;
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->CurrentLibrary() != nullptr; }, 2000));
  EXPECT_EQ(page->CurrentLibrary()->Colors.size(), coloursBefore);
  EXPECT_TRUE(SpotColorLibrary::SameFile(page->CurrentLibrary()->file(), libraryFile("team")));
}

TEST_F(LibraryManagerLogicTest, TheLockCoverHidesThePageUntilTheRightPasswordIsTyped) {
  ASSERT_TRUE(AdminLock::SetAdminPassword(QString(), QStringLiteral("secret1")));
  ASSERT_TRUE(AdminLock::SetLocked(QString(), true));
  auto page = shownPage();
  ASSERT_EQ(page->PagePanel2()->currentIndex(), 1);
  EXPECT_TRUE(page->ButtonLock()->isVisible());
  EXPECT_FALSE(page->libraryList()->isVisible());

  const struct {
    QVariant typed;
    QStringList messages;
    int pageShown;
  } cases[] = {
      {QVariant(), {}, 1},                                                   // cancelled
      {QStringLiteral("nope"), {" / The password entered is not correct"}, 1},
      {QStringLiteral(" SECRET1 "), {}, 0},                                  // trimmed, case ignored
  };
  for (const auto& c : cases) {
    messages.clear();
    answers["WinAdminLockChallenge"] = c.typed;
    page->ButtonLock()->Press();
    EXPECT_EQ(messages, c.messages) << c.typed.toString().toStdString();
    EXPECT_EQ(page->PagePanel2()->currentIndex(), c.pageShown) << c.typed.toString().toStdString();
  }
  // Locking again from elsewhere brings the cover back at once.
  ASSERT_TRUE(AdminLock::SetLocked(QString(), true));
  EXPECT_EQ(page->PagePanel2()->currentIndex(), 1);
}

// --- Menus -----------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, MenuItemsFollowTheListedColoursTheLibraryAndTheLock) {
  QMenuBar bar;
  QMenu* menu = bar.addMenu("File");
  const QStringList names = {"EditPaste",          "ExportASE",         "ExportLibrary",
                             "ExportSaveToCXF",    "ExportExportQCResults", "ExportExportColorBarTemplate",
                             "ExportSaveMSExcel",  "ExportSaveCSV",     "ExportkSaveTabDelim"};
  for (const QString& name : names) menu->addAction(name)->setObjectName(name);
  MenuItems::setApplicationMenuBar(&bar);
  auto library = userLibrary("Inks");
  ASSERT_TRUE(library->addColor(lab("Red 12", 50)));
  userLibrary("Empty");
  auto page = shownPage();
  const auto states = [&] {
    QString text;
    for (const QString& name : names) text += MenuItems::find(name)->isEnabled() ? '1' : '0';
    return text;
  };
  const auto opened = [&] {
    for (const QString& name : names) MenuItems::find(name)->setEnabled(true);
    emit menu->aboutToShow();
    return states();
  };
  // Paste, then ASE, library and CxF3, then the five items that never apply here.
  EXPECT_EQ(opened(), "000000000");  // no library
  pick(*page, "Empty");
  EXPECT_EQ(opened(), "100000000");
  pick(*page, "Inks");
  EXPECT_EQ(opened(), "111100000");
  page->searchColor()->setText("blue");
  EXPECT_EQ(opened(), "100000000");
  page->searchColor()->setText("12");
  ASSERT_TRUE(AdminLock::SetAdminPassword(QString(), QStringLiteral("secret1")));
  ASSERT_TRUE(AdminLock::SetLocked(QString(), true));
  EXPECT_EQ(opened(), "011100000");
  // Another page on show sets the items itself.
  page->isShowing = false;
  EXPECT_EQ(opened(), "111111111");
  MenuItems::setApplicationMenuBar(nullptr);
}

// --- Rights ----------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, TheWorkspaceRightDecidesNewAndImportAndTheLibraryItsFields) {
  portalLibrary("ws-spots", "lib-1", "Workspace Spots")->addColor(lab("Cyan", 55, "note"));
  // A provided library, its colour stored while it was still the user's.
  auto provided = userLibrary("catalogue");
  ASSERT_TRUE(provided->addColor(lab("Green", 60)));
  ASSERT_TRUE(provided->SetPortalMetadata("cat-1", kWorkspace, "Catalogue Greens", true, false, "r1"));
  ASSERT_TRUE(SpotColorLibrary::RegisterPortalLibrary(provided.get()));
  userLibrary("Inks")->addColor(lab("Red", 50));
  // The page reads the workspace of the state it was given, not of one made after it.
  const QVDPortal::PortalState later;

  const struct {
    bool selected, canModifyLibraries, writable;
    bool newEnabled, importEnabled;
  } cases[] = {
      {false, true, true, false, false},
      {true, true, true, true, true},
      {true, false, true, true, false},
      {true, true, false, false, false},
  };
  for (const auto& c : cases) {
    portal.setSelectedWorkspaceID({});
    if (c.selected) selectWorkspace(c.canModifyLibraries);
    workspaceWritable = c.writable;
    auto page = shownPage();
    EXPECT_EQ(page->NewLibraryButton()->isEnabled(), c.newEnabled);
    EXPECT_EQ(page->ImportColors()->isEnabled(), c.importEnabled);
    pick(*page, "Inks");
    EXPECT_EQ(page->NewLibraryButton()->isEnabled(), c.newEnabled);
    EXPECT_EQ(page->ImportColors()->isEnabled(), c.importEnabled);
    EXPECT_TRUE(page->DeleteLibraryButton()->isEnabled());
    EXPECT_TRUE(page->addColorButton()->isEnabled());
  }

  // Name and notes: editable in a local library, the name only in a modifiable portal one,
  // neither in a provided one.
  workspaceWritable = true;
  const struct {
    const char* library;
    bool nameReadOnly, notesReadOnly;
  } fields[] = {{"Inks", false, false}, {"Workspace Spots", false, true}, {"Catalogue Greens", true, true}};
  auto page = shownPage();
  for (const auto& f : fields) {
    pick(*page, f.library);
    ASSERT_EQ(page->ColorList()->RowCount(), 1) << f.library;
    EXPECT_EQ(page->TheColorname()->Readonly(), f.nameReadOnly) << f.library;
    EXPECT_EQ(page->colorNotes()->Readonly(), f.notesReadOnly) << f.library;
  }
  page->libraryList()->clearSelection();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->CurrentLibrary(); }, 1000));
  EXPECT_FALSE(page->DeleteLibraryButton()->isEnabled());
  EXPECT_FALSE(page->addColorButton()->isEnabled());
}

// --- Choosing ---------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, TheLibrarySearchMovesThePickToTheFirstNameThatHoldsTheText) {
  userLibrary("Coated Blues");
  userLibrary("Uncoated Reds");
  auto page = shownPage();
  pick(*page, "Coated Blues");
  QSignalSpy choices(page->libraryList(), &SpotLibraryListBox::LibrarySelectionChanged);
  const struct {
    const char* typed;
    const char* picked;
    int choicesAfter;
  } cases[] = {
      {"red", "Uncoated Reds", 1}, {" BLUE ", "Coated Blues", 2}, {"ed", "Coated Blues", 2},  // already picked
      {"", "Coated Blues", 2},     {"green", "Coated Blues", 2},
  };
  for (const auto& c : cases) {
    page->SearchLibrary()->setText(c.typed);
    EXPECT_EQ(page->CurrentLibrary()->DisplayName(), c.picked) << c.typed;
    EXPECT_EQ(choices.count(), c.choicesAfter) << c.typed;
  }
}

TEST_F(LibraryManagerLogicTest, TheDetailsShowOneColoursFactsAndNothingOfTheOneBefore) {
  auto library = userLibrary("Inks");
  auto measured = std::make_shared<cmSpectral>(QList<double>(31, 0.5), QStringLiteral("M0"));
  measured->name = QStringLiteral("Measured");
  measured->DeviceName = QStringLiteral("Vexo One");
  measured->DeviceSN = QStringLiteral("SN-7");
  measured->calibrationStatus = VEXO::CalibrationStatus(-1);
  ASSERT_TRUE(library->addColor(measured));
  ASSERT_TRUE(library->addColor(lab("Typed 12", 50, "batch 12")));
  ASSERT_TRUE(library->addColor(lab("Other", 40)));
  auto page = shownPage();
  pick(*page, "Inks");
  // A refill picks the first row.
  EXPECT_EQ(selectedName(*page), "Measured");
  EXPECT_EQ(page->PagePanel1()->currentIndex(), 1);
  EXPECT_EQ(page->DeviceName()->text(), "Vexo One");
  EXPECT_EQ(page->deviceSN()->text(), "SN-7");
  EXPECT_EQ(page->deviceCalibration()->text(), "Not current");
  EXPECT_FALSE(page->colorGUID()->text().isEmpty());

  selectRows(*page, {1});
  for (ThemeLabel* fact : {page->DeviceName(), page->deviceSN()}) EXPECT_EQ(fact->text(), "N/A");
  EXPECT_EQ(page->deviceCalibration()->text(), "Unknown");
  EXPECT_EQ(page->colorNotes()->getText(), "batch 12");

  // A search lists names and notes that hold the text and picks the first; picking by name
  // leaves the search aside and finds the name trimmed, case ignored; an unknown name picks the
  // first row.
  page->searchColor()->setText("12");
  EXPECT_EQ(listed(*page), QStringList{"Typed 12"});
  EXPECT_EQ(page->PagePanel1()->currentIndex(), 1);
  page->showLibraryColors(" TYPED 12 ");
  EXPECT_EQ(page->ColorList()->SelectedRowIndex(), 1);
  page->showLibraryColors("Missing");
  EXPECT_EQ(page->ColorList()->SelectedRowIndex(), 0);
  EXPECT_EQ(listed(*page).size(), 3);
}

// --- Save ------------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, SaveIsOfferedForARealChangeAndAStoredCommentIsComparedUntrimmed) {
  auto library = userLibrary("Inks");
  ASSERT_TRUE(library->addColor(lab("abc ", 50, "plain")));
  ASSERT_TRUE(library->addColor(lab("Spaced", 60, " padded ")));
  auto page = shownPage();
  pick(*page, "Inks");
  const struct {
    int row;
    const char* name;
    const char* notes;
    bool enabled;
  } cases[] = {
      {0, "abc ", "plain", false},  {0, "ABC", "plain", false}, {0, "abd", "plain", true},
      {0, "abc", "plainx", true},   {0, "abc", "PLAIN", false}, {0, "  ", "plainx", false},
      {1, "Spaced", " padded ", true},  // stored with blanks, compared trimmed: a change
  };
  for (const auto& c : cases) {
    selectRows(*page, {c.row});
    page->TheColorname()->setText(c.name);
    page->colorNotes()->setText(c.notes);
    EXPECT_EQ(page->SaveColorButton()->isEnabled(), c.enabled) << c.name << " / " << c.notes;
  }
  selectRows(*page, {0, 1});
  EXPECT_EQ(page->PagePanel1()->currentIndex(), 2);
  EXPECT_FALSE(page->SaveColorButton()->isEnabled());
}

TEST_F(LibraryManagerLogicTest, SavingStoresATrimmedNameAndNotesAsTypedAndRefusesATakenName) {
  auto library = userLibrary("Inks");
  ASSERT_TRUE(library->addColor(lab("Red", 50)));
  ASSERT_TRUE(library->addColor(lab("Blue", 30)));
  auto page = shownPage();
  pick(*page, "Inks");
  selectRows(*page, {0});

  page->TheColorname()->setText("  blue ");
  page->SaveColorButton()->Press();
  EXPECT_EQ(messages, QStringList{"Duplicate name / Please pick a unique name"});
  EXPECT_EQ(page->currentColor->name, "Red");

  messages.clear();
  page->TheColorname()->setText("  Scarlet ");
  page->colorNotes()->setText("warm  ");
  emit page->TheColorname()->enterPressed();
  EXPECT_TRUE(messages.isEmpty());
  SpotColorLibrary reread(library->file());
  ASSERT_EQ(reread.Colors.size(), 2);
  EXPECT_EQ(reread.Colors[0]->name, "Scarlet");
  EXPECT_EQ(reread.Colors[0]->Comment, "warm  ");
  EXPECT_EQ(listed(*page), QStringList({"Scarlet", "Blue"}));
  // The notes are stored with their blanks and compared with the trimmed text: Save stays offered.
  EXPECT_TRUE(page->SaveColorButton()->isEnabled());
}

// --- Adding ----------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, AColourTypedInIsAddedSelectedAndCountedOrItsRefusalShown) {
  auto library = portalLibrary("ws-spots", "lib-1", "Workspace Spots");
  ASSERT_TRUE(library->addColor(lab("Cyan", 55)));
  auto page = shownPage();
  pick(*page, "Workspace Spots");
  watched = page.get();

  answers["T7NLabDialogue"] = QVariant();  // cancelled
  page->addColorButton()->Press();
  EXPECT_EQ(listed(*page), QStringList{"Cyan"});
  EXPECT_TRUE(events.isEmpty());

  answers["T7NLabDialogue"] = QVariantMap{{"name", " Magenta "}, {"L", 48.0}, {"a", 74.0}, {"b", -3.0}};
  page->addColorButton()->Press();
  EXPECT_EQ(listed(*page), QStringList({"Cyan", "Magenta"}));
  EXPECT_EQ(selectedName(*page), "Magenta");
  ASSERT_EQ(eventNames(), QStringList{"add_manual_lab"});
  EXPECT_EQ(events[0].second.value(0).second, QVariant(qint64(2)));

  // The page waits for the portal disabled, so that nothing can be pressed meanwhile, and a
  // reading that arrives then is not taken, but told.
  EXPECT_EQ(enabledDuringPortalCalls, QList<bool>({false}));
  EXPECT_TRUE(toldUntakenReadingOnce()) << messages.join(" | ").toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();

  portalRefusal = QStringLiteral("The portal is read-only today.");
  answers["T7NLabDialogue"] = QVariantMap{{"name", "Yellow"}, {"L", 90.0}, {"a", -5.0}, {"b", 90.0}};
  page->addColorButton()->Press();
  EXPECT_TRUE(toldUntakenReadingOnce());
  EXPECT_EQ(messages, QStringList{"Cannot add / The portal is read-only today."});
  EXPECT_EQ(listed(*page), QStringList({"Cyan", "Magenta"}));
  EXPECT_EQ(events.size(), 1);
  EXPECT_TRUE(page->isEnabled());

  // Offline the refusal comes before the entry opens, so that nothing typed is lost with it.
  messages.clear();
  questions.clear();
  workspaceWritable = false;
  portal.setUsingOfflineCache(true);
  page->addColorButton()->Press();
  portal.setUsingOfflineCache(false);
  EXPECT_FALSE(questions.join(u'|').contains("T7NLabDialogue")) << questions.join(u'|').toStdString();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Cannot add / While working offline")) << messages[0].toStdString();
}

// --- Measuring -------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, AReadingAddsTheSpectrumOfTheToleranceConditionAsANumberedUntitledColour) {
  T7NCM::defaultTolerance()->defaultMCondition = T7NCM::MeasurementModes::M1;
  auto library = userLibrary("Inks");
  ASSERT_TRUE(library->addColor(lab("Red", 50)));
  auto page = shownPage();

  page->MeasureNow();
  page->SetMeasurement(cmSpectralSet(spectrum("M1", 0.5)));
  EXPECT_EQ(messages, QStringList({"Library not selected / Please select a library before measuring",
                                   "No selection / Please select a library"}));

  messages.clear();
  pick(*page, "Inks");
  page->searchColor()->setText("Red");
  const cmSpectralSet full({spectrum("M0", 0.2), spectrum("M1", 0.4), spectrum("M2", 0.6)});
  for (const char* expected : {"Untitled color", "Untitled color 2", "Untitled color 3"}) {
    page->SetMeasurement(full);
    EXPECT_EQ(selectedName(*page), expected);
    EXPECT_EQ(page->TheColorname()->getText(), expected);
  }
  EXPECT_EQ(listed(*page), QStringList({"Red", "Untitled color", "Untitled color 2", "Untitled color 3"}));
  const auto stored = std::dynamic_pointer_cast<cmSpectral>(page->currentColor);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->MeasurementMode, "M1");
  EXPECT_EQ(page->DeviceName()->text(), "Vexo One");
  // The instrument's set keeps its own names.
  EXPECT_EQ(full.getSpectralValueFor("M1")->name, QString());
  EXPECT_EQ(eventNames(), QStringList({"measurement", "measurement", "measurement"}));
  // Each described as a spot reading of the library manager's workflow, in the default set's light.
  const GA4::Parameters& described = events.last().second;
  ASSERT_GE(described.size(), 3);
  EXPECT_EQ(described.at(0), (std::pair<QString, QVariant>("device_model", "Vexo One")));
  EXPECT_EQ(described.at(described.size() - 3), (std::pair<QString, QVariant>("patch_type", "spot")));
  EXPECT_EQ(described.at(described.size() - 2), (std::pair<QString, QVariant>("measurement_workflow", "library")));

  page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.2)));
  EXPECT_EQ(messages, QStringList{"Wrong mode / A measurement value for M1 is not available in this measurement."});
  EXPECT_EQ(listed(*page).size(), 4);
}

// --- Removing --------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, RemovingThreeColoursWhoseMiddleOneFailsRemovesTheOthersAndSaysWhyOnce) {
  auto library = portalLibrary("ws-spots", "lib-1", "Workspace Spots");
  for (const char* name : {"One", "Two", "Three", "Four"}) ASSERT_TRUE(library->addColor(lab(name, 40)));
  undeletable["c2"] = QStringLiteral("Two is used by a job.");
  auto page = shownPage();
  pick(*page, "Workspace Spots");

  // Nothing without a selected row, and nothing when the question is declined.
  page->ColorList()->selectionModel()->clearSelection();
  page->currentColor = library->Colors[0];
  page->deleteColorButton()->Press();
  selectRows(*page, {0});
  answers["T7NMessageBoxConfirm"] = false;
  page->deleteColorButton()->Press();
  EXPECT_EQ(questions, QStringList{"T7NMessageBoxConfirm / Are you sure you want to permanently delete this color?\n\n"
                                   "This cannot be undone."});
  EXPECT_EQ(listed(*page).size(), 4);

  questions.clear();
  selectRows(*page, {0, 1, 2});
  answers["T7NMessageBoxConfirm"] = true;
  page->deleteColorButton()->Press();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains("delete these colors?"));
  EXPECT_EQ(messages, QStringList{"Cannot remove / Two is used by a job."});
  EXPECT_EQ(listed(*page), QStringList({"Two", "Four"}));
  ASSERT_EQ(eventNames(), QStringList{"remove_colors"});
  EXPECT_EQ(events[0].second.value(0).second, QVariant(QStringLiteral("2")));
  EXPECT_TRUE(page->isEnabled());
}

// A synchronisation finishing while the page waits refills the library list, which hands the list
// a new object of the library (closing the one the page holds) and selects the first colour; a
// reading arrives as well. Neither changes what the user confirmed.
TEST_F(LibraryManagerLogicTest, ARefillOrAReadingDuringEachWaitOfAMultiDeleteChangesOnlyTheConfirmedColours) {
  auto library = portalLibrary("ws-spots", "lib-1", "Workspace Spots");
  for (const char* name : {"One", "Two", "Three", "Four"}) ASSERT_TRUE(library->addColor(lab(name, 40)));
  library.reset();
  auto page = shownPage();
  pick(*page, "Workspace Spots");
  watched = page.get();
  QList<bool> busyWaits;
  duringWait = [&] {
    busyWaits << !page->isEnabled();
    page->libraryList()->listLIbraries("Workspace Spots");
    page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.3)));
  };
  selectRows(*page, {1, 3});
  page->currentColor = page->ColorList()->getSelectedColor();
  answers["T7NMessageBoxConfirm"] = true;
  page->deleteColorButton()->Press();

  EXPECT_EQ(deletedOnPortal, QStringList({"c4", "c2"}));
  EXPECT_EQ(busyWaits, QList<bool>({false, true, true}));  // the question, then each portal call
  EXPECT_EQ(listed(*page), QStringList({"One", "Three"}));
  SpotColorLibrary stored(libraryFile("ws-spots"));
  QStringList names;
  for (const auto& colour : stored.Colors) names << colour->name;
  EXPECT_EQ(names, QStringList({"One", "Three"}));
  EXPECT_TRUE(toldUntakenReadingOnce()) << "once for the readings of the question and both waits";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  EXPECT_TRUE(page->isEnabled());
}

// The library deleted is the one confirmed, whatever a refill did meanwhile: closed the object the
// page holds, or chose another library of the list.
TEST_F(LibraryManagerLogicTest, ALibraryIsDeletedAsConfirmedWhateverARefillDidDuringTheQuestion) {
  const struct {
    const char* kind;
    bool portal;
    const char* refillTo;
  } cases[] = {{"local, taken up again", false, "Inks"}, {"local, another chosen", false, "Brand"},
               {"workspace, taken up again", true, "Inks"}, {"workspace, another chosen", true, "Brand"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.kind);
    if (row.portal) {
      portalLibrary("inks", "lib-inks", "Inks");
    } else {
      userLibrary("Inks");
    }
    const QString file = libraryFile(row.portal ? "inks" : "Inks");
    userLibrary("Brand");
    auto page = shownPage();
    pick(*page, "Inks");
    duringWait = [&] {
      if (questions.size() == 1) page->libraryList()->listLIbraries(row.refillTo);
    };
    questions.clear();
    deletedOnPortal.clear();
    answers["T7NMessageBoxConfirm"] = true;
    page->DeleteLibraryButton()->Press();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(deletedOnPortal, row.portal ? QStringList{"ws-1 lib-inks"} : QStringList());
    EXPECT_EQ(SpotColorLibrary::ListLibraries(false), QStringList{libraryFile("Brand")});
    EXPECT_TRUE(page->isEnabled());
    duringWait = {};
    page.reset();
    SpotColorLibrary::RemoveLocalWithName("Brand");
  }
}

// A reading that arrives while the user is asked whether to delete the library is not taken into
// the library being decided on, and the user is told once, when the answer is given.
TEST_F(LibraryManagerLogicTest, AReadingDuringTheLibraryDeleteQuestionIsToldNotTaken) {
  userLibrary("Inks");
  auto page = shownPage();
  pick(*page, "Inks");
  duringWait = [&] {
    page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.3)));
    page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.4)));
  };
  answers["T7NMessageBoxConfirm"] = false;  // the library is kept
  page->DeleteLibraryButton()->Press();
  EXPECT_EQ(questions.size(), 1);
  EXPECT_TRUE(toldUntakenReadingOnce()) << messages.join(" | ").toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  ASSERT_TRUE(page->CurrentLibrary());
  EXPECT_TRUE(page->CurrentLibrary()->Colors.isEmpty());
}

// A paste into a workspace library asks the portal once a line: the page waits for every one of
// them, a refill or a reading meanwhile changes nothing, and exactly the pasted lines are stored.
TEST_F(LibraryManagerLogicTest, APasteWaitsForEachLineAndStoresExactlyThePastedColours) {
  portalLibrary("ws-spots", "lib-1", "Workspace Spots")->addColor(lab("Old", 40));
  auto page = shownPage();
  pick(*page, "Workspace Spots");
  enabledDuringPortalCalls.clear();
  watched = page.get();
  duringWait = [&] { page->libraryList()->listLIbraries("Workspace Spots"); };
  QGuiApplication::clipboard()->setText("Red\t50\t60\t30\nBlue\t30\t10\t-60\nGrey\t50\t0\t0");
  EXPECT_TRUE(page->_EditPaste_Action());
  EXPECT_EQ(enabledDuringPortalCalls, QList<bool>({false, false, false}));
  EXPECT_EQ(listed(*page), QStringList({"Old", "Red", "Blue", "Grey"}));
  EXPECT_EQ(portalColourCount, 4);
  EXPECT_TRUE(toldUntakenReadingOnce()) << "once for the readings of all three waits";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  EXPECT_TRUE(page->isEnabled());
}

// --- Exports ---------------------------------------------------------------------------------------

// The row the list selects by itself when it fills is no choice of the user's: only colours the
// user selected make the export ask.
TEST_F(LibraryManagerLogicTest, AnExportAsksAboutTheSelectionOnlyWhenTheUserMadeOne) {
  auto inks = userLibrary("Inks");
  for (const char* name : {"One", "Two", "Three"}) ASSERT_TRUE(inks->addColor(lab(name, 40)));
  auto page = shownPage();
  pick(*page, "Inks");
  ASSERT_EQ(page->ColorList()->SelectedRowIndex(), 0);
  const auto kinds = [&] {
    QStringList asked;
    for (const QString& question : questions) asked << question.section(" / ", 0, 0);
    questions.clear();
    return asked;
  };
  answers["save-file"] = QString();  // cancelled: nothing is written
  answers["T7NMessageBoxThreeWay"] = 2;  // "All"
  EXPECT_TRUE(page->_ExportLibrary_Action());
  EXPECT_EQ(kinds(), QStringList{"save-file"});

  LibraryColors* list = page->ColorList();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  EXPECT_TRUE(page->_ExportASE_Action());
  EXPECT_EQ(kinds(), QStringList({"T7NMessageBoxThreeWay", "save-file"}));

  // A refill takes the choice away again.
  page->showLibraryColors(QString());
  EXPECT_TRUE(page->_ExportSaveToCXF_Action());
  EXPECT_EQ(kinds(), QStringList{"save-file"});
}

// --- Libraries -------------------------------------------------------------------------------------

TEST_F(LibraryManagerLogicTest, NewLibrariesTakeTheFirstFreeNumberAndTheSelectionStays) {
  selectWorkspace(true);
  userLibrary("Untitled library");
  userLibrary("untitled LIBRARY 2");
  userLibrary("Inks");
  auto page = shownPage();
  pick(*page, "Inks");
  page->NewLibraryButton()->Press();
  page->NewLibraryButton()->Press();
  EXPECT_EQ(createdLibraries, QStringList({"Untitled library 3", "Untitled library 4"}));
  EXPECT_EQ(eventNames(), QStringList({"new_library", "new_library"}));
  EXPECT_EQ(refreshes, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->libraryList()->count() == 5 && page->CurrentLibrary(); }, 2000));
  EXPECT_EQ(page->CurrentLibrary()->DisplayName(), "Inks");

  // Without the right the store says why; the event is sent all the same.
  workspaceWritable = false;
  page->NewLibraryButton()->Press();
  EXPECT_EQ(messages,
            QStringList{"Cannot create / You do not have permission to create libraries in the selected workspace."});
  EXPECT_EQ(eventNames().size(), 3);
}

TEST_F(LibraryManagerLogicTest, RemovingALibraryAsksByNameAndClearsThePage) {
  userLibrary("Inks")->addColor(lab("Red", 50));
  userLibrary("Brand");
  auto other = std::make_unique<SpotLibraryListBox>();
  other->show();
  auto page = shownPage();
  pick(*page, "Inks");

  answers["T7NMessageBoxConfirm"] = false;
  page->DeleteLibraryButton()->Press();
  EXPECT_EQ(questions, QStringList{"T7NMessageBoxConfirm / Are you sure you want to delete this library (Inks)?\n\n"
                                   "This cannot be undone."});
  EXPECT_TRUE(page->CurrentLibrary());
  EXPECT_TRUE(events.isEmpty());

  answers["T7NMessageBoxConfirm"] = true;
  page->DeleteLibraryButton()->Press();
  EXPECT_FALSE(page->CurrentLibrary());
  EXPECT_FALSE(page->currentColor);
  EXPECT_EQ(page->ColorList()->RowCount(), 0);
  EXPECT_EQ(eventNames(), QStringList{"remove_library"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->count() == 1; }, 2000));
  EXPECT_EQ(other->item(0)->text(), "Brand");
}

}  // namespace
