/*
 * Runs the same checks on the tools panel and the library manager, which both take readings and
 * each have a measure button. Which panel a reading is for hangs on one static pointer,
 * MeasurementButton::wasPressed, shared by all the buttons: a tap claims it, and a tap on another
 * button takes it away. A table supplies a maker and a button accessor for each panel.
 */
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "controls/MainGUIHook.h"
#include "colour_views/MeasurementButton.h"
#include "libraries/LibraryManager.h"
#include "libraries/ToolsControl.h"
#include "portal/PortalClient.h"
#include "portal_state/QVDPortal.h"

namespace {

// A panel that takes readings, and its own measure button.
struct Panel {
  const char* name;
  std::function<std::unique_ptr<AwareContainer>(QVDPortal::PortalClient&)> make;
  // The accessor casts down without a check, so it may only be given a panel made by the same row.
  std::function<MeasurementButton*(AwareContainer&)> button;
};

const Panel kPanels[] = {
    {"tools", [](QVDPortal::PortalClient& client) { return std::make_unique<ToolsControl>(client.portal()); },
     [](AwareContainer& panel) { return static_cast<ToolsControl&>(panel).MeasurementButton1; }},
    {"library manager", [](QVDPortal::PortalClient& client) { return std::make_unique<LibraryManager>(client); },
     [](AwareContainer& panel) { return static_cast<LibraryManager&>(panel).measureBtn(); }},
};

// Without a main window a measure button's press goes through, instrument or not.
class MeasurementPanelsTest : public ::testing::Test {
protected:
  void SetUp() override { MainGUI::setCurrent(nullptr); }

  // Declared before the client, which is built from it and is destroyed first.
  QVDPortal::PortalState portal;
  QVDPortal::PortalClient client{portal};
};

TEST_F(MeasurementPanelsTest, APanelAskedForTheReadingOnlyWhileItsOwnButtonWasPressedLast) {
  for (const Panel& kind : kPanels) {
    SCOPED_TRACE(kind.name);
    const auto panel = kind.make(client);
    auto* container = dynamic_cast<MeasurementContainer*>(panel.get());
    ASSERT_NE(container, nullptr);
    MeasurementButton elsewhere;
    // The pointer is static and could still hold a button of an earlier panel or test, so it is
    // cleared before the first check.
    MeasurementButton::wasPressed = nullptr;

    EXPECT_FALSE(container->RequestedMeasurement());
    kind.button(*panel)->Tap();
    EXPECT_TRUE(container->RequestedMeasurement());
    elsewhere.Tap();
    EXPECT_FALSE(container->RequestedMeasurement());
  }
}

TEST_F(MeasurementPanelsTest, TheMeasureButtonStaysAlongTheBottomOfAResizedPanel) {
  for (const Panel& kind : kPanels) {
    SCOPED_TRACE(kind.name);
    const auto panel = kind.make(client);
    const MeasurementButton* button = kind.button(*panel);
    const QRect designed = button->geometry();
    panel->show();
    panel->resize(panel->width() + 100, panel->height() + 50);
    // Top and bottom both move by 50 and the right edge by 100, so the button keeps its height and
    // left edge and grows wider.
    EXPECT_EQ(button->geometry(), designed.adjusted(0, 50, 100, 50));
  }
}

TEST_F(MeasurementPanelsTest, TheHotKeyPressesTheLibraryManagersMeasureButton) {
  LibraryManager manager(client);
  QSignalSpy pressed(manager.measureBtn(), &MeasurementButton::Pressed);
  manager.remoteMeasurementCalled();
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_TRUE(manager.RequestedMeasurement());
}

}  // namespace
