/*
 * Draws the reflectance curves of a patch's reference and sample from 400 to 700 nm, with the
 * spectrum's colours under the reference and a read-out for the wavelength at the pointer. setup
 * takes the curves and the grading result from the patch, the pointer handlers store a wavelength,
 * and both request a repaint. paint works from back to front: backdrop with axes, reference, shade
 * above reflectance 1, sample, frame, dots, titles. Axes, labels and curves agree because they
 * take their scale from scaleTop. The backdrop, the scaled spectrum and the masked fills are kept
 * between paints and remade when their inputs change.
 */
#include "graphs/SpectralCurveDiagram.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "colour/cmSpectral.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/TextContrast.h"
#include "controls/GraphicsEffects.h"
#include "graphs/GraphPictures.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace {

constexpr double kSide = 50;       // plot margin left and right
constexpr double kStrip = 20;      // height of the spectrum strip under the plot
constexpr int kFirstBand = 2;      // 400 nm in a list that starts at 380 nm
constexpr int kBands = 31;         // 400 to 700 nm
// Lies below 400 on purpose: readOut gives no text for a wavelength outside 400 to 700, so this
// value means "no reading".
constexpr qint64 kPointerLeft = 300;
// A scale beyond this top (reflectance 10, 100 intervals) only comes from a damaged spectrum;
// capping it keeps the axis drawable.
constexpr double kLargestTop = 10;

// A reflectance as drawn: negative and undefined values at the curve's zero level, values far
// above the scale kept within drawable coordinates.
double drawnValue(double value, double top) {
  // Written as a negated comparison because NaN fails every comparison; value <= 0 would let it
  // through into the path's coordinates.
  if (!(value > 0)) return 0;
  return std::min(value, 100 * top);
}

QString reflectance(double value) { return NumberFormat::format(T7NCM::roundTo(value, 1000), QStringLiteral("#0.000")); }

}  // namespace

// Mouse tracking delivers moves without a pressed button, which the read-out depends on. The
// translucent background lets whatever is behind show at the rounded corners.
SpectralCurveDiagram::SpectralCurveDiagram(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
}

// A null patch clears both curves and the result, after which the title says that nothing is
// selected. The picture painted ahead is forgotten first, since it was made from the former
// curves.
void SpectralCurveDiagram::setup(const std::shared_ptr<ColorBarPatchDefinition>& def) {
  mAhead.forget();
  Reference = nullptr;
  Sample = nullptr;
  results = T7NCM::DEResults::None;
  if (def) {
    results = def->Result;
    Reference = def->ReferenceValue();
    Sample = def->SampleValue();
  }
  update();
}

double SpectralCurveDiagram::getTopMargin() const { return small() ? 35 : 105; }

// Works in place from left to right: each inner value becomes the mean of its already smoothed
// left neighbour and its untouched right one, its own value dropping out. 0, 4, 2, 6 becomes 0, 1,
// 3.5, 6. The two ends stay, and lists of fewer than three values are unchanged.
void SpectralCurveDiagram::smooth(QList<double>& values) {
  for (qsizetype i = 1; i + 1 < values.size(); ++i) values[i] = values[i - 1] + (values[i + 1] - values[i - 1]) / 2;
}

// The top of the reflectance axis: 1.0 unless a curve goes higher, then the next even number of
// tenths. A largest value of 1.23 gives ceil(12.3) = 13, made 14, so 1.4. The even count matters
// to the small presentation, which labels every second tenth and would otherwise miss the zero
// line.
double SpectralCurveDiagram::scaleTop() const {
  double m = 1.0;
  for (const auto& spectrum : {Reference, Sample}) {
    if (!spectrum) continue;
    const double largest = spectrum->maxRefl();
    if (largest > m) m = largest;  // an undefined value never raises the scale
  }
  if (m <= 1.0) return 1.0;
  if (m >= kLargestTop) return kLargestTop;
  double c = std::ceil(10 * m);
  if (std::fmod(c, 2) != 0) c += 1;
  return c / 10;
}

