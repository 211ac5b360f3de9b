#include <QHeaderView>
#include <QStyle>

#include "support/GraphsTestSupport.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/ElidingHeader.h"
#include "controls/PagePanel.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/PredictionGraph.h"
#include "model/PatchSet.h"

namespace {

// Paper, a black solid and black tints stored out of tint order, the 50 % one unmeasured.
class DensityDeltaEWidgetTest : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    const Patch substrate = substratePatch();
    bar.addPatch(substrate, false);
    for (double tint : {100.0, 75.0, 50.0, 25.0}) {
      tints[int(tint)] = processPatch(3, tint);
      bar.addPatch(tints[int(tint)], false);
    }
    bar.setMeasurement(substrate, paper());
    for (int tint : {100, 75, 25}) bar.setMeasurement(tints[tint], ink(3, tint / 100.0));
    tints[100]->ComputedWL = 1.26;
    tints[25]->ComputedWL = -254.99;
    tints[75]->ComputedWL = -255;
  }
  static QStringList row(const DensityDeltaEWidget& widget, int row) {
    QStringList cells;
    for (int column = 0; column < widget.thePoints->columnCount(); ++column)
      cells << widget.thePoints->item(row, column)->text();
    return cells;
  }
  static QStringList headings(const DensityDeltaEWidget& widget) {
    QStringList texts;
    for (int column = 0; column < widget.thePoints->columnCount(); ++column)
      texts << widget.thePoints->horizontalHeaderItem(column)->text();
    return texts;
  }

  PatchSet bar;
  QMap<int, Patch> tints;
};

TEST_F(DensityDeltaEWidgetTest, BlackTintListsEachPointWithItsOwnTintsWeightedLightness) {
  DensityDeltaEWidget widget;
  tints[25]->getTolerances()->useMurrayDavies = false;
  widget.setPatch(tints[25], &bar);
  EXPECT_EQ(widget.PagePanel1->currentIndex(), 1);
  EXPECT_EQ(headings(widget), (QStringList{"Input", "Tone Value", "w∆L"}));
  ASSERT_EQ(widget.thePoints->rowCount(), 4);  // paper, 25 %, 75 %, solid: the 50 % tint has no tone value
  EXPECT_EQ(row(widget, 0).first(), "0.0");
  EXPECT_EQ(row(widget, 0).last(), "N/A");
  EXPECT_EQ(row(widget, 1).first(), "25.0");
  EXPECT_EQ(row(widget, 1).last(), "-255.0");  // rounded after the test
  EXPECT_EQ(row(widget, 2).last(), "N/A");
  EXPECT_EQ(row(widget, 3).last(), "1.3");

  // A solid goes to the prediction graph and the list drops to two columns.
  widget.setPatch(tints[100], &bar);
  EXPECT_EQ(widget.PagePanel1->currentIndex(), 0);
  EXPECT_EQ(widget.dew->patch, tints[100]);
  EXPECT_EQ(widget.thePoints->columnCount(), 2);
  widget.setPatch(nullptr, &bar);
  EXPECT_EQ(widget.PagePanel1->currentIndex(), 0);
  EXPECT_EQ(widget.dew->patch, nullptr);
}

// At the design width the list is 170 wide: "-255.0" is wider than the w∆L column and "Tone
// Value" than its heading. Each cell keeps to its rectangle, its value set smaller where it must be.
TEST_F(DensityDeltaEWidgetTest, AtItsDesignWidthTheListDrawsEachCellInsideItsRectangle) {
  DensityDeltaEWidget widget;
  tints[25]->getTolerances()->useMurrayDavies = false;
  widget.setPatch(tints[25], &bar);
  showAndWait(widget);
  QTableWidget* list = widget.thePoints;
  ASSERT_EQ(list->width(), 170);
  ASSERT_EQ(row(widget, 1).last(), "-255.0");
  // The columns share the list's inside, whatever size it had when the columns were set.
  EXPECT_NEAR(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width(), 1);
  // Each heading is drawn whole, "Tone Value" in two lines under a header tall enough for them.
  QHeaderView* header = list->horizontalHeader();
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 0; c < list->columnCount(); ++c) {
    const QString drawn = ElidingHeader::fitted(list->horizontalHeaderItem(c)->text(), header->fontMetrics(),
                                                list->columnWidth(c) - 2 * margin);
    EXPECT_FALSE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
    if (drawn.contains(u'\n')) EXPECT_GE(header->height(), 2 * header->fontMetrics().lineSpacing());
  }
  const auto cellArea = [&](int r, int c) {
    const QRect cell = list->visualRect(list->model()->index(r, c));
    return QRect(list->viewport()->mapTo(&widget, cell.topLeft()), cell.size());
  };
  const QPoint empty = list->viewport()->mapTo(&widget, QPoint(10, list->viewport()->height() - 10));
  QList<QStringList> texts;
  for (int r = 0; r < list->rowCount(); ++r) texts << row(widget, r);
  // One column's texts at a time, so that any ink in the other columns' cells came from it.
  for (int column = 0; column < list->columnCount(); ++column) {
    for (int r = 0; r < list->rowCount(); ++r)
      for (int c = 0; c < list->columnCount(); ++c) list->item(r, c)->setText(c == column ? texts[r][c] : QString());
    const QImage picture = widget.grab().toImage();
    const QRgb background = picture.pixel(empty);
    for (int r = 0; r < list->rowCount(); ++r) {
      for (int c = 0; c < list->columnCount(); ++c) {
        if (c == column) continue;
        const QRect other = cellArea(r, c);
        int ink = 0;
        for (int y = other.top(); y <= other.bottom(); ++y)
          for (int x = other.left(); x <= other.right(); ++x) ink += picture.pixel(x, y) != background;
        EXPECT_EQ(ink, 0) << "column " << column << " reaches row " << r << ", column " << c;
      }
    }
  }
}

TEST_F(DensityDeltaEWidgetTest, PointerAndLayout) {
  DensityDeltaEWidget widget;
  for (const auto& [at, inside] : QList<std::pair<QPointF, bool>>{
           {{724, 566}, true}, {{0, 0}, true}, {{-1, 0}, false}, {{725, 0}, false}}) {
    widget.trackPointer(at);
    EXPECT_EQ(QPointF(widget.dew->lastX, widget.dew->lastY), inside ? at : QPointF(-1, -1)) << at.x();
  }
  showAndWait(widget);
  widget.resize(1000, 400);
  EXPECT_EQ(widget.DotGainCanvas1->size(), QSize(360, 360));
  EXPECT_EQ(widget.thePoints->geometry(), QRect(392, 20, 592, 360));
  widget.resize(724, 566);
  EXPECT_EQ(widget.DotGainCanvas1->size(), QSize(506, 506));
  EXPECT_EQ(widget.thePoints->geometry(), QRect(538, 20, 170, 506));
}

}  // namespace
