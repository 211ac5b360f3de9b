// The colour-bar list: its events, strip rows, edits and measurements, and its painted rows.
#include <QLocale>
#include <QPainter>
#include <QTest>

#include "colour/DensityDE.h"
#include "colour/T7NCMGrading.h"
#include "colour_views/ColorBar.h"
#include "instruments/VexoGA4Analytics.h"
#include "model/StripReference.h"
#include "platform/GA4.h"
#include "support/GraphsTestSupport.h"

namespace {

// Turns the list's three signals into one log of texts, so a test can check their order across
// signals as well as their number. "Strip 1/3" means strip row index 1, counted from zero, out of
// three.
class ColorBarTest : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    QObject::connect(&list, &ColorBar::ShowPatch, [this](const Patch& patch) {
      events << QStringLiteral("ShowPatch %1").arg(patch ? patch->Title : QStringLiteral("none"));
    });
    QObject::connect(&list, &ColorBar::StripReferenceUpdated, [this](const std::shared_ptr<StripReference>& strip) {
      events << (strip ? QStringLiteral("Strip %1/%2").arg(strip->SelectedRowIndex).arg(strip->RowCount)
                       : QStringLiteral("Strip none"));
    });
    QObject::connect(&list, &ColorBar::PatchDoubleClicked,
                     [this](const Patch& patch) { events << QStringLiteral("DoubleClicked ") + patch->Title; });
    list.resize(420, 300);
  }
  void TearDown() override {
    // Some tests change the process-wide default locale, which would otherwise alter number texts
    // in whatever runs next.
    QLocale::setDefault(QLocale::c());
    GraphsTest::TearDown();
  }

  // A bar of spot patches named P0, P1, ... in the given number of strip rows.
  static std::shared_ptr<PatchSet> bar(int count, qint64 rows = 1) {
    // Each patch gets a title, seen in the event log, and a separate key, by which
    // `setSelectedPatch` finds it. The row count is set as given, even zero, which one test needs.
    auto set = std::make_shared<PatchSet>();
    for (int i = 0; i < count; ++i) {
      auto patch = spotPatch(QStringLiteral("Spot %1").arg(i));
      patch->Title = QStringLiteral("P%1").arg(i);
      patch->setGeneralized(QStringLiteral("Key %1").arg(i));
      set->addPatch(patch, false);
    }
    set->Rows = rows;
    return set;
  }
  // Hands over the log and empties it, so each expectation covers only what happened since the
  // last call.
  QStringList takeEvents() { return std::exchange(events, {}); }

  // One row painted into a picture of the list's width and default row height.
  QImage paint(int row) {
    // The picture starts transparent, so a pixel the row leaves unpainted cannot pass for white.
    // Any row number may be asked for, also one past the end or negative, which gives the
    // placeholder.
    QImage picture(list.viewport()->width(), list.DefaultRowHeight(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    lastPainted = list.paintRow(painter, picture.size(), row);
    return picture;
  }

  ColorBar list;
  QStringList events;
  bool lastPainted = false;
};

TEST_F(ColorBarTest, SettingASetShowsItsFirstPatchTwiceAndAnnouncesItsStripOnce) {
  list.setPatchSet(bar(3));
  // The first patch is told before and after the strip, so a listener must bear hearing of the
  // same patch twice.
  EXPECT_EQ(takeEvents(), QStringList({"ShowPatch P0", "Strip 0/1", "ShowPatch P0"}));
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.SelectedRowIndex(), 0);

  // An empty set forgets the strip without telling; no set at all tells that there is none.
  list.setPatchSet(std::make_shared<PatchSet>());
  EXPECT_EQ(takeEvents(), QStringList({"ShowPatch none"}));
  EXPECT_EQ(list.GetStripReference(), nullptr);
  list.setPatchSet(nullptr);
  EXPECT_EQ(takeEvents(), QStringList({"Strip none"}));
  // With no set there is no overall verdict, neither pass nor fail.
  EXPECT_EQ(list.GetOverallStatus(), T7NCM::DEResults::None);
  // Asked for its set, the emptied list makes a new one and keeps it.
  const auto set = list.GetPatchSet();
  ASSERT_TRUE(set);
  EXPECT_EQ(list.GetPatchSet(), set);
}

