#pragma once

#include <QLinearGradient>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class CMLab;
class ColorBarPatchDefinition;

// The lightness of a reference and its readings on a vertical L* scale, 0 at the bottom and 100
// at the top: a rounded bar shaded from white to dark grey, the reference marked on its left
// half and each reading on its right half by a tick and a disc in the colour's screen colour.
// Values outside 0 to 100 are marked beyond the scale, not clamped.
class LStarScale : public QWidget {
public:
  explicit LStarScale(QWidget* parent);

  // Asks for a repaint, which happens later in the event loop.
  void ping() { update(); }

  // The y of a lightness: L* 100 at 45, L* 0 at height - 45.
  static double yOf(double lightness, double height);

protected:
  void paintEvent(QPaintEvent* event) override;
  // The class's own brush, made by its first paint; the end labels' shift away from the bar.
  virtual QLinearGradient& brush() = 0;
  virtual double labelShift() const = 0;
  virtual std::shared_ptr<CMLab> reference() const = 0;
  virtual QList<std::shared_ptr<CMLab>> samples() const = 0;

  // The bar's gradient: white over the first 5 % of its run, then evenly to RGB(40, 40, 40).
  static QLinearGradient newBrush();

private:
  void paint(QPainter& painter);
};

// The L* of one patch's reference and sample, as the owner assigns them.
class LStarGraph : public LStarScale {
  Q_OBJECT
public:
  explicit LStarGraph(QWidget* parent = nullptr) : LStarScale(parent) {}

  std::shared_ptr<CMLab> Reference;
  std::shared_ptr<CMLab> Sample;

  static std::optional<QLinearGradient> linBrush;

protected:
  QLinearGradient& brush() override;
  double labelShift() const override { return 2; }
  std::shared_ptr<CMLab> reference() const override { return Reference; }
  QList<std::shared_ptr<CMLab>> samples() const override;
};

// The L* of several readings against the reference of the first of their patches.
class LStarGraphMulti : public LStarScale {
  Q_OBJECT
public:
  explicit LStarGraphMulti(QWidget* parent = nullptr) : LStarScale(parent) {}

  // Takes the first patch's reference and every patch's sample, in order; a first patch
  // without reference leaves the scale empty. Repaints later.
  void setup(const QList<std::shared_ptr<ColorBarPatchDefinition>>& patches);

  std::shared_ptr<CMLab> Reference;
  QList<std::shared_ptr<CMLab>> Sample;

  static std::optional<QLinearGradient> linBrush;

protected:
  QLinearGradient& brush() override;
  double labelShift() const override { return 0; }
  std::shared_ptr<CMLab> reference() const override { return Reference; }
  QList<std::shared_ptr<CMLab>> samples() const override { return Sample; }
};
