// The library manager page at work: the lock cover, the menu items, the workspace's rights, the
// choice of library and colour, the Save rule and saving, adding and measuring colours.
#include "LibraryManagerLogicFixture.h"

namespace {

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

}  // namespace
