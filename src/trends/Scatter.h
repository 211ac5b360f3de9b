#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "trends/TrendChart.h"

class CHGraphMulti;
class ColorBarPatchDefinition;
class LStarGraphMulti;
class ThemeLabel;

// One card of the scatter column: a patch's title, its samples over the trend's jobs around its
// reference in the a*b* plane and on the L* scale, and the smallest, largest and average value
// of the chosen test.
class Scatter : public QWidget {
  Q_OBJECT
public:
  using Patches = QList<std::shared_ptr<ColorBarPatchDefinition>>;

  explicit Scatter(QWidget* parent = nullptr);

  // Fills the card once; an empty patch list leaves it untouched.
  void setValues(const Patches& patches, const QList<double>& values, TrendChart::TestType testType);

  ThemeLabel* theTitle() const { return mTheTitle; }
  ThemeLabel* Stats() const { return mStats; }
  CHGraphMulti* CHGraphMulti1() const { return mCHGraphMulti1; }
  LStarGraphMulti* LStarGraphMulti1() const { return mLStarGraphMulti1; }

  // The two lines of statistics: the test's name, then minimum, maximum and average.
  static QString statisticsText(const QList<double>& values, TrendChart::TestType testType);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void CreateControls();

  ThemeLabel* mTheTitle = nullptr;
  CHGraphMulti* mCHGraphMulti1 = nullptr;
  LStarGraphMulti* mLStarGraphMulti1 = nullptr;
  ThemeLabel* mStats = nullptr;
};
