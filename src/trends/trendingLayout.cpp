// The trend view's controls at their designed places (1229 × 556), the list of tests, and the
// theme colours its frames, cards and titles take when it opens.
#include "controls/ListBox.h"
#include "controls/RoundRectangle.h"
#include "controls/ThemeLabel.h"
#include "platform/Fonts.h"
#include "trends/ScatterColumn.h"
#include "trends/TrendLayout.h"
#include "trends/VariabilityReportDisplay.h"
#include "trends/trending.h"
#include "texts/Translations.h"

namespace {

using L = TrendLayout::L;

// The rows of the test list, in the order in which they are offered.
constexpr TrendChart::TestType kRows[] = {
    TrendChart::TestType::DeltaE,        TrendChart::TestType::DeltaL,
    TrendChart::TestType::DeltaA,        TrendChart::TestType::DeltaB,
    TrendChart::TestType::DeltaC,        TrendChart::TestType::DeltaH,
    TrendChart::TestType::WeightedDeltaL, TrendChart::TestType::WeightedDeltaCH,
    TrendChart::TestType::DotGain,       TrendChart::TestType::ToneValueIncrease,
    TrendChart::TestType::DeltaDensity,  TrendChart::TestType::LStar,
    TrendChart::TestType::AStar,         TrendChart::TestType::BStar,
    TrendChart::TestType::Chroma,        TrendChart::TestType::Hue,
    TrendChart::TestType::DotArea,       TrendChart::TestType::ToneValue,
    TrendChart::TestType::Density,
};

// A frame given in the view's coordinates, placed in its parent frame.
QRect within(const QWidget* parent, int left, int top, int width, int height) {
  // The parent must already have its geometry and be a direct child of the view, since its x() and
  // y() are subtracted. Left 919 in a parent at 898 becomes 21, top 57 in a parent at 37 becomes
  // 20.
  return QRect(left - parent->x(), top - parent->y(), width, height);
}

ThemeLabel* title(QWidget* parent, const QString& text, const QRect& frame, LockingLayout::Locks locks) {
  auto* label = TrendLayout::place(
      new ThemeLabel(parent, text, Fonts::font(QStringLiteral("Arial Bold"), 18), Qt::AlignLeft | Qt::AlignVCenter),
      frame, locks);
  // A fixed black until the first show, when Event_Opening puts the theme's colour in its place.
  label->setTextColor(std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0)));
  return label;
}

// A card starts without fill or border, a frame white with a thin black border. Event_Opening
// later replaces the fills, the frames' border colour and the square corners, but leaves the
// frames' thickness of 1 as set here.
RoundRectangle* frameRectangle(QWidget* parent, const QRect& frame, LockingLayout::Locks locks, bool card) {
  auto* rectangle = TrendLayout::place(new RoundRectangle(parent), frame, locks);
  rectangle->FillColor = card ? nullptr : std::make_shared<const T7NGUI::ColorGroup>(QColor(255, 255, 255));
  rectangle->BorderColor = card ? nullptr : std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0));
  rectangle->BorderThickness = card ? 0 : 1;
  rectangle->CornerSize = 0;
  return rectangle;
}

}  // namespace

