#include <QApplication>
#include <cmath>
#include <limits>

#include "ColorToolFixture.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "controls/ThemeLabel.h"
#include "dialogs/AveragingWindow.h"
#include "instruments/i1Pro.h"
#include "instrument_windows/CalibrationWindowI1Pro.h"
#include "model/StripReference.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "support/SimulatedInstruments.h"

namespace {

using Modes = T7NCM::MeasurementModes;
using Spectrum = std::shared_ptr<cmSpectral>;
using Bands = QList<double>;

const QString kReconnect = "There was an unexpected error. Please reconnect your device and try again";
const QString kUnexpectedCount = "An unexpected number of patches was returned. Please  try again";
const QString kProcessingFailed = "An unexpected error occurred processing this scan\n\nPlease try again";

// Lines written to the debug log while it lives.
class DebugLog {
public:
  DebugLog() : mPrevious(qInstallMessageHandler(&DebugLog::take)) { lines().clear(); }
  ~DebugLog() { qInstallMessageHandler(mPrevious); }
  static QStringList& lines() {
    static QStringList written;
    return written;
  }

private:
  static void take(QtMsgType, const QMessageLogContext&, const QString& line) { lines().append(line); }
  QtMessageHandler mPrevious;
};

template <class Window>
QList<Window*> openWindows() {
  QList<Window*> found;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) found.append(window);
  return found;
}

}  // namespace

// The panel measuring with the simulated maker's instrument and i1Pro 3, with no main window:
// the panel hears the instrument itself. A listener registered after the panel's counts the
// readings on their way to it that are its to take (asked for or started on the instrument, and
// every scan) and lets each through.
class ColorToolMeasuringTest : public ColorToolTest, protected SimulatedInstruments {
protected:
  void SetUp() override {
    ColorToolTest::SetUp();
    if (HasFatalFailure()) return;
    // Readings started on the instrument are the panel's only while its window is in front.
    tool->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tool.get()));
    // A fresh home opens in auto select (the earlier "closepatch" setting defaults to yes); the
    // tables choose their mode themselves and start from manual.
    ColorTool::setAutoSelect(ColorTool::AdvanceMode::Manual);
    resetInstruments();
    router.MeasurementAvailable = [this](const cmSpectralSet& measurement) {
      if (tool->RequestedMeasurement() || measurement.HardwareDriven) ++routed;
      return false;
    };
    router.ScanAvailable = [this](const QList<cmSpectralSet>&) {
      ++routed;
      return false;
    };
    router.Register();
  }

  void TearDown() override {
    router.Deregister();
    releaseInstruments();
    ColorToolTest::TearDown();
  }

  void connectVexo(bool calibrationDue = false) { SimulatedInstruments::connectVexo(log, calibrationDue); }

  // What the panel's side of a press comes to: the button records itself as the one pressed, and
  // the panel measures. (A real tap would also start the other makers' instruments from the
  // button itself, which these tables keep apart.)
  void press() {
    MeasurementButton::wasPressed = tool->MeasurementButton1();
    tool->MeasureNow();
  }

  // A press, then the reading routed to the panel.
  void pressAndRead() {
    const int before = routed;
    press();
    ASSERT_TRUE(eventually([&] { return routed > before; }));
  }

  // --- Bars and readings -----------------------------------------------------------------------

  // Spot patches "P1", "P2", ... whose references are the curves; an empty curve makes a patch
  // without any reference.
  static PatchSet::PatchList referencePatches(const QList<Bands>& references) {
    PatchSet::PatchList patches;
    for (qsizetype i = 0; i < references.size(); ++i) {
      const QString name = QStringLiteral("P%1").arg(i + 1);
      Patch patch = std::make_shared<ColorBarPatchDefinition>();
      if (!references[i].isEmpty()) patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(references[i]), 100);
      patch->PatchType = PatchTypes::Spot;
      patch->Title = name;
      patches << patch;
    }
    return patches;
  }

  // The patches as a bar judged under the condition and formula, shown in the panel with its
  // first patch selected.
  PatchSet::PatchList showPatches(const PatchSet::PatchList& patches, Modes condition = Modes::M0, qint64 rows = 1,
                                  T7NCM::DeltaETypes formula = T7NCM::DeltaETypes::CIE2000) {
    auto set = std::make_shared<PatchSet>();
    auto tolerances = current()->Copy();
    tolerances->defaultMCondition = condition;
    tolerances->DeltaEType = formula;
    set->setTolerances(tolerances);
    set->Rows = rows;
    for (const Patch& patch : patches) set->addPatch(patch, false);
    tool->TheColorBar()->setPatchSet(set);
    return set->getAllPatches();
  }

  PatchSet::PatchList showBar(const QList<Bands>& references, Modes condition = Modes::M0, qint64 rows = 1,
                              T7NCM::DeltaETypes formula = T7NCM::DeltaETypes::CIE2000) {
    return showPatches(referencePatches(references), condition, rows, formula);
  }

  // Six inks of increasing strength: references far enough apart to tell every reading's patch.
  static QList<Bands> inks(int count = 6) {
    static const double centres[] = {620, 530, 440, 480, 580, 660};
    QList<Bands> curves;
    for (int i = 0; i < count; ++i) curves << inkBands(centres[i % 6], 0.6 + 0.1 * i);
    return curves;
  }

  static cmSpectralSet reading(const QMap<QString, Bands>& spectra, bool hardwareDriven = false) {
    QList<Spectrum> values;
    for (auto condition = spectra.begin(); condition != spectra.end(); ++condition)
      values << std::make_shared<cmSpectral>(*condition, condition.key());
    cmSpectralSet set(values);
    set.HardwareDriven = hardwareDriven;
    return set;
  }

  void select(int row) { tool->TheColorBar()->setSelectedRowIndex(row); }
  int selectedRow() const { return tool->TheColorBar()->SelectedRowIndex(); }

  EventLog log;  // registered before the panel, so the panel hears readings first
  T7NDevice::Notifier router;
  int routed = 0;  // readings and scans on their way to the panel that are its to take
};