TEST_F(ColorBarTest, StripReferenceCountsOnlyStripRowsThatHoldPatches) {
  struct Case {
    int patches;
    qint64 rows;
    int selected;  // -1: nothing selected
    qint64 perRow, rowCount, selectedRow, start, count;
  };
  // Patches per row are rounded up: 10 in 3 rows gives 4. Patch 9 is then in strip row 9 / 4 = 2,
  // which starts at 8 and holds the 2 left over. With 5 patches in 4 rows there are 2 a row, so
  // only 3 rows hold any. Without a selection the first strip row counts.
  const Case cases[] = {
      {10, 3, 9, 4, 3, 2, 8, 2}, {10, 3, 5, 4, 3, 1, 4, 4}, {10, 1, 9, 10, 1, 0, 0, 10},
      {5, 4, 4, 2, 3, 2, 4, 1},  {5, 4, 1, 2, 3, 0, 0, 2},  {10, 3, -1, 4, 3, 0, 0, 4},
      {1, 1, -1, 1, 1, 0, 0, 1}, {3, 0, 2, 3, 1, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.patches << " patches in " << c.rows << " rows, row " << c.selected);
    const auto set = bar(c.patches, c.rows);
    list.setPatchSet(set);
    list.setSelectedRowIndex(c.selected);
    // Works the strip out afresh from the present rows and selection, so the result does not hang
    // on whether the selection call changed anything.
    list.StripDefinitionChanged();
    const auto strip = list.GetStripReference();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->PatchesPerRow, c.perRow);
    EXPECT_EQ(strip->RowCount, c.rowCount);
    EXPECT_EQ(strip->SelectedRowIndex, c.selectedRow);
    EXPECT_EQ(strip->SelectedRowStartingIndex, c.start);
    EXPECT_EQ(strip->SelectedRowPatchCount, c.count);
    // The case with zero rows is treated as one, and the set itself is corrected, not just the
    // strip computed from it.
    EXPECT_GE(set->Rows, 1);
  }
}

TEST_F(ColorBarTest, StripReaderHearsOnlyOfAChangedStripRow) {
  // Ten patches in three rows make four a row, so patches 0 to 3 share a strip row and patch 4
  // opens the next.
  list.setPatchSet(bar(10, 3));
  takeEvents();
  list.setSelectedRowIndex(1);  // the same strip row
  list.setSelectedRowIndex(3);
  EXPECT_EQ(takeEvents(), QStringList({"ShowPatch P1", "ShowPatch P3"}));
  list.setSelectedRowIndex(4);
  EXPECT_EQ(takeEvents(), QStringList({"ShowPatch P4", "Strip 1/3"}));
  // An unknown key leaves the selection alone and raises no event, as the check below shows by
  // listing only patch 9.
  list.setSelectedPatch(QStringLiteral("nothing of that name"));
  // The key is matched without regard to case. Given a row, `getSelectedPatch` returns that row's
  // patch, whatever is selected.
  list.setSelectedPatch(list.getSelectedPatch(9)->generalized().toUpper());
  EXPECT_EQ(list.SelectedRowIndex(), 9);
  EXPECT_EQ(takeEvents(), QStringList({"ShowPatch P9", "Strip 2/3"}));
}

