// The plain list box: rows of the height given, the theme's field colour under them and below the
// last row, a grid line under each row when asked, and readable rows, selected or not, in both
// appearances.
#include "controls/ListBox.h"
#include "support/ScreenshotsFixture.h"

namespace {

using ListBoxTest = ScreenshotsFixture;

TEST_P(ListBoxTest, RowsOfTheirHeightOnTheFieldColourWithGridLines) {
  auto window = host(320, 240);
  auto* list = new ListBox(window.get());
  list->setGeometry(10, 10, 300, 220);
  list->setDefaultRowHeight(45);
  list->setHorizontalGridLines(true);
  list->addItems({QStringLiteral("Press room"), QStringLiteral("Proof room"), QStringLiteral("Laboratory")});
  list->setCurrentRow(1);
  save(*window, QStringLiteral("listbox"));

  const QRect second = list->visualItemRect(list->item(1));
  EXPECT_EQ(second.height(), 45);
  EXPECT_EQ(second.top(), 45);
  const QImage rows = list->viewport()->grab().toImage();
  const QColor field = T7NGUI::themeColor(T7NGUI::SmartWhite());
  EXPECT_RGB(pixelAt(rows, 250, 20), field);
  EXPECT_RGB(pixelAt(rows, 250, 44), T7NGUI::themeColor(T7NGUI::smartGray()));
  // Below the last row: the field colour, no line.
  EXPECT_RGB(pixelAt(rows, 250, 180), field);

  list->setHorizontalGridLines(false);
  EXPECT_RGB(pixelAt(list->viewport()->grab().toImage(), 250, 44), field);
}

INSTANTIATE_TEST_SUITE_P(Appearances, ListBoxTest, ::testing::Bool(), appearanceName);

}  // namespace
