#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <memory>
#include <optional>

#include "controls/GraphicsEffects.h"
#include "model/CHGraphRoutines.h"

class ColorBarPatchDefinition;
class PatchSet;

namespace CHGraphRoutines {

// A whole patch set in one square of the a*b* plane: the tolerance contours of the substrate,
// the cyan, magenta and yellow solids and tints, the red, green and blue overprints and the
// spot colours, grey lines through each process channel's references, a grey dot on every
// reference and a dot in the sample's colour on every sample, over the faded a*b* plane.
// The contours are the patches' own, so a recomputed sample or result shows at the next paint;
// new patches, references or tolerances need a new graph.
class Graph {
public:
  using Contour = std::shared_ptr<PointSet>;

  Graph() = default;  // paints the background and the frame only
  explicit Graph(const std::shared_ptr<PatchSet>& set);

  // Paints the square (left, top, size, size). On screen the background has rounded corners, is
  // kept for the next paint at the same size and the spot colours' dots are drawn; for the report
  // picture the corners are square and the frame black. A size of 80 or less leaves no plot:
  // background and frame only.
  void Paint(QPainter& g, double left, double top, double size, bool onScreen);
  // Reads now what a paint reads beyond the graph's own contours (the theme, the shared halo and
  // the a*b* plane's picture, which only the GUI thread may make), so that the graph may then be
  // painted for print on other threads, several at once (a picture's bands), its hundreds of
  // ovals shared out over `pool` (in turn without one).
  void readyToPaintAnywhere(WorkPool* pool);

  // The halo under outlines and sample dots, shared by every graph; made by the first paint.
  static std::optional<GraphicsEffects::Halo> Shadow;

  Contour Blue, Green, Red;
  QList<Contour> Cyan, Magenta, Yellow;
  QImage Pic;          // the on-screen background of the last size
  Contour Substrate;   // the graph's own contour of the first substrate patch

private:
  // The plot square inset by 40 on every side: a*, b* from -128 to 128, a* to the right.
  struct Plot {
    double x0, y0, s;
    std::optional<QPointF> ScalePoint(const std::optional<QPointF>& point) const;
  };

  void ConnectTheDots(QPainter& g, const QList<Contour>& contours, const Plot& plot) const;
  void DrawCentroids(QPainter& g, const QList<Contour>& contours, const Plot& plot) const;
  QImage getPic(double size, bool onScreen, double ratio);
  QImage planePicture(int side, double ratio) const;
  static void PaintOval(QPainter& g, const Contour& contour, const Plot& plot);
  // In turn on screen; for print shared out over the pool given (GraphicsEffects::paintInLayers).
  static void PaintOvals(QPainter& g, const QList<Contour>& contours, const Plot& plot, bool onScreen,
                         WorkPool* pool);

  QList<Contour> spots;
  QImage mPlane;  // the a*b* plane's picture once readyToPaintAnywhere has read it
  WorkPool* mPrintPool = nullptr;  // the one readyToPaintAnywhere was given
};

}  // namespace CHGraphRoutines
