#pragma once

#include <QLocale>
#include <memory>

#include "colour/CMCMYK.h"
#include "colour/T7NCMGrading.h"
#include "controls/ThemeLabel.h"
#include "g7_results/G7Results.h"
#include "support/GraphsTestSupport.h"

// A G7 panel made as its hosts make it, with colour science running and the light theme, and
// jobs whose patch figures are set directly, as a measurement leaves them.
class G7ResultsTest : public GraphsTest {
protected:
  using Labels = G7Results::Labels;

  void SetUp() override {
    GraphsTest::SetUp();
    panel = std::make_unique<G7Results>();
  }
  void TearDown() override {
    panel.reset();
    QLocale::setDefault(QLocale::c());
    GraphsTest::TearDown();
  }

  // A patch of the role with its own grade and ΔE; process patches carry CMYK values, so that
  // they count in the CMYK and grey-balance figures.
  static Patch add(PatchSet& set, Types type, Results result, double deltaE = 1, double tint = 100,
                   bool process = true) {
    Patch patch = gradedPatch(type, result, deltaE, tint);
    if (process) patch->ProcessValue = std::make_shared<CMCMYK>(50, 40, 40, 0);
    set.addPatch(patch, false);
    return patch;
  }
  static Patch addGray(PatchSet& set, Results result, double weightedL, double weightedCH) {
    Patch gray = add(set, Types::Gray, result);
    gray->ComputedWL = weightedL;
    gray->ComputedWCH = weightedCH;
    return gray;
  }
  static Patch addBlackTint(PatchSet& set, Results result, double weightedL) {
    Patch tint = add(set, Types::Black, result, 1, 50);
    tint->ComputedWL = weightedL;
    return tint;
  }

  // A sheet measured as the QC panel measures it: paper, the four solids, cyan tints, the three
  // overprints, a grey and a spot orange, each aimed at a spectrum and read near it (the yellow
  // too weak, the grey too dark), and judged by the model.
  static std::shared_ptr<PatchSet> measuredSheet() {
    auto sheet = std::make_shared<PatchSet>();
    const auto measure = [&](const Patch& patch, const std::shared_ptr<cmSpectral>& aim,
                             const std::shared_ptr<cmSpectral>& reading) {
      aim->DefaultIll = current()->defaultIll;
      aim->DefaultObs = current()->DefaultObs;
      patch->ProcessLab = aim->ToLab(current()->defaultIll, current()->DefaultObs);
      patch->setOval(nullptr);
      patch->setReferenceValue(aim);
      sheet->addPatch(patch, false);
      sheet->setMeasurement(patch, reading);
    };
    measure(substratePatch(), paper(), paper(0.005));
    for (qint64 channel = 0; channel < 4; ++channel)
      measure(processPatch(channel), ink(channel, 1), ink(channel, channel == 2 ? 0.75 : 1.02));
    for (const double tint : {25.0, 50.0, 75.0})
      measure(processPatch(0, tint), ink(0, tint / 100), ink(0, tint / 100 * 1.15));
    for (qint64 kind = 0; kind < 3; ++kind) measure(overprintPatch(kind), overprint(kind, 1), overprint(kind, 1.03));
    measure(grayPatch(50, 40, 40), inksOver({0, 1, 2}, 0.45), inksOver({0, 1, 2}, 0.5));
    Patch orange = ColorBarPatchDefinition::CreateGenericReference(PatchSetTest::orange(), 100);
    orange->Title = QStringLiteral("Orange");
    sheet->addPatch(orange, false);
    sheet->setMeasurement(orange, PatchSetTest::orange(1.02));
    return sheet;
  }
  // Inks printed over each other on paper (channels 0 cyan, 1 magenta, 2 yellow).
  static std::shared_ptr<cmSpectral> inksOver(const QList<qint64>& channels, double strength) {
    static const double centres[] = {620, 530, 440};
    QList<double> bands = paperBands();
    for (const qint64 channel : channels) {
      const QList<double> film = inkBands(centres[channel], strength);
      for (int i = 0; i < bands.size(); ++i) bands[i] *= film[i] / paperBands()[i];
    }
    return spectrum(bands);
  }
  // Red, green and blue.
  static std::shared_ptr<cmSpectral> overprint(qint64 kind, double strength) {
    static const QList<qint64> inks[3] = {{1, 2}, {0, 2}, {0, 1}};
    return inksOver(inks[kind], strength);
  }

  // A summary row as "criteria|value|result".
  static QString row(const Labels& labels) {
    return labels[0]->text() + "|" + labels[1]->text() + "|" + labels[2]->text();
  }
  static QColor colourOf(const ThemeLabel* label) { return T7NGUI::themeColor(label->textColor()); }
  static QColor resultColour(Results result) { return T7NCM::DEResultToColor(result, false); }
  static QColor textColour() { return T7NGUI::themeColor(T7NGUI::SmartBlack()); }

  // The twelve rows in the order they are written.
  Labels rowLabels(int row) const {
    static const char* const sets[] = {"SubstrateResults",       "CMYResults",
                                       "RGBResults",             "BlackResults",
                                       "BlackResultsMaxL",       "BlackResultsAvgL",
                                       "CMYKAverageResults",     "CMYKMaxResults",
                                       "WeightedDeltaCHResults", "WeightedDeltaLResults",
                                       "WeightedDeltaCHResultsAvg", "WeightedDeltaLResultsAvg"};
    Labels labels;
    for (int index = 0; index < 3; ++index) labels << static_cast<ThemeLabel*>(panel->control(sets[row], index));
    return labels;
  }
  Labels tally() const { return {panel->sPass(), panel->sCaution(), panel->sFail(), panel->sResult()}; }

  std::unique_ptr<G7Results> panel;
};
