/*
 * Builds and paints one card: graphs of a patch list, a title above them and a statistics text
 * below. The constructor creates the child widgets once; setValues then hands them their content,
 * so the card keeps no copy of the data itself. The statistics come from a separate list of
 * numbers, which a static function turns into text without needing a widget.
 */
#include "trends/Scatter.h"

#include <QPainter>
#include <algorithm>
#include <numeric>

#include "colour/T7NCMTypes.h"
#include "trends/TrendLayout.h"
#include "controls/ThemeLabel.h"
#include "graphs/CHGraphMulti.h"
#include "graphs/LStarGraph.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "platform/NumberFormat.h"

namespace {

using L = TrendLayout::L;


QString figure(double value) { return NumberFormat::format(T7NCM::roundTo(value, 100), QStringLiteral("###,###,##0.00")); }

}  // namespace

Scatter::Scatter(QWidget* parent) : QWidget(parent) {
  // Comes before CreateControls, which reads theme colours for the labels.
  T7NGUI::ensureColorsLoaded();
  resize(265, 252);
  CreateControls();
}

void Scatter::CreateControls() {
  mCHGraphMulti1 = new CHGraphMulti(this);
  mCHGraphMulti1->SetIsSmall = [] { return true; };
  TrendLayout::place(mCHGraphMulti1, QRect(11, 54, 125, 125), L::LockLeft | L::LockTop);
  mTheTitle = TrendLayout::place(new ThemeLabel(this, QStringLiteral("Untitled"), Fonts::font(QStringLiteral("Arial Bold"), 12),
                                   Qt::AlignLeft | Qt::AlignVCenter),
                    QRect(20, 20, 225, 22), L::LockLeft | L::LockTop | L::LockRight);
  mTheTitle->setTextColor(T7NGUI::SmartBlack());
  mLStarGraphMulti1 = new LStarGraphMulti(this);
  TrendLayout::place(mLStarGraphMulti1, QRect(141, 46, 104, 150), L::LockLeft | L::LockTop);
  mStats = TrendLayout::place(new ThemeLabel(this, QString(), Fonts::font(QStringLiteral("Arial"), 12), Qt::AlignLeft | Qt::AlignTop),
                 QRect(20, 196, 225, 36), L::LockLeft | L::LockTop | L::LockRight);
  mStats->setWordWrap(true);
  mStats->setTextColor(T7NGUI::SmartBlack());
  setTabOrder(mCHGraphMulti1, mTheTitle);
  setTabOrder(mTheTitle, mLStarGraphMulti1);
  setTabOrder(mLStarGraphMulti1, mStats);
}

void Scatter::setValues(const Patches& patches, const QList<double>& values, TrendChart::TestType testType) {
  // patches.first() below needs a non-empty list; its first entry may still be null, which gives
  // an empty title.
  if (patches.isEmpty()) return;
  mCHGraphMulti1->setPatch(patches);
  mLStarGraphMulti1->setup(patches);
  mTheTitle->setText(patches.first() ? patches.first()->Title : QString());
  mStats->setText(statisticsText(values, testType));
}

QString Scatter::statisticsText(const QList<double>& values, TrendChart::TestType testType) {
  // Without values, low and high would point past the end and the average would divide by zero.
  if (values.isEmpty()) return {};
  // Values 1, 2 and 6 give low 1, high 6 and average 9 / 3 = 3.
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double average = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
  return TrendChart::TestTypeToString(testType) + QLatin1Char('\n') + QStringLiteral("Min: ") + figure(*low) +
         QStringLiteral(", max: ") + figure(*high) + QStringLiteral(", avg: ") + figure(average);
}

// A card in the window colour with a grey rounded border; the graphs and labels stand on it.
void Scatter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen is centred on its path, so the half-unit inset keeps the border inside the widget: at
  // width 265 the path runs from 0.5 to 264.5.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(T7NGUI::themeColor(T7NGUI::BorderColor()), 1));
  painter.setBrush(T7NGUI::themeColor(T7NGUI::SmartWhite()));
  painter.drawRoundedRect(card, 5, 5);
}
