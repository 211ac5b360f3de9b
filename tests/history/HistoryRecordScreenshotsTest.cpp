#include "HistoryControlFixture.h"
#include "colour_views/ColorBar.h"
#include "support/ScreenshotsFixture.h"

namespace {

using HistoryRecordScreenshotsTest = ScreenshotsOf<HistoryTest>;

// The record view with a measured job on show: paper, the four solids and a red overprint, the
// cyan selected, drawn on a window of the theme's background as the main window shows it.
class HistoryRecordPictures : public HistoryRecordScreenshotsTest {};

TEST_P(HistoryRecordPictures, RecordViewWithAJob) {
  auto job = std::make_shared<PatchSet>();
  job->Name = QStringLiteral("Spring catalogue, sheet 4");
  job->Notes = QStringLiteral("Second pull after the wash-up");
  job->setMetadata({{"Press", "Heidelberg 4"}, {"Paper", "Coated 115 g"}});
  const QList<Patch> patches{substratePatch(), processPatch(0), processPatch(1), processPatch(2), processPatch(3),
                             overprintPatch(0)};
  for (const Patch& patch : patches) job->addPatch(patch, false);
  for (int i = 0; i < 5; ++i) job->setMeasurement(patches[i], i == 0 ? paper() : ink(i - 1, 1.0));
  job->setMeasurement(patches[5], spectrum(inkBands(500, 1.1)));
  job->stamp = QDateTime(QDate(2026, 3, 12), QTime(14, 5));

  const auto window = host(1440, 801);
  history->setParent(window.get());
  history->move(0, 0);
  history->LoadJobsToHistory({job}, patches[1]->generalized());
  save(*window, QStringLiteral("history-record"));
  EXPECT_EQ(history->TheColorBar()->getSelectedPatch(), patches[1]);
  history->setParent(nullptr);  // the fixture owns the panel
}

// At a small screen's width, a patch whose name is longer than the title bar.
TEST_P(HistoryRecordPictures, RecordViewWithALongPatchNameOnASmallScreen) {
  auto job = std::make_shared<PatchSet>();
  job->Name = QStringLiteral("Spring catalogue, sheet 4");
  const QList<Patch> patches{substratePatch(), processPatch(0)};
  patches[1]->Title = QStringLiteral("Pantone 7621 C Reflex Blue Extra Gloss Varnish Second Pass Lot 4471");
  for (const Patch& patch : patches) job->addPatch(patch, false);
  job->setMeasurement(patches[0], paper());
  job->setMeasurement(patches[1], ink(0, 1.0));
  const auto window = host(1180, 700);
  history->setParent(window.get());
  history->move(0, 0);
  history->resize(window->size());
  history->LoadJobsToHistory({job}, patches[1]->generalized());
  save(*window, QStringLiteral("history-record-long-name"));
  history->setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Appearances, HistoryRecordPictures, ::testing::Bool(), appearanceName);

}  // namespace