TEST_F(ColorBarTest, RowHeightFollowsTheModeGivenAtOpening) {
  int asked = 0;
  // Answers 7 the first time and 0 afterwards. The switch to small rows asks again, but the 0 does
  // not replace the mode already held, so the height drops from 94 to 40.
  list.GetMode = [&] { return ++asked == 1 ? 7 : 0; };
  showAndWait(list);
  EXPECT_EQ(list.mode, 7);
  EXPECT_EQ(list.DefaultRowHeight(), 94);
  list.setTinyRows(true);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(list.mode, 7);
  EXPECT_EQ(list.DefaultRowHeight(), 40);

  // Without the callback the mode stays 0, and small rows are 60 high instead of 40.
  ColorBar unasked;
  showAndWait(unasked);
  unasked.setTinyRows(true);
  EXPECT_EQ(unasked.mode, 0);
  EXPECT_EQ(unasked.DefaultRowHeight(), 60);
}

// A window may give the list another background while laying it out; the list opens on the
// theme's white all the same, which its rows' texts and placeholder are drawn for.
TEST_F(ColorBarTest, TheListOpensOnTheThemesWhiteWhateverTheLayoutGaveIt) {
  list.setPatchSet(bar(1));
  // Set before showing, because it is the opening that has to replace it.
  list.backgroundColor = T7NGUI::allBlack();
  showAndWait(list);
  for (const bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    // Row 4 lies past the single patch, so its corner shows the list's own background and no patch
    // colour.
    EXPECT_NEAR_RGB(pixelAt(paint(4), 0, 0), dark ? rgb(1, 1, 1) : rgb(254, 254, 254)) << (dark ? "dark" : "light");
  }
}

TEST_F(ColorBarTest, MeasurementGoesToTheSelectedPatchAndIsReported) {
  QList<std::pair<QString, GA4::Parameters>> sent;
  GA4::setEventRecorder([&](const QString& name, const GA4::Parameters& pairs) { sent.append({name, pairs}); });
  const auto set = bar(2);
  list.setPatchSet(set);
  list.setSelectedRowIndex(-1);
  // With no row selected the reading has nowhere to go: the call says so and nothing is reported.
  EXPECT_FALSE(list.ApplyMeasurement(orange()));
  EXPECT_TRUE(sent.isEmpty());

  // A spot colour's aim is a Lab value, so the reading becomes its sample.
  list.setSelectedRowIndex(1);
  takeEvents();
  const auto reading = orange();
  EXPECT_TRUE(list.ApplyMeasurement(reading));
  // The sample is the very object that was passed in, not a copy of it.
  EXPECT_EQ(set->Strip[1]->SampleValue(), reading);
  EXPECT_EQ(takeEvents(), QStringList({"ShowPatch P1"}));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].first, "measurement");
  QStringList keys;
  QVariantMap values;
  // The pairs are kept as a list because their order is checked; the map is only for looking up
  // single values.
  for (const auto& [key, value] : sent[0].second) {
    keys << key;
    values[key] = value;
  }
  // The full list in its order. A solid has no "tint_type", so that key must be missing here.
  EXPECT_EQ(keys, QStringList({"device_model", "aperture", "illuminant", "observer", "m_cond", "patch_type", "tint",
                               "density_status", "delta_e_formula", "tolerance_value", "qc_result",
                               "measurement_workflow", "engagement_time_msec"}));
  EXPECT_EQ(values["patch_type"].toString(), "spot");
  EXPECT_EQ(values["illuminant"].toString(), "D50");
  EXPECT_EQ(values["delta_e_formula"].toString(), "CIE2000");
  EXPECT_EQ(values["tolerance_value"], QVariant(QStringLiteral("3")));
  EXPECT_NE(values["qc_result"].toString(), "not_applicable");
  EXPECT_EQ(values["measurement_workflow"].toString(), "color_bar");
  EXPECT_EQ(values["engagement_time_msec"].toLongLong(), 100);

  // A recorded job stores nothing, yet the reading counts as applied and is reported.
  set->fixed = true;
  // The different reading is accepted by the return value and reported a second time, while the
  // sample stays the first one.
  EXPECT_TRUE(list.ApplyMeasurement(orange(0.5)));
  EXPECT_EQ(set->Strip[1]->SampleValue(), reading);
  EXPECT_EQ(sent.size(), 2);
}

