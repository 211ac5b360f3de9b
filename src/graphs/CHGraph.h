#pragma once

#include <QImage>
#include <array>
#include <memory>

#include "controls/PaintedAhead.h"
#include "graphs/ABPlane.h"

class CMLab;
class ColorBarPatchDefinition;

// One patch in the a*b* plane, its reference at the centre: the LCh picture behind, the axis
// labels, the patch's tolerance contour, and its sample as a disc in the colour of the patch's
// result, or, beyond the contour's extent, as a red line to the rim with a fail marker turned
// towards the sample's hue. The contour is scaled across the control's shorter side.
class CHGraph : public ABPlane {
  Q_OBJECT
public:
  explicit CHGraph(QWidget* parent = nullptr);
  ~CHGraph() override;

  // Takes the patch's contour with its reference and sample as they stand now (nothing shows
  // no patch); repaints later.
  virtual void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& def);
  // Starts the next paint on a helper thread for the paint onto `window`, standing on `ground`
  // (see PaintedAhead). A sample marked beyond the contour leaves the paint to the GUI thread:
  // the fail marker is an icon, and icons are its own.
  void paintAhead(const QImage& window, const QColor& ground);

  // The LCh picture behind every graph: graph_gradient with a cross and lightening veils,
  // built at the first paint that needs it and kept for the run.
  static QImage LCHImage;
  static void BuildLCHImage();

  std::shared_ptr<CMLab> sample;

protected:
  bool paintBackground(QPainter& painter, const QSizeF& size) override;
  double plotSpan() const override;
  QList<Sample> samples() const override;
  void drawOverBackground(QPainter& painter) const override;
  void paintEvent(QPaintEvent* event) override;

private:
  void DrawABAxis(QPainter& painter) const;

  // The colour each axis label takes from the background under it, kept with that background
  // and the label's box: reading the background's pixels took longer than drawing the labels,
  // and the background changes only with the size.
  struct AxisLabel {
    qint64 background = 0;
    QRectF box;
    QColor colour;
  };
  mutable std::array<AxisLabel, 4> mAxisLabels;
  PaintedAhead mAhead{*this};
};
