#include "graphs/DensityDeltaEWidget.h"

#include <QHeaderView>
#include <cmath>
#include <numeric>
#include <QMouseEvent>

#include <QStyle>

#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/AlignedCellDelegate.h"
#include "controls/ElidingHeader.h"
#include "controls/KeyKeeping.h"
#include "controls/LockingLayout.h"
#include "controls/PagePanel.h"
#include "controls/ResultNumbers.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/PredictionGraph.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

QString oneDecimal(double value) { return ResultNumbers::oneDecimal(value); }

const QString kValueFace = QStringLiteral("Courier New Bold");
constexpr int kValueSize = 18;
constexpr int kSmallestValueSize = 9;
// Kept free beside a value, so that it does not touch its cell's edge.
constexpr double kValueGap = 4;

// The narrowest the column's heading may be drawn in the font: whole, or broken at a space into
// two lines as the header breaks it, with the header's margins and a pixel for rounding.
double headingWidth(const QTableWidget& table, int column, const QFont& font) {
  const QTableWidgetItem* heading = table.horizontalHeaderItem(column);
  if (!heading) return 0;
  const QFontMetricsF metrics(font);
  const QString text = heading->text();
  double narrowest = metrics.horizontalAdvance(text);
  for (int at = text.indexOf(u' '); at > 0; at = text.indexOf(u' ', at + 1))
    narrowest = std::min(narrowest, std::max(metrics.horizontalAdvance(text.left(at)),
                                             metrics.horizontalAdvance(text.mid(at + 1))));
  return narrowest + 2 * table.style()->pixelMetric(QStyle::PM_HeaderMargin) + 1;
}

// The width the column's widest value, or its heading, needs in the font.
double neededWidth(const QTableWidget& table, int column, const QFont& font) {
  const QFontMetricsF metrics(font);
  double widest = headingWidth(table, column, font);
  for (int row = 0; row < table.rowCount(); ++row)
    if (const QTableWidgetItem* item = table.item(row, column))
      widest = std::max(widest, metrics.horizontalAdvance(item->text()) + 2 * kValueGap);
  return widest;
}

bool valuesFit(const QTableWidget& table, const QFont& font) {
  for (int column = 0; column < table.columnCount(); ++column)
    if (neededWidth(table, column, font) > table.columnWidth(column)) return false;
  return true;
}

// A weighted lightness difference, or N/A for none.
QString weightedLightness(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!patch || patch->ComputedWL <= -255) return ResultNumbers::kNotAvailable;
  return oneDecimal(patch->ComputedWL);
}

}  // namespace

DensityDeltaEWidget::DensityDeltaEWidget(QWidget* parent) : QWidget(parent) {
  resize(724, 566);
  PagePanel1 = new PagePanel(this, 2, QRect(0, 0, 724, 566));
  LockingLayout::lock(PagePanel1, LockingLayout::LockAll);
  dew = new PredictionGraph(PagePanel1->page(0));
  dew->setGeometry(0, 0, 724, 566);
  dew->setMouseTracking(true);
  dew->installEventFilter(this);
  LockingLayout::lock(dew, LockingLayout::LockAll);
  DotGainCanvas1 = new DotGainCanvas(PagePanel1->page(1));
  DotGainCanvas1->setGeometry(20, 20, 460, 526);
  DotGainCanvas1->setIsBig(true);
  thePoints = new KeyKeeping<QTableWidget>(PagePanel1->page(1));
  thePoints->setHorizontalHeader(new ElidingHeader(Qt::Horizontal, thePoints));
  thePoints->setGeometry(492, 20, 217, 526);
  thePoints->setColumnCount(2);
  thePoints->setHorizontalHeaderLabels({"Input", "TV"});
  thePoints->setColumnWidth(0, 80);
  thePoints->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  thePoints->verticalHeader()->hide();
  thePoints->verticalHeader()->setDefaultSectionSize(32);
  thePoints->setShowGrid(false);
  thePoints->setSelectionMode(QAbstractItemView::SingleSelection);
  thePoints->setSelectionBehavior(QAbstractItemView::SelectRows);
  thePoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
  thePoints->setFont(Fonts::font(kValueFace, kValueSize));
  thePoints->setItemDelegate(new AlignedCellDelegate(thePoints));
  thePoints->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  thePoints->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  thePoints->setFrameShape(QFrame::Box);
  thePoints->viewport()->setAutoFillBackground(false);  // transparent over the page
  thePoints->viewport()->installEventFilter(this);
}

