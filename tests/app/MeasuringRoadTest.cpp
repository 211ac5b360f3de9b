// The measuring road end to end: the real main window shown with the QC panel on show, the
// simulated instrument libraries bound at run time, readings routed by the main window to the
// panel, and the measured sheet saved to the history, the hot folder and the analytics.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <poppler-qt6.h>

#include "AnalyticsCollectorStandIn.h"
#include "MainGUIFixture.h"
#include "QCPanelOperator.h"
#include "analytics/GA4Settings.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NGUI.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "colour_views/ColorBar.h"
#include "colour_views/MeasurementButton.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "controls/Canvas.h"
#include "controls/MenuItems.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/AveragingWindow.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "g7_results/G7Results.h"
#include "graphs/TintContainer.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/ConnectionWindow.h"
#include "instruments/T7NDeviceQueries.h"
#include "io/Exporter.h"
#include "job_history/JobHistory.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "job_results/ReportPrinting.h"
#include "edition/OEMControl.h"
#include "platform/WriteFailure.h"
#include "portal_windows/WinPortalLogin.h"
#include "qc/ColorTool.h"
#include "qc/UnsavedBarRecovery.h"
#include "storage/PortalSignIn.h"
#include "storage/StorageSettings.h"
#include "support/ChildProgram.h"
#include "support/FileSizeLimit.h"
#include "support/MenuChoosing.h"
#include "support/ModalDialogs.h"
#include "support/ScreenshotsFixture.h"
#include "support/SimulatedInstruments.h"
#include "texts/Translations.h"
#include "visualiser/SceneView.h"
#include "visualiser/Visualizer3D.h"

namespace {

using Bands = QList<double>;
using Mode = ColorTool::AdvanceMode;
using Pairs = QList<PatchSet::MetadataPair>;

QByteArray contentOf(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace

// A signed-in home with a history database and the hot folder on the desktop, the main window
// open and in front with the QC panel on show, and both simulated instrument libraries ready.
// The bar is a sheet's: paper, the four process solids, a cyan tint and a spot orange, each
// aiming at a known spectrum.
class MeasuringRoadTest : public MainGUITest, protected SimulatedInstruments, protected QCPanelOperator {
protected:
  enum Sheet { Paper, Cyan, Magenta, Yellow, Black, CyanTint, Orange, SheetSize };

  void SetUp() override {
    MainGUITest::SetUp();
    ASSERT_TRUE(QDir().mkpath(hotFolder()));
    shell.jobs.setHistory(openHistory());
    ASSERT_TRUE(shell.jobs.history());
    signInToPortal(portalState, QStringLiteral("ws-1"), QStringLiteral("user-a"), QStringLiteral("a@example.com"), true, false);
    MeasurementButton::wasPressed = nullptr;
    ReportPrinting::PrintToFile = path("printed.pdf");
    resetInstruments();
    make();
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    ASSERT_TRUE(qc->isVisible());
    // A fresh home opens in auto select; the operator starts in manual.
    clickMode(Mode::Manual);
    ASSERT_EQ(ColorTool::AutoSelect(), Mode::Manual);
  }

  void TearDown() override {
    window.reset();
    releaseInstruments();
    ReportPrinting::PrintToFile.clear();
    MainGUITest::TearDown();
  }

  std::shared_ptr<Sqlite::Connection> openHistory() const {
    return T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                           T7NApp::HistoryDB::kVersion);
  }
  static QString hotFolder() { return QDir(Folders::desktop()).filePath(QStringLiteral("Vexo Orvel Output")); }

  // --- The sheet -------------------------------------------------------------------------------

  static Bands blackBands() {
    Bands bands = paperBands();
    for (double& band : bands) band *= std::pow(10.0, -1.6);
    return bands;
  }
  static QList<Bands> aims() {
    return {paperBands(),       inkBands(620, 1),   inkBands(530, 1), inkBands(440, 1),
            blackBands(),       inkBands(620, 0.5), inkBands(480, 1)};
  }
  // What the instrument reads on each patch: near its aim, the yellow clearly too weak.
  static QList<Bands> readings() {
    QList<Bands> read;
    for (const Bands& aim : aims()) read << nearly(aim);
    read[Yellow] = inkBands(440, 0.7);
    return read;
  }

  // Aims the patch at the spectrum, measured as a reference is, under the current settings: its
  // reference spectrum and the Lab it gives.
  static void aimAt(const Patch& patch, const Bands& bands) {
    const auto reference = spectrum(bands);
    reference->DefaultIll = current()->defaultIll;
    reference->DefaultObs = current()->DefaultObs;
    patch->ProcessLab = reference->ToLab(current()->defaultIll, current()->DefaultObs);
    patch->setOval(nullptr);
    patch->setReferenceValue(reference);
  }

  // The sheet's bar on the panel, judged under M0, in `rows` rows, its first patch selected;
  // without the spot, the six process patches alone.
  PatchSet::PatchList showSheetBar(qint64 rows = 1, bool withSpot = true) {
    const QList<Bands> aimed = aims();
    PatchSet::PatchList patches = {substratePatch(), processPatch(0), processPatch(1), processPatch(2),
                                   processPatch(3),  processPatch(0, 50)};
    for (int i = 0; i < patches.size(); ++i) aimAt(patches[i], aimed[i]);
    Patch orange = ColorBarPatchDefinition::CreateGenericReference(spectrum(aimed[Orange]), 100);
    orange->Title = QStringLiteral("Orange");
    if (withSpot) patches << orange;
    auto bar = std::make_shared<PatchSet>();
    const auto tolerances = current()->Copy();
    tolerances->defaultMCondition = T7NCM::MeasurementModes::M0;
    bar->setTolerances(tolerances);
    bar->Rows = rows;
    for (const Patch& patch : patches) bar->addPatch(patch, false);
    qc->TheColorBar()->setPatchSet(bar);
    return bar->getAllPatches();
  }

  // --- The operator ----------------------------------------------------------------------------

  // The whole sheet, patch by patch; `afterEach` looks at the panel after every reading.
  void measureSheet(const PatchSet::PatchList& patches, const std::function<void(int)>& afterEach = {}) {
    QList<QMap<QString, Bands>> steps;
    for (const Bands& read : readings()) steps << QMap<QString, Bands>{{"M0", read}};
    scriptReadings(steps);
    for (int row = 0; row < patches.size(); ++row) {
      SCOPED_TRACE(patches[row]->Title.toStdString());
      measureRow(patches, row);
      if (afterEach) afterEach(row);
    }
  }

  ColorMeasurementDashboard& dashboard() const { return *qc->ColorMeasurementDashboard1(); }
  QColor statusTileColour() const {
    const QImage tile = qc->statusButton()->grab().toImage();
    return tile.pixelColor(tile.width() / 2, 5);
  }
  // The analytics events of that name, each as its parameters "key=value" joined by blanks.
  static QStringList eventsNamed(const QString& name) {
    QStringList events;
    for (const auto& event : GA4::recordedEvents()) {
      if (event.name != name) continue;
      QStringList pairs;
      for (const auto& [key, value] : event.parameters) pairs << key + "=" + value.toString();
      events << pairs.join(' ');
    }
    return events;
  }

  EventLog log;  // older than the main window's listener: hears only what the window lets through
};

// --- The main road ---------------------------------------------------------------------------------

TEST_F(MeasuringRoadTest, ASheetMeasuredPatchByPatchIsJudgedSavedOnceAndLeftReadyForTheNext) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  const auto bar = qc->TheColorBar()->GetPatchSet();
  dashboard().setJobName(QStringLiteral("Sheet 12"));
  dashboard().setComment(QStringLiteral("first pull"));
  dashboard().setMetadata(
      {{QStringLiteral("Press"), QStringLiteral("KBA 5")}, {QStringLiteral("Paper"), QStringLiteral("Gloss")}});
  const QList<Bands> read = readings();
  const QList<Results> results = {Results::Pass, Results::Pass, Results::Pass, Results::Fail,
                                  Results::Pass, Results::None, Results::Pass};

  measureSheet(patches, [&](int row) {
    const Patch& patch = patches[row];
    EXPECT_EQ(bandsOf(patch->SampleValue()), read[row]);  // bit for bit as the library sent it
    EXPECT_EQ(patch->Result, results[row]);
    // Every view shows the patch just measured, with the instrument that measured it.
    EXPECT_EQ(dashboard().ReferenceName, patch->Title);
    EXPECT_EQ(dashboard().Sample411(0)->text(), "Device: " + patch->SampleValue()->DeviceName);
    EXPECT_FALSE(patch->SampleValue()->DeviceName.isEmpty());
    EXPECT_EQ(dashboard().Sample411(2)->text(), "Calibrated: Yes");
    EXPECT_EQ(dashboard().PagePanel1()->currentIndex(), row == CyanTint ? 1 : 0);
    if (row == CyanTint) {
      EXPECT_EQ(dashboard().theTintContainer()->InputTone()->text(), "50%");
      EXPECT_NE(dashboard().theTintContainer()->outputTone()->text(), "N/A");  // paper and solid are in
    }
    EXPECT_TRUE(qc->theTitle()->text().startsWith(patch->Title));
    EXPECT_EQ(qc->statusColor, bar->getOveralStatus());
    EXPECT_EQ(qc->PrimarySaveButton()->isEnabled(), row == Orange);
  });
  EXPECT_EQ(measureCommands(), QStringList(SheetSize, R"(["M0"])"));
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(qc->statusColor, Results::Fail);
  EXPECT_NEAR_RGB(statusTileColour(), T7NGUI::themeColor(T7NGUI::ColorFail()));

  QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);

  // One job in the history, as the next run reads it from the file.
  shell.jobs.setHistory(openHistory());
  const QStringList ids = T7NApp::JobHistory::ListAll(portalState);
  ASSERT_EQ(ids.size(), 1);
  const auto record = T7NApp::JobHistory::GetHistoryRowByID(portalState, ids[0], true, {});
  ASSERT_TRUE(record);
  EXPECT_EQ(record->JobName, "sheet 12");
  EXPECT_EQ(record->jobcoment, "first pull");
  EXPECT_EQ(record->jobmetadata, (Pairs{{"press", "kba 5"}, {"paper", "gloss"}}));
  const auto job = record->job();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Name, "Sheet 12");
  ASSERT_EQ(job->count(), SheetSize);
  for (int row = 0; row < SheetSize; ++row) EXPECT_EQ(bandsOf(job->getPatchAtIdx(row)->SampleValue()), read[row]);

  // The hot folder's file is the comma export of the job.
  const QStringList hot = QDir(hotFolder()).entryList(QDir::Files);
  ASSERT_EQ(hot.size(), 1);
  EXPECT_TRUE(hot[0].startsWith("Sheet 12"));
  EXPECT_EQ(contentOf(QDir(hotFolder()).filePath(hot[0])),
            Exporter::patchesToText(job->getAllPatches(), Exporter::ExportTypes::CSV).toUtf8());
  EXPECT_EQ(eventsNamed("job_saved"), QStringList{"qc_result=fail"});

  // The bar waits for the next sheet: its aims, name and metadata stay, the readings go.
  EXPECT_EQ(qc->TheColorBar()->GetPatchSet(), bar);
  EXPECT_EQ(measured(patches), "");
  for (int row = 0; row < SheetSize; ++row) EXPECT_EQ(bandsOf(patches[row]->ReferenceValue()), aims()[row]);
  EXPECT_EQ(dashboard().getJobName(), "Sheet 12");
  EXPECT_EQ(dashboard().getMetadata(), (Pairs{{"Press", "KBA 5"}, {"Paper", "Gloss"}}));
  EXPECT_EQ(dashboard().getComment(), "");
  EXPECT_FALSE(qc->PrimarySaveButton()->isEnabled());
  EXPECT_EQ(asked(), QStringList{"Saved|These measurements have been saved to the history database.\n\n"
                                 "You may continue measuring additional sheets now."});

  // The next sheet is saved without the word.
  measureSheet(patches);
  questions.clear();
  QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 2);
}

// The same road with a collector set: each reading's "measurement" event reaches it.
class MeasuringRoadAnalyticsTest : public MeasuringRoadTest {
protected:
  void SetUp() override {
    GA4::setSettings({QStringLiteral("G-TEST000001"), QStringLiteral("secretsecretsecret0001"), collector.baseURL()});
    MeasuringRoadTest::SetUp();
  }
  void TearDown() override {
    MeasuringRoadTest::TearDown();
    GA4::setSettings({});
  }

  // Each "measurement" event the collector received, as its parameters.
  QList<QJsonObject> measurements() const {
    QList<QJsonObject> found;
    for (const QJsonObject& batch : collector.batches())
      for (const QJsonValue event : batch.value("events").toArray())
        if (event.toObject().value("name") == QLatin1String("measurement"))
          found << event.toObject().value("params").toObject();
    return found;
  }

  AnalyticsCollectorStandIn collector;
};

TEST_F(MeasuringRoadAnalyticsTest, EachReadingOfTheSheetReachesTheCollector) {
  connectVexo(log);
  measureSheet(showSheetBar());
  ASSERT_TRUE(QTest::qWaitFor([&] { return measurements().size() == SheetSize; }, 10000)) << measurements().size();
  const QJsonObject cyan = measurements().value(Cyan);
  EXPECT_EQ(cyan.value("measurement_workflow").toString(), "color_bar");
  EXPECT_EQ(cyan.value("patch_type").toString(), "primary");
  EXPECT_EQ(cyan.value("engagement_time_msec").toInt(), 100);
  EXPECT_EQ(cyan.value("client_platform").toString(), "linux");
  for (const QJsonObject& batch : collector.batches()) {
    EXPECT_FALSE(QJsonDocument(batch).toJson().contains("a@example.com")) << "the account is never sent";
    EXPECT_FALSE(QJsonDocument(batch).toJson().contains("user-a"));
  }
}

// --- Where a routed reading lands ------------------------------------------------------------------

TEST_F(MeasuringRoadTest, TheAdvanceModeAndTheWhichPatchAnswerChooseThePatch) {
  connectVexo(log);
  struct Row {
    const char* name;
    Mode mode;
    int pressed;
    int movedTo;            // selected after the press, before the reading comes (-1: not moved)
    QVariant answer;        // to the which-patch question
    QList<int> readingsOf;  // each reading near that patch's aim
    QString measured;
    int selectedAfter;
  };
  const QList<Row> rows = {
      {"auto select, in any order", Mode::AutoSelect, Paper, -1, {},
       {Yellow, Orange, Paper, CyanTint, Black, Cyan, Magenta},
       "Substrate Cyan Magenta Yellow Black Cyan 50% Orange", Magenta},
      {"auto advance stops at the last patch", Mode::AutoAdvance, Orange, -1, {}, {Orange}, "Orange", Orange},
      {"moved: the patch pressed", Mode::Manual, Cyan, Black, 2, {Cyan}, "Cyan", Cyan},
      {"moved: the patch selected now", Mode::Manual, Cyan, Black, 1, {Cyan}, "Black", Black},
      {"moved: cancelled", Mode::Manual, Cyan, Black, -1, {Cyan}, "", Black},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clickMode(row.mode);
    ASSERT_EQ(ColorTool::AutoSelect(), row.mode);
    const PatchSet::PatchList patches = showSheetBar();
    QList<QMap<QString, Bands>> steps;
    for (int of : row.readingsOf) steps << QMap<QString, Bands>{{"M0", nearly(aims()[of])}};
    scriptReadings(steps);
    answer("T7NMessageBoxThreeWay", row.answer);
    questions.clear();
    const auto landed = [&] {
      return std::count_if(patches.begin(), patches.end(), [](const Patch& patch) { return patch->SampleValue(); });
    };
    for (int i = 0; i < row.readingsOf.size(); ++i) {
      const auto landedBefore = landed();
      const qsizetype askedBefore = asked("T7NMessageBoxThreeWay").size();
      clickRow(row.pressed);
      clickMeasure();
      if (row.movedTo >= 0) clickRow(row.movedTo);
      // The reading has come when it landed or the question about it was answered.
      ASSERT_TRUE(eventually(
          [&] { return landed() > landedBefore || asked("T7NMessageBoxThreeWay").size() > askedBefore; }));
    }
    EXPECT_EQ(asked("T7NMessageBoxThreeWay").size(), row.movedTo >= 0 ? 1 : 0);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(measured(patches), row.measured);
    EXPECT_EQ(qc->TheColorBar()->SelectedRowIndex(), row.selectedAfter);
    // The views end on the patch selected.
    EXPECT_EQ(dashboard().ReferenceName, patches[row.selectedAfter]->Title);
  }
}

// --- Readings the instrument starts itself -------------------------------------------------------

TEST_F(MeasuringRoadTest, TheI1Pro3sOwnButtonReachesThePanelOnlyWithTheMainWindowInFrontAndItsStripsEitherWay) {
  connectI1Pro("ReflectanceSpot");
  // The main window tells the panel of the strip reader: it offers the scanning mode.
  EXPECT_EQ(qc->AdvanceModeControl()->segmentCount(), 4);
  const PatchSet::PatchList patches = showSheetBar();
  clickRow(Magenta);
  QWidget other;
  struct Row {
    bool inFront;
    QString measured;
    int letThrough;  // readings the older listener heard
  };
  for (const Row& row : {Row{false, "", 1}, Row{true, "Magenta", 1}}) {
    SCOPED_TRACE(row.inFront);
    QWidget* front = row.inFront ? static_cast<QWidget*>(window.get()) : &other;
    front->show();
    front->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(front));
      pressI1ProButton();
    EXPECT_EQ(measured(patches), row.measured);
    EXPECT_EQ(log.count("MeasurementAvailable"), row.letThrough);
  }
  EXPECT_EQ(bandsOf(patches[Magenta]->SampleValue()), i1ProReading(0));
  EXPECT_TRUE(questions.isEmpty());

  // A strip of the second row (black, the tint and orange), read from its far end: stored in bar
  // order all the same.
  const PatchSet::PatchList strip = showSheetBar(2);
  for (int k = 0; k < 3; ++k) aimAt(strip[Black + k], i1ProReading(2 - k));
  const auto bar = qc->TheColorBar()->GetPatchSet();
  ASSERT_TRUE(i1Pro::i1()->SetMode("ReflectanceScan"));
  clickMode(Mode::Scanning);
  clickRow(CyanTint);
  EXPECT_EQ(i1Pro::i1()->PatchesPerRow, 3);
  pressI1ProButton();
  EXPECT_EQ(measured(strip), "Black Cyan 50% Orange");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(bandsOf(strip[Black + k]->SampleValue()), i1ProReading(2 - k));
  EXPECT_EQ(qc->TheColorBar()->SelectedRowIndex(), CyanTint);
  // The selected patch's new sample is on show.
  EXPECT_EQ(dashboard().Sample411(0)->text(), "Device: " + strip[CyanTint]->SampleValue()->DeviceName);
  EXPECT_EQ(qc->statusColor, bar->getOveralStatus());
  EXPECT_TRUE(questions.isEmpty());
}

// --- Readings that do not arrive -----------------------------------------------------------------

