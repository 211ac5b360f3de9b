/*
 * Draws the history panel's search page and its empty result as pictures, once for each value of
 * the Bool parameter. Each test first fills the panel the fixture made, then saveHistory lends it
 * to a temporary window, saves the picture and takes the panel back before that window is
 * destroyed.
 */
#include <QComboBox>
#include <QTest>

#include "HistoryControlFixture.h"
#include "controls/CanvasButton.h"
#include "controls/OrvelTextField.h"
#include "support/ScreenshotsFixture.h"

namespace {

using HistoryScreenshotsTest = ScreenshotsOf<HistoryTest>;

// The panel drawn on a window of the theme's background, as the main window shows it.
class HistoryPictures : public HistoryScreenshotsTest {
 protected:
  void saveHistory(const QString& name) {
    const auto window = host(1440, 801);
    history->setParent(window.get());
    history->move(0, 0);
    // Qt hides a widget when its parent changes, so the panel must be shown again before the
    // picture is taken.
    history->show();
    save(*window, name);
    history->setParent(nullptr);  // the fixture owns the panel
  }
};

TEST_P(HistoryPictures, SearchPageWithTheDatePanel) {
  showSearchPage();
  history->theColors = {{"Reflex Blue", 1234}, {"Warm Red", 310}, {"Process Black", 97}, {"Pantone 072 C", 9}};
  history->showFilteredCOlors();
  history->PopulateCreatorFilter(false);
  history->filterName()->setText("Spring catalogue");
  history->filterColors()->setText("Reflex Blue,Warm Red");
  QTest::mouseClick(history->dateoption(5), Qt::LeftButton);
  saveHistory(QStringLiteral("history-search"));
}

TEST_P(HistoryPictures, EmptyResult) {
  history->LoadJobsToHistory({}, QString());
  saveHistory(QStringLiteral("history-empty"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, HistoryPictures, ::testing::Bool(), appearanceName);

}  // namespace