// --- Asking for a measurement --------------------------------------------------------------------

TEST_F(ColorToolMeasuringTest, OnlyThePanelsOwnButtonClaimsAReading) {
  EXPECT_FALSE(tool->RequestedMeasurement());
  tool->remoteMeasurementCalled();
  EXPECT_EQ(MeasurementButton::wasPressed.data(), tool->MeasurementButton1());
  EXPECT_TRUE(tool->RequestedMeasurement());

  // The averaging window measures with its own button: its readings pass the panel by.
  connectVexo();
  const auto patches = showBar(inks(2));
  auto window = std::make_unique<AveragingWindow>(patches[0]);
  window->MeasurementButton1->Tap();
  EXPECT_FALSE(tool->RequestedMeasurement());
  ASSERT_TRUE(eventually([&] { return window->samples.size() == 1; }));
  ASSERT_TRUE(driverCallsDrained());
  EXPECT_EQ(routed, 0);
  EXPECT_EQ(measured(patches), "");

  window.reset();
  pressAndRead();
  EXPECT_EQ(measured(patches), "P1");
}

TEST_F(ColorToolMeasuringTest, MeasureNowRefusesWithAMessageAndMeasuresNothing) {
  struct Case {
    bool connected;
    int patches;
    int selected;
    QString title;
    QString text;
  };
  const QList<Case> cases = {
      {false, 2, 0, "No device", "Connect a device"},
      {true, 0, -1, "Nothing to measure", "Please specify at least one color in the color bar before measuring."},
      {true, 2, -1, "No selection", "Please select a patch."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    if (c.connected && !VEXO::isConnected()) connectVexo();
    showBar(inks(c.patches));
    select(c.selected);
    questions.clear();
    tool->MeasureNow();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].kind, "message");
    EXPECT_EQ(questions[0].title, c.title);
    EXPECT_EQ(questions[0].text, c.text);
    EXPECT_EQ(tool->measurementPatch, nullptr);
    EXPECT_TRUE(measureCommands().isEmpty());
  }
}