TEST_F(MeasuringRoadTest, ACalibrationDueAMissingConditionAndADroppedConnectionLeaveTheBarUnmeasured) {
  // The library answers with an M1 curve alone.
  QJsonArray values;
  for (double value : nearly(aims()[Cyan])) values.append(value);
  const QJsonObject curve{{"mode", "M1"}, {"lamda", 380}, {"interval", 10}, {"value", values}};
  const QByteArray otherConditionOnly =
      QJsonDocument(QJsonObject{
                        {"command", "measure"}, {"modes", QJsonArray{"M1"}}, {"curves", QJsonObject{{"M1", curve}}}})
          .toJson(QJsonDocument::Compact);
  struct Row {
    const char* name;
    bool calibrationDue;
    QByteArray step;
    QStringList messages;
    bool calibrationWindow;
  };
  const QList<Row> rows = {
      {"calibration due", true, {}, {}, true},
      {"the patch's condition missing", false, otherConditionOnly,
       {"Wrong mode|A measurement value for M0 is not available in this measurement."}, false},
      {"the connection dropped", false, R"({"command": "measure", "drop": 4})",
       {"Device disconnected|Dropped connection"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (VEXO::isConnected()) {
      VEXO::Disconnect();
      ASSERT_TRUE(eventually([] { return !VEXO::isConnected(); }));
    }
    connectVexo(log, row.calibrationDue);
    const PatchSet::PatchList patches = showSheetBar();
    if (!row.step.isEmpty()) script(R"({"steps": [)" + row.step + "]}");
    questions.clear();
    const qsizetype commands = measureCommands().size();
    clickRow(Cyan);
    clickMeasure();
    if (row.calibrationWindow) {
      EXPECT_TRUE(eventually([] { return openWindow<CalibrationWindow>() != nullptr; }));
    }
    EXPECT_TRUE(eventually([&] { return asked().size() == row.messages.size(); }));
    // Checked once the reading's outcome is known, by when a wrongly opened window would be open.
    if (!row.calibrationWindow) {
      EXPECT_EQ(openWindow<CalibrationWindow>(), nullptr);
    }
    delete openWindow<CalibrationWindow>();
    EXPECT_EQ(asked(), row.messages);
    EXPECT_EQ(measured(patches), "");
    EXPECT_EQ(measureCommands().size(), commands + (row.calibrationDue ? 0 : 1));
  }
  // With the instrument gone, the measure button offers the connection window.
  ASSERT_FALSE(VEXO::isConnected());
  clickMeasure();
  EXPECT_TRUE(eventually([] { return openWindow<ConnectionWindow>() != nullptr; }));
  delete openWindow<ConnectionWindow>();
}

// --- Averaging ----------------------------------------------------------------------------------

TEST_F(MeasuringRoadTest, ADoubleClickedPatchTakesTheMeanOfTheAveragingWindowsReadingsAndNoneReachesThePanel) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  const Bands first = nearly(aims()[Cyan]), second = inkBands(620, 1.02);
  scriptReadings({{{"M0", first}}, {{"M0", second}}});
  answers["AveragingWindow"] = [](const ModalQuestions::Question& question) {
    duringNextModal<AveragingWindow>([](AveragingWindow& averaging) {
      for (int reading = 1; reading <= 2; ++reading) {
        averaging.MeasurementButton1->Tap();
        EXPECT_TRUE(eventually([&] { return averaging.samples.size() == reading && !VEXO::isMeasuring(); }));
      }
      averaging.applyButton->Press();
    });
    return question.showModal();
  };
  clickRow(Cyan);
  const ColorBar* list = qc->TheColorBar();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(Cyan, 0)).center());

  ASSERT_EQ(asked("AveragingWindow").size(), 1);
  EXPECT_EQ(measured(patches), "Cyan");
  const Bands mean = bandsOf(patches[Cyan]->SampleValue());
  ASSERT_EQ(mean.size(), 36);
  for (int band = 0; band < 36; ++band) EXPECT_NEAR(mean[band], (first[band] + second[band]) / 2, 1e-12);
  // The main window kept the window's readings from the panel and from everyone older.
  EXPECT_EQ(log.count("MeasurementAvailable"), 0);
  EXPECT_EQ(dashboard().ReferenceName, "Cyan");
  EXPECT_TRUE(asked().isEmpty());
}

// --- After the save --------------------------------------------------------------------------------

TEST_F(MeasuringRoadTest, AnAutomaticPrintFollowsTheSaveAndAResumedJobIsMeasuredOnToATrend) {
  preferences->insert(QStringLiteral("EnableAutoPrint"), true);
  answer("QPageSetupDialog", true);
  answer("QPrintDialog", true);
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  dashboard().setJobName(QStringLiteral("Sheet 12"));
  dashboard().setMetadata({{QStringLiteral("Press"), QStringLiteral("KBA 5")}});
  measureSheet(patches);
  QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);
  EXPECT_EQ(asked("QPageSetupDialog").size(), 1);
  EXPECT_TRUE(contentOf(path("printed.pdf")).startsWith("%PDF"));
  EXPECT_EQ(measured(patches), "");

  // Resumed from the history, as the history browser hands it over.
  const auto record =
      T7NApp::JobHistory::GetHistoryRowByID(portalState, T7NApp::JobHistory::ListAll(portalState).value(0), true, {});
  ASSERT_TRUE(record && record->job());
  window->ToolTab->setCurrentIndex(Shell::MainGUI::HistoryPage);
  ::MainGUI::ContinueMeasurement({record->job()});
  ASSERT_EQ(window->ToolTab->currentIndex(), Shell::MainGUI::QCPage);
  const PatchSet::PatchList resumed = qc->TheColorBar()->GetPatchSet()->getAllPatches();
  ASSERT_EQ(resumed.size(), SheetSize);
  EXPECT_EQ(measured(resumed), "");
  EXPECT_EQ(dashboard().getJobName(), "Sheet 12");
  EXPECT_EQ(qc->recent.size(), 1);

  QFile::remove(path("printed.pdf"));
  measureSheet(resumed);
  QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);
  EXPECT_EQ(asked("QPageSetupDialog").size(), 1);  // kept for the run
  EXPECT_TRUE(contentOf(path("printed.pdf")).startsWith("%PDF"));
  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 2);
  ASSERT_EQ(qc->recent.size(), 2);
  ASSERT_TRUE(qc->GraphButton()->isEnabled());
  QTest::mouseClick(qc->GraphButton(), Qt::LeftButton);
  EXPECT_EQ(qc->PagePanel2()->currentIndex(), 1);
}

// The printed report is pictures of the report's pages: read back by its colours, the summary
// page carries the failed verdict and the data page a row in each patch's reference colour.
TEST_F(MeasuringRoadTest, ASheetPrintedFromTheFileMenuReadsBackAsItsReport) {
  answer("QPageSetupDialog", true);
  answer("QPrintDialog", true);
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  dashboard().setJobName(QStringLiteral("Sheet 12"));
  measureSheet(patches);
  QList<QColor> references;
  for (const Patch& patch : patches) references << T7NCM::ScreenSimulation(patch->ReferenceLab());

  window->Event_MenuBarSelected();
  MenuItems::find("FilePrint")->trigger();

  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 1) << "printing stores the job first";
  const auto printed = Poppler::Document::load(path("printed.pdf"));
  ASSERT_TRUE(printed);
  ASSERT_EQ(printed->numPages(), 2) << "the summary and one data page of seven rows";
  const auto pixelsNear = [](const QImage& page, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        const QColor found = page.pixelColor(x, y);
        count += std::abs(found.red() - colour.red()) + std::abs(found.green() - colour.green()) +
                     std::abs(found.blue() - colour.blue()) <= 12;
      }
    }
    return count;
  };
  // The print is drawn, not a picture of the pages: its texts are found, and the data page lies
  // on a landscape sheet.
  const QString summaryText = printed->page(0)->text(QRectF());
  EXPECT_TRUE(summaryText.contains("Tolerance") && summaryText.contains("Overall results")) << summaryText.toStdString();
  const QString dataText = printed->page(1)->text(QRectF());
  for (const Patch& patch : patches) EXPECT_TRUE(dataText.contains(patch->Title)) << patch->Title.toStdString();
  EXPECT_GT(printed->page(1)->pageSizeF().width(), printed->page(1)->pageSizeF().height());
  const QImage summary = printed->page(0)->renderToImage(72, 72);
  int red = 0;
  for (int y = 0; y < summary.height(); ++y) {
    for (int x = 0; x < summary.width(); ++x) {
      const QColor found = summary.pixelColor(x, y);
      red += found.red() > 150 && found.green() < 90 && found.blue() < 90;
    }
  }
  EXPECT_GT(red, 40) << "the overall result in the colour of a failure";
  const QImage data = printed->page(1)->renderToImage(72, 72);
  for (int row = 0; row < SheetSize; ++row)
    EXPECT_GT(pixelsNear(data, references[row]), 100) << patches[row]->Title.toStdString();
}

// --- Keys ----------------------------------------------------------------------------------------

// Typed as a keyboard types: Shift goes down before a capital and up after it.
static void typeOnKeyboard(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const bool capital = c.isUpper();
    if (capital) QTest::keyPress(widget, Qt::Key_Shift);
    QTest::keyClick(widget, c.toLatin1(), capital ? Qt::ShiftModifier : Qt::NoModifier);
    if (capital) QTest::keyRelease(widget, Qt::Key_Shift, Qt::ShiftModifier);
  }
}

