#include <algorithm>
#include <QObject>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "colour_views/NumericTable.h"
#include "controls/ResultNumbers.h"
#include "controls/TextContrast.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"
#include "texts/Translations.h"

using Types = ColorBarPatchDefinition::PatchTypes;

// The shape a patch type gives the table: its headings, the row of each labelled line (-1 where
// the type has none) and which column groups follow L*, a*, b*, C*, H.
struct NumericTable::Shape {
  int solidRow = -1, referenceRow = -1, sampleRow = -1, deltaRow = -1;
  int methodRow = -1, toleranceRow = -1, valueRow = -1, resultRow = -1;
  int wlMethodRow = -1, wlToleranceRow = -1, wlValueRow = -1;
  int wchMethodRow = -1, wchToleranceRow = -1, wchValueRow = -1;
  bool showTint = false, showDensity = false, showHueGray = false;
};

namespace {

// Keeps a result word 4 pixels clear of its cell's right edge.
constexpr int kWordOffset = -4;

const QStringList kLabCH = {QString(), "L*", "a*", "b*", "C*", "H"};
const QStringList kDensities = {"Den", "DenC", "DenM", "DenY", "DenV"};

QStringList basicHeaders() { return kLabCH + kDensities; }
QStringList hueGrayHeaders() { return basicHeaders() + QStringList{"HueE", "Grey"}; }
// The patch's tolerance set, or the platform's nil-object error when there is none anywhere.
std::shared_ptr<T7NCM::ToleranceSet> tolerancesOf(const ColorBarPatchDefinition& patch) {
  auto set = patch.getTolerances();
  if (!set) throw NilObjectException("the patch has no tolerance set");
  return set;
}

QStringList tintHeaders(const ColorBarPatchDefinition& patch) {
  return kLabCH + QStringList{tolerancesOf(patch)->useMurrayDavies ? "Dot" : "TV"} + kDensities;
}

std::shared_ptr<ColorPair> resultColours(T7NCM::DEResults result) {
  return std::make_shared<ColorPair>(T7NCM::DEResultToColor(result, false), T7NCM::DEResultToColor(result, true));
}

std::shared_ptr<ColorPair> colourTag(const std::shared_ptr<CMLab>& lab) {
  if (!lab) return nullptr;
  const QColor screen = T7NCM::ScreenSimulation(lab);
  return std::make_shared<ColorPair>(screen, TextContrast::onPatch(screen));
}

// A tone value of -1 or below has not been worked out.
QString toneText(double tone) { return tone <= -1 ? ResultNumbers::kNotAvailable : ResultNumbers::oneDecimal(tone); }

}  // namespace

// Writes the values of one patch into a laid-out table.
class NumericTable::Fill {
public:
  Fill(NumericTable& table, const ColorBarPatchDefinition& patch, const Shape& layout)
      : t(table), patch(patch), l(layout) {}

  void run() {
    for (int row : {l.solidRow, l.referenceRow, l.sampleRow, l.deltaRow}) t.fillNA(row, true);
    for (int row : {l.methodRow, l.toleranceRow, l.valueRow, l.resultRow}) t.fillNA(row, false);
    const auto referenceDensity = patch.GetReferenceDensity();
    const auto solidDensity = patch.GetSolidDensity();
    const auto sampleDensity = patch.GetSampleDensity();
    colourRow(l.referenceRow, patch.ReferenceLab(), referenceDensity, ResultNumbers::oneDecimal(patch.TintValue));
    if (patch.referenceSolidMeasurement)
      colourRow(l.solidRow, patch.getSolid(), solidDensity, QStringLiteral("100.0"));
    colourRow(l.sampleRow, patch.getSampleLab(), sampleDensity,
              patch.SampleValue() ? toneText(patch.getMeasuredDot()) : ResultNumbers::kNotAvailable);
    deltaRow(referenceDensity, sampleDensity);
    checkRows();
  }

private:
  void colourRow(int row, const std::shared_ptr<CMLab>& lab, const std::shared_ptr<cmDensity>& density,
                 const QString& tint) {
    if (row < 0) return;
    QStringList cells;
    appendLabCH(cells, lab, true);
    if (l.showTint) cells << tint;
    if (l.showDensity) appendDensity(cells, density, true);
    if (l.showHueGray) appendHueErrorAndGrayness(cells, density, true);
    t.WriteDataRow(cells, row);
    if (lab) t.mRows[row].tag = colourTag(lab);
  }

