// The migration of the earlier version's data end to end in the real main window: from the File
// menu through the picker, driven as the user drives it, into the stand-in portal's workspace; the
// libraries in the library lists and the colour bar in the bar list afterwards, a second run that
// finds them migrated, the legacy files untouched and no temporary copy left.
#include <QTest>
#include <QTreeWidget>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "controls/MenuItems.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "libraries/LibraryManager.h"
#include "library_store/SpotColorLibrary.h"
#include "model/PatchSet.h"
#include "portal_windows/QVDMigrationPicker.h"
#include "support/LegacyData.h"
#include "support/LibraryListDriving.h"
#include "support/ModalDialogs.h"

namespace {

class MigrationRoadTest : public WithStandInPortal<MainGUITest> {
protected:
  void SetUp() override {
    WithStandInPortal::SetUp();
    mPreviousTemp = qEnvironmentVariable("TMPDIR");
    QDir().mkpath(path("tmp"));
    qputenv("TMPDIR", path("tmp").toUtf8());
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    T7NApp::setColorBars(T7NApp::OpenColorBarDatabase(path("data")));
    // The picker is shown for real and driven by the test.
    answers["QVDMigrationPicker"] = [](const ModalQuestions::Question& question) { return question.showModal(); };
  }
  void TearDown() override {
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
    window.reset();
    WithStandInPortal::TearDown();
    qputenv("TMPDIR", mPreviousTemp.toUtf8());
  }

  // Opens the File menu, which enables its items as the window does, then chooses the command.
  static void chooseMigrate() {
    for (QAction* menu : MenuItems::applicationMenuBar()->actions())
      if (menu->menu()) emit menu->menu()->aboutToShow();
    QAction* action = MenuItems::find(QStringLiteral("FileMigrateQVD1"));
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();
  }
  static void clickRow(QVDMigrationPicker& picker, int row) {
    const QRect place = picker.ItemList->visualRect(picker.ItemList->model()->index(row, 1));
    QTest::mouseClick(picker.ItemList->viewport(), Qt::LeftButton, {}, place.center());
  }
  static QStringList statuses(QVDMigrationPicker& picker) {
    QStringList shown;
    for (int row = 0; row < picker.ItemList->topLevelItemCount(); ++row)
      shown << picker.ItemList->topLevelItem(row)->text(1) + ": " + picker.ItemList->topLevelItem(row)->text(4);
    return shown;
  }
  QStringList libraryListRows() {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
    auto* page = static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage]);
    return LibraryListDriving::rowTexts(*page->libraryList());
  }

  QString mPreviousTemp;
};

TEST_F(MigrationRoadTest, ThreeIdenticalLibrariesBecomeOneAndTheBarFollowsInASecondRun) {
  const QString brand = LegacyData::writeLibrary("Brand.vexo", 3);
  QFile::copy(brand, LegacyData::library("Brand copy.vexo"));
  QFile::copy(brand, LegacyData::library("Brand again.vexo"));
  ASSERT_TRUE(LegacyData::writeColorBars({LegacyData::colorBarRecord("", "Daily", 2)}));
  const QByteArray before = LegacyData::bytes(brand) + LegacyData::bytes(LegacyData::colorBarsFile());
  signInAndOpen();
  const QString workspace = portalState.SelectedWorkspace()->DisplayName;

  // The three libraries chosen by clicking; while the run waits for the portal the command is off.
  QList<bool> commandOnDuringRun;
  portal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (request.path.endsWith("/imports/normalized"))
      commandOnDuringRun << MenuItems::find(QStringLiteral("FileMigrateQVD1"))->isEnabled();
  });
  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    ASSERT_EQ(picker.ItemList->topLevelItemCount(), 4);
    for (int row = 0; row < 3; ++row) clickRow(picker, row);
    picker.MigrateButton->Press();
  });
  chooseMigrate();
  EXPECT_EQ(commandOnDuringRun, QList<bool>{false});
  EXPECT_TRUE(MenuItems::find(QStringLiteral("FileMigrateQVD1"))->isEnabled());
  ASSERT_EQ(asked().size(), 1);
  EXPECT_EQ(asked()[0].toStdString(),
            ("Migration complete|1 libraries and 0 color bars were migrated to " + workspace +
             ".\n\n2 selected items were already present or could not be read, so they were skipped.")
                .toStdString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return libraryListRows().contains("Brand"); }, 10000))
      << libraryListRows().join(", ").toStdString();

  // The second run: the libraries are known, the bar is taken with Select all ready.
  questions.clear();
  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    EXPECT_EQ(statuses(picker).filter("Already migrated").size(), 3) << statuses(picker).join(", ").toStdString();
    picker.SelectAllButton->Press();
    picker.MigrateButton->Press();
  });
  chooseMigrate();
  ASSERT_EQ(asked().size(), 1);
  EXPECT_EQ(asked()[0].toStdString(),
            ("Migration complete|0 libraries and 1 color bars were migrated to " + workspace + ".").toStdString());
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
  QStringList bars;
  for (const auto& bar : shell.colorBars.colorBars) bars << bar->Name;
  EXPECT_TRUE(bars.contains("Daily")) << bars.join(", ").toStdString();
  EXPECT_TRUE(libraryListRows().contains("Brand"));

  // A third run finds everything migrated and nothing to choose.
  questions.clear();
  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    EXPECT_EQ(statuses(picker).filter("Already migrated").size(), 4) << statuses(picker).join(", ").toStdString();
    picker.SelectAllButton->Press();
    EXPECT_FALSE(picker.MigrateButton->isEnabled());
    picker.CancelButton->Press();
  });
  chooseMigrate();
  EXPECT_TRUE(asked().isEmpty());

  EXPECT_EQ(LegacyData::bytes(brand) + LegacyData::bytes(LegacyData::colorBarsFile()), before);
  EXPECT_TRUE(QDir(path("tmp")).isEmpty()) << QDir(path("tmp")).entryList().join(", ").toStdString();
}

}  // namespace