QStringList SpectralCurveDiagram::reflectanceLabels() const {
  const double top = scaleTop();
  const int n = qRound(top * 10);
  QStringList labels;
  for (int k = 0; k <= n; k += small() ? 2 : 1) labels << NumberFormat::format(top - k * 0.1, QStringLiteral("0.0"));
  return labels;
}

// Builds the curve's path and appends its points to the caller's list. The path starts at the
// plot's lower left corner and rises to the 400 nm value; closed leads it back along the base so
// that it can serve as a mask.
QPainterPath SpectralCurveDiagram::spectralCurveToGraphicsPath(const cmSpectral& curve, const QSizeF& size,
                                                               double width, QList<QPointF>& points, bool closed,
                                                               double top) const {
  const double T = getTopMargin();
  const double W = size.width(), H = size.height();
  // Puts the zero level 2 above the base of the plot. With a height of 500 and a margin of 105, L
  // is 268: reflectance 0 lies at 373, the base at 375 and the top of the scale at 105.
  const double L = H - 2 * T - 22;
  const double bottom = H - T - kStrip;
  QPainterPath path(QPointF(kSide, bottom));
  const QList<double> values = curve.GetCoordinates();
  // The list may already hold the points of another path, as in drawReference, so closing needs
  // the index of this path's own first point.
  const qsizetype first = points.size();
  double x = kSide;
  // A spectrum shorter than 33 values is drawn as far as it goes.
  for (int i = 0; i < kBands && kFirstBand + i < values.size(); ++i) {
    const double y = T + L - drawnValue(values[kFirstBand + i], top) / top * L;
    path.lineTo(x, y);
    points << QPointF(x, y);
    // 31 bands span 30 intervals, which puts 700 nm on the right edge.
    x += width / 30;
  }
  if (closed && points.size() > first) {
    path.lineTo(W - kSide, bottom);
    path.lineTo(kSide + 1, bottom);
    path.lineTo(kSide + 1, points[first].y());
  }
  return path;
}

QColor SpectralCurveDiagram::sampleColour() const {
  if (results == T7NCM::DEResults::None) return T7NGUI::themeColor(T7NGUI::SmartBlack());
  return T7NCM::DEResultToColor(results, false);
}

QString SpectralCurveDiagram::title() const {
  // The measuring conditions come from the reference when there is one, even if a sample is shown
  // beside it.
  const auto& shown = Reference ? Reference : Sample;
  if (!shown) return Translations::kNoSelection();
  return Translations::kIlluminant() + ": " + shown->DefaultIll + ", " + Translations::kObserver() + ": " +
         shown->DefaultObs + QStringLiteral("\u00BA, ") + Translations::kMeasurementMode() + ": " +
         shown->MeasurementMode;
}

QString SpectralCurveDiagram::readOut() const {
  if (!mouseIsIn || idxNM < 400 || idxNM > 700 || (!Reference && !Sample)) return {};
  QStringList pieces{Translations::kReflectanceAt(), NumberFormat::format(double(idxNM), QStringLiteral("000")) + "nm:"};
  const double reference = Reference ? Reference->getNM(idxNM) : 0;
  const double sample = Sample ? Sample->getNM(idxNM) : 0;
  if (Reference) pieces << Translations::kReference() + " =" << reflectance(reference);
  if (Sample) {
    if (Reference) pieces << QStringLiteral("  ");
    pieces << Translations::kSample() + " =" << reflectance(sample);
  }
  // The difference is taken before rounding, so it can deviate from the two numbers shown: 0.4004
  // against 0.3996 reads 0.400 and 0.400 with a difference of 0.001.
  if (Reference && Sample) pieces << QStringLiteral("  \u2206 ") + reflectance(sample - reference);
  return pieces.join(' ');
}

