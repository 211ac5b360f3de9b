// The summary page's criteria table: one row per test with its criterion, value and result,
// its rules, and the spot-colour tally under it.
#include <cmath>
#include <functional>

#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "io/G7Report.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace {

// The table's left edge, where the row names and the rules start; the other columns come from the
// page width.
constexpr double kTableLeft = 36;
constexpr double kHeadingsBaseline = 220;
// Must stay equal to the baseline of the last row in criteriaRows, whose name stands on the same
// line as the counts drawn from this value.
constexpr double kSpotRowBaseline = 630;
// A value at or below this was never computed.
constexpr double kNoValue = -255;

enum class Line { None, Black, Gray };

// One row of the table, shared by the step that draws names and rules and the step that draws
// cells, so both use the same baseline. A row that sets a tolerance must also set value and
// result, because calling an empty std::function throws.
struct CriteriaRow {
  double baseline;
  // A function rather than a text, so the wording is asked for at each drawing and not frozen in
  // the static table. A default argument does not work through a pointer, hence the explicit {} at
  // the call.
  QString (*name)(const QString&);
  double size;  // 12 for a section heading
  Line rule;    // under the row
  // A row with a test: its method ("" for the tolerance set's colour-difference type), its
  // tolerance, and the job's value and result.
  QString method = {};
  // Picks which tolerance of the set applies to the row; nullptr marks a row without a test, which
  // drawCriteriaCells skips.
  double T7NCM::ToleranceSet::*tolerance = nullptr;
  std::function<double(const PatchSet&)> value = {};
  std::function<T7NCM::DEResults(const PatchSet&)> result = {};
};

// Only the first substrate counts. Without one the answer is kNoValue, which figure() prints as
// "N/A".
double substrateValue(const PatchSet& job) {
  return job.substrates.isEmpty() ? kNoValue : job.substrates.first()->computedDE;
}
T7NCM::DEResults substrateResult(const PatchSet& job) {
  return job.substrates.isEmpty() ? T7NCM::DEResults::None : job.substrates.first()->Result;
}

// Built once, at the first call. Rows stand 20 points apart, with 30 before a new section heading.
// The last row of a section has no rule under it, and rows between a heading and that last row
// have a grey one. A row inserted here means moving the baselines below it, kSpotRowBaseline
// included.
const QList<CriteriaRow>& criteriaRows() {
  using T = T7NCM::ToleranceSet;
  using P = PatchSet;
  const QString wL = QStringLiteral("w∆L");
  const QString wCH = QStringLiteral("w∆CH");
  static const QList<CriteriaRow> rows = {
      {240, Translations::kSubstrate, 10, Line::None, {}, &T::ToleranceSubstrate, substrateValue, substrateResult},
      {270, Translations::kPrimaryandoverprint, 12, Line::Black},
      {290, Translations::kCMYDEMax, 10, Line::Gray, {}, &T::TolerancePrimary,
       [](const P& j) { return j.getMaxDeltaEByType(PatchTypes::Primary); }, [](const P& j) { return j.test(j.primaries); }},
      {310, Translations::kRGBDEMax, 10, Line::None, {}, &T::ToleranceOverpint,
       [](const P& j) { return j.getMaxDeltaEByType(PatchTypes::Overprint); },
       [](const P& j) { return j.test(j.overprints); }},
      {340, Translations::kBlack, 12, Line::Black},
      {360, Translations::kDEMax, 10, Line::Gray, {}, &T::ToleranceBlack,
       [](const P& j) { return j.getMaxDeltaEByType(PatchTypes::Black); }, &P::GetMaxBlackDEResults},
      {380, Translations::kWDLMax, 10, Line::Gray, wL, &T::ToleranceGrayMax, &P::calculateMaxWLBlack,
       &P::testMaxNeutralsWLBlack},
      {400, Translations::kWDLAvg, 10, Line::None, wL, &T::ToleranceGrayAvg, &P::calculateAverageWLBlack,
       &P::testAverageNeutralWLBlack},
      {430, Translations::kAllCMYK, 12, Line::Black},
      {450, Translations::kDEMax, 10, Line::Gray, {}, &T::ToleranceAllMax, &P::calculateMaxDE, &P::TestMaxCMYK},
      {470, Translations::kDEAvg, 10, Line::None, {}, &T::toleranceAllAvg, &P::calculateAverageDE, &P::TestAverageCMYK},
      {500, Translations::kGray, 12, Line::Black},
      {520, Translations::kWDLMax, 10, Line::Gray, wL, &T::ToleranceGrayMax, &P::calculateMaxWL, &P::testMaxNeutralsWL},
      {540, Translations::kWDLAvg, 10, Line::Gray, wL, &T::ToleranceGrayAvg, &P::calculateAverageWL,
       &P::testAverageNeutralWL},
      {560, Translations::kWCHMax, 10, Line::Gray, wCH, &T::ToleranceGrayMax, &P::calculateMaxWCH,
       &P::testMaxNeutralsWCH},
      {580, Translations::kWCHAvg, 10, Line::None, wCH, &T::ToleranceGrayAvg, &P::calculateAverageWCH,
       &P::testAverageNeutralWCH},
      {610, Translations::kSpotColors, 12, Line::Black},
      {630, Translations::kSpotColorResults, 10, Line::None},
  };
  return rows;
}

