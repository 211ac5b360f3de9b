// The G7 panel's summary: which patch sets are worked out again, and the twelve summary rows, the
// spot-colour tally and the overall result written from the patch set's statistics and tests.
#include "g7_results/G7Results.h"

#include <cmath>

#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/ResultNumbers.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/SpiderPlot.h"
#include "model/PatchSet.h"
#include "g7_results/G7ResultsTable.h"
#include "texts/Translations.h"

namespace {

using Results = T7NCM::DEResults;
using Group = std::shared_ptr<const T7NGUI::ColorGroup>;
const QString& kNA = ResultNumbers::kNotAvailable;

// The model marks a figure that was not or cannot be worked out with -1000 or -255; a damaged job
// file may hold a NaN or an infinity. None of them is a value to show.
bool hasValue(double value) { return std::isfinite(value) && value > T7NCM::kUncomputable; }

// The plain result colour, held in a group of its own as it was when written; the theme's text
// colour for no result.
Group resultColour(Results result) {
  if (result == Results::None) return T7NGUI::SmartBlack();
  return std::make_shared<const T7NGUI::ColorGroup>(T7NCM::DEResultToColor(result, false));
}

// Assigned only when it shows other colours than the label's, so that an unchanged summary
// repaints nothing.
void assignColour(ThemeLabel* label, const Group& colour) {
  const Group& current = label->textColor();
  if (current && current->light() == colour->light() && current->dark() == colour->dark()) return;
  label->setTextColor(colour);
}

}  // namespace

// One summary row: where it is written, which statistic and test of the patch set fill it, and
// the tolerance and label of its criteria (no label: the name of the colour-difference formula).
struct G7Results::SummaryRow {
  Labels G7Results::*labels;
  std::function<double(const PatchSet&)> value;
  std::function<Results(const PatchSet&)> test;
  double T7NCM::ToleranceSet::*tolerance;
  QString criteria;
};

const QList<G7Results::SummaryRow>& G7Results::summaryRows() {
  using Set = const PatchSet&;
  using T = T7NCM::ToleranceSet;
  const QString wL = QStringLiteral(u"w\u2206L");
  static const QList<SummaryRow> rows = {
      {&G7Results::mSubstrateResults, [](Set s) { return s.getMaxDeltaEByType(PatchTypes::Substrate); },
       [](Set s) { return s.test(s.substrates); }, &T::ToleranceSubstrate, {}},
      {&G7Results::mCMYResults, [](Set s) { return s.getMaxDeltaEByType(PatchTypes::Primary); },
       [](Set s) { return s.test(s.primaries); }, &T::TolerancePrimary, {}},
      {&G7Results::mRGBResults, [](Set s) { return s.getMaxDeltaEByType(PatchTypes::Overprint); },
       [](Set s) { return s.test(s.overprints); }, &T::ToleranceOverpint, {}},
      {&G7Results::mBlackResults, [](Set s) { return s.getMaxDeltaEByType(PatchTypes::Black); },
       [](Set s) { return s.GetMaxBlackDEResults(); }, &T::ToleranceBlack, {}},
      {&G7Results::mBlackResultsMaxL, [](Set s) { return s.calculateMaxWLBlack(); },
       [](Set s) { return s.testMaxNeutralsWLBlack(); }, &T::ToleranceGrayMax, wL},
      {&G7Results::mBlackResultsAvgL, [](Set s) { return s.calculateAverageWLBlack(); },
       [](Set s) { return s.testAverageNeutralWLBlack(); }, &T::ToleranceGrayAvg, wL},
      {&G7Results::mCMYKAverageResults, [](Set s) { return s.calculateAverageDE(); },
       [](Set s) { return s.TestAverageCMYK(); }, &T::toleranceAllAvg, {}},
      {&G7Results::mCMYKMaxResults, [](Set s) { return s.calculateMaxDE(); }, [](Set s) { return s.TestMaxCMYK(); },
       &T::ToleranceAllMax, {}},
      {&G7Results::mWeightedDeltaCHResults, [](Set s) { return s.calculateMaxWCH(); },
       [](Set s) { return s.testMaxNeutralsWCH(); }, &T::ToleranceGrayMax, QStringLiteral(u"\u2206wCH")},
      {&G7Results::mWeightedDeltaLResults, [](Set s) { return s.calculateMaxWL(); },
       [](Set s) { return s.testMaxNeutralsWL(); }, &T::ToleranceGrayMax, wL},
      {&G7Results::mWeightedDeltaCHResultsAvg, [](Set s) { return s.calculateAverageWCH(); },
       [](Set s) { return s.testAverageNeutralWCH(); }, &T::ToleranceGrayAvg, QStringLiteral(u"w\u2206CH")},
      {&G7Results::mWeightedDeltaLResultsAvg, [](Set s) { return s.calculateAverageWL(); },
       [](Set s) { return s.testAverageNeutralWL(); }, &T::ToleranceGrayAvg, wL},
  };
  return rows;
}

