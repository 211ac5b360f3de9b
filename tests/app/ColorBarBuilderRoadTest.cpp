// The colour-bar builder end to end: the real main window with the QC panel on show, the bar
// composed from every patch source the operator reaches with the mouse and keyboard (a local
// library and a colour-library server stand-in on a loopback port among them), measured with the
// simulated instrument and saved; then a stored bar put in its place.
#include <QDir>
#include <QLineEdit>

#include "LibraryServerStandIn.h"
#include "MainGUIFixture.h"
#include "colour/CMLab.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/MeasurementButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/Canvas.h"
#include "controls/CheckboxLists.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "job_history/JobHistory.h"
#include "library_server/T7NServerSocket.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/CredentialStore.h"
#include "qc/ColorTool.h"
#include "job_store/PortalSignIn.h"
#include "preferences/StorageSettings.h"
#include "support/SimulatedInstruments.h"
#include "texts/Translations.h"

namespace {

using Builder = ColorBarBuilder;
using Bands = QList<double>;

// Drives the colour-bar builder inside the real main window with mouse and keyboard, and checks
// the bar by the titles of its patches. SetUp prepares the history, a local library and a library
// server before it makes the window, then keeps plain pointers to the QC panel and its builder,
// which are valid only while that window lives. The helpers act as the operator: choose a patch
// type, fill in its page, press Add. One test builds a bar from many sources, then measures and
// saves it; the other replaces a bar with a stored one and then finds the builder closed to a
// locked bar.
constexpr int kBuilderPage = 1;

}  // namespace

// A signed-in home with a history database, a local library "House" holding "House Orange", a
// library server holding "Warm Red", and the main window in front with the QC panel on show.
class ColorBarBuilderRoadTest : public MainGUITest, protected SimulatedInstruments {
protected:
  void SetUp() override {
    MainGUITest::SetUp();
    shell.jobs.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(shell.jobs.history());
    signInToPortal(portalState, QStringLiteral("ws-1"), QStringLiteral("user-a"), QStringLiteral("a@example.com"), true, false);
    // A new store in memory for each test, so a password kept during one test cannot turn up in
    // the next.
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    T7NServerSocket::setSettings({});
    // This static outlives a test, so it is cleared to carry nothing over from an earlier window.
    MeasurementButton::wasPressed = nullptr;
    resetInstruments();

    // The library is created before the window is made, so the window starts with it already
    // there.
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    const auto house = SpotColorLibrary::createLibrary(QStringLiteral("House"));
    ASSERT_TRUE(house && house->addColor(lab(QStringLiteral("House Orange"), 62, 48, 70)));

    server = std::make_unique<LibraryServerStandIn>(path("server"));
    server->addAccount(QStringLiteral("ann"), QStringLiteral("pw-ann"), false);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(server->shelf().create(QStringLiteral("Spot")));
    ASSERT_EQ(server->shelf().addColours(QStringLiteral("Spot"), {lab(QStringLiteral("Warm Red"), 52.1, 68.4, 52.0)}),
              0);

    // Comes after all the data is in place. If an assertion above fails, SetUp returns early with
    // qc and builder still null, and the test body is not run.
    make();
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    ASSERT_TRUE(qc->isVisible());
    builder = qc->ColorBarBuilder1();
  }

  void TearDown() override {
    // The window goes first, while the server and the simulated instrument it may still be using
    // exist. From here on qc and builder point to nothing valid.
    window.reset();
    server.reset();
    releaseInstruments();
    MainGUITest::TearDown();
  }

  // A Lab colour under the application's light and measurement condition.
  static std::shared_ptr<CMColor> lab(const QString& name, double L, double a, double b) {
    // Light and observer come from the current settings rather than fixed values, so the colours
    // match the conditions the window works under.
    auto colour = std::make_shared<CMLab>(L, a, b, current()->defaultIll, current()->DefaultObs);
    colour->MeasurementMode = T7NCM::MeasurementModeToString(current()->defaultMCondition);
    colour->name = name;
    return colour;
  }

  // --- The operator ----------------------------------------------------------------------------