// A figure of the table, rounded and written by the pattern; "N/A" for one never computed or not
// a number at all, as the panel shows it.
QString figure(double value, double factor, const QString& pattern) {
  // NaN compares false with everything, so the comparison alone would let it through; isfinite
  // catches it, and infinities too.
  if (!std::isfinite(value) || value <= kNoValue) return QStringLiteral("N/A");
  // Factor and pattern belong together: 10 goes with one decimal, 100 with two.
  return NumberFormat::format(T7NCM::roundTo(value, factor), pattern);
}

// The profile's name without a ".icc" and then a ".icm" ending, in any letter case.
QString profileHeading(const QString& profileName) {
  QString name = profileName.trimmed();
  // Each ending is tried once, in this order: "press.icm.icc" loses both and becomes "press",
  // while "press.icc.icm" loses only the last and stays "press.icc".
  for (const QLatin1String ending : {QLatin1String(".icc"), QLatin1String(".icm")})
    if (name.endsWith(ending, Qt::CaseInsensitive)) name.chop(ending.size());
  // Trimmed again for a space left before the ending, as in "Press .icc". A name that was nothing
  // but an ending comes out empty, and the heading is then left out.
  return name.trimmed();
}

// The centres of the spot tally's four columns between the criterion column and the rules' end.
QList<double> spotColumns(double left, double right) {
  // On a page 612 points wide the span runs from 176 to 389, so a column is 53.25 wide and the
  // centres fall at 202.625, 255.875, 309.125 and 362.375.
  const double cw = (right - left) / 4;
  return {left + cw / 2, left + cw * 3 / 2, left + cw * 5 / 2, left + cw * 7 / 2};
}

// A rule of the table from its left edge; the pen and colour stay as the caller had them.
void drawRule(G7Report::Graphics& g, double y, double rightX, double pen, const QColor& colour) {
  // Read before anything is changed, so that a rule drawn between two texts does not alter how the
  // second one looks.
  const double callersPen = g.penSize();
  const QColor callersColour = g.color();
  g.setPenSize(pen);
  g.setColor(colour);
  g.DrawLine(kTableLeft, y, rightX, y);
  g.setPenSize(callersPen);
  g.setColor(callersColour);
}

// The width is measured in the font set at that moment, so the caller sets face and size first.
void drawCentred(G7Report::Graphics& g, const QString& text, double centre, double y) {
  g.DrawText(text, centre - g.TextWidth(text) / 2, y);
}

}  // namespace

// A label "w∆L" with a tolerance of 1.5 gives "w∆L ≤ 1.5".
QString G7Report::BuildCriteriaString(const QString& label, double tolerance) {
  return label + QStringLiteral(" ≤ ") + figure(tolerance, 10, QStringLiteral("##0.0"));
}

// Draws the fixed part of the table: headings, row names, rules and the tally's titles. The column
// positions must already be set for this page's width.
void G7Report::drawCriteriaNames(Graphics& g) {
  g.setColor(Qt::black);
  g.setFont(QStringLiteral("Arial Bold"), 10);
  const QString profile = profileHeading(Job->getTolerances()->CMYKProfileName);
  if (!profile.isEmpty()) g.DrawText(profile, kTableLeft, kHeadingsBaseline);
  g.DrawText(Translations::kTolerance(), ToleranceColumnLeft, kHeadingsBaseline);
  // Ends at the same right edge as the figures DrawDataLine writes under it.
  g.DrawText(Translations::kValue(), ValueColumnRight - g.TextWidth(Translations::kValue()), kHeadingsBaseline);
  drawCentred(g, Translations::kResults(), ResultColumnCenter, kHeadingsBaseline);
  DrawLine(g, kHeadingsBaseline + 6, DataRightMargin);

  for (const CriteriaRow& row : criteriaRows()) {
    g.setColor(Qt::black);
    // Set for every row because section headings are larger than the test rows.
    g.setFont(QStringLiteral("Arial Bold"), row.size);
    g.DrawText(row.name({}), kTableLeft, row.baseline);
    if (row.rule == Line::Black) DrawLine(g, row.baseline + 6, DataRightMargin);
    if (row.rule == Line::Gray) DrawGrayLine(g, row.baseline + 6, DataRightMargin);
  }
  // The spot section's heading line also heads the tally's columns.
  g.setColor(Qt::black);
  g.setFont(QStringLiteral("Arial Bold"), 10);
  // The same span as in drawSpotResults, so the titles stand over their counts.
  const QList<double> centres = spotColumns(ToleranceColumnLeft, DataRightMargin);
  const QStringList titles = {Translations::kPassed(), Translations::kCaution(), Translations::kFailed(),
                              Translations::kResult()};
  // 630 - 20 = 610, the baseline of the spot section's heading, just above its black rule at 616.
  for (int i = 0; i < 4; ++i) drawCentred(g, titles.at(i), centres.at(i), kSpotRowBaseline - 20);
}