// Each frame is created before the controls inside it, because within() reads the frame's
// position. The list of tests is filled last, since selecting its first row already runs the
// page's slots.
void trending::CreateControls() {
  // The frames below are measured against this size: the right one ends at 898 + 331 = 1229 and 37
  // + 519 = 556, flush with both edges.
  resize(1229, 556);
  mRectangle3 = frameRectangle(this, QRect(898, 37, 331, 519), L::LockTop | L::LockRight | L::LockBottom, false);
  mScatterColumn1 = TrendLayout::place(new ScatterColumn(mRectangle3), within(mRectangle3, 919, 57, 290, 479),
                                       L::LockTop | L::LockRight | L::LockBottom);
  mRectangle2 = frameRectangle(this, QRect(0, 290, 886, 266), L::LockLeft | L::LockRight | L::LockBottom, false);
  // Created before the chart that shares its frame. Qt stacks later siblings on top, so the card
  // lies behind the bars; mWhiteTop and the trend chart follow the same order.
  mWhiteBottom = frameRectangle(mRectangle2, within(mRectangle2, 20, 310, 846, 226),
                                L::LockLeft | L::LockTop | L::LockRight, true);
  mVariabilityReportDisplay1 =
      TrendLayout::place(new VariabilityReportDisplay(mRectangle2), within(mRectangle2, 20, 310, 846, 226),
                         L::LockLeft | L::LockRight | L::LockBottom);
  mRectangle1 = frameRectangle(this, QRect(0, 37, 886, 211), L::LockAll, false);
  mTheTest = TrendLayout::place(new ListBox(mRectangle1), within(mRectangle1, 20, 57, 163, 171),
                                L::LockLeft | L::LockTop | L::LockBottom);
  mWhiteTop = frameRectangle(mRectangle1, within(mRectangle1, 195, 57, 671, 171), L::LockAll, true);
  mTrendChart1 = TrendLayout::place(new TrendChart(mRectangle1), within(mRectangle1, 195, 57, 671, 171), L::LockAll);
  mLabel2 = title(this, Translations::kTrendDataLabel(), QRect(0, 0, 902, 35), L::LockLeft | L::LockTop | L::LockRight);
  mLabel4 = title(this, Translations::kMeasurementPrecision(), QRect(914, 0, 314, 35), L::LockTop | L::LockRight);
  mLabel5 = title(this, Translations::kConsistencyLabel(), QRect(0, 253, 847, 35), L::LockLeft | L::LockBottom);

  mTheTest->setDefaultRowHeight(28);
  mTheTest->setFrameShape(QFrame::StyledPanel);
  mTheTest->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mTheTest->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mTheTest->setSelectionMode(QAbstractItemView::SingleSelection);
  mTheTest->setSelectionRequired(true);
  mTheTest->setAttribute(Qt::WA_MacShowFocusRect, false);
  // Connected before the rows are added, so the first selection reaches theTest_SelectionChanged
  // during construction. There are no jobs yet, so showChart only resets the trend chart, which
  // must exist by then.
  connect(mTheTest, &QListWidget::itemSelectionChanged, this, &trending::theTest_SelectionChanged);
  connect(mTrendChart1, &TrendChart::SelectedPatch, this, &trending::TrendChart1_SelectedPatch);
  connect(mVariabilityReportDisplay1, &VariabilityReportDisplay::selectedPoint, this,
          &trending::VariabilityReportDisplay1_selectedPoint);
  // The scatter column asks the page for its values and test instead of keeping its own. The
  // values are those the trend chart holds, which is why trending::BuildData draws that chart
  // before it sets up the column.
  mScatterColumn1->GetDataForGeneralizedID = [this](const QString& key) { return getDataSetForGeneralized(key); };
  mScatterColumn1->GetTestType = [this] { return getTestType(); };
  theTest_Opening();
}

void trending::theTest_Opening() {
  mTheTest->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  for (const TrendChart::TestType test : kRows) {
    // Passing the list as parent appends the row and makes the list its owner.
    auto* row = new QListWidgetItem(TrendChart::TestTypeToString(test), mTheTest);
    // getTestType reads the test back from this role, not from the row number, so kRows can be
    // reordered without changing what a row means.
    row->setData(Qt::UserRole, int(test));
  }
  // Selects Delta E, the first entry of kRows, once all rows are in place.
  mTheTest->setCurrentRow(0);
}

void trending::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the page appears, but the theme colours are set only the first
  // time.
  if (mOpened) return;
  mOpened = true;
  Event_Opening();
}

// Labels in the theme's text colour, the white cards in the window colour without border, the
// frames in the panel colour with the border colour; every corner rounded.
void trending::Event_Opening() {
  for (ThemeLabel* label : {mLabel2, mLabel4, mLabel5}) label->setTextColor(T7NGUI::SmartBlack());
  for (RoundRectangle* card : {mWhiteTop, mWhiteBottom}) {
    // Gives the card the fill it was created without; its BorderColor stays null, which the
    // thickness of 0 goes with.
    card->FillColor = T7NGUI::SmartWhite();
    card->BorderThickness = 0;
    card->CornerSize = 10;
  }
  for (RoundRectangle* frame : {mRectangle1, mRectangle2, mRectangle3}) {
    frame->FillColor = T7NGUI::BackgroundColor();
    frame->BorderColor = T7NGUI::BorderColor();
    frame->CornerSize = 10;
  }
  // Asks for one repaint after all the fields have been assigned.
  update();
}
