#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "trends/TrendChart.h"

class ColorBarPatchDefinition;
class PatchSet;
class QScrollBar;
class Scatter;

// The column of patch scatters on the trend page: one for each distinct key of a referenced
// patch of the first job, stacked in that job's order with a gap of 20 pixels, scrolled only
// through its scroll bar (no live tracking, no wheel, no drag).
class ScatterColumn : public QWidget {
  Q_OBJECT
public:
  using Jobs = QList<std::shared_ptr<PatchSet>>;
  using Patches = QList<std::shared_ptr<ColorBarPatchDefinition>>;

  explicit ScatterColumn(QWidget* parent = nullptr);

  void setup(const Jobs& jobs);
  void AddScatter(const Patches& patches);
  void clear();
  int count() const;
  void doPosition();
  void updateScrollbar();

  // The owner's answers: the values of the chosen test for a key (none: no statistics), and the
  // chosen test (unset: Delta E).
  std::function<std::optional<QList<double>>(const QString& key)> GetDataForGeneralizedID;
  std::function<TrendChart::TestType()> GetTestType;

  QWidget* scroller1() const { return mScroller1; }
  QScrollBar* Scrollbar1() const { return mScrollbar1; }
  const QList<Scatter*>& ctrls() const { return mCtrls; }
  int sheight() const { return mSheight; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void CreateControls();
  int pitch() const { return mSheight + kGap; }

  static constexpr int kGap = 20;

  QWidget* mScroller1 = nullptr;
  QScrollBar* mScrollbar1 = nullptr;
  QList<Scatter*> mCtrls;
  int mSheight = 0;
};
