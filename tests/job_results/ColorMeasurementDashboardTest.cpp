/*
 * Drives a live ColorMeasurementDashboard through its public calls and through simulated clicks,
 * then reads the state of its controls. Most tests use the fixture's dashboard, which is already
 * shown, hand it a patch with setPatch and check pages, labels, graphs and signals. Tests about
 * state that exists before showing, about dark mode or about read-only use build a second
 * dashboard. Questions to the user are answered through ModalQuestions::setAnswerer, so a click
 * that asks one returns without a person. The picture test needs no dashboard, and its expected
 * size is the one the clipboard test at the end expects.
 */
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "DashboardTestSupport.h"
#include "support/ReadableTexts.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/ColorContainerGray.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "graphs/LStarGraph.h"
#include "graphs/TintContainer.h"
#include "io/ReportingExtras.h"
#include "platform/ModalQuestions.h"

namespace {

using DashboardTest = DashboardFixture;

// The order is fixed by index: 0 is the device, 1 the aperture, 2 the calibration. The expected
// lists in the tests rely on it.
QStringList rows(const ColorMeasurementDashboard::Labels& labels) {
  return {labels[0]->text(), labels[1]->text(), labels[2]->text()};
}
QStringList referenceRows(const ColorMeasurementDashboard& d) { return rows({d.Reference411(0), d.Reference411(1), d.Reference411(2)}); }
QStringList sampleRows(const ColorMeasurementDashboard& d) { return rows({d.Sample411(0), d.Sample411(1), d.Sample411(2)}); }
QStringList deltaRows(const ColorMeasurementDashboard& d) { return rows({d.Delta411(0), d.Delta411(1), d.Delta411(2)}); }

TEST_F(DashboardTest, OpensWithNothingSelected) {
  EXPECT_EQ(dashboard.ToleranceLabel()->text(), "No selection");
  // isVisible() is true only while the window itself is shown, so this and the other visibility
  // checks mean something because the fixture has already opened the dashboard.
  EXPECT_FALSE(dashboard.buttonCopyResult()->isVisible());
  EXPECT_FALSE(dashboard.tolWarningText()->isVisible());
  EXPECT_EQ(dashboard.PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(dashboard.theDeltaPanel()->currentIndex(), 0);
  // Before the first setPatch the rows hold a bare N/A. Once setPatch has run, even with a null
  // patch, each row starts with its caption, as in "Device: N/A".
  EXPECT_EQ(referenceRows(dashboard), QStringList({"N/A", "N/A", "N/A"}));
  EXPECT_FALSE(dashboard.deleteButton()->isEnabled());
  EXPECT_TRUE(dashboard.addButton()->isVisible());
  EXPECT_EQ(dashboard.clickInfo()->text(), "Click on any dashboard item above for more information.");
  EXPECT_EQ(dashboard.LabReference()->ReferenceLabel.Text, "Reference");
  EXPECT_EQ(dashboard.LabSample()->ReferenceLabel.Text, "Sample");
  EXPECT_EQ(dashboard.labDelta()->ReferenceLabel.Text, "Delta Info");
  EXPECT_TRUE(dashboard.JobName()->getText().isEmpty());
  EXPECT_TRUE(dashboard.JobName()->HintText().isEmpty());
}

// A change of appearance shows at the next repaint: the job name, the comments and the empty
// cards take the colours a dashboard built in the dark appearance has.
TEST_F(DashboardTest, ASwitchToDarkPaintsEveryTextAsADashboardBuiltDark) {
  // Both dashboards get the same texts, so any difference left comes from colours. processEvents()
  // lets the pending repaints happen before the texts are compared.
  const auto fill = [](ColorMeasurementDashboard& board) {
    board.setJobName(QStringLiteral("Job 7"));
    board.setComment(QStringLiteral("Second run on coated stock"));
    board.setPatch(nullptr, nullptr);
    QApplication::processEvents();
  };
  fill(dashboard);
  // The switch comes after the first dashboard is filled and before the second is built. The first
  // one is not filled again, so it has to pick up the dark colours by itself.
  Appearance::setDarkModeOverride(true);
  ColorMeasurementDashboard dark;
  // With equal sizes both boards lay out their texts alike, which the comparison needs.
  dark.resize(dashboard.size());
  dark.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dark));
  fill(dark);
  EXPECT_EQ(ReadableTexts::textsThatDiffer(dark, dashboard), QStringList());
}