// What a measured patch tells the collector, every value but the engagement time as text: the
// instrument of its sample Lab, its tint, how a tint other than of the substrate is computed, and
// its tolerance to a tenth, "na" where it has none.
TEST_F(ColorBarTest, AMeasuredPatchIsDescribedInTextAndAnUnmeasuredOneNotAtAll) {
  struct Case {
    const char* what;
    Types type;
    double tint;
    double spotTolerance;
    bool murrayDavies;
    const char* tintText;
    const char* tintType;  // nullptr: not sent
    const char* tolerance;
  };
  // The tolerance is rounded to a tenth, so 2.54 gives "2.5", and zero counts as none. The spot
  // tolerance does not reach the other kinds of patch, which send "na" although it is set to 3.
  // For a substrate tint the Murray-Davies setting is ignored.
  const Case cases[] = {
      {"a solid spot", Types::Spot, 100, 2.54, false, "100", nullptr, "2.5"},
      {"a spot of no tolerance", Types::Spot, 100, 0, false, "100", nullptr, "na"},
      {"a tone-value tint", Types::Primary, 50, 3, false, "50", "tone value", "na"},
      {"a Murray-Davies tint", Types::Primary, 12.5, 3, true, "12.5", "murray-davies", "na"},
      {"a substrate tint", Types::Substrate, 50, 3, true, "50", nullptr, "na"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerances in use are shared state, so each case sets both values anew instead of
    // relying on the one before.
    current()->ToleranceSpot = c.spotTolerance;
    current()->useMurrayDavies = c.murrayDavies;
    const auto patch = gradedPatch(c.type, Results::Pass, 1, c.tint);
    // The reference and the sample are both needed for a description. The instrument and the
    // aperture are read from the sample.
    patch->ProcessLab = lab(50, 10, 10);
    auto sample = lab(51, 10, 10);
    sample->DeviceName = QStringLiteral("Lab reader");
    sample->aperture = T7NCM::apertures::Small2mm;
    patch->simpleSample = sample;
    GA4::Parameters pairs;
    // An empty workflow name is left out altogether instead of being sent as empty text.
    VexoGA4Analytics::MeasurementToProperties(patch, {}, pairs);
    QVariantMap values;
    for (const auto& [key, value] : pairs) {
      values[key] = value;
      if (key != "engagement_time_msec") EXPECT_EQ(value.typeId(), QMetaType::QString) << key.toStdString();
    }
    EXPECT_EQ(values["device_model"].toString(), "Lab reader");
    EXPECT_EQ(values["aperture"].toString(), "2 mm");
    EXPECT_EQ(values["tint"].toString(), c.tintText);
    EXPECT_EQ(values.contains("tint_type"), c.tintType != nullptr);
    if (c.tintType) EXPECT_EQ(values["tint_type"].toString(), c.tintType);
    EXPECT_EQ(values["tolerance_value"].toString(), c.tolerance);
    EXPECT_EQ(values["qc_result"].toString(), "pass");
    EXPECT_FALSE(values.contains("measurement_workflow"));
  }

  // Not measured, or without a reference: nothing at all, not even the engagement time.
  const auto unmeasured = gradedPatch(Types::Spot, Results::None);
  unmeasured->ProcessLab = lab(50, 10, 10);
  const auto unreferenced = gradedPatch(Types::Spot, Results::None);
  unreferenced->simpleSample = lab(50, 10, 10);
  for (const Patch& patch : {unmeasured, unreferenced, Patch()}) {
    GA4::Parameters pairs;
    VexoGA4Analytics::MeasurementToProperties(patch, QStringLiteral("color bar"), pairs);
    EXPECT_TRUE(pairs.isEmpty());
  }
}

TEST_F(ColorBarTest, EditsKeepRowsAndSetInStep) {
  const auto set = bar(4);
  list.setPatchSet(set);
  takeEvents();
  // Neither call may touch the set or raise an event: -1 names no row for `Clear`, and 4 is one
  // past the last row for `Delete`.
  list.Clear(-1, false, false);
  list.Delete(4);
  EXPECT_TRUE(takeEvents().isEmpty());

  list.setSelectedRowIndex(1);
  list.Delete(1);
  EXPECT_EQ(set->count(), 3);
  EXPECT_EQ(list.RowCount(), 3);
  // After the selected row has gone, the selection moves to the row before it.
  EXPECT_EQ(list.getSelectedPatch()->Title, "P0");

  // Rows and set keep their order together.
  list.addPatch(spotPatch(QStringLiteral("Late")), true);
  EXPECT_EQ(list.GetPatchSet()->count(), 4);
  // Compares the patches themselves in order, so a set and rows of equal length but different
  // sequence would fail.
  EXPECT_EQ(list.GetAllPatches(), set->Strip);

  set->fixed = true;
  // Where -1 means everything to `Delete`, as the later call shows, a recorded job refuses that as
  // well as a single row.
  list.Delete(-1);
  list.Delete(0);
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(set->count(), 4);
  set->fixed = false;
  takeEvents();
  list.Delete(-1);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(set->count(), 0);
  // Emptying the list tells once that no patch is shown, and says nothing of the strip.
  EXPECT_EQ(takeEvents(), QStringList({"ShowPatch none"}));
}

TEST_F(ColorBarTest, DoublePressOnARecordedJobOnlyShowsThePatch) {
  const auto set = bar(2);
  list.setPatchSet(set);
  showAndWait(list);
  takeEvents();
  const QPoint firstRow = list.visualRect(list.model()->index(0, 0)).center();
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, firstRow);
  // Filtered, because the presses that make up a double click also show the patch and add events
  // of their own.
  EXPECT_EQ(takeEvents().filter("DoubleClicked"), QStringList({"DoubleClicked P0"}));
  set->fixed = true;
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, firstRow);
  const QStringList fixedEvents = takeEvents();
  EXPECT_TRUE(fixedEvents.filter("DoubleClicked").isEmpty());
  EXPECT_TRUE(fixedEvents.contains("ShowPatch P0"));

  // A press below the last row keeps the selection.
  list.setSelectedRowIndex(1);
  ASSERT_EQ(list.SelectedRowIndex(), 1);
  // Close to the bottom edge, below both rows, where there is no item under the pointer.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, list.viewport()->height() - 5));
  EXPECT_EQ(list.SelectedRowIndex(), 1) << takeEvents().join(", ").toStdString();
}

