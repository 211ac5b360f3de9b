/*
 * Checks which instrument results a panel takes for itself and which go on to listeners registered
 * before it. A recording panel owns the listener under test, the VEXO announcements stand for the
 * instrument, and an older event log counts what gets past the panel. The counts are read straight
 * after an announcement, so delivery has to be finished when the call returns.
 */
#include "colour/CMLab.h"
#include "colour_views/PanelMeasurementListener.h"
#include "controls/AwareContainer.h"
#include "instruments/MeasurementContainer.h"
#include "instruments/VEXODriver.h"
#include "support/ControlsTestSupport.h"
#include "support/InstrumentTestSupport.h"

namespace {

// A measuring panel with no window above it, which writes down what reaches it.
class RecordingPanel : public AwareContainer, public MeasurementContainer {
public:
  bool RequestedMeasurement() override { return requested; }
  void SetMeasurement(const cmSpectralSet& measurement) override { measurements << measurement; }
  void SetScan(const QList<cmSpectralSet>& scan) override { scans << scan; }

  bool requested = false;
  QList<cmSpectralSet> measurements;
  QList<QList<cmSpectralSet>> scans;
  // The panel serves both as the widget whose visibility counts and as the receiver of the
  // readings. Declared last, the listener goes away before the lists that its calls fill.
  PanelMeasurementListener listener{*this, *this};
};

// The set holds no spectra; only the flag for a reading started on the instrument matters to the
// choice.
cmSpectralSet reading(bool hardwareDriven) {
  cmSpectralSet set(QList<std::shared_ptr<cmSpectral>>{});
  set.HardwareDriven = hardwareDriven;
  return set;
}

// The panel shown as its own window beside another one, with a listener registered before the
// panel's that hears what the panel lets through. Readings come by the instrument broadcast.
class PanelMeasurementListenerTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Created once `older` exists, so the panel's listener is the later one and gets the first say
    // on a reading.
    panel = std::make_unique<RecordingPanel>();
    panel->resize(200, 100);
    showAndWait(*panel);
  }

  void bringToFront(QWidget& window) {
    window.show();
    window.activateWindow();
    // Activation arrives asynchronously, and the front-window rule would see the previous window
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  EventLog older;
  std::unique_ptr<RecordingPanel> panel;
  QWidget other;
};

TEST_F(PanelMeasurementListenerTest, ASpotReadingGoesByRequestSourceFrontWindowAndShow) {
  struct Case {
    const char* name;
    bool requested, hardwareDriven, inFront, showing, visible;
    bool taken, passedOn;
  };
  // No case has both outcomes true, but one has neither: a reading that nobody asked for ends at a
  // panel on show and does not reach the older listener.
  const Case cases[] = {
      {"asked for with the panel's button", true, false, true, true, true, true, false},
      {"asked for: the front window does not matter", true, false, false, true, true, true, false},
      {"neither asked for nor started on the instrument: dropped", false, false, true, true, true, false, false},
      {"started on the instrument, the panel's window in front", false, true, true, true, true, true, false},
      {"started on the instrument, another window in front", false, true, false, true, true, false, true},
      {"the same, even when asked for", true, true, false, true, true, false, true},
      {"another page on show", true, false, true, false, true, false, true},
      {"the window hidden", true, false, true, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel->isShowing = c.showing;
    panel->setVisible(c.visible);
    // A hidden panel is left alone, since bringToFront would show it again and undo the case.
    if (c.visible) bringToFront(c.inFront ? static_cast<QWidget&>(*panel) : other);
    panel->requested = c.requested;
    panel->measurements.clear();
    older.clear();
    VEXO::AnnounceMeasurementComplete(reading(c.hardwareDriven));
    EXPECT_EQ(panel->measurements.size(), c.taken ? 1 : 0);
    EXPECT_EQ(older.count("MeasurementAvailable"), c.passedOn ? 1 : 0);
  }
}

TEST_F(PanelMeasurementListenerTest, ScansAreTakenOnShowAndLabResultsOnlyWhenThePanelAsks) {
  bringToFront(other);  // a scan has no front-window rule
  const QList<cmSpectralSet> scan = {reading(true), reading(true)};
  const auto lab = std::make_shared<CMLab>(50, 0, 0, "D50", "2");
  QList<std::shared_ptr<CMLab>> labs;
  for (const bool showing : {true, false}) {
    SCOPED_TRACE(showing);
    panel->isShowing = showing;
    panel->scans.clear();
    older.clear();
    VEXO::AnnounceScanComplete(scan);
    VEXO::AnnounceMeasurementComplete(lab);  // no taker set: it passes the panel by
    EXPECT_EQ(panel->scans.size(), showing ? 1 : 0);
    EXPECT_EQ(older.count("ScanAvailable"), showing ? 0 : 1);
    EXPECT_EQ(older.count("LabMeasurementAvailable"), 1);

    panel->listener.takeLabResults([&](const std::shared_ptr<CMLab>& taken) { labs << taken; });
    VEXO::AnnounceMeasurementComplete(lab);
    // A null result goes past the panel even with a taker set. On show the older listener thus
    // counts 2, the first result and this one; off show it counts all 3.
    VEXO::AnnounceMeasurementComplete(std::shared_ptr<CMLab>());  // nothing to take
    EXPECT_EQ(labs.size(), showing ? 1 : 0);
    EXPECT_EQ(older.count("LabMeasurementAvailable"), showing ? 2 : 3);
    // Takes the taker away again, because the next round begins by expecting Lab results to pass
    // the panel.
    panel->listener.takeLabResults(nullptr);
    labs.clear();
  }
}

}  // namespace
