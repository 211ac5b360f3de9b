#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "graphs/ABPlane.h"

class ColorBarPatchDefinition;

// Several readings of one colour in the a*b* plane, centred on its reference: the first patch's
// tolerance contour, a white guide line towards neutral grey, a disc per sample in the colour of
// its result, and for a sample beyond the contour's extent a red line and a fail marker at the
// plot's rim in the sample's direction, over the a*b* plane's colours stretched to the control
// in a rounded frame. The contour is scaled across the control's width.
class CHGraphMulti : public ABPlane {
  Q_OBJECT
public:
  explicit CHGraphMulti(QWidget* parent = nullptr);

  // Holds the very patches (the first gives the contour and the reference); repaints later.
  void setPatch(const QList<std::shared_ptr<ColorBarPatchDefinition>>& patches);

  // The plot's scale in units per a*b* unit for a control of `width`, or nothing when the
  // contour has no finite extent.
  std::optional<double> scale(double width) const;

  QList<std::shared_ptr<ColorBarPatchDefinition>> sample;

protected:
  bool paintBackground(QPainter& painter, const QSizeF& size) override;
  double plotSpan() const override;
  QList<Sample> samples() const override;
  void drawUnderContour(QPainter& painter, const Plot& plot) const override;
};