// --- Handing a patch set in ----------------------------------------------------------------------

void G7Results::setPatchSet(const std::shared_ptr<PatchSet>& set, bool force) {
  mdatalist->table().removeAllRows();
  showAllData(set);
  if (!set) {
    mSpiderPlot1->setPatchSet(nullptr);
    mReportButton->setEnabled(false);
    mLastUpdate = -1;
    clearAllLabels();
    // Neither may the previous job's curves stay beside the emptied summary.
    mallDotGain->clearAll();
    showToneValueChart(false);
    return;
  }
  const bool held = set == mThePatchSet;
  mThePatchSet = set;
  mReportButton->setEnabled(set->count() > 0 && set->complete());
  if (!force && held && set->UpdateVersion == mLastUpdate) return;
  mLastUpdate = set->UpdateVersion;
  // The a*b* picture is worked out with the figures, so that it never shows a sheet they no
  // longer show: the plot keeps a contour of its own of the paper, with the sample it had.
  mSpiderPlot1->setPatchSet(set, true);
  updateTests();
  showToneValueCurves();
}

void G7Results::showToneValueCurves() {
  const auto tolerances = mThePatchSet->getTolerances();
  mToneValueLabel->setText(tolerances && tolerances->useMurrayDavies ? Translations::kDotGain()
                                                                     : Translations::kToneValue());
  mallDotGain->clearAll();
  mallDotGain->setPatchSet(mThePatchSet.get());
  showToneValueChart(mallDotGain->CurveCount() > 0);
}

// The chart, its caption and its axis labels are seen together or not at all.
void G7Results::showToneValueChart(bool shown) {
  mallDotGain->setVisible(shown);
  for (ThemeLabel* label : Labels{mToneValueLabel} + moutputValue + mInputValue) label->setVisible(shown);
}

// --- The summary ---------------------------------------------------------------------------------

void G7Results::updateTests() {
  if (!mThePatchSet || !mThePatchSet->theTolerances || !mThePatchSet->theTolerances->GetTolerances()) {
    clearAllLabels();
    return;
  }
  const PatchSet& set = *mThePatchSet;
  const QString deltaE = T7NCM::DeltaETypeToString(mThePatchSet->getTolerances()->DeltaEType);
  for (const SummaryRow& row : summaryRows()) {
    // Asked again for every row, as the holder answers the current set while it has none.
    const double tolerance = (*set.theTolerances->GetTolerances()).*row.tolerance;
    writeResults(BuildCriteriaString(row.criteria.isEmpty() ? deltaE : row.criteria, tolerance), row.value(set),
                 row.test(set), this->*row.labels);
  }
  writeSpotTally();
  writeOverallResult();
}

void G7Results::writeResults(const QString& criteria, double value, Results result, const Labels& labels) {
  labels[0]->setText(criteria);
  const bool shown = hasValue(value);
  labels[1]->setText(shown ? ResultNumbers::twoDecimals(value) : kNA);
  labels[2]->setText(shown ? T7NCM::DEResultToString(result) : kNA);
  assignColour(labels[2], resultColour(result));
}

// "CIE2000 ≤ 3.0", the tolerance with one decimal in the user's locale.
QString G7Results::BuildCriteriaString(const QString& label, double tolerance) const {
  return label + QStringLiteral(u" \u2264 ") + ResultNumbers::oneDecimal(tolerance);
}

void G7Results::writeSpotTally() {
  const PatchSet& set = *mThePatchSet;
  if (set.SpotsMeasured() == 0) {
    setNA({msPass, msCaution, msFail, msResult});
    return;
  }
  msPass->setText(QString::number(set.SpotsPassed()));
  msFail->setText(QString::number(set.SpotsFail()));
  msCaution->setText(QString::number(set.SpotsCaution()));
  const Results result = set.SpotResult();
  assignColour(msResult, resultColour(result));
  msResult->setText(T7NCM::DEResultToString(result));
}

// The job's overall status, as the colour-bar list, the status tile and the report show it.
void G7Results::writeOverallResult() {
  const Results result = mThePatchSet->getOveralStatus();
  const QString text = T7NCM::DEResultToString(result);
  if (moverallResults->text() == text) return;
  assignColour(moverallResults, resultColour(result));
  moverallResults->setText(text);
}

void G7Results::setNA(const Labels& labels) {
  for (ThemeLabel* label : labels) label->setText(kNA);
  assignColour(labels.last(), T7NGUI::SmartBlack());
}

// Every row and the tally: no figure of an earlier job stays beside "N/A".
void G7Results::clearAllLabels() {
  for (const SummaryRow& row : summaryRows()) setNA(this->*row.labels);
  setNA({msPass, msCaution, msFail, msResult});
  moverallResults->setText(kNA);
  assignColour(moverallResults, T7NGUI::SmartBlack());
}