TEST_F(ColorToolMeasuringTest, AReadingLandsOnThePressedPatchExactlyAsTheLibrarySentIt) {
  connectVexo();
  const auto patches = showBar(inks(3), Modes::M1);
  select(1);
  tool->PagePanel1()->setCurrentIndex(1);
  const Bands sent = nearly(inks(3)[1]);
  scriptReadings({{{"M1", sent}}});

  pressAndRead();
  EXPECT_EQ(measureCommands(), QStringList{R"(["M1"])"});
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(tool->measurementPatch, patches[1]);
  EXPECT_EQ(measured(patches), "P2");
  EXPECT_EQ(bandsOf(patches[1]->SampleValue()), sent);  // bit for bit
  EXPECT_EQ(patches[1]->SampleValue()->MeasurementMode, "M1");
  EXPECT_NE(patches[1]->computedDE, T7NCM::kNotComputed);
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& event) { return event.first == "measurement"; }));

  // While the instrument measures, a second press does nothing. The simulated instrument may end
  // its measurement before the second press on a loaded machine; then the press measures again.
  press();
  select(2);
  const bool stillMeasuring = VEXO::isMeasuring();
  tool->MeasureNow();
  if (stillMeasuring) EXPECT_EQ(tool->measurementPatch, patches[1]);
  ASSERT_TRUE(eventually([&] { return routed >= 2; }));
  EXPECT_EQ(measureCommands().size(), stillMeasuring ? 2 : 3);
}

TEST_F(ColorToolMeasuringTest, AReadingTakenForTheBuilderLandsOnNoPatch) {
  connectVexo();
  const auto patches = showBar(inks(3));
  select(1);
  tool->addToColorBarButton()->Press();
  ColorBarBuilder* builder = tool->ColorBarBuilder1();
  builder->AdditionType()->setCurrentRow(ColorBarBuilder::kBuildRow);
  ASSERT_TRUE(builder->WantsMeasurement());

  pressAndRead();
  EXPECT_EQ(measured(patches), "");
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 1) << "the builder stays in front";
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ColorToolMeasuringTest, TheAdvanceModeDecidesWhereTheSelectionGoesNext) {
  struct Case {
    ColorTool::AdvanceMode mode;
    int pressed;
    int selectedAfter;
  };
  using Mode = ColorTool::AdvanceMode;
  connectVexo();
  for (const Case& c : {Case{Mode::Manual, 1, 1}, Case{Mode::AutoAdvance, 1, 2}, Case{Mode::AutoAdvance, 3, 3},
                        Case{Mode::Scanning, 0, 0}}) {
    SCOPED_TRACE(c.pressed);
    ColorTool::setAutoSelect(c.mode);
    const auto patches = showBar(inks(4));
    select(c.pressed);
    pressAndRead();
    EXPECT_EQ(measured(patches), patches[c.pressed]->Title);
    EXPECT_EQ(selectedRow(), c.selectedAfter);
  }
}

TEST_F(ColorToolMeasuringTest, AutoSelectGivesEachReadingToTheNearestReference) {
  connectVexo();
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoSelect);
  // A substrate without reference first: compared as L* 100, a* 0, b* 0.
  QList<Bands> references = inks(5);
  PatchSet::PatchList bar = referencePatches(references);
  auto substrate = substratePatch(false);
  substrate->Title = "Paper";
  bar.prepend(substrate);
  references.prepend(paperBands());
  const auto patches = showPatches(bar);

  const QList<int> shuffled = {3, 0, 5, 1, 4, 2};
  QList<QMap<QString, Bands>> readings;
  for (int target : shuffled) readings << QMap<QString, Bands>{{"M0", nearly(references[target])}};
  scriptReadings(readings);
  for (qsizetype i = 0; i < shuffled.size(); ++i) {
    SCOPED_TRACE(shuffled[i]);
    select(int(i));  // wherever the selection is
    pressAndRead();
    EXPECT_EQ(selectedRow(), shuffled[i]);
    EXPECT_EQ(bandsOf(patches[shuffled[i]]->SampleValue()), readings[i]["M0"]);
  }
  EXPECT_EQ(measured(patches), "Paper P1 P2 P3 P4 P5");
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ColorToolMeasuringTest, AutoSelectBreaksTiesAndFallsBackInBarOrder) {
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoSelect);
  const Bands grey(36, 0.4);
  struct Case {
    const char* name;
    QList<Bands> references;
    T7NCM::DeltaETypes formula;
    int receiver;
    bool asReference;  // the reading became the patch's reference
  };
  const QList<Case> cases = {
      {"tie goes to the earlier patch", {inks(1)[0], grey, grey}, T7NCM::DeltaETypes::CIE2000, 1, false},
      {"no formula scores: first candidate", {inks(2)[0], inks(2)[1], grey}, T7NCM::DeltaETypes::WeightedLCH, 0, false},
      {"evaluated only scores the same", {{}, inks(2)[1], grey}, T7NCM::DeltaETypes::EvaluatedOnly, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto patches = showBar(c.references, Modes::M0, 1, c.formula);
    select(int(patches.size()) - 1);
    questions.clear();
    tool->SetMeasurement(reading({{"M0", grey}}));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(selectedRow(), c.receiver);
    EXPECT_EQ(bandsOf(patches[c.receiver]->SampleValue()), grey);
  }

  // Nothing to compare with: the first patch without reference takes it, as its reference.
  const auto bare = showBar({{}, {}});
  select(1);
  tool->SetMeasurement(reading({{"M0", grey}}));
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_EQ(bandsOf(bare[0]->ReferenceValue()), grey);
  EXPECT_EQ(bare[0]->SampleValue(), nullptr);
}

