// An owner-drawn list's scroll bar, drawn in bands of rows, looks as a plain scroll bar of the
// program in both appearances: still, moved and pressed.
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include "controls/OwnerDrawnList.h"
#include "support/ScreenshotsFixture.h"

namespace {

// Puts a list of 500 blank rows and an ordinary vertical scroll bar into one window and compares
// grabs of the two bars pixel for pixel. The list's bar leads: each comparison first copies its
// size, range, page step and value to the ordinary bar. A mouse press is not among what is copied,
// so the test sends press and release to both.
class PlainRows : public OwnerDrawnList {
public:
  PlainRows(int rows, QWidget* parent) : OwnerDrawnList(parent) {
    setRows(new QStringListModel(QStringList(rows, QStringLiteral("row")), this));
  }
  bool paintRow(QPainter&, const QSize&, int) override { return true; }
};

using OwnerDrawnListTest = ScreenshotsFixture;

TEST_P(OwnerDrawnListTest, ItsScrollBarLooksAsAPlainOne) {
  auto window = host(420, 420);
  auto* list = new PlainRows(500, window.get());
  list->setGeometry(0, 0, 200, 410);
  auto* plain = new QScrollBar(Qt::Vertical, window.get());
  window->show();
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_GE(bar->height(), 300);
  const auto expectSame = [&](const char* what) {
    plain->setGeometry(QRect(QPoint(300, 0), bar->size()));
    plain->setRange(bar->minimum(), bar->maximum());
    plain->setPageStep(bar->pageStep());
    plain->setValue(bar->value());
    EXPECT_EQ(bar->grab().toImage(), plain->grab().toImage()) << what;
  };
  expectSame("at the top");
  bar->setValue(bar->maximum() / 2);
  expectSame("halfway");
  // At half its range the handle stands over the bar's middle, so this point hits it on both bars.
  // A press on the groove would page instead, and the slider would not be down.
  const QPoint handle(bar->width() / 2, bar->height() / 2);
  QTest::mousePress(bar, Qt::LeftButton, {}, handle);
  QTest::mousePress(plain, Qt::LeftButton, {}, handle);
  ASSERT_TRUE(bar->isSliderDown());
  expectSame("its handle pressed");
  QTest::mouseRelease(bar, Qt::LeftButton, {}, handle);
  QTest::mouseRelease(plain, Qt::LeftButton, {}, handle);
  save(*window, QStringLiteral("owner-drawn-list-scroll-bar"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, OwnerDrawnListTest, ::testing::Bool(), appearanceName);

}  // namespace