// Neighbouring tiles are 12 pixels apart: at width 1138 a tile is 202 wide, so the next ones start
// at 214, 428 and 642. The two graph tiles follow the same gap, 417 + 12 = 429, and the copy
// button starts 86 pixels before the right edge of the second, 429 + 417 - 86 = 760.
TEST_F(DashboardTest, LaysOutTheColumnsAndTheDetailsForTheWidth) {
  struct Case {
    int width, spectral, graphLeft, copyLeft, tile, sampleLeft, deltaLeft, toneLeft, detailsLeft, detailsWidth;
  };
  // Widths 1137 and 1138 sit on either side of a change of rule. Up to 1137 the columns keep their
  // smallest sizes and the details take what is left, 1137 - 851 = 286. From 1138 the details stay
  // at 280 and the columns grow. At 700 the remainder would be negative, 700 - 851, and the width
  // is held at 0.
  const Case cases[] = {
      {1000, 413, 425, 752, 200, 212, 424, 636, 851, 149},
      {1137, 413, 425, 752, 200, 212, 424, 636, 851, 286},
      {1138, 417, 429, 760, 202, 214, 428, 642, 858, 280},
      {1400, 548, 560, 1022, 268, 280, 560, 840, 1120, 280},
      {700, 413, 425, 752, 200, 212, 424, 636, 851, 0},  // no room left for the details
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Asking for the same size again must not shift anything. Going from 1400 down to 700 also
    // shows that the columns return to their smallest sizes rather than keeping earlier ones.
    for (int twice = 0; twice < 2; ++twice) dashboard.resize(c.width, 628);
    EXPECT_EQ(dashboard.spectralOval()->geometry(), QRect(0, 30, c.spectral, 202));
    EXPECT_EQ(dashboard.GraphBackground()->geometry(), QRect(c.graphLeft, 30, c.spectral, 202));
    EXPECT_EQ(dashboard.buttonCopyResult()->x(), c.copyLeft);
    EXPECT_EQ(dashboard.ToleranceLabel()->geometry(), QRect(78, 0, c.copyLeft - 10, 32));
    EXPECT_EQ(dashboard.StandardOval()->geometry(), QRect(0, 239, c.tile, 365));
    EXPECT_EQ(dashboard.SampleOval()->x(), c.sampleLeft);
    EXPECT_EQ(dashboard.ResultBorder()->x(), c.deltaLeft);
    EXPECT_EQ(dashboard.PagePanel1()->geometry(), QRect(c.toneLeft, 239, c.tile, 370));
    EXPECT_EQ(dashboard.ResultOval()->width(), c.tile);
    // All six controls of the details column share one left edge and one width.
    for (QWidget* control : std::initializer_list<QWidget*>{dashboard.MetadataList(), dashboard.JobName(),
                                                            dashboard.LabelJobName(), dashboard.labelMetadata(),
                                                            dashboard.LabelComments(), dashboard.comments()}) {
      EXPECT_EQ(control->x(), c.detailsLeft);
      EXPECT_EQ(control->width(), c.detailsWidth);
    }
  }
}