TEST_F(MeasuringRoadTest, KeysGivenToAFieldListOrTableNeverMeasureAndAKeyOnTheDashboardMeasuresOnce) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  scriptReadings({{{"M0", nearly(aims()[Cyan])}}, {{"M0", nearly(aims()[Magenta])}}});
  measureRow(patches, Cyan);
  const auto samples = [&] {
    QList<Bands> now;
    for (const Patch& patch : patches) now << (patch->SampleValue() ? bandsOf(patch->SampleValue()) : Bands());
    return now;
  };
  const QList<Bands> before = samples();
  const qsizetype commands = measureCommands().size();

  struct Target {
    const char* name;
    QWidget* widget;
    std::function<QString()> text;  // empty: no text to check
  };
  const Target targets[] = {
      {"job name", dashboard().JobName()->theText, [&] { return dashboard().getJobName(); }},
      {"comment", dashboard().comments()->theText, [&] { return dashboard().getComment(); }},
      {"metadata table", dashboard().MetadataList()->Table, {}},
      {"colour bar", qc->TheColorBar(), {}},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    MeasurementButton::wasPressed = nullptr;
    target.widget->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(target.widget->hasFocus());
    typeOnKeyboard(target.widget, QStringLiteral("Trial job 1"));
    if (target.text) EXPECT_EQ(target.text(), "Trial job 1");
    for (int i = 0; i < 12; ++i) QTest::keyClick(target.widget, Qt::Key_Backspace);  // the last in an empty field
    if (target.text) EXPECT_EQ(target.text(), "");
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Escape, Qt::Key_F1})
      QTest::keyClick(target.widget, key);
    for (Qt::Key modifier : {Qt::Key_Shift, Qt::Key_Control}) {
      QTest::keyPress(target.widget, modifier);
      QTest::keyRelease(target.widget, modifier);
    }
    EXPECT_EQ(MeasurementButton::wasPressed, nullptr);
  }
  QTest::qWait(50);  // time for a reading wrongly asked for to land
  EXPECT_EQ(measureCommands().size(), commands);
  EXPECT_EQ(samples(), before);

  // Nothing editable focused: Shift or Ctrl alone still start nothing, any other key measures
  // once, and holding it down measures no more.
  clickRow(Magenta);
  QTest::mouseClick(&dashboard(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(dashboard().hasFocus());
  for (Qt::Key modifier : {Qt::Key_Shift, Qt::Key_Control}) {
    QTest::keyPress(&dashboard(), modifier);
    QTest::keyRelease(&dashboard(), modifier);
  }
  EXPECT_EQ(MeasurementButton::wasPressed, nullptr);
  QTest::keyClick(&dashboard(), Qt::Key_A);
  EXPECT_EQ(MeasurementButton::wasPressed, qc->MeasurementButton1());
  ASSERT_TRUE(eventually([&] { return patches[Magenta]->SampleValue() && !VEXO::isMeasuring(); }));
  QKeyEvent held(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
  QApplication::sendEvent(&dashboard(), &held);
  EXPECT_TRUE(held.isAccepted());
  QTest::qWait(50);
  EXPECT_EQ(measureCommands().size(), commands + 1);
  EXPECT_EQ(measured(patches), "Cyan Magenta");
  EXPECT_EQ(bandsOf(patches[Cyan]->SampleValue()), before[Cyan]);
}

// With the instrument ready, a plain key on the dashboard measures (a letter, the space bar, an
// arrow); a shortcut never does, also one whose menu item is disabled and so reaches the panel,
// nor Escape: the reading on show stays. Without an instrument Escape opens nothing.
TEST_F(MeasuringRoadTest, OnlyPlainKeysMeasureAndEscapeNeverDoes) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  scriptReadings({{{"M0", readings()[Yellow]}}, {{"M0", readings()[Cyan]}}, {{"M0", readings()[Magenta]}},
                  {{"M0", readings()[Black]}}});
  measureRow(patches, Yellow);
  const Bands yellowRead = bandsOf(patches[Yellow]->SampleValue());
  QTest::mouseClick(&dashboard(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(dashboard().hasFocus());
  const qsizetype commands = measureCommands().size();

  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Key commandKeys[] = {
      {"Escape", Qt::Key_Escape, {}},
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
      {"Ctrl+Shift+E", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier},
      {"Ctrl+R", Qt::Key_R, Qt::ControlModifier},
      {"Alt+M", Qt::Key_M, Qt::AltModifier},
      {"Meta+A", Qt::Key_A, Qt::MetaModifier},
  };
  for (const Key& key : commandKeys) {
    MeasurementButton::wasPressed = nullptr;
    QTest::keyClick(&dashboard(), key.key, key.modifiers);
    EXPECT_EQ(MeasurementButton::wasPressed, nullptr) << key.name;
  }
  QTest::qWait(50);  // time for a reading wrongly asked for to land
  EXPECT_EQ(measureCommands().size(), commands);
  EXPECT_EQ(bandsOf(patches[Yellow]->SampleValue()), yellowRead) << "the reading on show was replaced";

  const Key plainKeys[] = {{"a", Qt::Key_A, {}}, {"space", Qt::Key_Space, {}}, {"Down", Qt::Key_Down, {}}};
  for (const Key& key : plainKeys) {
    const auto before = patches[Yellow]->SampleValue();
    dashboard().setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&dashboard(), key.key, key.modifiers);
    EXPECT_TRUE(eventually([&] { return patches[Yellow]->SampleValue() != before && !VEXO::isMeasuring(); }))
        << key.name;
  }
  EXPECT_EQ(measureCommands().size(), commands + 3);

  VEXO::Disconnect();
  ASSERT_TRUE(eventually([] { return !VEXO::isConnected(); }));
  questions.clear();
  dashboard().setFocus(Qt::MouseFocusReason);
  QTest::keyClick(&dashboard(), Qt::Key_Escape);
  QTest::qWait(50);
  EXPECT_TRUE(questions.isEmpty()) << questions.value(0).kind.toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QStringList opened;
  for (const QWidget* shown : QApplication::topLevelWidgets())
    if (shown->isVisible() && shown != window.get()) opened << shown->metaObject()->className();
  EXPECT_EQ(opened, QStringList());
}

// --- Unsaved measurements at the end ---------------------------------------------------------------

// Half a sheet's work on a home started as the program starts: the panel keeps what it has not
// saved in this copy's file, and a later start in the same home takes it back.
class UnsavedSheetTest : public MeasuringRoadTest {
protected:
  static constexpr int kProcessPatches = CyanTint + 1;
  static constexpr int kHalf = 3;

  // The copy that the test of a killed copy starts keeps its file in that test's data folder.
  static constexpr const char* kCopyDataFolder = "ORVEL_TEST_COPY_DATA_FOLDER";
  static constexpr const char* kCopyReady = "half a sheet kept";

  void SetUp() override {
    MeasuringRoadTest::SetUp();
    if (!qEnvironmentVariableIsEmpty(kCopyDataFolder)) T7NCM::setSystemFolder(qEnvironmentVariable(kCopyDataFolder));
    questions.clear();
    // A full disk at the start: not even the lock of a file for unsaved measurements is written.
    std::optional<FileSizeLimit> full;
    if (fullDiskAtStart) full.emplace(0);
    window->restoreUnsavedMeasurements();
  }
  bool fullDiskAtStart = false;
  // The next start in the same home: a new application object and main window.
  void startAgain() {
    TearDown();
    SetUp();
  }

  static QString keptFile() { return QDir(T7NCM::systemFolder()).filePath("unsaved-measurements.json"); }
  // How many patches the file holds samples for; -1 without a readable file.
  static int keptSamples() {
    const auto kept = UnsavedBarRecovery::read(contentOf(keptFile()));
    if (!kept) return -1;
    int samples = 0;
    for (const Patch& patch : kept->bar->getAllPatches()) samples += patch->SampleValue() ? 1 : 0;
    return samples;
  }

  // The six process patches with the job's details, the first `count` measured and, unless the
  // disk is full, kept; the samples as their records.
  QList<QJsonObject> measureSheet(int count, bool kept = true) {
    if (!VEXO::isConnected()) connectVexo(log);
    const PatchSet::PatchList patches = showSheetBar(1, false);
    dashboard().setJobName(QStringLiteral("Sheet 12"));
    dashboard().setComment(QStringLiteral("first pull"));
    dashboard().setMetadata({{QStringLiteral("Press"), QStringLiteral("KBA 5")}});
    QList<QMap<QString, Bands>> steps;
    for (int i = 0; i < count; ++i) steps << QMap<QString, Bands>{{"M0", readings()[i]}};
    scriptReadings(steps);
    QList<QJsonObject> samples;
    for (int row = 0; row < count; ++row) {
      measureRow(patches, row);
      samples << patches[row]->SampleValue()->toJson();
    }
    if (kept) EXPECT_TRUE(eventually([&] { return keptSamples() == count; })) << keptSamples();
    return samples;
  }

  static QString firstTitles(const PatchSet::PatchList& patches, int count) {
    QStringList titles;
    for (int i = 0; i < count; ++i) titles << patches[i]->Title;
    return titles.join(' ');
  }

  // The panel holds the six patches with exactly these samples and the job's details.
  void expectRestored(const QList<QJsonObject>& samples) {
    const QRegularExpression restored(
        "\\|The measurements of \"Sheet 12\", kept at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, that were not saved have been "
        "restored\\.$");
    EXPECT_EQ(asked().filter(restored).size(), 1) << asked().join(" | ").toStdString();
    const auto bar = qc->TheColorBar()->patches;
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->count(), kProcessPatches);
    for (int row = 0; row < kProcessPatches; ++row) {
      const auto sample = bar->getPatchAtIdx(row)->SampleValue();
      EXPECT_EQ(sample ? sample->toJson() : QJsonObject(), samples.value(row)) << row;
    }
    EXPECT_EQ(dashboard().getJobName(), "Sheet 12");
    EXPECT_EQ(dashboard().getComment(), "first pull");
    EXPECT_EQ(dashboard().getMetadata(), (Pairs{{"Press", "KBA 5"}}));
    EXPECT_EQ(qc->statusColor, bar->getOveralStatus());
  }
};

TEST_F(UnsavedSheetTest, HalfASheetOutlivesEveryWayOutButADiscard) {
  enum class Way { Exit, CloseButton, SessionEnd };
  struct Row {
    const char* name;
    Way way;
    QVariant answer;  // true: Discard; false: Keep; none: the box closed
    bool kept;
  };
  const QList<Row> rows = {
      {"File > Exit, Keep", Way::Exit, false, true},
      {"File > Exit, box closed", Way::Exit, QVariant(), true},
      {"File > Exit, Discard", Way::Exit, true, false},
      {"close button, Keep", Way::CloseButton, false, true},
      {"close button, box closed", Way::CloseButton, QVariant(), true},
      {"close button, Discard", Way::CloseButton, true, false},
      {"the session ends", Way::SessionEnd, QVariant(), true},
  };
  const QString question = "Confirm|" + Translations::kUnsavedMeasurementsIncomplete() + "\n\n" +
                           Translations::kDiscardCannotBeUndone();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QList<QJsonObject> samples = measureSheet(kHalf);
    questions.clear();
    exitCodes.clear();
    QList<bool> connectedWhenAsked;
    answers["T7NMessageBoxConfirm"] = [&](const ModalQuestions::Question&) {
      connectedWhenAsked << VEXO::isConnected();
      return row.answer;
    };

    switch (row.way) {
      case Way::Exit: MenuItems::find("FileQuit")->trigger(); break;
      case Way::CloseButton: window->close(); break;
      case Way::SessionEnd: ::kill(::getpid(), SIGTERM); break;
    }
    ASSERT_TRUE(eventually([&] { return !exitCodes.isEmpty(); }));

    EXPECT_EQ(exitCodes, QList<int>{0});
    if (row.way == Way::SessionEnd) {
      EXPECT_TRUE(questions.isEmpty());
    } else {
      EXPECT_EQ(asked("T7NMessageBoxConfirm"), QStringList{question});
      EXPECT_EQ(questions.value(0).choices, (QStringList{Translations::kKeep(), Translations::kDiscard()}));
      EXPECT_EQ(connectedWhenAsked, QList<bool>{true});
    }
    EXPECT_EQ(keptSamples(), row.kept ? kHalf : -1);
    EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 0);

    startAgain();
    if (row.kept) {
      expectRestored(samples);
      // Still unsaved, so still kept.
      EXPECT_EQ(keptSamples(), kHalf);
    } else {
      EXPECT_TRUE(asked().isEmpty());
      EXPECT_FALSE(qc->TheColorBar()->patches && qc->TheColorBar()->patches->count() > 0);
    }
  }
}