// --- The selection changed after the press -------------------------------------------------------

TEST_F(ColorToolMeasuringTest, ASelectionChangedAfterThePressAsksWhichPatch) {
  struct Case {
    int answer;
    QString receiver;
    int measurementPatch;
    int selectedAfter;  // auto advance moves on from the patch selected when the reading came
  };
  connectVexo();
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoAdvance);
  for (const Case& c : {Case{2, "P1", 0, 3}, Case{1, "P3", 2, 3}, Case{-1, "", 0, 2}}) {
    SCOPED_TRACE(c.answer);
    const auto patches = showBar(inks(4));
    select(0);
    press();
    select(2);
    answer = c.answer;
    questions.clear();
    const int before = routed;
    ASSERT_TRUE(eventually([&] { return routed > before; }));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].kind, "T7NMessageBoxThreeWay");
    EXPECT_EQ(questions[0].title, "Select patch");
    EXPECT_EQ(questions[0].text,
              "The color bar selection changed after the measurement button was pressed.\n"
              "Which patch do you want to apply this measurement to?");
    EXPECT_EQ(questions[0].choices, QStringList({"P1", "P3", "Cancel"}));
    EXPECT_EQ(measured(patches), c.receiver);
    EXPECT_EQ(tool->measurementPatch, patches[c.measurementPatch]);
    EXPECT_EQ(selectedRow(), c.selectedAfter);
  }
}

TEST_F(ColorToolMeasuringTest, AClearedSelectionReturnsToThePressedPatchWithoutAsking) {
  connectVexo();
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoAdvance);
  const auto patches = showBar(inks(3));
  select(1);
  press();
  select(-1);
  ASSERT_TRUE(eventually([&] { return routed == 1; }));
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(measured(patches), "P2");
  EXPECT_EQ(selectedRow(), 1);  // no patch was selected when it came: no advance

  // The pressed patch removed meanwhile: no patch to take it.
  select(0);
  press();
  tool->TheColorBar()->Delete(0);
  select(-1);
  ASSERT_TRUE(eventually([&] { return routed == 2; }));
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].title, "Specify patch");
  EXPECT_EQ(questions[0].text, "Please select a patch in the color bar.");
  EXPECT_EQ(measured(patches), "P2");
}

