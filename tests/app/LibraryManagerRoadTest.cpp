// The library manager end to end in the real main window: the administrator lock's cover and
// unlocking it, then a new library of the stand-in portal's workspace that gets a colour typed
// in as Lab values and one measured with the simulated instrument, its due calibration first.
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QSlider>
#include <QTest>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "app/MainMenuBar.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/MeasurementButton.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "instrument_windows/CalibrationWindow.h"
#include "libraries/LibraryManager.h"
#include "library_store/SpotColorLibrary.h"
#include "support/LibraryListDriving.h"
#include "support/ModalDialogs.h"
#include "support/SimulatedInstruments.h"
#include "visualiser/GamutCollection.h"
#include "visualiser/SceneView.h"
#include "visualiser/Visualizer3D.h"

namespace {

using namespace LibraryListDriving;

class LibraryManagerRoadTest : public WithStandInPortal<MainGUITest>, protected SimulatedInstruments {
protected:
  void SetUp() override {
    WithStandInPortal::SetUp();
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    signIn();
    MeasurementButton::wasPressed = nullptr;
    resetInstruments();
    make();
    page = static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage]);
  }
  void TearDown() override {
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
    window.reset();
    releaseInstruments();
    WithStandInPortal::TearDown();
  }

  static void click(QWidget* control) {
    ASSERT_TRUE(control->isVisible() && control->isEnabled()) << control->metaObject()->className();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
  }
  QStringList listed() const {
    QStringList names;
    for (const auto& colour : page->ColorList()->GetAllColors()) names << colour->name;
    return names;
  }
  QString selected() const {
    const auto colour = page->ColorList()->getSelectedColor();
    return colour ? colour->name : QString();
  }

  LibraryManager* page = nullptr;
  EventLog log;
};

TEST_F(LibraryManagerRoadTest, UnlockedTheLibraryPageMakesAWorkspaceLibraryAndTakesATypedAndAMeasuredColour) {
  ASSERT_TRUE(AdminLock::SetAdminPassword(QString(), QStringLiteral("secret1")));
  ASSERT_TRUE(AdminLock::SetLocked(QString(), true));
  window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 2000));
  EXPECT_EQ(page->PagePanel2()->currentIndex(), 1);
  EXPECT_FALSE(page->libraryList()->isVisible());
  answer("WinAdminLockChallenge", QStringLiteral("secret1"));
  click(page->ButtonLock());
  ASSERT_EQ(page->PagePanel2()->currentIndex(), 0);

  // A new library of the workspace: on the portal, listed, not yet picked.
  click(page->NewLibraryButton());
  SpotLibraryListBox& libraries = *page->libraryList();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowTexts(libraries).contains("Untitled library"); }, 3000));
  QStringList onPortal;
  for (const auto& entry : portal->store().libraries(demo.workspaceID, PortalStandIn::kColorLibraries))
    onPortal << entry.toObject().value("display_name").toString();
  EXPECT_TRUE(onPortal.contains("Untitled library")) << onPortal.join(", ").toStdString();
  QListWidgetItem* row = libraries.item(rowTexts(libraries).indexOf("Untitled library"));
  libraries.scrollToItem(row);
  QTest::mouseClick(libraries.viewport(), Qt::LeftButton, {}, libraries.visualItemRect(row).center());
  ASSERT_TRUE(page->CurrentLibrary());
  ASSERT_EQ(page->CurrentLibrary()->DisplayName(), "Untitled library");
  // The new library starts a content sync, which moves the list to the library's synced file;
  // the colours are added once it has.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
  ASSERT_TRUE(page->CurrentLibrary());

  answer("T7NLabDialogue", QVariantMap{{"name", "Brand Red"}, {"L", 48.0}, {"a", 68.0}, {"b", 45.0}});
  click(page->addColorButton());
  EXPECT_EQ(listed(), QStringList{"Brand Red"});
  EXPECT_EQ(selected(), "Brand Red");

  // The due calibration comes first and nothing is measured.
  connectVexo(log, true);
  click(page->measureBtn()->PressButton);
  ASSERT_TRUE(QTest::qWaitFor([] { return openWindow<CalibrationWindow>() != nullptr; }, 2000));
  EXPECT_TRUE(measureCommands().isEmpty());
  delete openWindow<CalibrationWindow>();

  setVexoCalibrationDue(false);
  Bands bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.2 + 0.6 * (nm - 380) / 350.0;
  scriptReadings({{{"M0", bands}, {"M1", bands}, {"M2", bands}}});
  click(page->measureBtn()->PressButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 2; }, 5000)) << asked().join("; ").toStdString();
  EXPECT_EQ(listed(), QStringList({"Brand Red", "Untitled color"}));
  EXPECT_EQ(selected(), "Untitled color");
  EXPECT_EQ(portal->store().colors(demo.workspaceID, page->CurrentLibrary()->PortalLibraryID).size(), 2);
  EXPECT_TRUE(asked().isEmpty()) << asked().join("; ").toStdString();

  // The library's colours in the 3D view: a CxF3 file imported there, one colour removed, the
  // camera stepped and the gamut faded, and the library itself left as it was.
  click(page->visualizeButton());
  QPointer<Visualizer3D> view = openWindow<Visualizer3D>();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->windowTitle().endsWith(" - Untitled library")) << view->windowTitle().toStdString();
  // Above its controls the application's menu bar, the very menus the main window shows.
  const auto* bar = view->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->actions(), MainMenuBar::instance()->actions());
  ASSERT_EQ(view->ColorList()->RowCount(), 2);
  ASSERT_EQ(view->sourceColors.size(), 2);
  EXPECT_EQ(view->sourceColors[0]->position(), QVector3D(68, 48, -45));
  const QString cxf = path("Swatches.cxf");
  QFile file(cxf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<?xml version=\"1.0\"?><cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"><cc:Resources>"
             "<cc:ObjectCollection><cc:Object ObjectType=\"Standard\" Name=\"Imported\" Id=\"1\"><cc:ColorValues>"
             "<cc:ColorCIELab><cc:L>70</cc:L><cc:A>-20</cc:A><cc:B>30</cc:B></cc:ColorCIELab></cc:ColorValues>"
             "</cc:Object></cc:ObjectCollection></cc:Resources></cc:CxF>");
  file.close();
  answer("open-file", cxf);
  click(view->ImportColors());
  ASSERT_EQ(view->ColorList()->RowCount(), 3);
  EXPECT_EQ(view->ColorList()->getSelectedColor(2)->name, "Imported");
  view->ColorList()->setSelectedRowIndex(0);
  click(view->deleteColorButton());
  EXPECT_EQ(view->ColorList()->RowCount(), 2);
  EXPECT_EQ(view->sourceColors.size(), 2);
  QTest::keyClick(view->MyControl(), Qt::Key_Up);
  EXPECT_EQ(view->zoomOffset, 80);
  if (view->theActiveGamut) {
    view->Slider1()->setValue(40);
    EXPECT_DOUBLE_EQ(view->theActiveGamut->node->opacity(), 0.4);
  }
  QTest::keyClick(view->MyControl(), Qt::Key_W, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(view);
  EXPECT_EQ(listed(), QStringList({"Brand Red", "Untitled color"}));
}