// The height is 100 more than the 628 used above, and the upper row takes it all: the graph tile
// grows from 202 to 302, and the lower tiles move down from 239 to 339 with it.
TEST_F(DashboardTest, GraphsAndTilesFollowTheirRectanglesWhenTheHeightChanges) {
  dashboard.resize(1400, 728);
  EXPECT_EQ(dashboard.spectralOval()->height(), 302);
  EXPECT_EQ(dashboard.StandardOval()->y(), 339);
  // The curve is inset in its tile: 40 less than the tile's width of 548, and 40 less than its
  // height of 302, giving 262.
  EXPECT_EQ(dashboard.specCurve()->geometry(), QRect(23, 20, 548 - 40, 262));
  // QRect::right() is left + width - 1, one less than the edge one might expect.
  EXPECT_EQ(dashboard.lGraph()->geometry().right(), 548 - 25);
  EXPECT_EQ(dashboard.clickInfo()->y(), 707);
}

TEST_F(DashboardTest, PatchChoosesThePagesAndThePanels) {
  struct Case {
    const char* what;
    Patch patch;
    int deltaPage, tonePage;
  };
  // A grey patch selects delta page 1 and the others page 0. The tone page is 2 for a black tint,
  // 1 for a tint of another ink or a spot colour, and 0 for solids and greys. The last case has no
  // reading and still gets page 2, so the choice does not wait for a measurement.
  const Case cases[] = {
      {"grey", grayPatch(50, 40, 40), 1, 0},
      {"black tint", processPatch(3, 50), 0, 2},
      {"cyan tint", processPatch(0, 50), 0, 1},
      {"spot tint", spotPatch("Orange", 40), 0, 1},
      {"black solid", processPatch(3), 0, 0},
      {"spot solid", spotPatch("Orange"), 0, 0},
      {"bare black tint, nothing measured", gradedPatch(Types::Black, Results::None, 0, 50), 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One dashboard takes all the cases in turn, so each patch must also undo the pages the
    // previous one chose.
    dashboard.setPatch(c.patch, nullptr);
    EXPECT_EQ(dashboard.theDeltaPanel()->currentIndex(), c.deltaPage);
    EXPECT_EQ(dashboard.PagePanel1()->currentIndex(), c.tonePage);
    EXPECT_TRUE(dashboard.buttonCopyResult()->isVisible());
    EXPECT_TRUE(dashboard.ToleranceLabel()->text().startsWith("Tolerance: "));
  }
  // Clearing the patch must reset the pages, the button, the name, the scale and the rows, since
  // the last case left them filled.
  dashboard.setPatch(nullptr, nullptr);
  EXPECT_EQ(dashboard.theDeltaPanel()->currentIndex(), 0);
  EXPECT_EQ(dashboard.PagePanel1()->currentIndex(), 0);
  EXPECT_FALSE(dashboard.buttonCopyResult()->isVisible());
  EXPECT_EQ(dashboard.ToleranceLabel()->text(), "No selection");
  EXPECT_TRUE(dashboard.ReferenceName.isEmpty());
  EXPECT_FALSE(dashboard.lGraph()->Reference);
  EXPECT_EQ(deltaRows(dashboard), QStringList({"Device: N/A", "Aperture: N/A", "Cal. status: N/A"}));
}

TEST_F(DashboardTest, MeasuredPatchFillsTheLabPanelsAndTheLScale) {
  auto patch = spotPatch("Orange");
  patch->setSampleValue(orange());
  dashboard.setPatch(patch, nullptr);
  EXPECT_EQ(dashboard.ReferenceName, patch->Title);
  EXPECT_TRUE(dashboard.LabReference()->hasSample);
  EXPECT_TRUE(dashboard.labDelta()->hasSample);
  EXPECT_TRUE(dashboard.lGraph()->Reference);
  EXPECT_TRUE(dashboard.lGraph()->Sample);

  // Without a sample the delta is cleared and the scale keeps the reference mark only.
  dashboard.setPatch(spotPatch("Orange"), nullptr);
  EXPECT_FALSE(dashboard.labDelta()->hasSample);
  EXPECT_TRUE(dashboard.lGraph()->Reference);
  EXPECT_FALSE(dashboard.lGraph()->Sample);
}

// The patch is set while no window exists yet, so showing the dashboard must not reset the panels
// to their opening state.
TEST_F(DashboardTest, PatchShownBeforeTheDashboardOpensIsKept) {
  ColorMeasurementDashboard early;
  auto patch = spotPatch("Orange");
  patch->setSampleValue(orange());
  early.setPatch(patch, nullptr);
  early.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&early));
  EXPECT_TRUE(early.LabReference()->hasSample);
  EXPECT_TRUE(early.labDelta()->hasSample);
}