TEST_F(ColorToolMeasuringTest, AReadingArrivingDuringTheQuestionWaitsForTheAnswer) {
  connectVexo();
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoAdvance);
  const auto patches = showBar(inks(4));
  const Bands first = nearly(inks(4)[0]), second = nearly(inks(4)[3]);
  scriptReadings({{{"M0", first}}, {{"M0", second}}});
  QStringList seenDuringFirstQuestion;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    questions.append(question);
    if (questions.size() > 1) return QVariant(1);  // the second reading: the selected patch
    // The instrument reads again while the box is open.
    VEXO::Measure({Modes::M0});
    EXPECT_TRUE(eventually([&] { return routed == 2; }));
    seenDuringFirstQuestion << measured(patches);
    return QVariant(2);  // the first reading: the patch pressed
  });

  select(0);
  press();
  select(2);
  ASSERT_TRUE(eventually([&] { return routed == 2 && questions.size() == 2; }));
  EXPECT_EQ(seenDuringFirstQuestion, QStringList{""});
  // The first went to P1 and the selection on from P3 to P4, where the second was asked about.
  EXPECT_EQ(bandsOf(patches[0]->SampleValue()), first);
  EXPECT_EQ(bandsOf(patches[3]->SampleValue()), second);
  EXPECT_EQ(measured(patches), "P1 P4");
  EXPECT_EQ(questions[1].choices, QStringList({"P1", "P4", "Cancel"}));
}

TEST_F(ColorToolMeasuringTest, AnInstrumentTriggeredReadingNeverAsks) {
  connectI1Pro("ReflectanceSpot");
  const auto patches = showBar(inks(3));
  select(0);
  press();  // the i1Pro measures at its own button
  EXPECT_EQ(tool->measurementPatch, patches[0]);
  EXPECT_TRUE(measureCommands().isEmpty());
  EXPECT_TRUE(questions.isEmpty());

  select(2);
  pressI1ProButton();
  EXPECT_EQ(routed, 1);
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(measured(patches), "P3");
  EXPECT_EQ(bandsOf(patches[2]->SampleValue()), i1ProReading(0));
  EXPECT_EQ(tool->measurementPatch, patches[2]);

  // With no patch selected it is dropped without a word.
  const Spectrum kept = patches[2]->SampleValue();
  select(-1);
  pressI1ProButton();
  EXPECT_EQ(routed, 2);
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(measured(patches), "P3");
  EXPECT_EQ(patches[2]->SampleValue(), kept);
}

// --- Readings that cannot be applied -------------------------------------------------------------

TEST_F(ColorToolMeasuringTest, AMissingConditionNamesTheApplicationsCondition) {
  current()->defaultMCondition = Modes::M2;
  for (const auto mode : {ColorTool::AdvanceMode::Manual, ColorTool::AdvanceMode::AutoSelect}) {
    SCOPED_TRACE(int(mode));
    ColorTool::setAutoSelect(mode);
    const auto patches = showBar(inks(2), Modes::M1);
    questions.clear();
    tool->SetMeasurement(reading({{"M0", inks(2)[0]}, {"M2", inks(2)[0]}}));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, "Wrong mode");
    EXPECT_EQ(questions[0].text, "A measurement value for M2 is not available in this measurement.");
    EXPECT_EQ(measured(patches), "");
  }
}

TEST_F(ColorToolMeasuringTest, AbsurdReadingsNeverReachAPatch) {
  connectVexo();
  const auto patches = showBar(inks(2));
  // The driver drops a reading no reflectance can be before anyone hears of it.
  Bands absurd = inks(2)[0];
  absurd[7] = 1e300;
  scriptReadings({{{"M0", absurd}}});
  press();
  ASSERT_TRUE(eventually([] { return !VEXO::isMeasuring(); }));
  ASSERT_TRUE(driverCallsDrained());
  EXPECT_EQ(routed, 0);

  // One that reaches the panel all the same is refused, for spot readings and scans alike.
  for (const double value : {std::numeric_limits<double>::quiet_NaN(), 1e300, -3.0}) {
    SCOPED_TRACE(value);
    for (const auto mode : {ColorTool::AdvanceMode::Manual, ColorTool::AdvanceMode::AutoSelect}) {
      ColorTool::setAutoSelect(mode);
      absurd[7] = value;
      questions.clear();
      tool->SetMeasurement(reading({{"M0", absurd}}));
      ASSERT_EQ(questions.size(), 1);
      EXPECT_EQ(questions[0].title, "Cannot apply");
      EXPECT_EQ(questions[0].text, "There was a problem applying this measurement.");
    }
    questions.clear();
    tool->SetScan({reading({{"M0", inks(2)[0]}}), reading({{"M0", absurd}})});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].text, kProcessingFailed);
  }
  EXPECT_EQ(measured(patches), "");
}

