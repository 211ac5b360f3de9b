#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "colour/T7NCMTypes.h"
#include "model/CHGraphRoutines.h"

class CMLab;
class ColorBarPatchDefinition;

// A patch's reference at the centre of the a*b* plane, its tolerance contour in the pass colour
// around it, and samples: one within the contour's extent as a disc of its result, one beyond
// it as a red line to the rim with a fail marker turned towards the sample's hue; over a cached
// background with rounded corners, in a frame. The graphs built on it choose the background,
// the length the plot is scaled across and the samples, and may add marks of their own.
class ABPlane : public QWidget {
  Q_OBJECT
public:
  // A sample to mark, with the result its disc shows.
  struct Sample {
    std::shared_ptr<CMLab> lab;
    T7NCM::DEResults result = T7NCM::DEResults::None;
  };

  // Where the plane draws at the control's current size.
  struct Plot {
    QPointF centre;     // where the reference is drawn
    QPointF reference;  // its a* and b*
    double k = 0;       // units per a*b* unit
    double rim = 0;     // radius of the circle on which a sample beyond the extent is marked
    QPointF extent;     // the contour's largest offsets from the reference along a* (x) and b* (y)

    QPointF at(const QPointF& ab) const;  // a* to the right, b* upwards
  };

  // Asked once when the control opens; true draws the small markers. Unset answers false.
  std::function<bool()> SetIsSmall;

  // The plot at the control's size; nothing without a patch, a reference, or a contour with an
  // extent to scale by.
  std::optional<Plot> plot() const;

  QImage cache;  // the background at device resolution
  std::optional<QPointF> Centroid;
  double hid = 0;  // the logical size `cache` was made for, with wid
  bool isSmall = false;
  double margin = 0;  // the background's border, in logical units
  // The contour's point set, whose points are read through contourPoints().
  std::shared_ptr<CHGraphRoutines::PointSet> Oval;
  std::shared_ptr<ColorBarPatchDefinition> patchDef;
  std::shared_ptr<CMLab> Std;  // the contour's target, against which samples are compared
  double wid = 0;

protected:
  static constexpr double kGradientBorder = 66;  // pixels of the background pictures around their plotted area

  explicit ABPlane(QWidget* parent);

  // Forgets the previous patch and takes `first`'s contour and reference, and asks for a repaint;
  // false when there is no contour to draw.
  bool takeContour(const std::shared_ptr<ColorBarPatchDefinition>& first);

  // The scale that puts the contour's larger extent at two thirds of the usable half of `span`.
  std::optional<double> scaleAcross(double span) const;

  // Paints the background picture over `size`, sets `margin` for it and answers true; false
  // when the picture is missing.
  virtual bool paintBackground(QPainter& painter, const QSizeF& size) = 0;
  // The length the contour is scaled across.
  virtual double plotSpan() const = 0;
  // The samples to mark, later ones over earlier ones.
  virtual QList<Sample> samples() const = 0;
  // Marks over the background, drawn whether or not there is a plot.
  virtual void drawOverBackground(QPainter&) const {}
  // Marks of the plot under the contour.
  virtual void drawUnderContour(QPainter&, const Plot&) const {}

  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The paint, reporting a fault as the control's handlers do.
  void paintReporting(QPainter& painter);
  void paint(QPainter& painter);
  // Whether a sample is marked beyond the contour's extent, with the fail marker.
  bool marksBeyond() const;

private:
  // The contour's points, once their search has ended; only with a contour.
  const QList<QPointF>& contourPoints() const;
  bool beyond(const Plot& plot, const Sample& sample) const;
  void buildCache(double ratio);
  void drawPlot(QPainter& painter, const Plot& plot);
  void drawContour(QPainter& painter, const QPainterPath& outline);
  void drawSample(QPainter& painter, const Plot& plot, const Sample& sample);
  void drawBeyond(QPainter& painter, const Plot& plot, double da, double db);
  void drawKeptMarker(QPainter& painter, const QPointF& at, double hue, double side);
  bool mOpened = false;
  CHGraphRoutines::PendingContour mContour;  // Oval's, with its search

  // A contour's stroke at device resolution, made for its outline and colour.
  struct Stroke {
    QImage picture;  // the outline's bounding pixels only
    QPoint at;       // where the picture goes
    QPainterPath outline;
    QColor colour;
    QPainter::RenderHints hints;
  };
  std::array<Stroke, 2> mStrokes;  // the last two contours', the latest first

  // The fail marker where it was last drawn, as a picture from its second drawing there: a
  // search keystroke repaints it unchanged, and Qt hands the spans of a turned picture to its
  // thread pool.
  struct Marker {
    QPointF withinPixel;  // where the marker's centre falls within a pixel
    double hue = 0, side = 0;
    bool dark = false;
    QPainter::RenderHints hints;
    bool operator==(const Marker&) const = default;
  };
  struct KeptMarker {
    Marker marker;
    QImage picture;  // none until drawn there a second time
  };
  // The last two: keystrokes that narrow the list and widen it again move the plot between two
  // references.
  std::array<KeptMarker, 2> mMarkers;

  void drawKeptFrame(QPainter& painter);
  // The frame's stroke at the control's size, made for its colour.
  struct Frame {
    QImage picture;
    QColor colour;
    QPainter::RenderHints hints;
  } mFrame;
};