// The first column is 80 wide and the others share the rest, as designed, while every value fits
// its column at the design's size. Otherwise the size steps down until the values fit the list
// with columns as wide as each needs, the room left shared among them; at the smallest size the
// columns take what they need and the list scrolls sideways.
void DensityDeltaEWidget::shareColumns() {
  const int columns = thePoints->columnCount();
  const int inside = thePoints->viewport()->width();
  const int others = columns - 1;
  const int rest = std::max(0, inside - 80);
  thePoints->setColumnWidth(0, 80);
  for (int column = 1; column <= others; ++column) thePoints->setColumnWidth(column, rest / others);
  QFont font;
  QList<int> needs;
  int needed = 0;
  for (int size = kValueSize; size >= kSmallestValueSize; --size) {
    font = Fonts::font(kValueFace, size);
    if (valuesFit(*thePoints, font)) {
      if (thePoints->font() != font) thePoints->setFont(font);
      thePoints->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      return;
    }
    needs.clear();
    for (int column = 0; column < columns; ++column) needs << int(std::ceil(neededWidth(*thePoints, column, font)));
    needed = std::accumulate(needs.begin(), needs.end(), 0);
    if (needed <= inside) break;
  }
  if (thePoints->font() != font) thePoints->setFont(font);
  const int spare = std::max(0, inside - needed);
  for (int column = 0; column < columns; ++column)
    thePoints->setColumnWidth(column, needs[column] + spare / columns + (column == columns - 1 ? spare % columns : 0));
  thePoints->setHorizontalScrollBarPolicy(needed > inside ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void DensityDeltaEWidget::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches) {
  if (!patch || !patch->isTint()) {
    thePoints->setColumnCount(2);
    PagePanel1->setCurrentIndex(0);
    dew->setPatch(patch);
    return;
  }
  const bool black = patch->PatchType == ColorBarPatchDefinition::PatchTypes::Black;
  thePoints->setColumnCount(black ? 3 : 2);
  const auto tolerances = patch->getTolerances();
  QStringList headings{"Input", tolerances && tolerances->useMurrayDavies ? "Dot Area" : "Tone Value"};
  if (black) headings << "w∆L";
  thePoints->setHorizontalHeaderLabels(headings);
  shareColumns();
  thePoints->setRowCount(0);
  PagePanel1->setCurrentIndex(1);

  const QList<DotGainRenderer::Pair> points = DotGainCanvas1->setPatch(patch, patches);
  DotGainCanvas1->update();
  // Each inner point's w∆L is that of the black tint that made the point.
  const auto tints = black ? DotGainRenderer::knotTints(patch, patches) : QList<std::shared_ptr<ColorBarPatchDefinition>>{};
  const auto solid = black && patches && !patches->Blacks.isEmpty() ? patches->Blacks.first() : nullptr;
  for (int i = 0; i < points.size(); ++i) {
    thePoints->insertRow(i);
    QStringList cells{oneDecimal(points[i].x()), oneDecimal(points[i].y())};
    if (black) {
      const bool last = i == points.size() - 1;
      cells << (i == 0 ? ResultNumbers::kNotAvailable
                : last ? weightedLightness(solid)
                       : weightedLightness(i - 1 < tints.size() ? tints[i - 1] : nullptr));
    }
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      item->setData(CellRoles::Alignment, int(CellAlignment::Right));
      thePoints->setItem(i, column, item);
    }
  }
  shareColumns();
}

void DensityDeltaEWidget::trackPointer(QPointF at) {
  const bool inside = at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
  dew->lastX = inside ? at.x() : -1;
  dew->lastY = inside ? at.y() : -1;
  dew->update();
}

// The graph fills the widget, so its coordinates are the widget's. The list's columns share its
// inside as it is once laid out, not as it was when the columns were set.
bool DensityDeltaEWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == thePoints->viewport() && event->type() == QEvent::Resize)
    shareColumns();
  else if (watched == dew && event->type() == QEvent::MouseMove)
    trackPointer(static_cast<QMouseEvent*>(event)->position());
  else if (watched == dew && event->type() == QEvent::Leave)
    trackPointer({-1, -1});
  return QWidget::eventFilter(watched, event);
}

void DensityDeltaEWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  doResize();
}

void DensityDeltaEWidget::doResize() {
  const QSize panel = PagePanel1->size();
  const int side = std::max(0, std::min(panel.height() - 40, panel.width() - 218));
  DotGainCanvas1->resize(side, side);
  const int left = DotGainCanvas1->x() + side + 12;
  thePoints->setGeometry(left, DotGainCanvas1->y(), std::max(0, panel.width() - left - 16), side);
  shareColumns();
}