  static void clickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    // A row outside the visible part of the list has a rectangle outside the viewport, and a click
    // there would miss it. The row must exist, which is why callers check the result of rowNamed
    // first.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }
  static int rowNamed(const QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text() == text) return row;
    return -1;
  }
  // The enum's values double as row positions in the list of types.
  void chooseType(Builder::Row row) { clickRow(builder->AdditionType(), int(row)); }
  void clickAdd() { QTest::mouseClick(builder->addToColorBarButton(), Qt::LeftButton); }
  static void type(OrvelTextField* field, const QString& text) {
    field->theText->setFocus();
    // With the old text selected, the first key typed replaces it. An empty text types no key and
    // so leaves the field as it was.
    field->theText->selectAll();
    QTest::keyClicks(field->theText, text);
  }
  QStringList barTitles() const {
    QStringList titles;
    for (const auto& patch : qc->TheColorBar()->GetPatchSet()->getAllPatches()) titles << patch->Title;
    return titles;
  }
  bool waitUntilIdle() {
    // Gives the server connection up to ten seconds and returns false if it is still busy, so
    // callers assert on the result.
    return QTest::qWaitFor([this] { return !builder->LiveSocket()->busy; }, 10000);
  }

  EventLog log;  // older than the main window's listener
  std::unique_ptr<LibraryServerStandIn> server;
  ColorTool* qc = nullptr;
  Builder* builder = nullptr;
};

// Adds one source after another and compares the whole bar only at the end, so both the order and
// the number of patches are checked. The same bar is then measured row by row and saved.
TEST_F(ColorBarBuilderRoadTest, EverySourceJoinsTheBarInOrderWhichIsThenMeasuredAndSaved) {
  QTest::mouseClick(qc->addToColorBarButton(), Qt::LeftButton);
  ASSERT_EQ(qc->PagePanel1()->currentIndex(), kBuilderPage);
  ASSERT_TRUE(builder->isVisible());
  EXPECT_EQ(builder->PagePanel1()->currentIndex(), Builder::kSubstratePage);

  clickAdd();  // the substrate, defined by the profile
  EXPECT_EQ(barTitles(), QStringList{"Substrate"});

  chooseType(Builder::kPrimaryRow);
  const int half = rowNamed(builder->SelectedTints(), QStringLiteral("50%"));
  ASSERT_GE(half, 0);
  clickRow(builder->SelectedTints(), half);  // beside the 100 % ticked from the start
  clickAdd();

  chooseType(Builder::kGrayRow);
  clickRow(builder->GrayPatches(), 12);  // the 50 % grey
  clickAdd();

  chooseType(Builder::kBuildRow);
  builder->CyanSlider()->setFocus();
  for (int step = 0; step < 4; ++step) QTest::keyClick(builder->CyanSlider(), Qt::Key_PageUp);
  type(builder->BuildName(), QStringLiteral("House Green"));
  clickAdd();

  chooseType(Builder::kLibraryRow);
  const int house = rowNamed(builder->libraryList(), QStringLiteral("House"));
  ASSERT_GE(house, 0);
  clickRow(builder->libraryList(), house);
  // The colours may be listed some time after the click on the library, so the test waits for the
  // single one before adding it.
  ASSERT_TRUE(QTest::qWaitFor([this] { return builder->ColorList()->RowCount() == 1; }));
  EXPECT_TRUE(builder->WantsMeasurement());
  clickAdd();

  chooseType(Builder::kServerRow);
  type(builder->SelectedServerAddress(), server->address());
  type(builder->serverUserName(), QStringLiteral("ann"));
  type(builder->ServerPassword(), QStringLiteral("pw-ann"));
  QTest::mouseClick(builder->ReloadServerLibraryButton(), Qt::LeftButton);
  // The connection has to be idle and the library listed before its row can be clicked; the same
  // holds for the colours below.
  ASSERT_TRUE(waitUntilIdle());
  ASSERT_TRUE(QTest::qWaitFor([this] { return builder->serverLibraryList()->count() == 1; }));
  clickRow(builder->serverLibraryList(), 0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return builder->ServerColorLIst()->RowCount() == 1; }));
  ASSERT_TRUE(waitUntilIdle());
  clickAdd();
  // The patch may join the bar after the click has returned, so its title is waited for.
  ASSERT_TRUE(QTest::qWaitFor([this] { return barTitles().contains("Warm Red"); }));

  // Thirteen patches: the substrate, four inks at two tints each (8), the grey, the build and one
  // colour from each library. The grey's title at index 9 is read from the bar itself, so only its
  // place between the inks and the build is held.
  EXPECT_EQ(barTitles(), (QStringList{"Substrate", "Cyan", "Cyan 50%", "Magenta", "Magenta 50%", "Yellow",
                                      "Yellow 50%", "Black", "Black 50%", barTitles().value(9), "House Green",
                                      "House Orange", "Warm Red"}));
  EXPECT_TRUE(asked().isEmpty()) << asked().join('\n').toStdString();

  // Back on the dashboard, every patch is measured and the sheet saved.
  QTest::mouseClick(qc->exitbutton(), Qt::LeftButton);
  ASSERT_NE(qc->PagePanel1()->currentIndex(), kBuilderPage);
  const auto bar = qc->TheColorBar()->GetPatchSet();
  const auto patches = bar->getAllPatches();
  connectVexo(log);
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::Manual);  // each reading on the row clicked
  QList<QMap<QString, Bands>> steps;
  const QString condition = T7NCM::MeasurementModeToString(bar->getTolerances()->defaultMCondition);
  // One reading for each patch, filed under the bar's own measurement condition. The first
  // argument moves by 15 a row, from 420 for row 0 to 600 for row 12, so no two rows share a
  // script.
  for (int i = 0; i < patches.size(); ++i) steps << QMap<QString, Bands>{{condition, nearly(inkBands(420 + 15 * i, 0.8))}};
  scriptReadings(steps);
  for (int row = 0; row < patches.size(); ++row) {
    qc->TheColorBar()->setSelectedRowIndex(row);
    // A changed sample is the sign that the reading has arrived. Moving to the next row sooner
    // could put the reading on the wrong patch.
    const auto before = patches[row]->SampleValue();
    QTest::mouseClick(qc->MeasurementButton1()->PressButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return patches[row]->SampleValue() != before; }))
        << row << " " << asked().join('\n').toStdString();
  }
  QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);
  // The history database started empty in this test's folder, so one entry means that the sheet
  // was saved once.
  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 1);
}

