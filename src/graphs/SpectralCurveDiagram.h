#pragma once

#include <QList>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "colour/T7NCMTypes.h"
#include "controls/PaintedAhead.h"

class ColorBarPatchDefinition;
class Graphics;
class cmSpectral;

// The reflectance of one patch from 400 to 700 nm: the reference as an area filled with the
// spectrum, the sample as a line in the colour of the patch's result with dot markers, both
// axes, a band for reflectance above 1.0, a title naming the spectrum's illuminant, observer and
// measurement mode, and, while the pointer is over the plot, the values at the wavelength under
// it. The owner chooses the normal or the small presentation by answering Small.
class SpectralCurveDiagram : public QWidget {
  Q_OBJECT
public:
  explicit SpectralCurveDiagram(QWidget* parent = nullptr);

  // Holds the patch's very spectra and its result; no patch shows the empty diagram. Repaints
  // later, never at once.
  void setup(const std::shared_ptr<ColorBarPatchDefinition>& def);
  // Starts the next paint on a helper thread for the paint onto `window`, standing on `ground`
  // (see PaintedAhead). Small must then answer the same on any thread.
  void paintAhead(const QImage& window, const QColor& ground);

  // Asked at every size-dependent step; unset means the normal presentation.
  std::function<bool()> Small;

  double getTopMargin() const;  // 35 when small, else 105
  // The title: the illuminant, observer and measurement mode of the reference, else of the
  // sample, or "No selection".
  QString title() const;
  // The read-out above the plot; empty while it does not show.
  QString readOut() const;
  // Smooths in place: each inner value becomes the mean of its already smoothed left neighbour
  // and its right neighbour.
  static void smooth(QList<double>& values);
  // The outline of one spectrum in a context of `size`: from the plot's bottom-left corner up to
  // the 400 nm value and along the curve to 700 nm, closed down to the bottom edge when `closed`.
  // Appends the curve's points to `points`. `top` is the reflectance at the plot's top edge.
  QPainterPath spectralCurveToGraphicsPath(const cmSpectral& curve, const QSizeF& size, double width,
                                           QList<QPointF>& points, bool closed, double top) const;
  // 1.0, or the smallest multiple of 0.2 that reaches the largest value of either spectrum.
  double scaleTop() const;
  // The labels of the reflectance axis from the top down, in the user's locale: every level of
  // 0.1, or every second one when small.
  QStringList reflectanceLabels() const;

  qint64 idxNM = 0;  // the wavelength under the pointer: 400 to 700 while read out, else 0 or 300
  bool isReferenceOnly = false;  // shows the reference area more opaque; takes effect at the next paint
  bool mouseIsIn = false;
  std::shared_ptr<cmSpectral> Reference;
  T7NCM::DEResults results = T7NCM::DEResults::None;
  std::shared_ptr<cmSpectral> Sample;
  double workingHeight = 0;  // the plot's size, set on every resize for the pointer's read-out
  double workingWidth = 0;

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  bool small() const { return Small && Small(); }
  // The plot's width and height in the control's present size and presentation.
  QSizeF plotSize() const;
  // The spectrum picture and its key (0 when it is missing), read on the GUI thread: icons are
  // its own.
  struct Spectrum {
    QImage picture;
    qint64 key = 0;
  };
  static Spectrum spectrum();
  void paint(QPainter& painter, const Spectrum& spectrum);
  // The rounded background, the spectrum strip and the axes, which come out the same at every
  // paint while the size, presentation, scale, appearance and pixel ratio stay: drawn once onto
  // a picture and laid under what changes, where the picture falls on whole device pixels.
  // Answers the axis labels' ascent.
  double drawBackdrop(QPainter& painter, const Spectrum& spectrum);
  double drawBackdropOn(QPainter& painter, const QImage& spectrumPicture) const;
  // The axis labels and grid; answers the labels' ascent.
  double drawAxes(Graphics& g) const;
  // The reference's filled area and outline; answers the frame colour it leaves.
  QColor drawReference(QPainter& painter, const Spectrum& spectrum, double top);
  // A reference's filled area at device resolution, made for its area and opacity.
  struct Fill {
    QImage picture;  // the area's bounding pixels only
    QPoint at;       // where the picture goes, in device pixels
    QPainterPath area;
    double opacity = -1;
  };
  const Fill& referenceFill(const QPainterPath& area, const Spectrum& source, double opacity);
  const QImage& spectrumOverPlot(const Spectrum& spectrum);
  void drawMarkers(Graphics& g, const QList<QPointF>& points, const QColor& colour) const;
  void drawTitles(Graphics& g, double labelAscent) const;
  QColor sampleColour() const;

  // The spectrum drawn over the plot at device resolution, transparent around it, from which
  // every reference's fill is cut.
  struct SpectrumOverPlot {
    QImage picture;
    QRectF plot;
    qint64 source = 0;  // the spectrum picture's key
  };
  SpectrumOverPlot mSpectrum;
  // The background, strip and axes at device resolution, transparent only beyond the rounded
  // corners, so that laying it shows the very pixels drawing them shows.
  struct Backdrop {
    struct Key {
      QSize size;
      double ratio = 0;
      bool small = false;
      QStringList levels;  // the scale in the user's locale
      QRgb background = 0, axes = 0;
      qint64 spectrum = 0;  // the spectrum picture's key
      bool operator==(const Key&) const = default;
    } key;
    QImage picture;
    double labelAscent = 0;
  };
  Backdrop mBackdrop;
  std::array<Fill, 2> mFills;  // the last two references', the latest first
  PaintedAhead mAhead{*this};  // last: it waits for a drawing before the members it reads go
};
