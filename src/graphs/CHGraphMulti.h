#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "model/CHGraphRoutines.h"

class CMLab;
class ColorBarPatchDefinition;

// Several readings of one colour in the a*b* plane, centred on its reference: the first patch's
// tolerance contour, a white guide line towards neutral grey, a disc per sample in the colour of
// its result, and for a sample beyond the contour's extent a red line and a fail marker at the
// plot's rim in the sample's direction, over the a*b* plane's colours in a rounded frame.
class CHGraphMulti : public QWidget {
  Q_OBJECT
public:
  explicit CHGraphMulti(QWidget* parent = nullptr);

  // Holds the very patches (the first gives the contour and the reference); repaints later.
  void setPatch(const QList<std::shared_ptr<ColorBarPatchDefinition>>& patches);

  // Asked once when the control opens; true draws the small markers. Unset answers false.
  std::function<bool()> SetIsSmall;

  // The plot's scale in units per a*b* unit for a control of `width`, or nothing when the
  // contour has no finite extent.
  std::optional<double> scale(double width) const;

  QImage cache;  // the background at device resolution
  std::optional<QPointF> Centroid;
  double hid = 0;  // the logical size `cache` was made for, with wid
  bool isSmall = false;
  double margin = 0;  // the background's border, in logical units
  std::shared_ptr<CHGraphRoutines::PointSet> Oval;
  std::shared_ptr<ColorBarPatchDefinition> patchDef;
  QList<std::shared_ptr<ColorBarPatchDefinition>> sample;
  std::shared_ptr<CMLab> Std;  // the contour's target, against which samples are compared
  double wid = 0;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void buildCache(double ratio);
  void paint(QPainter& painter);
  bool mOpened = false;
};