TEST_F(ColorBarBuilderRoadTest, AStoredBarReplacesTheBarAfterTheQuestionAndSCCALocksTheBar) {
  // The stored bar is in the database before the builder is opened, so its list has exactly one
  // row to choose.
  T7NApp::setColorBars(T7NApp::ColorBarDB().GetDatabase(path("colorbars.db"), StorageSettings::colorBarDatabaseKey(),
                                                        T7NApp::ColorBarDB::kVersion));
  auto stored = std::make_shared<PatchSet>();
  stored->Name = QStringLiteral("Press A");
  stored->addPatch(ColorBarPatchDefinition::CreateGenericReference(lab("Lake", 50, -20, -30), 100), false);
  ASSERT_TRUE(T7NApp::addColorBar(shell.colorBars, stored));

  QTest::mouseClick(qc->addToColorBarButton(), Qt::LeftButton);
  clickAdd();  // a substrate, so that the bar has patches to replace
  chooseType(Builder::kColorBarRow);
  ASSERT_EQ(builder->colorBarList()->count(), 1);
  // The answer is set before the click because the question comes up while the click is being
  // handled.
  answer(QStringLiteral("T7NMessageBoxConfirm"), 1);
  clickAdd();
  // Only the stored bar's patch is left: the substrate was replaced, not added to.
  EXPECT_EQ(barTitles(), QStringList{"Lake"});
  EXPECT_NE(qc->PagePanel1()->currentIndex(), kBuilderPage) << "the builder is left";

  qc->TheColorBar()->GetPatchSet()->SCCAApplied = true;
  // Drops the confirmation recorded above, so that asked() below holds just the message about the
  // locked bar.
  questions.clear();
  QTest::mouseClick(qc->addToColorBarButton(), Qt::LeftButton);
  EXPECT_NE(qc->PagePanel1()->currentIndex(), kBuilderPage);
  EXPECT_EQ(asked(), QStringList{"Color bar locked|" + Translations::kCannotAddAdditionalPatchesSCCA()});
}
