// The library page's files end to end in the real main window with the stand-in portal: a
// library file imported through the import button as a workspace library, a library exported
// as ASE swatches through File > Export and read back, on a full disk "Could not save" with
// the reason and the earlier file kept, and colours copied with "~" and pasted with Edit > Paste.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cerrno>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "colour/CMLab.h"
#include "colour_views/LibraryColors.h"
#include "controls/PagePanel.h"
#include "controls/MenuItems.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "io/AdobeColor.h"
#include "libraries/LibraryManager.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/WriteFailure.h"
#include "support/FileSizeLimit.h"
#include "support/MenuChoosing.h"
#include "support/LibraryListDriving.h"

namespace {

using namespace LibraryListDriving;

std::shared_ptr<CMLab> namedLab(const QString& name, double L) {
  auto colour = std::make_shared<CMLab>(L, 12.5, -30.25, "D50", "2");
  colour->name = name;
  return colour;
}

class LibraryFilesRoadTest : public WithStandInPortal<MainGUITest> {
protected:
  // Signed in to the demo workspace, the user library "Brand Colours" of three colours, and the
  // main window on its Library page.
  void SetUp() override {
    WithStandInPortal::SetUp();
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    signIn();
    auto brand = SpotColorLibrary::createLibrary("Brand Colours");
    ASSERT_TRUE(brand);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(brand->addColor(namedLab(QString("Brand %1").arg(i), 30 + 10 * i)));
    ASSERT_TRUE(SpotColorLibrary::createLibrary("Packaging"));
    make();
    window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
    page = static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->libraryList()->isVisible() && page->libraryList()->count() > 0; }, 2000));
  }
  void TearDown() override {
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
    WithStandInPortal::TearDown();
  }

  void pick(const QString& name) {
    SpotLibraryListBox& list = *page->libraryList();
    const int row = rowOf(list, QDir(SpotColorLibrary::LibraryFolder()).filePath(name + ".vexo"));
    ASSERT_GE(row, 0) << name.toStdString();
    list.setCurrentRow(row);
    ASSERT_TRUE(waitForPick(list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->ColorList()->RowCount() == int(page->CurrentLibrary()->Colors.size()); }));
  }

  // A library file of 250 colours and 3 records repeating the first.
  QString spotInks() {
    const QString file = path("Spot Inks.vexo");
    SpotColorLibrary library(file, false);
    QList<std::shared_ptr<CMColor>> colours;
    for (int i = 0; i < 250; ++i) colours << namedLab(QString("Ink %1").arg(i), 20 + i % 70);
    QString error;
    EXPECT_EQ(library.AddColorsToLocalCache(colours, error), 250) << error.toStdString();
    for (int i = 0; i < 3; ++i)
      library.getDB()->exec("insert into colors (id, name, data, type) select id, name, data, type from colors where rowid = 1");
    library.disconnect();
    return file;
  }


  QStringList aseNames(const QString& file) {
    QFile input(file);
    EXPECT_TRUE(input.open(QIODevice::ReadOnly));
    QStringList names;
    for (const auto& block : AdobeColor(input.readAll(), "read.ase").ColorBlocks) names << block.Name;
    return names;
  }

  LibraryManager* page = nullptr;
};

TEST_F(LibraryFilesRoadTest, TheImportButtonMakesAWorkspaceLibraryOfALibraryFile) {
  QVDPortal::setSettings([] {
    auto settings = QVDPortal::Settings();
    settings.requestTimeoutMs = 30000;  // the stand-in stores each colour on its own
    return settings;
  }());
  answer("open-file", spotInks());
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->ImportColors()->isEnabled(); }, 5000));
  QTest::mouseClick(page->ImportColors(), Qt::LeftButton);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !asked().isEmpty(); }, 20000));
  EXPECT_EQ(asked().join(" / ").toStdString(),
            "|250 colors were imported into “Spot Inks”.\n3 repeated records already present in the file were ignored.");
  EXPECT_TRUE(page->isEnabled());
  const QJsonArray libraries = portal->store().libraries(demo.workspaceID, PortalStandIn::kColorLibraries);
  ASSERT_EQ(libraries.size(), 1);
  EXPECT_EQ(libraries[0].toObject().value("color_count").toInteger(), 250);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rowTexts(*page->libraryList()).contains("Spot Inks"); }, 2000))
      << rowTexts(*page->libraryList()).join(", ").toStdString();
}

TEST_F(LibraryFilesRoadTest, AnAseExportReadsBackAndAFullDiskKeepsTheEarlierFile) {
  pick("Brand Colours");
  const QString ase = path("Brand.ase");
  answer("save-file", ase);
  // The first row the list selects by itself is no choice of the user's: no question, all colours.
  chooseMenuItem("ExportASE");
  EXPECT_EQ(aseNames(ase), QStringList({"Brand 0", "Brand 1", "Brand 2"}));
  const auto& saveQuestion = questions.last();
  EXPECT_EQ(saveQuestion.kind, "save-file");
  EXPECT_EQ(saveQuestion.text, "Brand Colours.ase");

  QFile before(ase);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray earlier = before.readAll();
  before.close();
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(page->CurrentLibrary()->addColor(namedLab(QString("More %1").arg(i), 50)));
  {
    const FileSizeLimit fullDisk(earlier.size() + 1024);
    chooseMenuItem("ExportASE");
  }
  ASSERT_EQ(asked().size(), 1);
  EXPECT_EQ(asked()[0], "Could not save|There was a problem saving this file\n\n" + WriteFailure::describe(EFBIG));
  QFile after(ase);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), earlier);
}

TEST_F(LibraryFilesRoadTest, ColoursCopiedWithTheTildePasteIntoAnotherLibrary) {
  pick("Brand Colours");
  LibraryColors* colours = page->ColorList();
  colours->selectAll();
  colours->setFocus();
  QTest::keyClick(colours, '~');
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("name\tL*\ta*\tb*\t380_nm"));

  pick("Packaging");
  chooseMenuItem("EditPaste");
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->ColorList()->RowCount() == 3; }, 2000));
  QStringList names;
  for (const auto& colour : page->CurrentLibrary()->Colors) names << colour->name;
  EXPECT_EQ(names, QStringList({"Brand 0", "Brand 1", "Brand 2"}));
  EXPECT_EQ(page->CurrentLibrary()->Colors[2]->GetCoordinates(), QList<double>({50, 12.5, -30.25}));
  EXPECT_TRUE(asked().isEmpty());
}

}  // namespace
