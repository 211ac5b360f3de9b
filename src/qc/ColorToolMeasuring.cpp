// Spot measurements and strip scans: the panel's side of the instrument.
#include <QDebug>
#include <QScopeGuard>
#include <algorithm>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorBar.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "instruments/ReflectanceRange.h"
#include "instruments/T7NDeviceQueries.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/DueCalibration.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "model/StripReference.h"
#include "platform/Errors.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "qc/ColorTool.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

using Spectrum = std::shared_ptr<cmSpectral>;
using T7NCM::MeasurementModeToString;

constexpr int kDashboardPage = 0;
constexpr int kBuilderPage = 1;
// Farther than any colour difference: auto select starts its search here.
constexpr double kFarthest = 1000000;

// The spectrum a reading holds for a patch's measurement condition; none when it lacks it.
Spectrum spectrumFor(const cmSpectralSet& measurement, const ColorBarPatchDefinition& patch) {
  return measurement.getSpectralValueFor(MeasurementModeToString(patch.getMCondition()));
}

// A spectrum no reflectance can be (no values, not a number, far outside 0 to 1) comes from a
// broken reading and must never become a patch's measurement.
bool isPlausible(const cmSpectral& spectrum) {
  const QList<double> values = spectrum.GetCoordinates();
  return !values.isEmpty() && std::all_of(values.cbegin(), values.cend(), ReflectanceRange::contains);
}

bool isPlausible(const cmSpectralSet& measurement) {
  return std::all_of(measurement.Values.cbegin(), measurement.Values.cend(),
                     [](const Spectrum& spectrum) { return spectrum && isPlausible(*spectrum); });
}

// Paper as auto select assumes it when the substrate patch has no reference.
std::shared_ptr<CMLab> assumedSubstrate() {
  return std::make_shared<CMLab>(100, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
}

void showMessage(const QString& title, const QString& text) { T7NApp::T7NMessageBox(title, text); }

// Names the condition of the application's tolerance set, whichever condition was missing.
void showWrongMode() {
  const auto current = T7NCM::defaultTolerance();
  const QString condition = current ? MeasurementModeToString(current->defaultMCondition) : QString();
  showMessage(Translations::kWrongMode(), Translations::fill(Translations::kModeNotAvailable(), condition));
}

void showCannotApply() {
  showMessage(Translations::kCannotApply(), Translations::kProblemApplyingMeasurement());
}

// The strip-scan failures are told in fixed English words, in the platform's plain box.
void showScanProblem(const QString& text) {
  T7NMessageBox::ShowPlain(text);
}

const QString kReconnect = QStringLiteral("There was an unexpected error. Please reconnect your device and try again");
const QString kUnexpectedCount = QStringLiteral("An unexpected number of patches was returned. Please  try again");
const QString kProcessingFailed =
    QStringLiteral("An unexpected error occurred processing this scan\n\nPlease try again");

}  // namespace

bool ColorTool::RequestedMeasurement() { return MeasurementButton::wasPressed.data() == mMeasurementButton1; }

void ColorTool::remoteMeasurementCalled() { mMeasurementButton1->Tap(); }

void ColorTool::DeviceUpdated() { ShowAdvanceOptions(); }

// --- Starting a spot measurement -----------------------------------------------------------------

void ColorTool::MeasureNow() {
  if (VEXO::isMeasuring()) return;
  if (T7NDevice::GetConnectedDeviceType() == VEXO::DeviceType::Unknown) {
    showMessage(Translations::kNoDevice(), Translations::kConnectToADevice());
    return;
  }
  if (openCalibrationWhenDue()) return;
  // The builder's own measurement needs no patch of the bar.
  if (mPagePanel1->currentIndex() == kBuilderPage && mColorBarBuilder1->WantsMeasurement()) {
    if (VEXO::isConnected()) VEXO::Measure();
    return;
  }
  if (mTheColorBar->RowCount() == 0) {
    showMessage(Translations::kNothingToMeasure(), Translations::kSpecifyPatchesToMeasure());
    return;
  }
  const Patch selected = mTheColorBar->getSelectedPatch();
  if (!selected) {
    showMessage(Translations::kNoSelection(), Translations::kSelectPatch());
    return;
  }
  measurementPatch = selected;
  if (mPagePanel1->currentIndex() == kBuilderPage) mPagePanel1->setCurrentIndex(kDashboardPage);
  // The other makers' instruments measure when triggered on the instrument itself.
  if (VEXO::isConnected()) VEXO::Measure({selected->getMCondition()});
}

// --- Receiving a spot measurement ----------------------------------------------------------------