void SpectralCurveDiagram::enterEvent(QEnterEvent*) {
  runHandler("SpectralCurveDiagram enter", [&] {
    if (small()) return;
    mouseIsIn = true;
    update();
  });
}

void SpectralCurveDiagram::leaveEvent(QEvent*) {
  runHandler("SpectralCurveDiagram exit", [&] {
    if (small()) return;
    mouseIsIn = false;
    // Without this, coming back in would show the old wavelength until the first move inside the
    // plot.
    idxNM = kPointerLeft;
    update();
  });
}

// Turns the pointer's position into the nearest 10 nm band. In a plot 600 wide, x = 365 is 315
// from the left edge, or 15.75 steps, which rounds to 16 and gives 560 nm.
void SpectralCurveDiagram::mouseMoveEvent(QMouseEvent* event) {
  runHandler("SpectralCurveDiagram move", [&] {
    if (small() || !mouseIsIn || !(workingWidth > 0)) return;
    const int x = qRound(event->position().x()), y = qRound(event->position().y());
    const double T = getTopMargin();
    // Outside the plot, the spectrum strip included, the last reading stays until the pointer
    // leaves the widget.
    if (x < kSide || x > width() - kSide || y < T || y > T + workingHeight) return;
    // Halves away from zero, as the positions are never negative here.
    const qint64 step = qint64(std::floor((x - kSide) / workingWidth * 30 + 0.5));
    idxNM = std::clamp<qint64>(400 + 10 * step, 400, 700);
    update();
  });
}

// Keeps the plot's size for mouseMoveEvent, which ignores moves while the width is not positive;
// painting asks plotSize itself.
void SpectralCurveDiagram::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSizeF plot = plotSize();
  workingWidth = plot.width();
  workingHeight = plot.height();
}

QSizeF SpectralCurveDiagram::plotSize() const {
  return {width() - 2 * kSide, height() - 2 * getTopMargin() - kStrip};
}

SpectralCurveDiagram::Spectrum SpectralCurveDiagram::spectrum() {
  // The key stands for the source picture, so the caches can tell a changed spectrum by comparing
  // a number instead of pixels.
  Spectrum spectrum{GraphPictures::fullSize(SpectralBackground())};
  if (!spectrum.picture.isNull()) spectrum.key = SpectralBackground().cacheKey();
  return spectrum;
}

void SpectralCurveDiagram::paintAhead(const QImage& window, const QColor& ground) {
  // The spectrum is fetched here and held by the drawing function, which also holds this: the
  // diagram has to outlive it. paint writes the same caches as paintEvent does, so two paints of
  // one diagram must not overlap.
  mAhead.start(window, ground, [this, shown = spectrum()](QPainter& painter) {
    paint(painter, shown);
    return true;
  });
}

void SpectralCurveDiagram::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (mAhead.lay(painter)) return;
  runHandler("SpectralCurveDiagram paint", [&] { paint(painter, spectrum()); });
}

void SpectralCurveDiagram::paint(QPainter& painter, const Spectrum& spectrum) {
  const double labelAscent = drawBackdrop(painter, spectrum);
  Graphics g(painter);
  const QSizeF plot = plotSize();
  const double T = getTopMargin();

  // The frame takes the colour of the last thing drawn in the plot.
  const double top = scaleTop();
  QColor frame = T7NGUI::themeColor(T7NGUI::SmartDarkGray());
  if (Reference) frame = drawReference(painter, spectrum, top);
  // Shades the part above reflectance 1, over the reference but under the sample. With a top of
  // 1.4 and a plot 350 high, the shade is 350 * 0.4 / 1.4 = 100 high.
  if (top > 1.0) {
    frame = Appearance::isDarkMode() ? QColor(255, 255, 255, 127) : QColor(0, 0, 0, 127);
    g.setColor(frame);
    g.fillRect(kSide, T, plot.width(), plot.height() * (top - 1) / top);
  }
  QList<QPointF> samplePoints;
  if (Sample) {
    frame = sampleColour();
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(spectralCurveToGraphicsPath(*Sample, size(), plot.width(), samplePoints, false, top));
  }

  g.setColor(frame);
  g.setPenSize(2);
  g.drawRect(kSide, T, width() - 2 * kSide, height() - 2 * T);
  g.drawRect(kSide, height() - T - kStrip, plot.width(), kStrip);
  if (Sample && samplePoints.size() > 2) drawMarkers(g, samplePoints, frame);
  // Has to follow the curves and dots, because its white ground covers whatever they drew above
  // the plot.
  drawTitles(g, labelAscent);
  if (small()) {
    g.setPenSize(1);
    g.drawRoundRect(0, 0, width(), height(), 10, 10);
  }
}