// The system ends the program while its quit question waits for a user who may be gone: the box
// closes as Keep and the quit ends, with the half or whole sheet kept for the next start.
TEST_F(UnsavedSheetTest, TheSessionEndingWhileTheQuitQuestionIsOpenKeepsTheSheetAndQuits) {
  struct Row {
    const char* name;
    int signal;
    bool closeButton;
    int measured;
  };
  const QList<Row> rows = {
      {"SIGTERM after File > Exit, half a sheet", SIGTERM, false, kHalf},
      {"SIGHUP after the close button, half a sheet", SIGHUP, true, kHalf},
      {"SIGTERM after the close button, the whole sheet", SIGTERM, true, kProcessPatches},
      {"SIGHUP after File > Exit, the whole sheet", SIGHUP, false, kProcessPatches},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QList<QJsonObject> samples = measureSheet(row.measured);
    questions.clear();
    exitCodes.clear();
    QStringList shown;
    // The real box, as the user sees it; the signal comes once it is up.
    const auto showAndSignal = [&](const ModalQuestions::Question& question) {
      QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
          for (const QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty()) shown << label->text();
        }
        ::kill(::getpid(), row.signal);
      });
      return question.showModal();
    };
    answers["T7NMessageBoxConfirm"] = showAndSignal;
    answers["T7NMessageBoxThreeWay"] = showAndSignal;
    QElapsedTimer clock;
    clock.start();
    if (row.closeButton) window->close();
    else MenuItems::find("FileQuit")->trigger();
    ASSERT_TRUE(eventually([&] { return !exitCodes.isEmpty(); }, 2000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Both questions are titled alike in the box, and warn of Discard only.
    EXPECT_TRUE(shown.contains(Translations::kConfirm())) << shown.join(" | ").toStdString();
    EXPECT_EQ(shown.filter(Translations::kDiscardCannotBeUndone()).size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.filter(Translations::kCannotBeUndone()).isEmpty());
    EXPECT_EQ(keptSamples(), row.measured);
    EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 0);
    answers.clear();

    startAgain();
    expectRestored(samples);
    // The next row starts from no kept sheet.
    answer("T7NMessageBoxConfirm", true);
    answer("T7NMessageBoxThreeWay", int(T7NMessageBoxThreeWay::Alternate));
    MenuItems::find("FileQuit")->trigger();
    EXPECT_EQ(keptSamples(), -1);
    answers.clear();
    startAgain();
  }
}

// Two copies on one home each kept half a sheet of one job. A start restores the one kept longest
// ago and names the other with its time; kept again at the quit, the restored one is then the
// newer, so the next start restores the other. Asked for, the waiting one comes at once.
TEST_F(UnsavedSheetTest, TwoCopiesKeptSheetsAreBothRestoredInTurn) {
  measureSheet(kHalf);
  const QString ours = keptFile();
  QString theirs;
  {
    // The other copy, which kept its sheet an hour ago and has ended since.
    UnsavedBarRecovery other(T7NCM::systemFolder());
    UnsavedBarRecovery::Found found;
    ASSERT_TRUE(other.claim(found));
    theirs = other.file();
    ASSERT_NE(theirs, ours);
    ASSERT_TRUE(other.keep(*qc->TheColorBar()->patches, {"Sheet 12", "other copy", {}}));
    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  // A sheet is told by when it was measured, whatever its file's time: the record's own time, or
  // for the other copy's record, which has none, its file's.
  const auto timeOf = [](const QString& file) {
    const auto kept = UnsavedBarRecovery::read(contentOf(file));
    const QDateTime measured = kept && kept->entries.measuredAt.isValid() ? kept->entries.measuredAt
                                                                          : QFileInfo(file).lastModified();
    return measured.toString("yyyy-MM-dd HH:mm:ss");
  };
  const auto waitingText = [](const QString& time) {
    const QString sheet = Translations::fill(Translations::kUnsavedSheetNamed(), QStringLiteral("Sheet 12"),
                                             Translations::fill(Translations::kUnsavedSheetMeasured(), kHalf,
                                                                kProcessPatches, time));
    return Translations::kUnsavedSheetWaitsTitle() + "|" + Translations::fill(Translations::kUnsavedSheetWaits(), sheet);
  };
  const auto restoredText = [](const QString& time) {
    return OEMControl::GetAppTitle() + "|" +
           Translations::fill(Translations::kUnsavedMeasurementsRestored(), QStringLiteral("Sheet 12"), time);
  };
  const QString theirTime = timeOf(theirs), ourTime = timeOf(ours);
  answer("T7NMessageBoxConfirm", false);  // Later, and Keep at the quit

  startAgain();
  EXPECT_EQ(dashboard().getComment(), "other copy");
  EXPECT_EQ(asked(), QStringList{restoredText(theirTime)});
  EXPECT_EQ(asked("T7NMessageBoxConfirm"), QStringList{waitingText(ourTime)});
  EXPECT_EQ(questions.last().choices, (QStringList{Translations::kLater(), Translations::kRestoreItNow()}));
  MenuItems::find("FileQuit")->trigger();

  startAgain();
  EXPECT_EQ(dashboard().getComment(), "first pull");
  EXPECT_EQ(asked(), QStringList{restoredText(ourTime)});
  EXPECT_EQ(asked("T7NMessageBoxConfirm"), QStringList{waitingText(theirTime)});

  // On request: the waiting sheet at once, the one on show kept for later. Neither swap moves
  // the time either sheet is told by.
  MenuItems::find("FileQuit")->trigger();
  int asks = 0;
  answers["T7NMessageBoxConfirm"] = [&](const ModalQuestions::Question&) { return QVariant(++asks == 1); };
  startAgain();
  EXPECT_EQ(asked(), (QStringList{restoredText(theirTime), restoredText(ourTime)}));
  EXPECT_EQ(asked("T7NMessageBoxConfirm"), (QStringList{waitingText(ourTime), waitingText(theirTime)}));
  EXPECT_EQ(dashboard().getComment(), "first pull");  // the other copy's came first, this one on request
  EXPECT_EQ(asks, 2);  // and the other now waits in its turn
  EXPECT_EQ(timeOf(theirs), theirTime);
  EXPECT_EQ(timeOf(ours), ourTime);
  EXPECT_TRUE(QFile::exists(ours));
  EXPECT_TRUE(QFile::exists(theirs));
  answers.clear();
}

TEST_F(UnsavedSheetTest, ASheetSavedWithTheSaveButtonOrAtTheQuitLeavesNothingToRestore) {
  measureSheet(kProcessPatches);
  QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);
  EXPECT_TRUE(eventually([] { return !QFile::exists(keptFile()); }));
  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 1);

  // The next sheet, whole, at the quit: Save is offered first and stores it.
  measureSheet(kProcessPatches);
  questions.clear();
  answer("T7NMessageBoxThreeWay", int(T7NMessageBoxThreeWay::Action));
  MenuItems::find("FileQuit")->trigger();
  EXPECT_EQ(asked("T7NMessageBoxThreeWay"), QStringList{"Confirm|" + Translations::kUnsavedMeasurements() +
                                                        "\n\n" + Translations::kDiscardCannotBeUndone()});
  EXPECT_EQ(questions.value(0).choices,
            (QStringList{Translations::kSave(), Translations::kDiscard(), Translations::kKeep()}));
  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 2);
  EXPECT_FALSE(QFile::exists(keptFile()));

  startAgain();
  EXPECT_TRUE(asked().isEmpty());
  EXPECT_FALSE(qc->TheColorBar()->patches && qc->TheColorBar()->patches->count() > 0);
  // Nothing unsaved, nothing asked.
  exitCodes.clear();
  MenuItems::find("FileQuit")->trigger();
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(UnsavedSheetTest, AFullDiskKeepsThePreviousFileAndThePanelMeasuringOn) {
  const QList<QJsonObject> samples = measureSheet(2);
  const QByteArray before = contentOf(keptFile());
  PatchSet::PatchList patches = qc->TheColorBar()->patches->getAllPatches();
  scriptReadings({{{"M0", readings()[2]}}, {{"M0", readings()[3]}}});
  {
    // No file may grow past what it holds now: the next record, one sample longer, cannot be written.
    const FileSizeLimit full(before.size());
    measureRow(patches, 2);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(contentOf(keptFile()), before);
    EXPECT_EQ(measured(patches), firstTitles(patches, 3));
    EXPECT_EQ(dashboard().ReferenceName, patches[2]->Title);
  }
  measureRow(patches, 3);
  EXPECT_TRUE(eventually([] { return keptSamples() == 4; })) << keptSamples();
}