void ColorTool::SetMeasurement(const cmSpectralSet& measurement) {
  // A reading the builder asked for is the builder's: no patch of the bar may take it.
  if (mPagePanel1->currentIndex() == kBuilderPage && mColorBarBuilder1->WantsMeasurement()) return;
  if (mAskingWhichPatch) {
    mWaitingMeasurements.append(measurement);
    return;
  }
  applyMeasurement(measurement);
  while (!mWaitingMeasurements.isEmpty()) applyMeasurement(mWaitingMeasurements.takeFirst());
}

void ColorTool::applyMeasurement(const cmSpectralSet& measurement) {
  if (mTheColorBar->RowCount() == 0) return;
  if (measurement.HardwareDriven) measurementPatch = nullptr;
  if (!isPlausible(measurement)) {
    showCannotApply();
    return;
  }
  if (AutoSelect() == AdvanceMode::AutoSelect)
    applyToNearestPatch(measurement);
  else
    applyToSelectedPatch(measurement);
}

void ColorTool::applyToNearestPatch(const cmSpectralSet& measurement) {
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  const auto tolerances = set->getTolerances();
  if (!measurement.getSpectralValueFor(MeasurementModeToString(tolerances->defaultMCondition))) {
    showWrongMode();
    return;
  }
  const PatchSet::PatchList patches = set->getAllPatches();
  double bestDistance = kFarthest;
  qsizetype best = -1;
  Spectrum bestSpectrum;
  for (qsizetype i = 0; i < patches.size(); ++i) {
    const Patch& patch = patches[i];
    const Spectrum spectrum = spectrumFor(measurement, *patch);
    if (!spectrum) continue;
    std::shared_ptr<CMLab> reference = patch->ReferenceLab();
    if (!reference && patch->PatchType == PatchTypes::Substrate) reference = assumedSubstrate();
    if (!reference) continue;
    const double distance = T7NCM::calculateDeltaE(
        tolerances->DeltaEType, spectrum->ToLab(tolerances->defaultIll, tolerances->DefaultObs), reference);
    // Strictly nearer only: of two at the same distance the earlier patch keeps it.
    if (bestDistance > distance) {
      bestDistance = distance;
      best = i;
      bestSpectrum = spectrum;
    }
  }
  if (best < 0) {
    // Nothing to compare with: the first patch still without a reference takes the reading.
    const auto unreferenced = std::find_if(patches.cbegin(), patches.cend(),
                                           [](const Patch& patch) { return !patch->hasReference(); });
    if (unreferenced != patches.cend()) {
      best = unreferenced - patches.cbegin();
      bestSpectrum = spectrumFor(measurement, **unreferenced);
    }
  }
  if (best >= 0 && bestSpectrum) {
    mTheColorBar->setSelectedPatch(patches[best]);
    if (mTheColorBar->ApplyMeasurement(bestSpectrum)) return;
  }
  showWrongMode();
}

void ColorTool::applyToSelectedPatch(const cmSpectralSet& measurement) {
  const Patch selectedAtArrival = mTheColorBar->getSelectedPatch();
  if (measurement.HardwareDriven && !selectedAtArrival) return;
  if (measurementPatch && measurementPatch != selectedAtArrival) {
    if (!selectedAtArrival)
      mTheColorBar->setSelectedPatch(measurementPatch);
    else if (!askWhichPatch(selectedAtArrival))
      return;
  }
  if (!measurementPatch && selectedAtArrival) measurementPatch = selectedAtArrival;
  // The list applies to its selected row; a patch removed meanwhile is selected nowhere.
  if (!measurementPatch || mTheColorBar->getSelectedPatch() != measurementPatch) {
    showMessage(Translations::kSpecifyPatch(), Translations::kSelectColorBarPatch());
    return;
  }
  const Spectrum spectrum = spectrumFor(measurement, *measurementPatch);
  if (!spectrum) {
    showWrongMode();
    return;
  }
  if (!mTheColorBar->ApplyMeasurement(spectrum)) {
    showCannotApply();
    return;
  }
  if (AutoSelect() != AdvanceMode::AutoAdvance) return;
  // Moves on from the patch selected when the reading came, not from the measured one, and
  // stops at the last patch.
  const PatchSet::PatchList patches = mTheColorBar->GetPatchSet()->getAllPatches();
  const qsizetype at = patches.indexOf(selectedAtArrival);
  if (at >= 0 && at + 1 < patches.size()) mTheColorBar->setSelectedPatch(patches[at + 1]);
}