TEST_F(DashboardTest, GreyPageLeavesTheLabDeltaOfTheLastOtherPatch) {
  auto spot = spotPatch("Orange");
  spot->setSampleValue(orange());
  dashboard.setPatch(spot, nullptr);
  dashboard.setPatch(grayPatch(50, 40, 40), nullptr);
  EXPECT_EQ(dashboard.theDeltaPanel()->currentIndex(), 1);
  // The grey path switches the page without clearing labDelta, which keeps the values of the spot
  // patch. A spot patch without a sample does clear it, so hasSample alone does not tell which
  // patch is on show.
  EXPECT_TRUE(dashboard.labDelta()->hasSample);
}

TEST_F(DashboardTest, ConditionRowsDescribeAndCompareTheReadings) {
  using A = T7NCM::apertures;
  using S = VEXO::CalibrationStatus;
  struct Case {
    const char* what;
    std::shared_ptr<cmSpectral> reference, sample;
    QStringList referenceRows, deltaRows;
  };
  // Device names are compared without regard to case or outer blanks, so " EXACT 2 " matches
  // "eXact 2". Two recorded apertures give Same or Mismatch, while one that is not recorded gives
  // Caution even if both are missing. Calibration is OK when both readings are Plus, and Caution
  // in the other pairs here. Without a sample every delta row is N/A, but the reference rows stay
  // filled.
  const Case cases[] = {
      {"same instrument", reading("eXact 2", A::Small2mm, S::Plus), reading("eXact 2", A::Small2mm, S::Plus),
       {"Device: eXact 2", "Aperture: " + T7NCM::ApertureToString(A::Small2mm), "Calibrated: Yes"},
       {"Device: Same", "Aperture: Same", "Cal. status: OK"}},
      {"names differing in case and blanks", reading("eXact 2", A::Small2mm, S::Unknown),
       reading(" EXACT 2 ", A::Large5mm, S::Plus),
       {"Device: eXact 2", "Aperture: " + T7NCM::ApertureToString(A::Small2mm), "Calibrated: No"},
       {"Device: Same", "Aperture: Mismatch", "Cal. status: Caution"}},
      {"no instrument data", reading("", A::NotRecorded, S::Unknown), reading("Other", A::NotRecorded, S::Minus),
       {"Device: ", "Aperture: Unknown", "Calibrated: No"},
       {"Device: Mismatch", "Aperture: Caution", "Cal. status: Caution"}},
      {"one aperture unrecorded", reading("a", A::Small2mm, S::Plus), reading("a", A::NotRecorded, S::Plus),
       {"Device: a", "Aperture: " + T7NCM::ApertureToString(A::Small2mm), "Calibrated: Yes"},
       {"Device: Same", "Aperture: Caution", "Cal. status: OK"}},
      {"no sample", reading("a", A::Small2mm, S::Plus), nullptr,
       {"Device: a", "Aperture: " + T7NCM::ApertureToString(A::Small2mm), "Calibrated: Yes"},
       {"Device: N/A", "Aperture: N/A", "Cal. status: N/A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto patch = spotPatch("Orange");
    patch->setReferenceValue(c.reference);
    patch->setSampleValue(c.sample);
    dashboard.setPatch(patch, nullptr);
    EXPECT_EQ(referenceRows(dashboard), c.referenceRows);
    EXPECT_EQ(deltaRows(dashboard), c.deltaRows);
    if (!c.sample) {
      EXPECT_EQ(sampleRows(dashboard), QStringList({"Device: N/A", "Aperture: N/A", "Calibrated: N/A"}));
    }
  }
}

TEST_F(DashboardTest, ClickOnATileAsksForItsLargerView) {
  // The spies must exist before the first click, as a QSignalSpy records only what is emitted
  // after its construction.
  QSignalSpy density(&dashboard, &ColorMeasurementDashboard::ShowDensityDeltaE);
  QSignalSpy numbers(&dashboard, &ColorMeasurementDashboard::ShowNumbers);
  QSignalSpy spectral(&dashboard, &ColorMeasurementDashboard::showSpectralCurve);
  QSignalSpy lch(&dashboard, &ColorMeasurementDashboard::showLCHGraph);
  struct Case {
    QWidget* control;
    QSignalSpy* spy;
  };
  const Case cases[] = {
      {dashboard.ResultOval(), &density},     {dashboard.prediction(), &density},
      {dashboard.StandardOval(), &numbers},   {dashboard.LabSample(), &numbers},
      {dashboard.labDelta(), &numbers},       {dashboard.spectralOval(), &spectral},
      {dashboard.specCurve(), &spectral},     {dashboard.GraphBackground(), &lch},
      {dashboard.abGraph(), &lch},            {dashboard.lGraph(), &lch},
  };
  for (const Case& c : cases) {
    // Several controls share a spy, so each click is measured against the count just before it. A
    // click handled twice would give before + 2 and fail.
    const int before = c.spy->count();
    QTest::mouseClick(c.control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(c.spy->count(), before + 1) << c.control->metaObject()->className();
  }
  // Ten clicks must give ten signals over all four spies. The check in the loop watches one spy at
  // a time and would miss a click that also raised another signal.
  EXPECT_EQ(density.count() + numbers.count() + spectral.count() + lch.count(), 10);
}

TEST_F(DashboardTest, WarningFollowsTheToleranceSetOfThePatch) {
  auto patch = spotPatch("Orange");
  // The patch gets its own tolerance set, whose spot tolerance is 1.5 above the current one. That
  // difference is what brings up the warning.
  giveTolerances(patch, differingTolerances());
  dashboard.setPatch(patch, nullptr);
  EXPECT_TRUE(dashboard.tolWarningText()->isVisible());
  EXPECT_TRUE(cautionPainted());
  EXPECT_FALSE(dashboard.cautionIcon.isNull());
  // The copy shares its data with the original and so has the same cacheKey(). cautionPainted()
  // has already grabbed the canvas, so the icon exists by now.
  const QImage icon = dashboard.cautionIcon;

  dashboard.setPatch(spotPatch("Orange"), nullptr);
  EXPECT_FALSE(dashboard.tolWarningText()->isVisible());
  EXPECT_FALSE(cautionPainted());

  dashboard.setPatch(patch, nullptr);
  // A new size calls for a new paint, which must reuse the icon. Rebuilding the image would give
  // it another cacheKey().
  dashboard.ToleranceCaution()->resize(36, 36);
  EXPECT_TRUE(cautionPainted());
  EXPECT_EQ(dashboard.cautionIcon.cacheKey(), icon.cacheKey());  // made once
  dashboard.setPatch(nullptr, nullptr);
  EXPECT_FALSE(dashboard.tolWarningText()->isVisible());
}

TEST_F(DashboardTest, WarningOpensThePopoverOnlyWhenPermitted) {
  auto patch = spotPatch("Orange");
  giveTolerances(patch, differingTolerances());
  dashboard.setPatch(patch, nullptr);
  struct Case {
    const char* what;
    bool blocked;
    std::function<bool()> canUpdate;
    bool opens;
  };
  // The popover needs all three: a getCanUpdate that is set, that returns true, and BlockEdit off.
  // Calling an empty std::function throws, so the first case also shows that the dashboard checks
  // for one before calling it.
  const Case cases[] = {
      {"no permission asked", false, {}, false},
      {"not permitted", false, [] { return false; }, false},
      {"blocked", true, [] { return true; }, false},
      {"permitted", false, [] { return true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dashboard.BlockEdit = c.blocked;
    dashboard.getCanUpdate = c.canUpdate;
    for (QWidget* target : std::initializer_list<QWidget*>{dashboard.tolWarningText(), dashboard.ToleranceCaution()}) {
      QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, 4));
      EXPECT_EQ(popover() != nullptr, c.opens);
      // popover() searches the dashboard's children, so one left open here would be found again at
      // the next click and count as newly opened.
      closePopovers();
    }
  }
}

TEST_F(DashboardTest, UpdateInThePopoverRaisesOneRequestAndDismissingNone) {
  QSignalSpy requests(&dashboard, &ColorMeasurementDashboard::UpdateToleranceRequested);
  dashboard.getCanUpdate = [] { return true; };
  dashboard.doPopToleranceChanger();
  ASSERT_NE(popover(), nullptr);
  // Deleting the popover stands for dismissing it, and must not raise a request.
  closePopovers();
  EXPECT_EQ(requests.count(), 0);

  dashboard.doPopToleranceChanger();
  ToleranceUpdateDialogue* shown = popover();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->parentControl, &dashboard);
  QTest::mouseClick(shown->SimpleButton2, Qt::LeftButton);
  // The spy has counted since before the first popover, so 1 covers both: none from the dismissed
  // one and one from the button.
  EXPECT_EQ(requests.count(), 1);
}

TEST_F(DashboardTest, JobDetailsReadBackTrimmed) {
  dashboard.setJobName("  Job 7  ");
  // The field keeps the text exactly as set; the trimming happens in getJobName() when it is read.
  EXPECT_EQ(dashboard.JobName()->getText(), "  Job 7  ");
  EXPECT_EQ(dashboard.getJobName(), "Job 7");
  dashboard.setComment(" \t\n ");
  EXPECT_EQ(dashboard.getComment(), "");
  // A pair whose name is blank is dropped on reading back. A repeated name and an empty value are
  // both kept, in their order.
  dashboard.setMetadata({{"Press", "4"}, {" ", "lost"}, {"Press", ""}});
  EXPECT_EQ(dashboard.getMetadata(), QList<MetadataPair>({{"Press", "4"}, {"Press", ""}}));
  dashboard.clearMetadata();
  EXPECT_TRUE(dashboard.getMetadata().isEmpty());
}

TEST_F(DashboardTest, AddEnablesRemoveAndDecliningRemovesNothing) {
  QTest::mouseClick(dashboard.addButton(), Qt::LeftButton);
  QTest::mouseClick(dashboard.addButton(), Qt::LeftButton);
  EXPECT_EQ(dashboard.getMetadata().size(), 2);
  EXPECT_TRUE(dashboard.deleteButton()->isEnabled());
  // The answerer stands in for the confirmation: false declines and both rows stay, true lets one
  // go.
  ModalQuestions::setAnswerer([](const ModalQuestions::Question&) { return QVariant(false); });
  QTest::mouseClick(dashboard.deleteButton(), Qt::LeftButton);
  EXPECT_EQ(dashboard.getMetadata().size(), 2);
  ModalQuestions::setAnswerer([](const ModalQuestions::Question&) { return QVariant(true); });
  QTest::mouseClick(dashboard.deleteButton(), Qt::LeftButton);
  ModalQuestions::setAnswerer({});
  EXPECT_EQ(dashboard.getMetadata().size(), 1) << "only the selected field goes";
  // Which row is selected after the removal is left open; the test asks only that the button
  // agrees with the selection.
  EXPECT_EQ(dashboard.deleteButton()->isEnabled(), dashboard.MetadataList()->SelectedRowCount() > 0);
}

TEST_F(DashboardTest, ReadOnlyShowsTheJobWithoutEditingIt) {
  ColorMeasurementDashboard readOnly;
  ColorMeasurementDashboard& editable = dashboard;
  // Set before show(), so the dashboard opens with editing already blocked.
  readOnly.isReadOnly = [] { return true; };
  readOnly.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&readOnly));
  EXPECT_TRUE(readOnly.BlockEdit);
  EXPECT_FALSE(editable.BlockEdit);
  EXPECT_FALSE(readOnly.addButton()->isVisible());
  EXPECT_FALSE(readOnly.deleteButton()->isVisible());
  // With the two buttons hidden, the list is 60 pixels taller than on the editable board.
  EXPECT_EQ(readOnly.MetadataList()->height(), editable.MetadataList()->height() + 20 + 40);
  EXPECT_TRUE(readOnly.JobName()->Readonly());
  EXPECT_TRUE(readOnly.comments()->Readonly());
  EXPECT_FALSE(editable.comments()->Readonly());
  readOnly.setMetadata({{"Press", "4"}});
  // AddField() is called directly, past the hidden button, and must still add nothing.
  // setMetadata() above works all the same, since read-only blocks editing and not the display.
  readOnly.MetadataList()->AddField();
  EXPECT_EQ(readOnly.getMetadata(), QList<MetadataPair>({{"Press", "4"}}));
  // A selected row enables the remove button on the editable board. The same selection on the
  // read-only one must not.
  for (auto* d : {&readOnly, &editable}) {
    d->setMetadata({{"Press", "4"}});
    d->MetadataList()->Table->selectRow(0);
  }
  EXPECT_FALSE(readOnly.deleteButton()->isEnabled());
  EXPECT_TRUE(editable.deleteButton()->isEnabled());
}

