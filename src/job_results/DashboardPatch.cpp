/*
 * Spreads one measured patch, or the lack of one, over the dashboard's controls and copies the
 * result on show to the clipboard. setPatch picks the pages of the tone and delta panels, then
 * fills the graphs, the colour tiles and, through setColor411, the condition rows. The copy is
 * handed no patch: it reads ReferenceName, the tolerance label and the current delta page as
 * setPatch left them, so these must stay in step with the tiles.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include "colour/CMColor.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "colour/VEXO.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/ColorContainerGray.h"
#include "colour_views/DensityPrediction.h"
#include "controls/PagePanel.h"
#include "controls/ThemeLabel.h"
#include "dialogs/T7NMessageBox.h"
#include "graphs/CHGraph.h"
#include "graphs/LStarGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "graphs/TintContainer.h"
#include "io/ReportingExtras.h"
#include "model/ColorBarPatchDefinition.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "texts/Translations.h"

namespace {

// The values are passed to setCurrentIndex, TonePage for mPagePanel1 and DeltaPage for
// mTheDeltaPanel, so they must follow the order in which the pages sit in each panel.
enum TonePage { PredictionPage = 0, TintPage = 1, BlackTintPage = 2 };
enum DeltaPage { LabDeltaPage = 0, GrayDeltaPage = 1 };

}  // namespace

void ColorMeasurementDashboard::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch,
                                         const PatchSet* patches) {
  mButtonCopyResult->setVisible(patch != nullptr);
  ReferenceName.clear();
  const bool gray = patch && patch->PatchType == PatchTypes::Gray;
  if (!patch) {
    currentTol.reset();
    mPagePanel1->setCurrentIndex(PredictionPage);
    mTheDeltaPanel->setCurrentIndex(LabDeltaPage);
    mToleranceLabel->setText(Translations::kNoSelection());
    updateToleranceWarning();
  } else {
    ReferenceName = patch->Title;
    mToleranceLabel->setText(Translations::kTolerance() + QStringLiteral(": ") + patch->PrintToleranceString());
    // Set before updateToleranceWarning, which compares currentTol with the settings' tolerances;
    // in the other order the warning would judge the previous patch.
    currentTol = patch->getTolerances();
    updateToleranceWarning();
    mTheDeltaPanel->setCurrentIndex(gray ? GrayDeltaPage : LabDeltaPage);
    // Black is tested first because a black tint also answers isTint and would otherwise land on
    // TintPage. Each container gets its patch before its page is chosen; a patch that is no tint
    // leaves both containers as they were.
    if (patch->isTint() && patch->PatchType == PatchTypes::Black) {
      mTheTintContainerBlack->setPatch(patch, patches);
      mPagePanel1->setCurrentIndex(BlackTintPage);
    } else if (patch->isTint()) {
      mTheTintContainer->setPatch(patch, patches);
      mPagePanel1->setCurrentIndex(TintPage);
    } else {
      mPagePanel1->setCurrentIndex(PredictionPage);
    }
  }
  mAbGraph->setPatch(patch);
  mLGraph->ping();
  mSpecCurve->setup(patch);

  // Every tile gets null here and the rows fall back to N/A. The return is needed, as the code
  // after it dereferences patch.
  if (!patch) {
    mPrediction->setPrediction(nullptr);
    setColor411(nullptr, nullptr, mReference411, false);
    setColor411(nullptr, nullptr, mSample411, false);
    setColor411(nullptr, nullptr, mDelta411, true);
    mLabReference->setLabValue(nullptr, ColorContainer::Modes::Reference);
    mLabSample->setLabValue(nullptr, ColorContainer::Modes::Sample);
    mLabDelta->setLabValue(nullptr, ColorContainer::Modes::Delta);
    mGrayDelta->setLabValue(nullptr, nullptr, T7NCM::DEResults::None, -1.0, -1.0);
    mLGraph->Reference.reset();
    mLGraph->Sample.reset();
    return;
  }
  setColor411(patch->ReferenceValue(), nullptr, mReference411, false);
  setColor411(patch->SampleValue(), nullptr, mSample411, false);
  setColor411(patch->ReferenceValue(), patch->SampleValue(), mDelta411, true);
  // Either Lab may end up null: the reference when hasReference is false, the sample when there is
  // no SampleValue. The L* graph takes each as it is, while the difference needs both.
  const std::shared_ptr<CMLab> reference = patch->hasReference() ? patch->ReferenceLab() : nullptr;
  const std::shared_ptr<CMLab> sample = patch->SampleValue() ? patch->SampleValue()->ToLab() : nullptr;
  mLabReference->setLabValue(patch, ColorContainer::Modes::Reference);
  mLabSample->setLabValue(patch, ColorContainer::Modes::Sample);
  mLGraph->Reference = reference;
  mLGraph->Sample = sample;
  mLGraph->ping();
  mPrediction->setPrediction(patch);
  // A gray patch lacking one of the two Lab values gets the same None and -1.0 arguments as no
  // patch at all, which replace the earlier patch's values. Only the container on the delta page
  // chosen above is filled; the other is left alone.
  const bool bothLab = reference && sample;
  if (gray && bothLab)
    mGrayDelta->setLabValue(reference, sample, patch->Result, patch->ComputedWCH, patch->ComputedWL);
  else if (gray)
    mGrayDelta->setLabValue(nullptr, nullptr, T7NCM::DEResults::None, -1.0, -1.0);
  else
    mLabDelta->setLabValue(bothLab ? patch : nullptr, ColorContainer::Modes::Delta);
}

// Fills one column's condition rows: alone for a reference or a sample, compared for the delta.
void ColorMeasurementDashboard::setColor411(const std::shared_ptr<cmSpectral>& first,
                                            const std::shared_ptr<cmSpectral>& second, const Labels& labels,
                                            bool comparison) {
  const auto row = [](const QString& title, const QString& value) { return title + QStringLiteral(": ") + value; };
  const QString na = QStringLiteral("N/A");
  const QString calibrationTitle = comparison ? Translations::kCalStatus() : Translations::kCalibrated();
  // All rows start as N/A, so the early return replaces the previous patch's text too, and a
  // calibration status other than Plus, Unknown or Minus still leaves a complete row.
  labels[2]->setText(row(calibrationTitle, na));
  labels[0]->setText(row(Translations::kDevice(), na));
  labels[1]->setText(row(Translations::kAperture(), na));
  // A reference or sample column passes null as second, so that is an obstacle only when
  // comparing.
  if (!first || (comparison && !second)) return;

  using Status = VEXO::CalibrationStatus;
  using T7NCM::apertures;
  if (!comparison) {
    if (first->calibrationStatus == Status::Plus)
      labels[2]->setText(row(calibrationTitle, Translations::kYes()));
    else if (first->calibrationStatus == Status::Unknown || first->calibrationStatus == Status::Minus)
      labels[2]->setText(row(calibrationTitle, Translations::kNo()));
    labels[0]->setText(row(Translations::kDevice(), first->DeviceName));
    labels[1]->setText(row(Translations::kAperture(), T7NCM::ApertureToString(first->aperture)));
    return;
  }
  // OK needs Plus on both sides: Plus with Unknown gives Caution, and so does Minus with Minus.
  const bool calibrated = first->calibrationStatus == Status::Plus && second->calibrationStatus == Status::Plus;
  labels[2]->setText(row(calibrationTitle, calibrated ? Translations::kOK() : Translations::kCaution()));
  // Outer spaces and letter case do not count: " X1 " and "x1" give Same.
  const bool sameDevice = first->DeviceName.trimmed().toLower() == second->DeviceName.trimmed().toLower();
  labels[0]->setText(row(Translations::kDevice(), sameDevice ? Translations::kSame() : Translations::kMismatch()));
  // Two equal recorded apertures give Same and two different recorded ones Mismatch. NotRecorded
  // on either side gives Caution, even on both: the first test shuts out that equal pair, since it
  // says nothing about the apertures used.
  QString aperture = Translations::kMismatch();
  if (first->aperture == second->aperture && first->aperture != apertures::NotRecorded)
    aperture = Translations::kSame();
  else if (first->aperture == apertures::NotRecorded || second->aperture == apertures::NotRecorded)
    aperture = Translations::kCaution();
  labels[1]->setText(row(Translations::kAperture(), aperture));
}

// Puts the reference, the sample and the difference on show on the clipboard as one picture.
void ColorMeasurementDashboard::buttonCopyResult_Pressed() {
  // The page on show decides which container is pictured, because for a patch setPatch fills just
  // the one that suits its type; the other may still hold an earlier patch.
  const QImage delta = mTheDeltaPanel->currentIndex() != LabDeltaPage ? mGrayDelta->toPicture() : mLabDelta->toPicture();
  const QImage picture = ReportingExtras::GetResultImage({mLabReference->toPicture(), mLabSample->toPicture(), delta},
                                                         ReferenceName, mToleranceLabel->text());
  // A null picture leaves the clipboard's earlier content in place, and the message tells the two
  // outcomes apart.
  if (!picture.isNull()) QGuiApplication::clipboard()->setImage(picture);
  const QString message = picture.isNull() ? Translations::KCantCopy() : Translations::kCopied();
  T7NMessageBox::ShowPlain(message);
}