// Lays the backdrop from a kept picture and returns the ascent of the axis font, which drawTitles
// needs to place the unit. The ascent is kept with the picture, as drawAxes does not run when the
// picture is reused.
double SpectralCurveDiagram::drawBackdrop(QPainter& painter, const Spectrum& spectrum) {
  const double ratio = devicePixelRatioF();
  // The kept picture is made for the widget's own pixel ratio; under any other kind of transform
  // the backdrop is drawn directly instead of being resampled.
  if (!GraphicsEffects::movesByWholePixels(painter, ratio)) return drawBackdropOn(painter, spectrum.picture);
  // The key has to name what the backdrop depends on, or a stale picture stays on screen; anything
  // new drawn there belongs here too. The labels stand for the scale, since their first entry is
  // its top.
  Backdrop::Key key{QSize(width(), height()),
                    ratio,
                    small(),
                    reflectanceLabels(),
                    T7NGUI::themeColor(T7NGUI::SmartWhite()).rgba(),
                    T7NGUI::themeColor(T7NGUI::SmartDarkGray()).rgba(),
                    spectrum.key};
  if (mBackdrop.picture.isNull() || !(mBackdrop.key == key)) {
    mBackdrop.key = std::move(key);
    mBackdrop.picture = QImage(QSize(width(), height()) * ratio, QImage::Format_ARGB32_Premultiplied);
    mBackdrop.picture.setDevicePixelRatio(ratio);
    mBackdrop.picture.fill(Qt::transparent);
    QPainter onto(&mBackdrop.picture);
    mBackdrop.labelAscent = drawBackdropOn(onto, spectrum.picture);
  }
  GraphicsEffects::drawPicture(painter, QPointF(0, 0), mBackdrop.picture);
  return mBackdrop.labelAscent;
}

double SpectralCurveDiagram::drawBackdropOn(QPainter& painter, const QImage& spectrumPicture) const {
  Graphics g(painter);
  g.setColor(T7NGUI::SmartWhite());
  g.fillRoundRect(0, 0, width(), height(), 10, 10);
  if (!spectrumPicture.isNull())
    painter.drawImage(QRectF(kSide, height() - getTopMargin() - kStrip, plotSize().width(), kStrip), spectrumPicture);
  return drawAxes(g);
}

