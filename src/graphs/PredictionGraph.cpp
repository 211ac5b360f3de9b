/*
 * Plots the predicted ΔE of a solid over its density and reads it out at the pointer. setPatch
 * stores the patch and asks for a repaint; paintEvent then has doDraw show either a page of text
 * that says why there is no plot or the plot itself. For the plot, one Plot value carries the
 * mapping to all the drawing helpers, which paint over one another, so their order matters. Range,
 * grid densities, reading and read-out place are worked out from arguments alone, apart from the
 * painting. The information button is painted last, over either result.
 */
#include "graphs/PredictionGraph.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "controls/ResultNumbers.h"
#include "graphs/DensityDEHelp.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "platform/SplineMBS.h"
#include "texts/Translations.h"

namespace {

constexpr double kSide = 100, kTopBottom = 75, kMaxDeltaE = 8;

QColor theme(const std::shared_ptr<const T7NGUI::ColorGroup>& group) { return T7NGUI::themeColor(group); }

// The plot's mapping on a canvas of size W × H.
struct Plot {
  double W, H;
  PredictionGraph::Range range;
  double width() const { return W - 2 * kSide; }
  double height() const { return H - 2 * kTopBottom; }
  // ΔE 0 is the plot's bottom edge and 8 its top: a canvas 550 high has a plot of 400, so ΔE 2
  // lies at 475 - 100 = 375.
  double y(double deltaE) const { return (H - kTopBottom) - deltaE * height() / kMaxDeltaE; }
  // Divides by the length of the range, which densityRange guarantees to be above zero. On a
  // canvas 700 wide with a range of 0.7 to 2.3, density 1.5 lands at 100 + 0.8 * 500 / 1.6 = 350.
  double x(double density) const { return kSide + (density - range.low) * width() / (range.high - range.low); }
};

// ΔE levels 0, 2, 4 ... while a label of that ascent still fits under the plot's top.
QList<double> deltaELevels(const Plot& plot, double ascent) {
  QList<double> levels;
  for (int level = 0;; level += 2) {
    const double y = plot.y(level);
    // At height 550 and an ascent of 13, level 8 lies on the top edge at 75 and still counts,
    // while level 10 at -25 ends the list. Grid and labels both use this test, each with its own
    // font.
    if (y + ascent / 2 < kTopBottom) break;
    levels << level;
  }
  return levels;
}

void fillRounded(QPainter& g, const QRectF& box, double corner, const QColor& colour) {
  // The corner is given as a diameter, so 24 makes a radius of 12.
  QPainterPath path;
  path.addRoundedRect(box, corner / 2, corner / 2);
  g.fillPath(path, colour);
}

void line(QPainter& g, const QColor& colour, double pen, QPointF from, QPointF to) {
  g.setPen(QPen(colour, pen));
  g.drawLine(from, to);
}

QString oneDecimal(double value) { return ResultNumbers::format(value, 10, "##0.0"); }

// The grid lines at the ΔE levels (fitted to the painter's font as handed in) and the densities.
void drawGrid(QPainter& g, const Plot& plot, const QList<double>& densities) {
  const QColor grid = theme(T7NGUI::allWhite());
  for (double level : deltaELevels(plot, QFontMetricsF(g.font()).ascent()))
    line(g, grid, 2, {kSide, plot.y(level)}, {plot.W - kSide, plot.y(level)});
  // gridDensities rounds the upper end, so its last density can lie past the range: for a high end
  // of 2.26 it is 2.3, which gets no line.
  for (double density : densities)
    if (plot.x(density) <= plot.W - kSide)
      line(g, grid, 2, {plot.x(density), kTopBottom}, {plot.x(density), plot.H - kTopBottom});
}

// The optimum down the middle and the tolerance across, each on a white underlay: the bands set
// the lines off the simulated print, which is light in both appearances, so they take the plot's
// own white, as its grid does, not the panel's colour, which is near-black in the dark.
void drawTargets(QPainter& g, const Plot& plot, double tolerance) {
  const QColor band = theme(T7NGUI::allWhite());
  const double W = plot.W, H = plot.H;
  // The optimum can be drawn at the fixed middle because densityRange builds each range symmetric
  // about it. The band covers W / 2 - 8 to W / 2, and the coloured line takes the last 2 of that,
  // flush with its right edge.
  line(g, band, 8, {W / 2 - 4, kTopBottom}, {W / 2 - 4, H - kTopBottom});
  line(g, theme(T7NGUI::ColorPass()), 2, {W / 2 - 1, kTopBottom}, {W / 2 - 1, H - kTopBottom});
  const double yT = plot.y(tolerance);
  line(g, band, 8, {kSide, yT - 4}, {kSide + plot.width(), yT - 4});
  line(g, theme(T7NGUI::ColorFail()), 2, {kSide, yT - 1}, {kSide + plot.width(), yT - 1});
}

// The predicted-ΔE curve and the cross-hair on the measured density, haloed in white.
void drawCurve(QPainter& g, const Plot& plot, const SplineMBS& curve, double measuredDensity) {
  QPainterPath path;
  for (int i = 0; i <= 100; ++i) {
    const double density = plot.range.low + i * (plot.range.high - plot.range.low) / 100;
    // Where the prediction passes ΔE 8 the curve is held at 76, just inside the top edge, and runs
    // flat there. Nothing holds it at the sides or the bottom, where drawMargins covers what
    // sticks out.
    const QPointF point(kSide + i * plot.width() / 100, std::max(76.0, plot.y(curve.calc(density))));
    i == 0 ? path.moveTo(point) : path.lineTo(point);
  }
  // The marker keeps its true place, unlike the curve: a measured ΔE well above 8 puts it in the
  // top margin, where drawMargins covers it.
  const QPointF marker(plot.x(measuredDensity), plot.y(curve.calc(measuredDensity)));
  // The glow is worked out over the plot only (and the marker's reach): the margins get covered.
  const double reach = 18 + 4 + 2;
  const QRectF glowArea = QRectF(kSide, kTopBottom, plot.width(), plot.height()).adjusted(-reach, -reach, reach, reach);
  const QColor allBlack = theme(T7NGUI::allBlack());
  GraphicsEffects::withHalo(g, glowArea, {4, QColor(255, 255, 255)}, [&](QPainter& p) {
    p.setPen(QPen(allBlack, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.drawEllipse(marker, 10, 10);
    p.drawLine(marker - QPointF(18, 0), marker + QPointF(18, 0));
    p.drawLine(marker - QPointF(0, 18), marker + QPointF(0, 18));
  });
}

// Paper over the four margins, hiding whatever the curve and its halo drew there.
void drawMargins(QPainter& g, const Plot& plot) {
  const QColor paper = theme(T7NGUI::SmartWhite());
  const double W = plot.W, H = plot.H;
  // The strips overlap in the corners of the canvas, so only the outer roundings of radius 12
  // remain visible. This one ends at 101, a unit inside the plot, which the frame covers later,
  // being 2 wide around 100.
  fillRounded(g, QRectF(1, 1, 100, H - 2), 24, paper);
  fillRounded(g, QRectF(1, 1, W - 2, 73), 24, paper);
  fillRounded(g, QRectF(W - 100, 1, 99, H - 2), 24, paper);
  fillRounded(g, QRectF(0, H - 75, W - 2, 73), 24, paper);
}

// The ΔE levels on both sides and the densities, with the channel, under the plot.
void drawAxisLabels(QPainter& g, const Plot& plot, const QList<double>& densities, const QString& channel) {
  g.setFont(Fonts::font("Arial", 14));
  g.setPen(theme(T7NGUI::SmartBlack()));
  const QFontMetricsF metrics(g.font());
  for (double level : deltaELevels(plot, metrics.ascent())) {
    const QString label = ResultNumbers::formatInvariant(level, 10, "##0.0");
    // Half the ascent below the grid line centres the digits on it.
    const double baseline = plot.y(level) + metrics.ascent() / 2;
    g.drawText(QPointF(kSide - 8 - metrics.horizontalAdvance(label), baseline), label);
    g.drawText(QPointF(kSide + plot.width() + 5, baseline), label);
  }
  for (double density : densities) {
    const QString label = ResultNumbers::formatInvariant(density, 100, "##0.00") + channel;
    const double left = plot.x(density) - metrics.horizontalAdvance(label) / 2;
    // The test is on the label's left end, so a label centred on the right edge is kept although
    // half of it reaches into the margin.
    if (left <= plot.W - kSide) g.drawText(QPointF(left, plot.H - kTopBottom + metrics.height() + 4), label);
  }
}

void drawResultLines(QPainter& g, const Plot& plot, const PredictionGraph::ResultLines& lines) {
  g.setPen(theme(T7NGUI::SmartBlack()));
  g.setFont(Fonts::font("Arial Bold", 14));
  const QFontMetricsF metrics(g.font());
  // 37.5 is the middle of the top margin of 75; the second line follows 1.1 times the font size,
  // or 15.4, below.
  const double measuredBaseline = 37.5 + metrics.ascent() / 2;
  g.drawText(QPointF(plot.W / 2 - metrics.horizontalAdvance(lines.measured) / 2, measuredBaseline), lines.measured);
  g.drawText(QPointF(plot.W / 2 - metrics.horizontalAdvance(lines.optimal) / 2, measuredBaseline + 1.1 * 14),
             lines.optimal);
}

// The plot's frame, "Density" under it and the formula's name up its left side.
void drawFrameAndTitles(QPainter& g, const Plot& plot, const QString& method) {
  g.setPen(QPen(theme(T7NGUI::SmartBlack()), 2));
  g.setBrush(Qt::NoBrush);
  g.drawRect(QRectF(kSide, kTopBottom, plot.width(), plot.height()));
  g.setFont(Fonts::font("Arial Bold", 16));
  const QFontMetricsF metrics(g.font());
  const QString density = Translations::kDensity();
  g.drawText(QPointF(plot.W / 2 - metrics.horizontalAdvance(density) / 2, plot.H - 16), density);
  g.save();
  // The origin moves to the middle of the left margin before the turn, so that the text is centred
  // about it and reads upward; restore puts the coordinates back for the read-out.
  g.translate(50, plot.H / 2);
  g.rotate(270);
  g.drawText(QPointF(-metrics.horizontalAdvance(method) / 2, metrics.ascent() / 2), method);
  g.restore();
}

// The pointer's line down the plot, broken by a box with the read-out beside the curve.
void drawReadOut(QPainter& g, const Plot& plot, double x, const QString& text, double curveY) {
  const QColor allBlack = theme(T7NGUI::allBlack());
  g.setFont(Fonts::font("Arial Bold", 16));
  const QFontMetricsF metrics(g.font());
  const double textWidth = metrics.horizontalAdvance(text), ascent = metrics.ascent();
  const PredictionGraph::ReadOutPlace place = PredictionGraph::readOutPlace(x, curveY, textWidth, plot.W, plot.H);
  line(g, allBlack, 1.5, {x, 76}, {x, place.baseline - ascent});
  line(g, allBlack, 1.5, {x, place.baseline - ascent + 1.2 * 16}, {x, plot.H - kTopBottom});
  const QRectF box(place.left - 4, place.baseline - ascent, textWidth + 8, 1.6 * 16);
  fillRounded(g, box, 4, QColor(255, 255, 255, 128));
  g.setPen(QPen(allBlack, 0.5));
  g.drawRoundedRect(box, 2, 2);
  g.setPen(allBlack);
  g.drawText(QPointF(place.left, place.baseline), text);
}

}  // namespace

PredictionGraph::PredictionGraph(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
}

std::optional<PredictionGraph::Range> PredictionGraph::densityRange(const SplineMBS& curve, double optimalDensity) {
  // A single knot spans no densities.
  if (curve.Count() < 2) return std::nullopt;
  const double od = T7NCM::roundTo(optimalDensity, 100);
  const double first = curve.X(0), last = curve.X(curve.Count() - 1);
  // Normally 0.8 to each side of the optimum. Near an end of the curve the shorter side sets both,
  // keeping the optimum central: an optimum of 0.5 on a curve from 0.1 gives 0.1 to 0.9, and one
  // of 1.5 on a curve up to 2.0 gives 1.0 to 2.0.
  Range range{od - 0.8, od + 0.8};
  if (od < 0.8) range = {first, od + (od - first)};
  else if (od > 0.8 && last - od < 0.8) range = {od - (last - od), last};
  // Put as a negation so that NaN fails too. An empty range, as when the optimum is the curve's
  // first density, would make Plot::x divide by zero.
  if (!(range.high > range.low) || !std::isfinite(range.low) || !std::isfinite(range.high)) return std::nullopt;
  return range;
}

int PredictionGraph::bandCount(double width) { return width <= 100 ? 5 : width < 300 ? 40 : 100; }

QList<double> PredictionGraph::gridDensities(const Range& range) {
  // Counted in whole tenths, so that the last line is not lost to the drift of adding 0.1.
  QList<double> densities;
  const qint64 last = qint64(std::round(10 * range.high));
  // The lower end is rounded up, so no line falls left of the plot: a range from 0.72 starts at
  // 0.8.
  for (qint64 tenth = qint64(std::ceil(10 * range.low)); tenth <= last; ++tenth) densities << double(tenth) / 10;
  return densities;
}

std::optional<PredictionGraph::Reading> PredictionGraph::readingAt(double x, double width, const Range& range,
                                                                   const SplineMBS& curve,
                                                                   const SplineMBS* lightness) {
  if (x == -1 || x < kSide || x > width - kSide) return std::nullopt;
  // The inverse of Plot::x: at 350 on a width of 700 the fraction is 0.5, which in a range of 0.7
  // to 2.3 is density 1.5. A change to one mapping must be made in the other, or the read-out
  // drifts from the curve.
  const double f = std::clamp((x - kSide) / (width - 2 * kSide), 0.0, 1.0);
  Reading reading;
  reading.density = range.low + f * (range.high - range.low);
  reading.deltaE = curve.calc(reading.density);
  // Off the ΔE axis there is no point of the plot to put the read-out beside, so none is given.
  // The negated test also turns away NaN.
  if (!(reading.deltaE >= 0 && reading.deltaE <= kMaxDeltaE)) return std::nullopt;
  if (lightness) reading.wDL = lightness->calc(reading.density);
  return reading;
}

void PredictionGraph::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& shown) {
  patch = shown;
  update();
}

void PredictionGraph::paintEvent(QPaintEvent*) {
  // Without a patch the widget stays blank, and onInformationButton likewise refuses the button
  // that is then not painted.
  if (!patch) return;
  QPainter g(this);
  runHandler("PredictionGraph paint", [&] {
    g.setRenderHint(QPainter::Antialiasing);
    doDraw(g, lastX, lastY);
    const double W = width();
    g.setPen(Qt::NoPen);
    g.setBrush(theme(T7NGUI::SmartBlack()));
    // The button sits in the right margin. Its square must match the limits in
    // onInformationButton, which takes the whole square, corners included, not just the disc.
    g.drawEllipse(QRectF(W - 50, 20, 30, 30));
    g.setFont(Fonts::font("Arial Bold", 24));
    const QFontMetricsF metrics(g.font());
    g.setPen(theme(T7NGUI::SmartWhite()));
    g.drawText(QPointF(W - 35 - metrics.horizontalAdvance("i") / 2, 20 + metrics.ascent() + (30 - metrics.height()) / 2),
               "i");
  });
}

bool PredictionGraph::onInformationButton(QPointF point) const {
  const double W = width();
  return patch && point.x() >= W - 50 && point.x() <= W - 20 && point.y() >= 20 && point.y() <= 50;
}

// The press alone decides whether the button was hit; the release uses up the flag and does not
// look at its own position.
void PredictionGraph::mousePressEvent(QMouseEvent* event) { mPressed = onInformationButton(event->position()); }

void PredictionGraph::mouseReleaseEvent(QMouseEvent*) {
  if (!mPressed) return;
  mPressed = false;
  // The window has no parent and nothing here keeps the pointer, so it must delete itself on
  // closing. Each click opens another one.
  auto* help = new DensityDEHelp;
  help->setAttribute(Qt::WA_DeleteOnClose);
  help->show();
}

void PredictionGraph::DrawCannotPlot(QPainter& g) {
  const double W = width(), H = height();
  g.setFont(Fonts::font("Arial Bold", 38));
  fillRounded(g, QRectF(1, 1, W - 2, H - 2), 24, theme(T7NGUI::SmartWhite()));
  g.setPen(theme(T7NGUI::SmartBlack()));
  const QString text = Translations::kNoSelection();
  g.drawText(QPointF(W / 2 - QFontMetricsF(g.font()).horizontalAdvance(text) / 2, 50), text);
}

void PredictionGraph::drawCannotPredict(QPainter& g, const QString& title, const QString& message) {
  const double W = width(), H = height();
  g.setFont(Fonts::font("Arial Bold", 38));
  fillRounded(g, QRectF(1, 1, W - 2, H - 2), 24, theme(T7NGUI::SmartWhite()));
  g.setPen(theme(T7NGUI::SmartBlack()));
  g.drawText(QPointF(0, 50), title);
  g.setFont(Fonts::font("Arial", 24));
  const QFontMetricsF metrics(g.font());
  // The title is placed by its baseline, this text by the top of its box. Taking off the ascent
  // puts the first baseline 1.2 line heights below the title's.
  const double top = 50 + 1.2 * metrics.height() - metrics.ascent();
  g.drawText(QRectF(0, top, W - 20, H - top), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, message);
}

void PredictionGraph::simulateHorizontalBlend(QPainter& g, const std::shared_ptr<CMLab>& lab, double left, double top,
                                              double right, double bottom, int columns) {
  // The print is shown as a pale tint of its own hue: a reference of L* 50 and chroma 60 becomes
  // L* 90 and chroma 15, light enough for the grid and curve to stand out.
  const QColor base = T7NCM::ScreenSimulation(
      T7NCM::LCH2Lab(std::max(90.0, lab->L()), T7NCM::Chroma(lab) * 0.25, T7NCM::Hue(lab)));
  // The extra 1 makes the bands reach the right edge before the columns run out. From 100 to 600
  // with 100 columns the step is 6, the band at index 83 is cut to the remaining 2 and ends the
  // loop, and the darkening there is 49 of the nominal 60.
  double step = (right - left) / columns + 1;
  const double darkening = 60.0 / columns;
  for (int i = 0; i <= columns; ++i) {
    const double bx = left + i * step;
    const int m = int(i * darkening);
    const bool lastBand = bx + step > right;
    if (lastBand) step = right - bx;
    const auto channel = [m](int value) { return std::clamp(value - m, 0, 255); };
    // Each band is drawn 1 wider than its step so that no seam shows at fractional edges; the next
    // band covers the surplus, and after the last one the right margin does.
    g.fillRect(QRectF(bx, top, step + 1, bottom - top), QColor(channel(base.red()), channel(base.green()), channel(base.blue())));
    if (lastBand) break;
  }
}

PredictionGraph::ResultLines PredictionGraph::resultLines(const DensityDE& prediction, const QString& method,
                                                          bool withLightness) {
  // The parts are joined by spaces, which would leave one before each comma, so that pair is
  // replaced.
  const auto joined = [](const QStringList& parts) { return parts.join(' ').replace(" ,", ","); };
  const auto result = [](T7NCM::DEResults value) { return "(" + T7NCM::DEResultToString(value) + ")"; };
  const QString channel = prediction.Channel;
  QStringList measured{Translations::kMeasuredDensity() + ": ",
                       ResultNumbers::format(prediction.measuredDensity, 100, "##0.00") + channel, "=",
                       oneDecimal(prediction.measuredDE), result(prediction.MeasuredDEResult)};
  QStringList optimal{Translations::kOptimalDE() + ": " +
                          ResultNumbers::format(T7NCM::roundTo(prediction.OptimalDensity, 100), 100, "##0.00") + channel,
                      "=", method + " " + oneDecimal(prediction.OptimalDE), result(prediction.optimalDEResult)};
  if (withLightness) {
    measured << "," << Translations::kMeasuredWDL() << oneDecimal(prediction.measuredwDL) << "="
             << result(prediction.MeasuredwDLResult);
    optimal << "," << Translations::kOptimalWDL() + ": " + oneDecimal(prediction.OptimalWDL) << "="
            << result(prediction.optimalwDLResult);
  }
  return {joined(measured), joined(optimal)};
}

QString PredictionGraph::readOutText(const Reading& reading) {
  QString text = Translations::kDensity() + ": " + ResultNumbers::format(reading.density, 100, "##0.00") +
                 " ∆E: " + ResultNumbers::format(reading.deltaE, 100, "##0.00");
  // readingAt fills wDL only when there is a lightness curve; a value of -255 or less counts as
  // none, and the text ends after ΔE.
  if (reading.wDL > -255) text += ", wDL: " + oneDecimal(reading.wDL);
  return text;
}

PredictionGraph::ReadOutPlace PredictionGraph::readOutPlace(double x, double curveY, double textWidth, double width,
                                                            double height) {
  // The text goes 20 below a curve point in the upper half and 20 above one in the lower, towards
  // the roomier side: at height 550, a curve at 100 gives baseline 120 and one at 400 gives 380.
  ReadOutPlace place{x - textWidth / 2, curveY + (height / 2 > curveY ? 20 : -20)};
  // Keeps the text between the side margins with 2 to spare: at width 700 and a text 200 wide, a
  // pointer at 110 gives 102 instead of 10, and one at 580 gives 398 instead of 480.
  if (place.left < kSide) place.left = kSide + 2;
  if (place.left > width - kSide - textWidth) place.left = width - kSide - textWidth - 2;
  return place;
}

void PredictionGraph::doDraw(QPainter& g, double x, double y) {
  if (!patch) return DrawCannotPlot(g);
  if (patch->PatchType == ColorBarPatchDefinition::PatchTypes::Substrate)
    return drawCannotPredict(g, Translations::kSubstratePatch(), Translations::kCannotCorrect());
  if (patch->isTint()) return drawCannotPredict(g, Translations::kTintPatch(), Translations::kCannotPredictWIthDensity());
  const std::shared_ptr<DensityDE> prediction = patch->optimal;
  const std::shared_ptr<SplineMBS> curve = prediction ? prediction->getCurve() : nullptr;
  const std::shared_ptr<CMLab> reference = patch->ReferenceLab();
  const std::optional<Range> range = curve ? densityRange(*curve, prediction->OptimalDensity) : std::nullopt;
  // A missing prediction, curve, usable range or reference all end here with the same message.
  // Past this point prediction and curve are known to be set, since a range is only made from
  // them.
  if (!range || !reference)
    return drawCannotPredict(g, Translations::kNotAvailable(), Translations::kCorrectionNeedsSubstrateInfo());

  const std::shared_ptr<SplineMBS> lightness = prediction->getDLCurve();
  const auto tolerances = patch->getTolerances();
  const QString method = T7NCM::DeltaETypeToString(tolerances ? tolerances->DeltaEType : T7NCM::DeltaETypes::FromToleranceSet);
  const Plot plot{double(width()), double(height()), *range};
  const QList<double> densities = gridDensities(*range);

  // The background comes first, then grid, targets and curve. The margins must follow the curve to
  // hide its overflow and precede the labels, result lines and titles, which lie on them.
  simulateHorizontalBlend(g, reference, kSide, kTopBottom, plot.W - kSide, plot.H - kTopBottom, bandCount(plot.W));
  drawGrid(g, plot, densities);
  drawTargets(g, plot, patch->getTolerance());
  drawCurve(g, plot, *curve, prediction->measuredDensity);
  drawMargins(g, plot);
  drawAxisLabels(g, plot, densities, prediction->Channel);
  drawResultLines(g, plot, resultLines(*prediction, method, lightness != nullptr));
  drawFrameAndTitles(g, plot, method);

  // A y of -1 means no pointer; x is checked by readingAt.
  if (y == -1) return;
  // The reading comes from the same curve and range as the plot, so the box lands beside the drawn
  // line.
  if (const std::optional<Reading> reading = readingAt(x, plot.W, *range, *curve, lightness.get()))
    drawReadOut(g, plot, x, readOutText(*reading), plot.y(reading->deltaE));
}
