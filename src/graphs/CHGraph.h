#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "model/CHGraphRoutines.h"

class CMLab;
class ColorBarPatchDefinition;
class Graphics;

// One patch in the a*b* plane, its reference at the centre: the LCh picture behind, the axis
// labels, the patch's tolerance contour, and its sample as a disc in the colour of its result,
// or, beyond the contour's extent, as a red line to the rim with a fail marker turned towards
// the sample's hue.
class CHGraph : public QWidget {
  Q_OBJECT
public:
  explicit CHGraph(QWidget* parent = nullptr);

  // Takes the patch's contour with its reference and sample as they stand now (nothing shows
  // no patch); repaints later.
  virtual void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& def);

  // Asked once when the control opens; true draws the small markers. Unset answers false.
  std::function<bool()> SetIsSmall;

  // The LCh picture behind every graph: graph_gradient with a cross and lightening veils,
  // built at the first paint that needs it and kept for the run.
  static QImage LCHImage;
  static void BuildLCHImage();

  QImage cache;  // the background at device resolution, the picture covering the control
  std::optional<QPointF> Centroid;
  double hid = 0;  // the logical size `cache` was made for, with wid
  bool isSmall = false;
  double margin = 0;  // the picture's border at the cache's scale, in logical units
  std::shared_ptr<CHGraphRoutines::PointSet> Oval;
  std::shared_ptr<ColorBarPatchDefinition> patchDef;
  std::shared_ptr<CMLab> sample;
  std::shared_ptr<CMLab> Std;  // the contour's target
  double wid = 0;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void buildCache(double ratio);
  void DrawABAxis(Graphics& g);
  void paint(QPainter& painter);
  bool mOpened = false;
};