// --- Painting -------------------------------------------------------------------------------

TEST_F(ColorBarTest, RowShowsReferenceSampleAndResult) {
  // Mode 7 gives the tall rows of 94 pixels, which the sampled positions below depend on.
  list.GetMode = [] { return 7; };
  showAndWait(list);
  auto patch = spotAt(50, 60, 20);
  patch->Title = QStringLiteral("Red");
  // This sample is a Lab value without a spectrum, so the row grades it but has no sample colour
  // to fill with.
  measure(patch, lab(55, 20, -40), Results::Pass);
  auto set = std::make_shared<PatchSet>();
  set->addPatch(patch, false);
  list.setPatchSet(set);
  const QImage row = paint(0);
  EXPECT_TRUE(lastPainted);
  const int W = row.width();
  EXPECT_NEAR_RGB(pixelAt(row, 45, 70), patch->toRGB(ColorBarPatchDefinition::PatchValueTypes::Reference,
                                                      ColorBarPatchDefinition::RGBTypes::Display));
  // Without a sample spectrum the row is the theme's white, with its text in the theme's black.
  EXPECT_NEAR_RGB(pixelAt(row, W - 100, 4), rgb(254, 254, 254));
  // The right edge carries the colour of the result.
  EXPECT_NEAR_RGB(pixelAt(row, W - 5, 5), T7NGUI::themeColor(T7NGUI::ColorPass()));
  EXPECT_FALSE(extentOfColour(row, QRect(57, 5, 100, 25), rgb(1, 1, 1), 40).isEmpty());

  Appearance::setDarkModeOverride(true);
  const QImage dark = paint(0);
  EXPECT_NEAR_RGB(pixelAt(dark, W - 100, 4), rgb(1, 1, 1));
  EXPECT_FALSE(extentOfColour(dark, QRect(57, 5, 100, 25), rgb(255, 255, 255), 40).isEmpty());

  // A measured sample fills the row right of the swatch.
  Appearance::setDarkModeOverride(false);
  // Measured through the set with a full reading, the sample now colours the same spot that was
  // white before.
  set->setMeasurement(patch, orange());
  const QImage measured = paint(0);
  EXPECT_NEAR_RGB(pixelAt(measured, W - 100, 4),
                  patch->toRGB(ColorBarPatchDefinition::PatchValueTypes::Sample, ColorBarPatchDefinition::RGBTypes::Display));
}