  // Sample minus reference, except ΔH: the hue angle of the reference minus that of the sample.
  // The sample is taken under its own illuminant and observer.
  void deltaRow(const std::shared_ptr<cmDensity>& reference, const std::shared_ptr<cmDensity>& sample) {
    if (l.deltaRow < 0 || !patch.hasReference() || !patch.SampleValue()) return;
    const auto referenceLab = patch.ReferenceLab();
    const auto sampleLab = patch.SampleValue()->ToLab({}, {});
    if (!referenceLab || !sampleLab) return;
    using ResultNumbers::oneDecimal;
    using ResultNumbers::twoDecimals;
    QStringList cells{oneDecimal(sampleLab->L() - referenceLab->L()), oneDecimal(sampleLab->a() - referenceLab->a()),
                      oneDecimal(sampleLab->b() - referenceLab->b()),
                      oneDecimal(T7NCM::Chroma(sampleLab) - T7NCM::Chroma(referenceLab)),
                      oneDecimal(T7NCM::DeltaHueAngle(referenceLab, sampleLab))};
    if (l.showTint) {
      const double dot = patch.getMeasuredDot();
      cells << (dot <= -1 ? ResultNumbers::kNotAvailable : oneDecimal(dot - patch.TintValue));
    }
    if (l.showDensity && reference && sample) {
      cells << reference->Channel << twoDecimals(sample->C() - reference->C()) << twoDecimals(sample->M() - reference->M())
            << twoDecimals(sample->Y() - reference->Y()) << twoDecimals(sample->V() - reference->V());
      if (l.showHueGray)
        cells << twoDecimals(sample->HueError() - reference->HueError())
              << twoDecimals(sample->Grayness() - reference->Grayness());
    } else {
      cells << QStringList(5, ResultNumbers::kNotAvailable);
    }
    t.WriteDataRow(cells, l.deltaRow);
  }

  void checkRows() {
    const auto tolerances = tolerancesOf(patch);
    weightedValue(l.wlValueRow, patch.ComputedWL, tolerances->ToleranceGrayMax);
    weightedValue(l.wchValueRow, patch.ComputedWCH, tolerances->ToleranceGrayMax);
    t.writeCheck(l.wlMethodRow, QStringLiteral("w∆L"), Alignment::Right, 0);
    number(l.wlToleranceRow, tolerances->ToleranceGrayMax, nullptr);
    t.writeCheck(l.wchMethodRow, QStringLiteral("w∆CH"), Alignment::Right, 0);
    number(l.wchToleranceRow, tolerances->ToleranceGrayMax, nullptr);
    t.writeCheck(l.methodRow, T7NCM::DeltaETypeToString(tolerances->DeltaEType), Alignment::Right, 0);
    if (l.toleranceRow >= 0) {
      const double tolerance = patch.getTolerance();
      if (tolerance <= T7NCM::kUncomputable)
        t.writeCheck(l.toleranceRow, ResultNumbers::kNotAvailable, Alignment::Right, 0);
      else
        number(l.toleranceRow, tolerance, nullptr);
    }
    if (l.valueRow >= 0) {
      const double deltaE = patch.computedDE;
      if (deltaE <= T7NCM::kUncomputable) {
        t.writeCheck(l.valueRow, ResultNumbers::kNotAvailable, Alignment::Right, t.cell(l.valueRow, 1).offset);
      } else {
        const auto result = tolerances->TestsDE() ? T7NCM::calculatePassFail(std::abs(deltaE), patch.getTolerance())
                                                  : T7NCM::DEResults::None;
        number(l.valueRow, deltaE, resultColours(result));
      }
    }
    if (l.resultRow >= 0) {
      QString word = T7NCM::DEResultToString(patch.Result);
      const bool missing = word.isEmpty();
      if (missing) word = ResultNumbers::kNotAvailable;
      // The word stands clear of its cell's right edge, which its coloured fill shows.
      const int offset = missing ? -20 : std::min(t.cell(l.resultRow, 1).offset, kWordOffset);
      t.writeCheck(l.resultRow, word, missing ? Alignment::Decimal : Alignment::Right, offset);
      t.mRows[l.resultRow].cells[1].tag = resultColours(patch.Result);
    }
  }

  // A weighted difference keeps its sign and is graded by its magnitude.
  void weightedValue(int row, double value, double limit) {
    if (row < 0) return;
    if (!patch.CanComputeWeighted())
      return t.writeCheck(row, ResultNumbers::kNotAvailable, Alignment::Right, 0);
    number(row, value, resultColours(T7NCM::calculatePassFail(std::abs(value), limit)));
  }