// A first start on a full disk can claim no file for unsaved measurements: the panel measures
// on, the user hears once, with the system's reason, that the sheet cannot be kept, and it is
// kept as soon as the disk has room, without another reading, for the next start to restore.
TEST_F(UnsavedSheetTest, AStartOnAFullDiskKeepsTheSheetOnceThereIsRoomAndSaysSoMeanwhile) {
  QStringList warnings;
  static QStringList* logged = nullptr;
  logged = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && logged) logged->append(text);
  });
  fullDiskAtStart = true;
  startAgain();
  fullDiskAtStart = false;
  qInstallMessageHandler(previous);
  logged = nullptr;
  EXPECT_EQ(warnings.filter("held by a running copy").size(), 0) << warnings.join(" | ").toStdString();
  EXPECT_EQ(warnings.filter("No file for unsaved measurements can be written").size(), 1)
      << warnings.join(" | ").toStdString();

  QList<QJsonObject> samples;
  {
    const FileSizeLimit full(0);
    samples = measureSheet(kHalf, false);
    QTest::qWait(100);
  }
  EXPECT_EQ(keptSamples(), -1);
  const QStringList told = asked().filter("cannot be kept on this computer now");
  ASSERT_EQ(told.size(), 1) << asked().join(" | ").toStdString();
  EXPECT_TRUE(told.first().contains(WriteFailure::describe(EFBIG))) << told.first().toStdString();

  EXPECT_TRUE(eventually([] { return keptSamples() == kHalf; })) << keptSamples();
  startAgain();
  expectRestored(samples);
}

// A copy of the program that dies with half a sheet measured, run as a process of its own (a
// forked copy cannot paint): killed outright once it has kept three readings, or killed by its
// file-size limit while it writes the third, halfway through the record.
TEST_F(UnsavedSheetTest, ACopyKilledAfterItsReadingsOrInTheMiddleOfWritingThemLeavesAWholeFile) {
  struct Row {
    const char* name;
    bool midWrite;
    int restored;
  };
  for (const Row& row : {Row{"killed after three readings", false, kHalf}, Row{"killed writing the third", true, 2}}) {
    SCOPED_TRACE(row.name);
    // The copy that dies is the only one running: this one lets go of its file first.
    window.reset();
    // The copy makes a home of its own and works in this one's data folder.
    ChildProgramRun copy("DyingSheetCopy", path("copy"), {T7NCM::systemFolder(), row.midWrite ? "mid-write" : "after-readings"});
    if (!row.midWrite) {
      ASSERT_TRUE(copy.waitFor(kCopyReady, 120000)) << copy.output().toStdString();
      copy.kill();
    }
    EXPECT_EQ(copy.exitCode(120000), -1) << "the copy was to be killed\n" << copy.output().toStdString();

    EXPECT_EQ(keptSamples(), row.restored);
    startAgain();
    const auto bar = qc->TheColorBar()->patches;
    ASSERT_TRUE(bar);
    EXPECT_EQ(measured(bar->getAllPatches()), firstTitles(bar->getAllPatches(), row.restored));
    EXPECT_EQ(dashboard().getJobName(), "Sheet 12");
  }
}

// --- Commands that replace the sheet ----------------------------------------------------------------

// Each command that replaces or clears the sheet, over an empty, a half and a whole sheet and each
// answer to the question it asks first: the sheet is saved, kept for the next start or discarded
// only as chosen, and a cancel leaves it on show and in its file.
class ReplacingTheSheetTest : public UnsavedSheetTest {
protected:
  enum class Choice { Save, Keep, Discard, Cancel };
  using Command = std::function<void()>;

  // What the commands bring in: a CGATS file, a measured job file, a stored bar, a saved job.
  QString cgatsFile() {
    const QString file = path("chart.txt");
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n"
              "1\t100\t0\t0\t0\n2\t0\t100\t0\t0\n3\t0\t0\t100\t0\nEND_DATA\n");
    return file;
  }
  std::shared_ptr<PatchSet> otherBar(bool measured) const {
    auto bar = std::make_shared<PatchSet>();
    bar->Name = QStringLiteral("Other bar");
    bar->addPatch(processPatch(0), false);
    bar->addPatch(processPatch(1), false);
    if (measured)
      for (const Patch& patch : bar->getAllPatches()) patch->setSampleValue(spectrum(readings()[Cyan]));
    bar->stamp = QDateTime::currentDateTime();
    return bar;
  }
  QString jobFile() {
    const QString file = path("job.vexom");
    EXPECT_TRUE(otherBar(true)->saveJobFile(file));
    return file;
  }
  void dropOnTheBar(const QString& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QWidget* viewport = qc->TheColorBar()->viewport();
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent dropped(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
  }
  void signOutFromTheAccountMenu() {
    answers["AccountMenu"] = [](const ModalQuestions::Question&) { return QVariant(QStringLiteral("signout")); };
    answer("SignOut", 0);  // Sign out
    WinPortalLogin::setSignInWindow([this](QVDPortal::PortalClient&, const QString&, QWidget*) {
      signInToPortal(portalState, QStringLiteral("ws-1"), QStringLiteral("user-a"), QStringLiteral("a@example.com"), true, false);
      return true;
    });
    window->ShowAccountMenu();
    WinPortalLogin::setSignInWindow({});
  }

  // The unsaved-measurement files that hold these samples, first to last.
  static int filesHolding(const QList<QJsonObject>& samples) {
    int holding = 0;
    const QDir folder(T7NCM::systemFolder());
    for (const QString& name : folder.entryList({"unsaved-measurements*.json"}, QDir::Files)) {
      const auto kept = UnsavedBarRecovery::read(contentOf(folder.filePath(name)));
      if (!kept) continue;
      QList<QJsonObject> held;
      for (const Patch& patch : kept->bar->getAllPatches())
        if (patch->SampleValue()) held << patch->SampleValue()->toJson();
      holding += held == samples ? 1 : 0;
    }
    return holding;
  }
  static void removeKeptFiles() {
    QDir folder(T7NCM::systemFolder());
    for (const QString& name : folder.entryList({"unsaved-measurements*.json"}, QDir::Files)) folder.remove(name);
  }

  // The three-way question's answer for the choice: a half sheet is asked Discard, Keep or
  // Cancel, a whole one Save, Discard, Keep or Cancel.
  static QVariant answerFor(Choice choice, bool whole) {
    switch (choice) {
      case Choice::Save: return int(T7NMessageBoxThreeWay::Action);
      case Choice::Discard: return int(whole ? T7NMessageBoxThreeWay::Alternate : T7NMessageBoxThreeWay::Action);
      case Choice::Keep: return int(whole ? T7NMessageBoxThreeWay::Extra : T7NMessageBoxThreeWay::Alternate);
      case Choice::Cancel: break;
    }
    return {};
  }

  void replaceOverEverySheet(const Command& command) {
    struct Row {
      const char* name;
      int measured;
      Choice choice;
    };
    const QList<Row> rows = {
        {"empty sheet", 0, Choice::Discard},        {"half sheet, Keep", kHalf, Choice::Keep},
        {"half sheet, Discard", kHalf, Choice::Discard}, {"half sheet, cancelled", kHalf, Choice::Cancel},
        {"whole sheet, Save", kProcessPatches, Choice::Save},
        {"whole sheet, Keep", kProcessPatches, Choice::Keep},
        {"whole sheet, Discard", kProcessPatches, Choice::Discard},
        {"whole sheet, cancelled", kProcessPatches, Choice::Cancel},
    };
    const QString incomplete = "Confirm|" + Translations::kUnsavedMeasurementsIncomplete() + "\n\n" +
                               Translations::kDiscardCannotBeUndone();
    const QString whole =
        "Confirm|" + Translations::kUnsavedMeasurements() + "\n\n" + Translations::kDiscardCannotBeUndone();
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      removeKeptFiles();
      QList<QJsonObject> samples;
      if (row.measured > 0) {
        samples = measureSheet(row.measured);
      } else {
        showSheetBar(1, false);
      }
      const auto sheet = qc->TheColorBar()->patches;
      const qsizetype saved = T7NApp::JobHistory::ListAll(portalState).size();
      questions.clear();
      answers["T7NMessageBoxThreeWay"] = [&](const ModalQuestions::Question&) {
        return answerFor(row.choice, row.measured == kProcessPatches);
      };

      command();
      // The panel's own keeping runs from a timer after the sheet changed.
      QTest::qWait(50);

      QStringList choices;
      for (const auto& question : questions)
        if (question.kind == "T7NMessageBoxThreeWay") choices = question.choices;
      if (row.measured == 0) {
        EXPECT_TRUE(asked("T7NMessageBoxThreeWay").isEmpty());
      } else if (row.measured == kProcessPatches) {
        EXPECT_EQ(asked("T7NMessageBoxThreeWay"), QStringList{whole});
        EXPECT_EQ(choices, (QStringList{Translations::kSave(), Translations::kDiscard(), Translations::kKeep(),
                                        Translations::kCancel()}));
      } else {
        EXPECT_EQ(asked("T7NMessageBoxThreeWay"), QStringList{incomplete});
        EXPECT_EQ(choices, (QStringList{Translations::kDiscard(), Translations::kKeep(), Translations::kCancel()}));
      }
      const bool cancelled = row.measured > 0 && row.choice == Choice::Cancel;
      EXPECT_EQ(qc->TheColorBar()->patches == sheet, cancelled);
      if (cancelled) {
        EXPECT_EQ(measured(sheet->getAllPatches()), firstTitles(sheet->getAllPatches(), row.measured));
        EXPECT_EQ(dashboard().getComment(), "first pull");
      }
      EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), saved + (row.choice == Choice::Save ? 1 : 0));
      const bool stays = row.measured > 0 && (row.choice == Choice::Keep || cancelled);
      EXPECT_TRUE(eventually([&] { return filesHolding(samples) == (stays ? 1 : 0); })) << filesHolding(samples);
      if (row.measured > 0 && row.choice == Choice::Keep) {
        startAgain();
        expectRestored(samples);
      }
      answers.clear();
    }
  }
};