TEST_F(ColorBarTest, StripRowsGetRoundCornersLabelsAndEndLines) {
  list.GetMode = [] { return 7; };
  showAndWait(list);
  // Ten patches in two rows make five a strip row, so rows 0 and 5 begin one and rows 4 and 9 end
  // one; row 3 lies between and gets none of the marks.
  list.setPatchSet(bar(10, 2));
  const QColor black = rgb(1, 1, 1);
  const QColor reference = list.getSelectedPatch(0)->toRGB(ColorBarPatchDefinition::PatchValueTypes::Reference,
                                                           ColorBarPatchDefinition::RGBTypes::Display);
  for (const int row : {0, 5}) {
    SCOPED_TRACE(row);
    const QImage picture = paint(row);
    EXPECT_NEAR_RGB(pixelAt(picture, 4, 2), rgb(254, 254, 254));                            // round corner
    EXPECT_FALSE(extentOfColour(picture, QRect(picture.width() - 60, 1, 58, 18), black, 10).isEmpty());  // label
  }
  for (const int row : {4, 9}) EXPECT_NEAR_RGB(pixelAt(paint(row), 200, 92), black);  // strip end
  const QImage middle = paint(3);
  // At nearly the same place where a first patch shows a cut corner, a middle one is filled with
  // its reference right into the corner.
  EXPECT_NEAR_RGB(pixelAt(middle, 5, 2), reference);
  EXPECT_NEAR_RGB(pixelAt(middle, 200, 90), rgb(254, 254, 254));
}

TEST_F(ColorBarTest, StripRowsAreNamedOnTheirFirstPatchInBothRowSizes) {
  list.GetMode = [] { return 7; };
  showAndWait(list);
  list.setPatchSet(bar(10, 3));  // 4 patches a strip row
  const struct {
    int row;
    const char* label;
  } cases[] = {{0, "Row 1"}, {3, ""}, {4, "Row 2"}, {8, "Row 3"}, {9, ""}};
  for (const auto& c : cases) EXPECT_EQ(list.stripRowLabel(c.row), c.label) << c.row;

  list.setTinyRows(true);
  // In small rows the name stands in a narrow strip at the top centre. Row 3 is checked in the
  // same area, so the dark pixels of row 4 can only be its label.
  const auto labelArea = [&](const QImage& row) { return QRect(row.width() / 2 - 25, 0, 50, 9); };
  const QImage named = paint(4), unnamed = paint(3);
  EXPECT_FALSE(extentOfColour(named, labelArea(named), rgb(1, 1, 1), 40).isEmpty());
  EXPECT_TRUE(extentOfColour(unnamed, labelArea(unnamed), rgb(1, 1, 1), 40).isEmpty());

  // A bar of one strip row gets no name, since there is nothing to tell it apart from.
  list.setPatchSet(bar(10, 1));
  EXPECT_EQ(list.stripRowLabel(0), "");
}