double SpectralCurveDiagram::drawAxes(Graphics& g) const {
  const bool isSmall = small();
  const double W = width(), H = height(), T = getTopMargin();
  const QSizeF plot = plotSize();
  const QFont labelFont = Fonts::font(QStringLiteral("Arial"), isSmall ? 10 : 12);
  g.setFont(labelFont);
  g.setColor(TextContrast::readable(T7NGUI::SmartDarkGray(), T7NGUI::themeColor(T7NGUI::SmartWhite()), true,
                                    labelFont.pixelSize()));
  g.setPenSize(1);
  const double labelAscent = g.metrics().ascent();

  // Both divisions cover the same 300 nm: 6 steps of 50 or 15 steps of 20.
  const int steps = isSmall ? 6 : 15;
  const int stepNM = isSmall ? 50 : 20;
  const double dx = plot.width() / steps;
  for (int k = 0; k <= steps; ++k) {
    const double x = kSide + k * dx;
    const QString label = QString::number(400 + k * stepNM);
    g.drawText(label, x - g.metrics().horizontalAdvance(label) / 2, H - T + 4 + labelAscent);
    if (k < steps) g.drawLine(x, T, x, H - T - kStrip);
  }

  const int n = qRound(scaleTop() * 10);
  const QStringList levels = reflectanceLabels();
  for (int k = 0; k <= n; k += isSmall ? 2 : 1) {
    const double y = T + k * plot.height() / n;
    // The small presentation's list holds every second level, so level 4 is found at index 2.
    const QString& label = levels[isSmall ? k / 2 : k];
    g.drawText(label, 45 - g.metrics().horizontalAdvance(label), y + labelAscent / 2);
    g.drawText(label, W - 45, y + labelAscent / 2);
    // The top and bottom levels get no line here; the frame drawn later and the strip's outline
    // lie there.
    if (k > 0 && k < n) g.drawLine(kSide, y, W - kSide, y);
  }
  return labelAscent;
}