TEST(ResultPictureTest, FramesThePanelsSideBySideUnderTheTitle) {
  QList<QImage> panels;
  for (const QColor& colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
    panels << QImage(160, 265, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so each panel is filled before it is used.
    panels.last().fill(colour);
  }
  const QImage picture = ReportingExtras::GetResultImage(panels, "  ", "Tolerance: x");
  // The width is a margin of 20, three panels of 160 with gaps of 10 between them, and 20 again:
  // 20 + 480 + 20 + 20 = 540.
  ASSERT_EQ(picture.size(), QSize(540, 361));
  // Each panel starts 170 after the last, 160 plus the gap. Testing x and x - 1 pins the left edge
  // to the pixel: colour at 190, white at 189.
  for (const auto& [x, colour] : {std::pair{20, Qt::red}, {190, Qt::green}, {360, Qt::blue}}) {
    EXPECT_EQ(picture.pixelColor(x, 66), QColor(colour)) << x;
    EXPECT_EQ(picture.pixelColor(x - 1, 66), QColor(Qt::white)) << x;
  }
  EXPECT_EQ(picture.pixelColor(270, 340), QColor(Qt::white));  // the margin under the panels
  // One null panel voids the whole picture rather than leaving a hole in it, and so does an empty
  // list.
  EXPECT_TRUE(ReportingExtras::GetResultImage({panels[0], QImage(), panels[2]}, "A", "").isNull());
  EXPECT_TRUE(ReportingExtras::GetResultImage({}, "A", "").isNull());
}

TEST_F(DashboardTest, CopyPutsTheResultOnTheClipboard) {
  QStringList messages;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& q) {
    messages << q.text;
    return QVariant(0);
  });
  auto patch = spotPatch("Orange");
  patch->setSampleValue(orange());
  dashboard.resize(1000, 628);  // the panels at their design width of 160
  dashboard.setPatch(patch, nullptr);
  // Emptied first, so that an image already on the clipboard cannot satisfy the size check.
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(dashboard.buttonCopyResult(), Qt::LeftButton);
  // The answerer holds a reference to the local messages, so it has to be removed before the test
  // returns.
  ModalQuestions::setAnswerer({});
  EXPECT_EQ(messages, QStringList({"Copied"}));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(540, 361));
}

}  // namespace