TEST_F(ReplacingTheSheetTest, ImportingQCResultsAsksFirst) {
  const QString file = jobFile();
  replaceOverEverySheet([&] {
    answer("open-file", file);
    chooseMenuItem("FileImportresultsfromfile");
  });
}

TEST_F(ReplacingTheSheetTest, ImportingPatchesFromCGATSAsksFirst) {
  const QString file = cgatsFile();
  replaceOverEverySheet([&] {
    answer("open-file", file);
    chooseMenuItem("FilekImportCGATs");
  });
}

TEST_F(ReplacingTheSheetTest, ACGATSFileDroppedOnTheBarAsksFirst) {
  const QString file = cgatsFile();
  replaceOverEverySheet([&] { dropOnTheBar(file); });
}

TEST_F(ReplacingTheSheetTest, AColorBarChosenInTheListAsksFirst) {
  replaceOverEverySheet([&] {
    // An empty sheet's bar is replaced once the user confirms it.
    answer("T7NMessageBoxConfirm", true);
    emit qc->ColorBarBuilder1()->AddPatchSet(otherBar(false));
  });
}

TEST_F(ReplacingTheSheetTest, ResumingASavedJobAsksFirst) {
  replaceOverEverySheet([&] { window->ContinueMeasurement({otherBar(true)}); });
}

TEST_F(ReplacingTheSheetTest, SigningOutOfTheWorkspaceAsksFirst) {
  replaceOverEverySheet([&] { signOutFromTheAccountMenu(); });
}

// More sheets kept before others than any fixed count of files would hold are all kept. Where
// one truly cannot be (a full disk), the user hears why, and how many kept earlier wait where;
// the sheet stays on show and is kept once the disk has room.
TEST_F(ReplacingTheSheetTest, EverySheetKeptBeforeAnotherIsKeptAndAFullDiskSaysWhyAndWhatWaits) {
  constexpr int kSheets = 20;
  const QDir folder(T7NCM::systemFolder());
  const auto keptFiles = [&] { return folder.entryList({"unsaved-measurements*.json"}, QDir::Files).size(); };
  answer("T7NMessageBoxThreeWay", answerFor(Choice::Keep, false));
  for (int sheet = 0; sheet < kSheets; ++sheet) {
    SCOPED_TRACE(sheet);
    measureSheet(1, false);
    const auto replacement = otherBar(false);
    emit qc->ColorBarBuilder1()->AddPatchSet(replacement);
    ASSERT_EQ(qc->TheColorBar()->patches, replacement);
  }
  EXPECT_TRUE(asked().filter("cannot be kept").isEmpty()) << asked().join(" | ").toStdString();
  EXPECT_EQ(keptFiles(), kSheets);

  measureSheet(1, false);
  ASSERT_TRUE(eventually([&] { return keptFiles() == kSheets + 1; }));
  const auto sheet = qc->TheColorBar()->patches;
  {
    const FileSizeLimit full(0);
    emit qc->ColorBarBuilder1()->AddPatchSet(otherBar(false));
  }
  EXPECT_EQ(qc->TheColorBar()->patches, sheet) << "the sheet that could not be kept left the panel";
  const QStringList told = asked().filter("cannot be kept on this computer now");
  ASSERT_EQ(told.size(), 1) << asked().join(" | ").toStdString();
  EXPECT_TRUE(told.first().contains(WriteFailure::describe(EFBIG))) << told.first().toStdString();
  EXPECT_TRUE(told.first().contains(Translations::fill(Translations::kKeptSheetsWait(), kSheets,
                                                       QDir::toNativeSeparators(folder.path()))))
      << told.first().toStdString();
  // With room again the same command keeps it.
  emit qc->ColorBarBuilder1()->AddPatchSet(otherBar(false));
  EXPECT_NE(qc->TheColorBar()->patches, sheet);
  EXPECT_EQ(keptFiles(), kSheets + 1);
}

// A sheet taken in brings its own job name, or none, never that of the sheet kept before it.
TEST_F(ReplacingTheSheetTest, ASheetTakenInAfterKeepStartsWithItsOwnJobName) {
  struct Row {
    const char* name;
    std::function<void()> command;
    QString jobName;
  };
  const QString job = jobFile(), cgats = cgatsFile();
  const QList<Row> rows = {
      {"QC results imported", [&] { answer("open-file", job); chooseMenuItem("FileImportresultsfromfile"); },
       PatchSet::LoadJobFile(job)->Name},
      {"CGATS imported", [&] { answer("open-file", cgats); chooseMenuItem("FilekImportCGATs"); }, ""},
      {"CGATS dropped", [&] { dropOnTheBar(cgats); }, ""},
      {"bar chosen in the list", [&] { emit qc->ColorBarBuilder1()->AddPatchSet(otherBar(false)); }, "Other bar"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    measureSheet(kHalf);
    answer("T7NMessageBoxThreeWay", answerFor(Choice::Keep, false));
    const auto kept = qc->TheColorBar()->patches;
    row.command();
    ASSERT_NE(qc->TheColorBar()->patches, kept);
    EXPECT_EQ(dashboard().getJobName(), row.jobName);
    EXPECT_EQ(dashboard().getComment(), "");
  }
}

// Two sheets of one job kept by copies that have ended are offered each with what tells them
// apart: the bar, how much of it is measured and when; and the offer, like the restore, keeps
// the time each was measured through every later keep.
TEST_F(ReplacingTheSheetTest, KeptSheetsAreOfferedByBarPatchesAndTheTimeTheyWereMeasured) {
  const QDateTime first = QDateTime::currentDateTime().addSecs(-7200), second = first.addSecs(1800);
  const auto keepAsAnEndedCopy = [&](const std::shared_ptr<PatchSet>& bar, const QDateTime& measuredAt) {
    UnsavedBarRecovery other(T7NCM::systemFolder());
    ASSERT_TRUE(other.claimFree());
    ASSERT_TRUE(other.keep(*bar, {"Sheet K1", {}, {}, measuredAt}));
    QFile file(other.file());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(measuredAt, QFileDevice::FileModificationTime));
  };
  window.reset();  // this copy has ended too
  removeKeptFiles();
  auto bigger = otherBar(true);
  bigger->Name = QStringLiteral("Bar Six");
  bigger->addPatch(processPatch(2), false);
  keepAsAnEndedCopy(otherBar(true), first);
  keepAsAnEndedCopy(bigger, second);

  // The messages are read a while, as a user reads them: the panel's keeping runs meanwhile.
  answers["message"] = [](const ModalQuestions::Question&) {
    QTest::qWait(50);
    return QVariant();
  };
  answer("T7NMessageBoxConfirm", false);  // Later
  startAgain();
  const QString at = first.toString("yyyy-MM-dd HH:mm:ss");
  EXPECT_EQ(asked(), QStringList{OEMControl::GetAppTitle() + "|" +
                                 Translations::fill(Translations::kUnsavedMeasurementsRestored(), "Sheet K1", at)});
  const QString offered = Translations::fill(
      Translations::kUnsavedSheetNamedOnBar(), "Sheet K1", "Bar Six",
      Translations::fill(Translations::kUnsavedSheetMeasured(), 2, 3, second.toString("yyyy-MM-dd HH:mm:ss")));
  EXPECT_EQ(asked("T7NMessageBoxConfirm"),
            QStringList{Translations::kUnsavedSheetWaitsTitle() + "|" +
                        Translations::fill(Translations::kUnsavedSheetWaits(), offered)});
  QTest::qWait(50);
  // The restored sheet's file, written again since, still tells when it was measured, for a
  // start after a kill.
  QStringList times;
  const QDir folder(T7NCM::systemFolder());
  for (const QString& name : folder.entryList({"unsaved-measurements*.json"}, QDir::Files))
    if (const auto kept = UnsavedBarRecovery::read(contentOf(folder.filePath(name))))
      times << kept->entries.measuredAt.toString("yyyy-MM-dd HH:mm:ss");
  times.sort();
  EXPECT_EQ(times, (QStringList{at, second.toString("yyyy-MM-dd HH:mm:ss")}));
}