TEST_F(ColorBarTest, RowsPastTheEndShowTheKeptPlaceholder) {
  list.setPatchSet(bar(1));
  paint(3);
  EXPECT_TRUE(lastPainted);
  // The key identifies the picture's contents, so an equal key after painting another row shows
  // that the placeholder was reused and not drawn again.
  const qint64 kept = list.grayLines.picture().cacheKey();
  const QImage empty = paint(4);
  EXPECT_EQ(list.grayLines.picture().cacheKey(), kept);
  EXPECT_FALSE(extentOfColour(empty, QRect(10, 10, 40, 40), rgb(230, 230, 230), 2).isEmpty());
  EXPECT_NEAR_RGB(pixelAt(empty, 0, 0), rgb(254, 254, 254));  // the inset shows the list's background
  Appearance::setDarkModeOverride(true);
  const QImage dark = paint(-1);
  // The kept picture holds the theme's colours, so a change of theme has to make a new one. A
  // negative row shows the placeholder too.
  EXPECT_NE(list.grayLines.picture().cacheKey(), kept);
  EXPECT_FALSE(extentOfColour(dark, QRect(10, 10, 40, 40), rgb(20, 20, 20), 2).isEmpty());
}

TEST_F(ColorBarTest, CompactRowSplitsTheSwatchAndShowsTheResultSquare) {
  list.GetMode = [] { return 7; };
  showAndWait(list);
  list.setTinyRows(true);
  auto patch = spotAt(30, 0, -40);
  measure(patch, lab(31, 0, -40), Results::Fail);
  auto set = std::make_shared<PatchSet>();
  set->addPatch(patch, false);
  list.setPatchSet(set);
  const QImage row = paint(0);
  ASSERT_EQ(row.height(), 40);
  // The sampled point is at the lower left, in the half of the split swatch that holds the
  // reference.
  EXPECT_NEAR_RGB(pixelAt(row, 8, 30), patch->toRGB(ColorBarPatchDefinition::PatchValueTypes::Reference,
                                                    ColorBarPatchDefinition::RGBTypes::Display));
  EXPECT_NEAR_RGB(pixelAt(row, 50, 8), rgb(254, 254, 254));  // never measured as a spectrum
  EXPECT_NEAR_RGB(pixelAt(row, row.width() - 30, 10), T7NGUI::themeColor(T7NGUI::ColorFail()));
  // The result square is 36 wide with one pixel to its right; two pixels further left the row must
  // be its background again.
  EXPECT_NEAR_RGB(pixelAt(row, row.width() - 1 - 36 - 2, 20), rgb(254, 254, 254));
}

// --- Texts ----------------------------------------------------------------------------------

TEST_F(ColorBarTest, ResultTextsFollowThePatchKindAndLocale) {
  auto spot = spotAt(50, 60, 20);
  spot->computedDE = 1.234;
  current()->DeltaEType = T7NCM::DeltaETypes::CIE2000;
  auto black = gradedPatch(Types::Black, Results::Pass, 1.234);
  auto gray = gradedPatch(Types::Gray, Results::None);
  auto simulated = spotPatch(QStringLiteral("Light"), 40);
  // These patches share the spot's tolerances, so differences in the texts come from the kind of
  // patch and not from differing limits.
  for (const auto& patch : {black, gray}) patch->LocalTolerances = spot->LocalTolerances;

  struct Case {
    const char* locale;
    Patch patch;
    const char* line;
    const char* value;
    bool prefixes;
  };
  // A spot gives its difference to two decimals, 1.23, a black solid to one, 1.2. The unmeasured
  // gray still shows its limit, with N/A for both parts and no value; the light tint of a spot
  // shows nothing.
  const Case cases[] = {
      {"en_US", spot, "CIE2000 ≤ 3.0: 1.23", "1.23", true},
      {"de_DE", spot, "CIE2000 ≤ 3,0: 1,23", "1,23", true},
      {"en_US", black, "CIE2000 ≤ 5.0: 1.2", "1.2", true},
      {"de_DE", gray, "w∆LCH ≤ 3,0, w∆L: N/A, w∆CH: N/A", "", false},
      {"en_US", simulated, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.line);
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    const ColorBar::ResultTexts texts = ColorBar::resultTexts(*c.patch);
    EXPECT_EQ(texts.differenceLine, QString::fromUtf8(c.line));
    EXPECT_EQ(texts.value, QString::fromLatin1(c.value));
    EXPECT_EQ(texts.prefixes, c.prefixes);
  }

  // A measured black tint: the dot area, with a decimal comma in German.
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  auto tint = gradedPatch(Types::Black, Results::None, 0, 50);
  tint->LocalTolerances = spot->LocalTolerances;
  tint->ComputedWL = 0.5;
  // Both tone figures are the same, so the expected 52,3% holds whichever of them the settings
  // choose.
  tint->SCTV = 52.34;
  tint->MD = 52.34;
  const ColorBar::ResultTexts tintTexts = ColorBar::resultTexts(*tint);
  EXPECT_EQ(tintTexts.differenceLine, "w∆L ≤ 3,0: 0,5");
  EXPECT_EQ(tintTexts.value, "52,3%");
}

