/*
 * Stacks patch cards in an inner widget and scrolls by moving that widget up. setup takes the keys
 * from the first job, gathers the matching patches across the jobs and adds a card per key; each
 * addition places the card, asks the owner's callbacks for its numbers and refreshes the scroll
 * range. The callbacks are read while cards are added, so they have to be set before setup.
 */
#include "trends/ScatterColumn.h"

#include <QScrollBar>
#include <QWheelEvent>

#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "trends/Scatter.h"
#include "trends/TrendLayout.h"

namespace {

using L = TrendLayout::L;

// The distinct keys of the first job's referenced patches, where each first stands.
QStringList referencedKeys(const PatchSet& first) {
  QStringList keys;
  for (const auto& patch : first.getAllPatches())
    if (patch && patch->hasReference() && !keys.contains(patch->generalized())) keys.append(patch->generalized());
  return keys;
}

}  // namespace

ScatterColumn::ScatterColumn(QWidget* parent) : QWidget(parent) {
  // The widget is still hidden here, so Qt holds the resize event back until it is shown;
  // resizeEvent needs the children that CreateControls makes.
  resize(290, 300);
  CreateControls();
}

void ScatterColumn::CreateControls() {
  // Its height is the stack's, set by the column itself, so only its width follows the column.
  mScroller1 = TrendLayout::place(new QWidget(this), QRect(0, 0, 275, 300), L::LockLeft | L::LockTop | L::LockRight);
  mScrollbar1 = TrendLayout::place(new QScrollBar(Qt::Vertical, this), QRect(275, 0, 15, 300),
                                   L::LockTop | L::LockRight | L::LockBottom);
  mScrollbar1->setRange(0, 100);
  mScrollbar1->setSingleStep(1);
  mScrollbar1->setPageStep(20);
  mScrollbar1->setValue(0);
  // The scatters move when the thumb is let go, not while it is dragged.
  mScrollbar1->setTracking(false);
  connect(mScrollbar1, &QScrollBar::valueChanged, this, &ScatterColumn::doPosition);
}

void ScatterColumn::setup(const Jobs& jobs) {
  clear();
  if (jobs.isEmpty() || !jobs.first()) return;
  for (const QString& key : referencedKeys(*jobs.first())) {
    Patches patches;
    // Null jobs and jobs without the key are skipped, so patches can be shorter than jobs.
    for (const auto& job : jobs)
      if (const auto patch = job ? job->getGeneralized(key) : nullptr) patches.append(patch);
    AddScatter(patches);
  }
}

void ScatterColumn::AddScatter(const Patches& patches) {
  auto* scatter = new Scatter(mScroller1);
  // Fixes the pitch used below: height 252 gives 272, so the third card sits at y = 544 in a stack
  // at least 816 high.
  mSheight = scatter->height();
  mScrollbar1->setPageStep(pitch());
  const int before = int(mCtrls.size());
  mScroller1->resize(mScroller1->width(), std::max(height(), (before + 1) * pitch()));
  scatter->setGeometry(0, before * pitch(), scatter->width(), mSheight);
  // A child added to a parent already on screen stays hidden until shown.
  scatter->show();
  const QString key = patches.isEmpty() || !patches.first() ? QString() : patches.first()->generalized();
  const std::optional<QList<double>> values = GetDataForGeneralizedID ? GetDataForGeneralizedID(key) : std::nullopt;
  const TrendChart::TestType test = GetTestType ? GetTestType() : TrendChart::TestType::DeltaE;
  scatter->setValues(patches, values.value_or(QList<double>()), test);
  mCtrls.append(scatter);
  updateScrollbar();
}

void ScatterColumn::clear() {
  // Emptied first, so that mCtrls holds no pointers to deleted cards.
  mCtrls.clear();
  const QList<Scatter*> scatters = mScroller1->findChildren<Scatter*>(Qt::FindDirectChildrenOnly);
  for (auto it = scatters.crbegin(); it != scatters.crend(); ++it) delete *it;
  updateScrollbar();
}

int ScatterColumn::count() const { return int(mScroller1->findChildren<Scatter*>(Qt::FindDirectChildrenOnly).size()); }

void ScatterColumn::updateScrollbar() {
  const int total = count() * pitch();
  // Three cards of pitch 272 in a column 300 high give 816 - 300 = 516; a stack that fits gives 0.
  mScrollbar1->setMaximum(std::max(total - height(), 0));
  // setMaximum signals valueChanged only if it must lower the value, so the position is applied
  // here in either case.
  doPosition();
}

void ScatterColumn::doPosition() { mScroller1->move(mScroller1->x(), -mScrollbar1->value()); }

void ScatterColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  mScroller1->resize(mScroller1->width(), std::max(height(), count() * pitch()));
  updateScrollbar();
}

// Only the scroll bar scrolls the column; a wheel turn is left to whoever is below it.
void ScatterColumn::wheelEvent(QWheelEvent* event) { event->ignore(); }