// A sheet kept at the quit comes back under its name, however it was named: typed into the
// dashboard, by the bar chosen for it or by the job file it came from; and again after a second
// quit that keeps it once more.
TEST_F(ReplacingTheSheetTest, ASheetKeptAtTheQuitComesBackUnderItsName) {
  struct Row {
    const char* name;
    std::function<void()> takeIn;
  };
  auto small5 = otherBar(true);
  small5->Name = QStringLiteral("small5");
  const QString file = path("small5.vexom");
  ASSERT_TRUE(small5->saveJobFile(file));
  const QList<Row> rows = {
      {"typed", [&] {
         measureSheet(kHalf);
         dashboard().setJobName("small5");
       }},
      {"bar chosen in the list", [&] {
         auto bar = otherBar(false);
         bar->Name = QStringLiteral("small5");
         emit qc->ColorBarBuilder1()->AddPatchSet(bar);
         if (!VEXO::isConnected()) connectVexo(log);
         scriptReadings({{{"M0", readings()[Cyan]}}});
         measureRow(qc->TheColorBar()->patches->getAllPatches(), 0);
       }},
      {"job file imported", [&] {
         answer("open-file", file);
         chooseMenuItem("FileImportresultsfromfile");
       }},
  };
  const QString restored = OEMControl::GetAppTitle() + "|" + Translations::kUnsavedMeasurementsRestored().section('"', 0, 0) + "\"small5\"";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    answers.clear();
    answer("T7NMessageBoxConfirm", true);  // an empty sheet's bar may go
    answer("T7NMessageBoxThreeWay", answerFor(Choice::Discard, false));  // the last row's sheet goes
    dashboard().setJobName({});  // nor does its name
    row.takeIn();
    answers.clear();
    answer("T7NMessageBoxConfirm", false);              // Keep, of a half sheet
    answer("T7NMessageBoxThreeWay", int(T7NMessageBoxThreeWay::Extra));  // Keep, of a whole one
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      MenuItems::find("FileQuit")->trigger();
      startAgain();
      EXPECT_EQ(asked().filter(restored).size(), 1) << asked().join(" | ").toStdString();
      EXPECT_EQ(dashboard().getJobName(), "small5");
    }
    answers.clear();
  }
}

// The copy the test above starts and kills, a program of its own: with half a sheet measured it
// waits to be killed, or it dies of its file-size limit as it writes its third reading. A failure
// on the way ends it with exit code 1.
class DyingSheetCopy : public UnsavedSheetTest {
public:
  static int start() {
    const QStringList arguments = childArguments();
    qputenv(kCopyDataFolder, QFile::encodeName(arguments.value(0)));
    DyingSheetCopy copy;
    return copy.run(arguments.value(1) == QLatin1String("mid-write"));
  }

private:
  int run(bool midWrite) {
    SetUp();
    if (HasFailure()) return 1;
    if (!midWrite) {
      measureSheet(kHalf);
      if (HasFailure()) return 1;
      childSays(kCopyReady);
      for (;;) ::pause();
    }
    measureSheet(2);
    if (HasFailure()) return 1;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    // The next record is one sample longer than the file: writing it passes the limit.
    const rlimit limit{rlim_t(QFileInfo(keptFile()).size()), RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    scriptReadings({{{"M0", readings()[2]}}});
    measureRow(qc->TheColorBar()->patches->getAllPatches(), 2);
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
    return 1;  // it outlived a write past its limit
  }
  void TestBody() override {}
};

ORVEL_CHILD_PROGRAM(DyingSheetCopy) { return DyingSheetCopy::start(); }

// --- The G7 verdict and its report ------------------------------------------------------------------

TEST_F(MeasuringRoadTest, TheStatusTileOpensTheSheetsG7VerdictWhoseReportIsSavedWrittenAndOpened) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  dashboard().setJobName(QStringLiteral("Sheet 12"));
  dashboard().setMetadata({{QStringLiteral("Press"), QStringLiteral("KBA 5")}});
  measureSheet(patches);

  QTest::mouseClick(qc->statusButton(), Qt::LeftButton);
  G7Results& g7 = *qc->G7();
  ASSERT_TRUE(g7.isVisible());
  EXPECT_EQ(g7.overallResults()->text(), "Fail");
  EXPECT_EQ(g7.CMYResults(2)->text(), "Fail");  // the yellow too weak
  EXPECT_EQ(g7.SubstrateResults(2)->text(), "Pass");
  EXPECT_EQ(g7.sResult()->text(), "Pass");  // the orange
  ASSERT_TRUE(g7.ReportButton()->isEnabled());

  const QString file = path("Sheet 12 report.pdf");
  answer("T7NMessageBoxConfirm", true);  // saved to the history first
  answer("save-file", file);
  QStringList opened;
  G7Results::setReportOpener([&](const QString& written) { opened << written; });
  QTest::mouseClick(g7.ReportButton(), Qt::LeftButton);
  G7Results::setReportOpener({});

  EXPECT_EQ(asked("T7NMessageBoxConfirm").size(), 1);
  // Untitled, the chooser carries the program's name.
  EXPECT_EQ(asked("save-file"), QStringList{QGuiApplication::applicationDisplayName() + "|Vexo Orvel 2 Result.pdf"});
  EXPECT_EQ(opened, QStringList{file});
  const auto document = Poppler::Document::load(file);
  ASSERT_TRUE(document);
  ASSERT_GT(document->numPages(), 0);
  const QString summary = document->page(0)->text(QRectF());
  EXPECT_TRUE(summary.contains("KBA 5")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("FAIL", Qt::CaseInsensitive));

  // The job is in the history once, and the bar waits for the next sheet.
  shell.jobs.setHistory(openHistory());
  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 1);
  EXPECT_EQ(measured(patches), "");
  EXPECT_FALSE(g7.ReportButton()->isEnabled());
}

// A report that cannot be written (its folder is gone) leaves the stored sheet on show with its
// verdict; the next export writes it without storing the job again, and then the bar is cleared.
TEST_F(MeasuringRoadTest, AG7ReportThatCannotBeWrittenLeavesTheSheetOnShowForAnotherTry) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  dashboard().setJobName(QStringLiteral("Sheet 12"));
  measureSheet(patches);
  const QString everyPatch = measured(patches);
  QTest::mouseClick(qc->statusButton(), Qt::LeftButton);
  G7Results& g7 = *qc->G7();
  ASSERT_TRUE(g7.isVisible());

  answer("T7NMessageBoxConfirm", true);
  answer("save-file", path("gone/report.pdf"));
  QStringList opened;
  G7Results::setReportOpener([&](const QString& written) { opened << written; });
  QTest::mouseClick(g7.ReportButton(), Qt::LeftButton);
  ASSERT_EQ(asked().size(), 1);
  EXPECT_TRUE(asked()[0].startsWith(Translations::kCouldNotSave() + "|")) << asked()[0].toStdString();
  EXPECT_TRUE(asked()[0].endsWith("\n\n" + WriteFailure::describe(ENOENT))) << asked()[0].toStdString();
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(measured(patches), everyPatch);
  EXPECT_TRUE(g7.isVisible());
  EXPECT_EQ(g7.overallResults()->text(), "Fail");
  EXPECT_TRUE(g7.ReportButton()->isEnabled());

  questions.clear();
  const QString file = path("report.pdf");
  answer("save-file", file);
  QTest::mouseClick(g7.ReportButton(), Qt::LeftButton);
  G7Results::setReportOpener({});
  EXPECT_TRUE(asked("T7NMessageBoxConfirm").isEmpty());
  EXPECT_EQ(opened, QStringList{file});
  shell.jobs.setHistory(openHistory());
  EXPECT_EQ(T7NApp::JobHistory::ListAll(portalState).size(), 1);
  EXPECT_EQ(measured(patches), "");
}

TEST_F(MeasuringRoadTest, TheG7VerdictsButtonShowsTheMeasuredJobIn3D) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  dashboard().setJobName(QStringLiteral("Sheet 12"));
  measureSheet(patches);
  QTest::mouseClick(qc->statusButton(), Qt::LeftButton);
  G7Results& g7 = *qc->G7();
  ASSERT_TRUE(g7.visualizeButton()->isVisible() && g7.visualizeButton()->isEnabled());
  QTest::mouseClick(g7.visualizeButton(), Qt::LeftButton);
  QPointer<Visualizer3D> view = openWindow<Visualizer3D>();
  ASSERT_TRUE(view);
  const auto shown = g7.thePatchSet()->getAllPatches();
  // One sphere and one box for each patch of the job, in strip order.
  ASSERT_EQ(view->sourceColors.size(), shown.size());
  ASSERT_EQ(view->destinationColours.size(), shown.size());
  EXPECT_EQ(view->ColorBar1()->RowCount(), shown.size());
  int samples = 0;
  for (const auto& box : view->destinationColours) samples += box ? 1 : 0;
  EXPECT_GT(samples, 0);
  QTest::keyClick(view->MyControl(), Qt::Key_Down);
  EXPECT_EQ(view->zoomOffset, 120);
  view->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(view);
}

// --- Pictures -------------------------------------------------------------------------------------

using MeasuringRoadScreenshots = ScreenshotsOf<MeasuringRoadTest>;

// The main window after a sheet was measured through it, the cyan tint on show.
TEST_P(MeasuringRoadScreenshots, AMeasuredSheet) {
  connectVexo(log);
  const PatchSet::PatchList patches = showSheetBar();
  dashboard().setJobName(QStringLiteral("Sheet 12"));
  dashboard().setMetadata({{QStringLiteral("Press"), QStringLiteral("KBA 5")}});
  measureSheet(patches);
  clickRow(CyanTint);
  save(*window, QStringLiteral("measuring-road-sheet"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, MeasuringRoadScreenshots, ::testing::Bool(), appearanceName);