TEST_F(ColorToolMeasuringTest, ADroppedConnectionLeavesTheBarAsItWas) {
  connectVexo();
  const auto patches = showBar(inks(2));
  script(R"({"steps": [{"command": "measure", "drop": 4}]})");
  press();
  ASSERT_TRUE(eventually([&] { return log.has("DeviceDisconnected 4"); }));
  ASSERT_TRUE(driverCallsDrained());
  EXPECT_EQ(routed, 0);
  EXPECT_EQ(measured(patches), "");
  EXPECT_TRUE(questions.isEmpty());

  tool->MeasureNow();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].title, "No device");
}

TEST_F(ColorToolMeasuringTest, ADueCalibrationOpensTheFamilysWindowInstead) {
  const auto patches = showBar(inks(2));
  connectVexo(true);
  CalibrationWindow::setTheText("VXT:VT2-100042:1234");
  tool->MeasureNow();
  EXPECT_TRUE(CalibrationWindow::theText().isEmpty());
  EXPECT_TRUE(eventually([] { return openWindows<CalibrationWindow>().size() == 1; }));
  EXPECT_TRUE(measureCommands().isEmpty());
  EXPECT_EQ(tool->measurementPatch, nullptr);
  VEXO::Disconnect();
  ASSERT_TRUE(eventually([] { return !VEXO::isConnected(); }));

  connectI1Pro("ReflectanceSpot", 0);
  tool->MeasureNow();
  EXPECT_EQ(openWindows<CalibrationWindowI1Pro>().size(), 1);
  EXPECT_EQ(tool->measurementPatch, nullptr);
  EXPECT_TRUE(questions.isEmpty());
}

// --- Strip scans ---------------------------------------------------------------------------------

TEST_F(ColorToolMeasuringTest, AStripIsStoredInBarOrderWhicheverWayItWasRead) {
  connectI1Pro("ReflectanceScan");
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::Scanning);
  for (const bool backwards : {false, true}) {
    SCOPED_TRACE(backwards);
    // Seven patches in two rows: the second row holds patches 5 to 7, the scan reads three.
    QList<Bands> references = inks(4);
    for (int k = 0; k < 3; ++k) references << i1ProReading(backwards ? 2 - k : k);
    const auto patches = showBar(references, Modes::M0, 2);
    select(5);
    tool->ProcessStripReference(tool->TheColorBar()->GetStripReference());
    EXPECT_EQ(i1Pro::i1()->GetMode(), "ReflectanceScan");
    EXPECT_EQ(i1Pro::i1()->PatchesPerRow, 3);

    pressI1ProButton();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(measured(patches), "P5 P6 P7");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bandsOf(patches[4 + k]->SampleValue()), references[4 + k]);
    EXPECT_EQ(selectedRow(), 5);
    // The selected patch is shown with its new sample, and the status follows the bar.
    EXPECT_EQ(tool->ColorMeasurementDashboard1()->Sample411(0)->text(), "Device: i1Pro 3");
    EXPECT_EQ(tool->statusColor, tool->TheColorBar()->GetPatchSet()->getOveralStatus());
    EXPECT_NE(tool->statusColor, T7NCM::DEResults::None);
  }
}