TEST_F(ColorBarTest, CorrectionPictureAndHintFollowTheOptimalDensity) {
  auto patch = gradedPatch(Types::Spot, Results::Caution, 3);
  auto optimum = std::make_shared<DensityDE>();
  optimum->Channel = QStringLiteral("C");
  // The hint depends on how much is to be gained: from 3 to 1 is worth a correction, while the
  // 2.95 set further down is not. Its direction comes from comparing the two densities, 1.2
  // against 1.456.
  optimum->measuredDE = 3;
  optimum->OptimalDE = 1;
  optimum->measuredDensity = 1.2;
  optimum->OptimalDensity = 1.456;
  optimum->optimalResult = Results::Pass;
  patch->optimal = optimum;
  list.setDefaultRowHeight(94);
  QImage picture(400, 94, QImage::Format_ARGB32_Premultiplied);
  // `drawCorrection` paints and returns the hint in one call, so it needs a working painter even
  // where only the text is checked.
  QPainter painter(&picture);

  // Pictures are compared by their keys, which are equal only for the same picture. The arrow is
  // the first of its set, for the Pass that the optimum would reach.
  EXPECT_EQ(ColorBar::GetCorrectionIcon(patch).cacheKey(), T7NCM::UpArrowsLight().at(0).cacheKey());
  EXPECT_EQ(list.drawCorrection(painter, 348, 50, patch), "Increase C den to 1.46");
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  // Below the measured 1.2, so the same patch now asks for less ink; the two decimals are kept,
  // giving "0,50".
  optimum->OptimalDensity = 0.5;
  EXPECT_EQ(list.drawCorrection(painter, 348, 50, patch), "Reduce C den to 0,50");
  EXPECT_EQ(ColorBar::GetCorrectionIcon(patch).cacheKey(), T7NCM::DownArrowsLight().at(0).cacheKey());

  // No density change helps: the picture of the patch's own grade, and no hint.
  optimum->OptimalDE = 2.95;
  EXPECT_EQ(list.drawCorrection(painter, 348, 50, patch), "");
  // The second picture of the set stands for the patch's own Caution, not for the result at the
  // optimum.
  EXPECT_EQ(ColorBar::GetCorrectionIcon(patch).cacheKey(), T7NCM::NoChangeLight().at(1).cacheKey());
  patch->Result = Results::None;
  // A patch without a result has no grade to choose a picture by, so the picture is null and
  // callers must expect that.
  EXPECT_TRUE(ColorBar::GetCorrectionIcon(patch).isNull());
  patch->PatchType = Types::Substrate;
  EXPECT_EQ(list.drawCorrection(painter, 348, 50, patch), "");
}

}  // namespace