// A change whose answer the portal never gave may have been made there: each box says so under
// "Not confirmed" with what to do, where one the portal refused says it cannot be done, and none
// speaks of a file. Through the page's own buttons and its list, on a library of the workspace.
TEST_F(LibraryManagerRoadTest, AChangeThePortalNeverAnsweredIsToldAsNotConfirmedWithWhatToDo) {
  window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 2000));
  click(page->NewLibraryButton());
  SpotLibraryListBox& libraries = *page->libraryList();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowTexts(libraries).contains("Untitled library"); }, 3000));
  QListWidgetItem* row = libraries.item(rowTexts(libraries).indexOf("Untitled library"));
  QTest::mouseClick(libraries.viewport(), Qt::LeftButton, {}, libraries.visualItemRect(row).center());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
  ASSERT_TRUE(page->CurrentLibrary());
  answer("T7NLabDialogue", QVariantMap{{"name", "Brand Red"}, {"L", 48.0}, {"a", 68.0}, {"b", 45.0}});
  click(page->addColorButton());
  ASSERT_EQ(listed(), QStringList{"Brand Red"});
  answer("T7NMessageBoxConfirm", true);

  const auto addColour = [&](const QString& name) {
    answer("T7NLabDialogue", QVariantMap{{"name", name}, {"L", 40.0}, {"a", -20.0}, {"b", -40.0}});
    click(page->addColorButton());
  };
  auto settings = QVDPortal::Settings();
  settings.requestTimeoutMs = 700;
  QVDPortal::setSettings(settings);
  const QString unconfirmed =
      "Not confirmed|The portal did not answer in time, so the change may have been made there all the same. The "
      "library will show what the portal holds after the next synchronization: look at it once the title bar says "
      "\"Data synchronized\", and make the change again only if it is missing.";
  using Fault = PortalStandIn::Fault;
  const struct {
    const char* what;
    const char* route;
    Fault fault;
    std::function<void()> change;
    QString told;
  } cases[] = {
      {"add a colour", PortalStandIn::kColorsPost, Fault(Fault::Kind::Stall), [&] { addColour("Blue"); }, unconfirmed},
      {"add a colour, refused", PortalStandIn::kColorsPost,
       Fault(Fault::Kind::Status, 500, R"({"message":"Storage is unavailable."})"), [&] { addColour("Green"); },
       "Cannot add|Storage is unavailable."},
      {"rename a colour", PortalStandIn::kColorsPatch, Fault(Fault::Kind::Stall),
       [&] {
         page->TheColorname()->setText("Crimson");
         click(page->SaveColorButton());
       },
       unconfirmed},
      {"remove a colour", PortalStandIn::kColorsDelete, Fault(Fault::Kind::Stall),
       [&] { click(page->deleteColorButton()); }, unconfirmed},
      {"rename the library", PortalStandIn::kColorLibrariesPatch, Fault(Fault::Kind::Stall),
       [&] { typeName(libraries, "Winter inks"); }, unconfirmed},
      {"create a library", PortalStandIn::kColorLibrariesPost, Fault(Fault::Kind::Stall),
       [&] { click(page->NewLibraryButton()); }, unconfirmed},
      {"remove the library", PortalStandIn::kColorLibrariesDelete, Fault(Fault::Kind::Stall),
       [&] { click(page->DeleteLibraryButton()); }, unconfirmed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each on the first colour of the library as the portal holds it now.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 15000));
    ASSERT_TRUE(page->CurrentLibrary());
    if (page->ColorList()->RowCount() > 0) page->ColorList()->setSelectedRowIndex(0);
    questions.clear();
    portal->setFault(c.route, c.fault);
    c.change();
    portal->clearFaults();
    EXPECT_EQ(asked(), QStringList{c.told}) << asked().join("; ").toStdString();
  }
}

}  // namespace