QColor SpectralCurveDiagram::drawReference(QPainter& painter, const Spectrum& spectrum, double top) {
  QList<QPointF> points;
  const double plotWidth = plotSize().width();
  const QPainterPath area = spectralCurveToGraphicsPath(*Reference, size(), plotWidth, points, true, top);
  const QPainterPath line = spectralCurveToGraphicsPath(*Reference, size(), plotWidth, points, false, top);
  // The fill is stronger when the reference is meant to stand alone, and fainter otherwise so that
  // a sample's curve stays readable over it.
  const Fill& fill = referenceFill(area, spectrum, (isReferenceOnly ? 205 : 75) / 255.0);
  // The fill's corner is stored in device pixels and the painter counts in logical ones: at a
  // ratio of 1.5, pixel 75 is drawn at 50.
  GraphicsEffects::drawPicture(painter, QPointF(fill.at) / devicePixelRatioF(), fill.picture);
  const QColor frame = T7NGUI::themeColor(T7NGUI::SmartBlack());
  painter.setPen(QPen(frame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(line);
  return frame;
}

// Scaling the spectrum smoothly over the plot comes out the same for every reference, so it is
// done once for the size, presentation and pixel ratio.
const QImage& SpectralCurveDiagram::spectrumOverPlot(const Spectrum& spectrum) {
  const double ratio = devicePixelRatioF();
  const QSize pixels = QSize(width(), height()) * ratio;
  const QRectF plot(QPointF(kSide, getTopMargin()), plotSize());
  const qint64 source = spectrum.key;
  QImage& picture = mSpectrum.picture;
  if (picture.size() == pixels && picture.devicePixelRatio() == ratio && mSpectrum.plot == plot &&
      mSpectrum.source == source)
    return picture;
  picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  if (!spectrum.picture.isNull()) {
    QPainter onto(&picture);
    onto.setRenderHint(QPainter::SmoothPixmapTransform, true);
    onto.drawImage(plot, spectrum.picture);
  }
  mSpectrum.plot = plot;
  mSpectrum.source = source;
  mFills = {};  // they were cut from the picture before
  return picture;
}

// The fill is the spectrum over the plot masked by the area, cut to the area's bounding pixels:
// masking a picture of the whole control was the dearest part of a paint. It is kept while the
// area (which follows the size, the scale and the reference) and the opacity stay, and so is the
// one before: a search in the library lookup goes back and forth between two colours.
const SpectralCurveDiagram::Fill& SpectralCurveDiagram::referenceFill(const QPainterPath& area,
                                                                      const Spectrum& source, double opacity) {
  // Must come before the look at mFills: it empties them when the size, ratio or spectrum has
  // changed, which is why comparing area and opacity is enough below.
  const QImage& spectrum = spectrumOverPlot(source);
  const auto madeFor = [&](const Fill& fill) { return fill.area == area && fill.opacity == opacity; };
  // The first slot holds the fill last used. After A and then B the slots are B, A; asking for A
  // swaps them and finds it. Asking for C instead swaps A to the front and overwrites it, so B,
  // the more recent, survives.
  if (!madeFor(mFills[0])) std::swap(mFills[0], mFills[1]);
  Fill& fill = mFills[0];
  if (madeFor(fill)) return fill;
  const double ratio = spectrum.devicePixelRatio();
  // Widened to whole pixels, then limited to the picture, since a curve far above the scale
  // reaches outside it.
  const QRect bounds = QTransform::fromScale(ratio, ratio).mapRect(area.boundingRect()).toAlignedRect() &
                       spectrum.rect();
  fill.at = bounds.topLeft();
  fill.picture = QImage();
  if (!bounds.isEmpty()) {
    // Masked in device pixels, moved by whole ones: the area's edge falls on the cut's pixels
    // exactly as it would on the control's.
    fill.picture = spectrum.copy(bounds);
    // A ratio of 1 makes painting on the cut count in device pixels, as toCut does. At a ratio of
    // 1.5 with the cut starting at pixel 75, x = 60 maps to 90 - 75 = 15. The real ratio is
    // restored afterwards so that the picture is drawn at its logical size.
    fill.picture.setDevicePixelRatio(1);
    const QTransform toCut(ratio, 0, 0, ratio, -fill.at.x(), -fill.at.y());
    GraphicsEffects::keepOnly(fill.picture, toCut.map(area), opacity);
    fill.picture.setDevicePixelRatio(ratio);
  }
  fill.area = area;
  fill.opacity = opacity;
  return fill;
}

void SpectralCurveDiagram::drawMarkers(Graphics& g, const QList<QPointF>& points, const QColor& colour) const {
  const bool isSmall = small();
  const double diameter = isSmall ? 4 : 12;
  // The end points get no dot, as it would straddle the plot's side; a full curve of 31 points has
  // 29 dots, from 410 to 690 nm.
  for (qsizetype i = 1; i + 1 < points.size(); ++i) {
    const QRectF dot(points[i].x() - diameter / 2, points[i].y() - diameter / 2, diameter, diameter);
    g.setColor(colour);
    g.fillOval(dot.x(), dot.y(), diameter, diameter);
    if (!isSmall) {
      g.setColor(T7NGUI::SmartBlack());
      g.drawOval(dot.x(), dot.y(), diameter, diameter);
    }
  }
}

// The title and the read-out over the plot, on white that hides the curves above it, and the
// wavelength unit under the axis labels.
void SpectralCurveDiagram::drawTitles(Graphics& g, double labelAscent) const {
  const double W = width(), H = height(), T = getTopMargin();
  g.setColor(T7NGUI::SmartWhite());
  g.fillRect(kSide, 0, plotSize().width(), T);

  const double titleSize = small() ? 9 : 18;
  g.setFont(Fonts::font(QStringLiteral("Arial Bold"), titleSize));
  g.setColor(T7NGUI::SmartBlack());
  // Measures with the font set at the time of the call, so the font has to be set before each use.
  const auto centred = [&](const QString& text, double baseline) {
    g.drawText(text, W / 2 - g.metrics().horizontalAdvance(text) / 2, baseline);
  };
  centred(title(), T / 2 + g.metrics().ascent() / 2);

  if (const QString text = readOut(); !text.isEmpty()) {
    g.setFont(Fonts::font(QStringLiteral("Arial"), titleSize));
    centred(text, T - g.metrics().ascent() / 2);
  }

  g.setFont(Fonts::font(QStringLiteral("Arial Bold"), titleSize));
  // The same baseline as the wavelength labels in drawAxes, and it has to change together with it.
  // The unit is centred between this line and the lower edge of the widget.
  const double labelBaseline = H - T + 4 + labelAscent;
  centred(QStringLiteral("\u03BB [nm]"), labelBaseline + (H - labelBaseline) / 2 + g.metrics().ascent() / 2);
}