bool ColorTool::askWhichPatch(const Patch& selected) {
  mAskingWhichPatch = true;
  const auto asked = qScopeGuard([this] { mAskingWhichPatch = false; });
  const int answer = T7NMessageBoxThreeWay::Ask(
      Translations::kSelectPatchTitle(),
      Translations::kPatchChangedMessage() + QLatin1Char('\n') + Translations::kWhichPatchMeasurement(),
      measurementPatch->Title, selected->Title);
  switch (answer) {
    case T7NMessageBoxThreeWay::Action:
      mTheColorBar->setSelectedPatch(measurementPatch);
      return true;
    case T7NMessageBoxThreeWay::Alternate:
      measurementPatch = selected;
      return true;
    default:
      return false;
  }
}

// --- Strip scans ---------------------------------------------------------------------------------

void ColorTool::SetScan(const QList<cmSpectralSet>& scan) {
  try {
    const PatchSetPtr set = mTheColorBar->GetPatchSet();
    // A recorded job takes no readings, as with spot readings.
    if (!set || set->fixed) return;
    const Patch selected = mTheColorBar->getSelectedPatch();
    const PatchSet::PatchList patches = set->getAllPatches();
    if (patches.isEmpty()) return;
    if (!selected) throw NilObjectException(QStringLiteral("No patch is selected."));
    const auto tolerances = selected->getTolerances();

    const std::shared_ptr<StripReference> strip = mTheColorBar->GetStripReference();
    if (!strip) return showScanProblem(kReconnect);
    PatchSet::PatchList row;
    for (qint64 i = strip->SelectedRowStartingIndex; i < strip->SelectedRowStartingIndex + strip->SelectedRowPatchCount;
         ++i) {
      if (i < 0 || i >= patches.size()) return showScanProblem(kReconnect);
      row.append(patches[i]);
    }
    if (row.size() != scan.size()) return showScanProblem(kUnexpectedCount);

    const qsizetype n = row.size();
    QList<Spectrum> spectra;
    QList<std::shared_ptr<CMLab>> samples, references;
    for (qsizetype i = 0; i < n; ++i) {
      const Spectrum spectrum = spectrumFor(scan[i], *row[i]);
      if (!spectrum) return showScanProblem(kUnexpectedCount);
      spectrum->DefaultIll = tolerances->defaultIll;
      spectrum->DefaultObs = tolerances->DefaultObs;
      spectra.append(spectrum);
      references.append(row[i]->ReferenceLab());
      // A broken reading has no Lab to compare.
      samples.append(isPlausible(*spectrum) ? spectrum->ToLab(tolerances->defaultIll, tolerances->DefaultObs) : nullptr);
    }

    // The row may have been read from either end; the order nearer to the references wins, and
    // reading order unless the reverse is strictly nearer.
    double forward = 0, reverse = 0;
    try {
      for (qsizetype i = 0; i < n; ++i) {
        if (!samples[i] || !samples[n - 1 - i] || !references[i]) return showScanProblem(kProcessingFailed);
        forward += T7NCM::calculateDeltaE(tolerances->DeltaEType, samples[i], references[i]);
        reverse += T7NCM::calculateDeltaE(tolerances->DeltaEType, samples[n - 1 - i], references[i]);
      }
    } catch (const std::exception&) {
      return showScanProblem(kProcessingFailed);
    }
    const bool backwards = forward / double(n) > reverse / double(n);
    for (qsizetype i = 0; i < n; ++i) row[i]->setSampleValue(spectra[backwards ? n - 1 - i : i]);

    for (const Patch& patch : std::as_const(row)) set->PatchChanged(patch);
    // Every row redrawn and the selected patch shown anew: selecting it again changes nothing,
    // so without this the views and the status would keep the values from before the scan.
    mTheColorBar->updateall();
    mTheColorBar->setSelectedPatch(selected);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "Exception in ColorTool.SetScan:" << failure.what();
  }
}

void ColorTool::ProcessStripReference(const std::shared_ptr<StripReference>& reference) {
  if (SuppressStripUpdateMessages) return;
  if (T7NDevice::HasStripReader()) {
    // Only the scanning mode reads strips; every other mode reads single patches.
    const bool scanning = AutoSelect() == AdvanceMode::Scanning;
    if (!T7NDevice::SetStripReaderConfiguration(scanning ? reference : nullptr))
      qDebug().noquote() << "*** Failed to set strip configuration ***";
  }
  if (!reference) {
    qDebug().noquote() << "Strip References = nil";
    return;
  }
  qDebug().noquote() << QStringLiteral("Strip updated: %1 rows, %2 rowidx selected @ starts at patchidx %3 - %4 patches)")
                            .arg(reference->RowCount)
                            .arg(reference->SelectedRowIndex)
                            .arg(reference->SelectedRowStartingIndex)
                            .arg(reference->SelectedRowPatchCount);
}