  void number(int row, double value, const std::shared_ptr<ColorPair>& tag) {
    if (row < 0) return;
    t.writeCheck(row, ResultNumbers::oneDecimal(value), Alignment::Decimal, -20);
    if (tag) t.mRows[row].cells[1].tag = tag;
  }

  NumericTable& t;
  const ColorBarPatchDefinition& patch;
  const Shape& l;
};

// Lays the table out for a patch type: its headings first, so that every row has its columns,
// then its rows, remembering where each labelled line went.
class NumericTable::PatchLayout {
public:
  PatchLayout(NumericTable& table, const ColorBarPatchDefinition& patch) : t(table), patch(patch) {}

  Shape run() {
    switch (patch.PatchType) {
    case Types::Substrate: substrate(); break;
    case Types::Primary: primary(); break;
    case Types::Black: black(); break;
    case Types::Gray: gray(); break;
    case Types::Spot: spot(); break;
    case Types::Overprint:
      basicColumns(basicHeaders());
      comparisonRows();
      break;
    case Types::CMYK:
      basicColumns(hueGrayHeaders());
      comparisonRows();
      break;
    default:
      break;  // an unspecified type shows an empty table
    }
    return l;
  }

private:
  void substrate() {
    basicColumns(basicHeaders());
    if (patch.hasReference())
      comparisonRows();
    else
      l.sampleRow = t.AddRow(Translations::kSample());
  }

  void primary() {
    if (!patch.isTint()) {
      basicColumns(hueGrayHeaders());
      comparisonRows();
      return;
    }
    tintColumns();
    solidFirstRows();
    methodAndValueRows();
  }

  void black() {
    if (!patch.isTint()) {
      basicColumns(hueGrayHeaders());
      solidFirstRows();
      methodAndValueRows();
      return;
    }
    tintColumns();
    solidFirstRows();
    weightedRows(l.wlMethodRow, l.wlToleranceRow, l.wlValueRow);
    methodAndValueRows();
    t.AddRow({});
    l.resultRow = t.AddRow(Translations::kOverall());
  }

  void gray() {
    basicColumns(hueGrayHeaders());
    l.referenceRow = t.AddRow(Translations::kReference());
    l.sampleRow = t.AddRow(Translations::kSample());
    t.AddRow({});
    weightedRows(l.wlMethodRow, l.wlToleranceRow, l.wlValueRow);
    weightedRows(l.wchMethodRow, l.wchToleranceRow, l.wchValueRow);
    l.resultRow = t.AddRow(Translations::kOverall());
  }

  void spot() {
    if (!patch.isTint()) {
      basicColumns(basicHeaders());
      comparisonRows();
      return;
    }
    tintColumns();
    l.solidRow = t.AddRow(Translations::kSolid());
    l.sampleRow = t.AddRow(Translations::kSample());
  }

  void basicColumns(const QStringList& headers) {
    t.setHeaders(headers);
    l.showDensity = true;
    l.showHueGray = headers.size() == 13;
  }

  void tintColumns() {
    t.setHeaders(tintHeaders(patch));
    l.showDensity = l.showTint = true;
  }

  void comparisonRows() {
    l.referenceRow = t.AddRow(Translations::kReference());
    l.sampleRow = t.AddRow(Translations::kSample());
    l.deltaRow = t.AddRow(Translations::kDelta());
    t.AddRow({});
    l.methodRow = t.AddRow(Translations::kMethod());
    l.toleranceRow = t.AddRow(Translations::kTolerance());
    l.valueRow = t.AddRow(Translations::kValue());
    t.AddRow({});
    l.resultRow = t.AddRow(Translations::kResult());
  }

  void solidFirstRows() {
    l.solidRow = t.AddRow(Translations::kSolid());
    l.referenceRow = t.AddRow(Translations::kReference());
    l.sampleRow = t.AddRow(Translations::kSample());
    l.deltaRow = t.AddRow(Translations::kDelta());
    t.AddRow({});
  }

  void weightedRows(int& method, int& tolerance, int& value) {
    method = t.AddRow(Translations::kMethod());
    tolerance = t.AddRow(Translations::kTolerance());
    value = t.AddRow(Translations::kValue());
    t.AddRow({});
  }

  void methodAndValueRows() {
    l.methodRow = t.AddRow(Translations::kMethod());
    l.valueRow = t.AddRow(Translations::kValue());
  }

  NumericTable& t;
  const ColorBarPatchDefinition& patch;
  Shape l;
};

bool NumericTable::SetPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!patch) return false;
  clear();
  const Shape l = PatchLayout(*this, *patch).run();
  Fill(*this, *patch, l).run();
  return true;
}