void G7Report::drawCriteriaCells(Graphics& g) {
  const auto tolerances = Job->getTolerances();
  const QString type = T7NCM::DeltaETypeToString(tolerances->DeltaEType);
  const Columns columns = {ToleranceColumnLeft, ValueColumnRight, ResultColumnCenter};
  for (const CriteriaRow& row : criteriaRows()) {
    if (!row.tolerance) continue;
    // An empty method takes the colour-difference type as its label; the w∆L and w∆CH rows bring
    // their own.
    const QString criterion = BuildCriteriaString(row.method.isEmpty() ? type : row.method, (*tolerances).*row.tolerance);
    // The verdict comes from the job and is not worked out here from value and tolerance, so a
    // row's result function has to test against the same tolerance the row prints.
    DrawDataLine(g, criterion, row.value(*Job), row.result(*Job), columns, row.baseline);
  }
}

// Fills the last row of the table, which has no tolerance and so gets nothing from
// drawCriteriaCells.
void G7Report::drawSpotResults(Graphics& g) {
  const bool measured = Job->SpotsMeasured() > 0;
  const QString pattern = QStringLiteral("##0");
  // Without measured spots the counts read "N/A", so a 0 always means that spots were measured and
  // none fell in that class.
  const QStringList counts = measured ? QStringList{NumberFormat::format(double(Job->SpotsPassed()), pattern),
                                                    NumberFormat::format(double(Job->SpotsCaution()), pattern),
                                                    NumberFormat::format(double(Job->SpotsFail()), pattern)}
                                      : QStringList{QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/A")};
  const T7NCM::DEResults result = Job->SpotResult();
  const QString resultText = measured ? T7NCM::DEResultToString(result).toUpper() : QStringLiteral("N/A");
  // A tally without a verdict has no colour of its own.
  const QColor resultColour = measured && result != T7NCM::DEResults::None ? T7NCM::DEResultToColor(result, false) : black50;

  const QList<double> centres = spotColumns(ToleranceColumnLeft, DataRightMargin);
  g.setFont(QStringLiteral("Courier New Bold"), 10);
  g.setColor(black50);
  for (int i = 0; i < 3; ++i) drawCentred(g, counts.at(i), centres.at(i), kSpotRowBaseline);
  // Changes the face only; the size of 10 set for the counts stays.
  g.setFontName(QStringLiteral("Arial"));
  g.setColor(resultColour);
  drawCentred(g, resultText, centres.at(3), kSpotRowBaseline);
}

void G7Report::DrawDataLine(Graphics& g, const QString& criterion, double value, T7NCM::DEResults result,
                            const Columns& columns, double y) {
  // Set anew for each row, since the row before may have left its result's colour behind.
  g.setColor(QColor(110, 110, 110));
  g.setFont(QStringLiteral("Arial"), 10);
  g.DrawText(criterion, columns.at(0), y);
  const QString valueText = figure(value, 100, QStringLiteral("##0.00"));
  // Must come before the next line measures the text, or the figure would be aligned by the width
  // of another face.
  g.setFontName(QStringLiteral("Courier New Bold"));
  g.DrawText(valueText, columns.at(1) - g.TextWidth(valueText), y);
  g.setFontName(QStringLiteral("Arial"));
  QString resultText = T7NCM::DEResultToString(result);
  if (resultText.trimmed().isEmpty()) resultText = QStringLiteral("N/A");
  // Changed only after criterion and value are drawn, so the verdict alone is coloured; a result
  // of None stays grey.
  if (result != T7NCM::DEResults::None) g.setColor(T7NCM::DEResultToColor(result, false));
  drawCentred(g, resultText, columns.at(2), y);
}

void G7Report::DrawLine(Graphics& g, double y, double rightX) { drawRule(g, y, rightX, 1, Qt::black); }

// Half the weight of the black rule, to part the tests within a section.
void G7Report::DrawGrayLine(Graphics& g, double y, double rightX) {
  drawRule(g, y, rightX, 0.5, QColor(180, 180, 180));
}