TEST_F(ColorToolMeasuringTest, AScanThatDoesNotFitItsRowStoresNothing) {
  const QList<Bands> references = inks(5);
  const auto scanOf = [&](QList<Bands> curves, const QString& condition = "M0") {
    QList<cmSpectralSet> scan;
    for (const Bands& curve : curves) scan << reading({{condition, nearly(curve)}});
    return scan;
  };
  struct Case {
    const char* name;
    std::function<void()> prepare;
    QList<cmSpectralSet> scan;
    QString message;  // empty: only the debug log hears of it
  };
  const QList<Case> cases = {
      {"one reading short", [] {}, scanOf(references.mid(0, 2)), kUnexpectedCount},
      {"a reading without the patch's condition", [] {}, scanOf(references.mid(0, 3), "M1"), kUnexpectedCount},
      {"a row patch without reference", [&] { showBar({references[0], {}, references[2], references[3], references[4]}, Modes::M0, 2); },
       scanOf(references.mid(0, 3)), kProcessingFailed},
      {"no strip reference", [&] { tool->TheColorBar()->CurrentStripReference = nullptr; },
       scanOf(references.mid(0, 3)), kReconnect},
      {"a row past the last patch",
       [&] { tool->TheColorBar()->CurrentStripReference->SelectedRowStartingIndex = 3; },
       scanOf(references.mid(0, 3)), kReconnect},
      {"no patch selected", [&] { select(-1); }, scanOf(references.mid(0, 3)), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showBar(references, Modes::M0, 2);  // rows of 3 and 2
    c.prepare();
    const auto patches = tool->TheColorBar()->GetPatchSet()->getAllPatches();
    questions.clear();
    DebugLog debugLog;
    tool->SetScan(c.scan);
    EXPECT_EQ(measured(patches), "");
    if (c.message.isEmpty()) {
      EXPECT_TRUE(questions.isEmpty());
      EXPECT_EQ(DebugLog::lines().filter("Exception in ColorTool.SetScan").size(), 1);
      continue;
    }
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].kind, "message");
    EXPECT_EQ(questions[0].title, "");
    EXPECT_EQ(questions[0].text, c.message);
  }
}

TEST_F(ColorToolMeasuringTest, AScanWithoutAStrictlyNearerReverseKeepsReadingOrder) {
  // Five patches in rows of 2, 2 and 1. With the weighted formula every comparison scores alike,
  // so even a row read backwards stays in reading order; a row of one compares one pair twice.
  const QList<Bands> references = inks(5);
  struct Case {
    T7NCM::DeltaETypes formula;
    int selected;
    QList<Bands> readings;
    QString measured;
  };
  for (const Case& c : {Case{T7NCM::DeltaETypes::WeightedLCH, 0, {references[1], references[0]}, "P1 P2"},
                        Case{T7NCM::DeltaETypes::CIE2000, 4, {references[4]}, "P5"}}) {
    SCOPED_TRACE(c.selected);
    const auto patches = showBar(references, Modes::M0, 3, c.formula);
    select(c.selected);
    QList<cmSpectralSet> scan;
    for (const Bands& curve : c.readings) scan << reading({{"M0", curve}});
    tool->SetScan(scan);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(measured(patches), c.measured);
    for (qsizetype i = 0; i < c.readings.size(); ++i)
      EXPECT_EQ(bandsOf(patches[c.selected + i]->SampleValue()), c.readings[i]);
  }
}

TEST_F(ColorToolMeasuringTest, TheStripReaderFollowsTheAdvanceMode) {
  connectI1Pro("ReflectanceSpot");
  showBar(inks(5), Modes::M0, 2);
  select(4);
  const auto strip = tool->TheColorBar()->GetStripReference();
  struct Case {
    ColorTool::AdvanceMode mode;
    bool suppressed;
    std::shared_ptr<StripReference> reference;
    QString instrumentModeBefore;
    QString instrumentMode;
    QString logged;
  };
  using Mode = ColorTool::AdvanceMode;
  const QList<Case> cases = {
      {Mode::Scanning, false, strip, "ReflectanceSpot", "ReflectanceScan",
       "Strip updated: 2 rows, 1 rowidx selected @ starts at patchidx 3 - 2 patches)"},
      {Mode::AutoAdvance, false, strip, "ReflectanceScan", "ReflectanceSpot",
       "Strip updated: 2 rows, 1 rowidx selected @ starts at patchidx 3 - 2 patches)"},
      {Mode::Scanning, true, strip, "ReflectanceSpot", "ReflectanceSpot", ""},
      {Mode::Scanning, false, nullptr, "ReflectanceScan", "ReflectanceSpot", "Strip References = nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged.toStdString());
    i1Pro::i1()->SetMode(c.instrumentModeBefore);
    ColorTool::setAutoSelect(c.mode);
    tool->SuppressStripUpdateMessages = c.suppressed;
    DebugLog debugLog;
    tool->ProcessStripReference(c.reference);
    EXPECT_EQ(i1Pro::i1()->GetMode(), c.instrumentMode);
    EXPECT_EQ(DebugLog::lines().filter("Strip"), c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
  }
}
