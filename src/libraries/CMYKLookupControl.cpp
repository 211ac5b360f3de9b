/*
 * Works out ink percentages for a held sample from the selected row's profile, and sends the
 * sample with its round trip to the comparison view. Control runs one way: filling the list
 * selects a row, the selection picks the profile, BuildTransforms takes its two transforms from
 * the cache, and updateResults redraws from whatever sample and transforms are then held. A new
 * reading enters at SetMeasurement and joins that path at updateResults. Rows of the list and
 * entries of mRowProfiles must stay in step, since the row number is the link between them.
 */
#include "libraries/CMYKLookupControl.h"

#include <QPainter>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/ProfileExtensions.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/ColorContainer.h"
#include "controls/Graphics.h"
#include "controls/ListBox.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "libraries/MeasurementCompare.h"
#include "instruments/VexoGA4Analytics.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/GA4.h"
#include "platform/NumberFormat.h"
#include "settings/ProfileList.h"
#include "texts/Translations.h"

namespace {

QString percentText(double value) { return NumberFormat::format(T7NCM::roundTo(value, 10), QStringLiteral("##0.0")); }

}  // namespace

// The size is set before the controls are created, because their frames are written in the
// coordinates of kDesignSize. The list stays empty until the first show.
CMYKLookupControl::CMYKLookupControl(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  resize(kDesignSize);
  setFocusPolicy(Qt::NoFocus);
  CreateControls();
  connect(&ProfilesNotifier::instance(), &ProfilesNotifier::ProfilesChanged, this,
          &CMYKLookupControl::followLoadedProfiles);
}

CMYKLookupControl::~CMYKLookupControl() = default;

// The position in the list is the condition's number less one, so the order must not change:
// "cgats21_crpc6.icc" matches at i = 5 and gives "GRACoL/Premium Coated". The same name without
// ".icc" gives an empty text.
QString CMYKLookupControl::printCondition(const QString& rowText) {
  static const QStringList kConditions = {
      QStringLiteral("Coldset Newsprint"),     QStringLiteral("Improved Newsprint/Flexo"),
      QStringLiteral("Uncoated/Matte"),        QStringLiteral("Super-calendared (SCA)"),
      QStringLiteral("Publication/SWOP"),      QStringLiteral("GRACoL/Premium Coated"),
      QStringLiteral("Extra-Large/Wide Format")};
  for (int i = 0; i < kConditions.size(); ++i)
    if (rowText.compare(QStringLiteral("CGATS21_CRPC%1.icc").arg(i + 1), Qt::CaseInsensitive) == 0)
      return kConditions.at(i);
  return {};
}

// --- Opening and painting ------------------------------------------------------------------------

void CMYKLookupControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag is set before the opening work starts, so later shows skip it and keep the user's
  // selection and sample. It also lets followLoadedProfiles act from now on.
  if (!std::exchange(mOpened, true)) Event_Opening();
}

void CMYKLookupControl::Event_Opening() {
  mMeasurementCompare1->ColorContainer1()->overrideLabel = Translations::kSample();
  mMeasurementCompare1->ColorContainer2()->overrideLabel = Translations::kCMYK();
  mMeasurementCompare1->setValues(nullptr);
  ShowLoadedProfiles();
}

void CMYKLookupControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), T7NGUI::themeColor(T7NGUI::SmartWhite()));
}


// --- Profiles and transforms ---------------------------------------------------------------------

// Lists the shipped profiles, then the added ones, each as loaded, and selects the tolerance
// set's profile (the last row that matches), else the first row.
void CMYKLookupControl::ShowLoadedProfiles() {
  runHandler("CMYK calculator profiles", [this] {
    // Both are emptied together. A selection change raised by the clearing finds no selected row
    // and drops mCMYKProfile, which is why followLoadedProfiles takes its own copy first.
    mRowProfiles.clear();
    mProfiles->clear();
    const auto tolerances = T7NCM::defaultTolerance();
    const QString wanted = tolerances ? tolerances->CMYKProfileName.trimmed().toLower() : QString();
    for (const auto* list : {&T7NCM::appProfiles(), &T7NCM::AddedProfiles()}) {
      for (const Profile& profile : *list) {
        const QString name = T7NExtensions::DisplayName(profile);
        // The profile goes in before its row can be selected: setCurrentRow runs
        // Profiles_SelectionChanged at once, and that looks the row up in mRowProfiles. With three
        // rows listed, a match selects row 2, which must already have its profile.
        mRowProfiles.append(profile);
        mProfiles->addItem(name);
        if (name.trimmed().toLower() == wanted) mProfiles->setCurrentRow(mProfiles->count() - 1);
      }
    }
    if (mProfiles->selectedItems().isEmpty() && mProfiles->count() > 0) mProfiles->setCurrentRow(0);
    // Waits until mRowProfiles is complete, or transforms still in use would be thrown away.
    // Entries are matched by profile object, not by name, so a profile loaded again as a new
    // object gets new transforms.
    std::erase_if(mTransformCache, [this](const auto& entry) { return !mRowProfiles.contains(entry.first); });
    if (MeasurementSpectral) updateResults();
  });
}

// The list follows at once, keeping the profile the user chose while it is still loaded; a
// removed one gives way to the tolerance set's profile, as on Reload.
void CMYKLookupControl::followLoadedProfiles() {
  if (!mOpened) return;  // the list is filled when the calculator opens
  // A copy, since filling the list overwrites mCMYKProfile.
  const Profile chosen = mCMYKProfile;
  ShowLoadedProfiles();
  // The row is looked up afresh because it may have moved: a choice in row 4 is found in row 3
  // once a profile above it is gone. With -1 the selection made by ShowLoadedProfiles stands.
  const qsizetype row = chosen ? mRowProfiles.indexOf(chosen) : -1;
  if (row >= 0 && mProfiles->currentRow() != row) mProfiles->setCurrentRow(int(row));
}

void CMYKLookupControl::Profiles_SelectionChanged() {
  runHandler("CMYK calculator selection", [this] {
    // Cleared first, so that an empty selection leaves no profile or transform of the previous row
    // behind.
    mCMYKProfile = nullptr;
    mForward = mBackward = nullptr;
    const auto selected = mProfiles->selectedItems();
    const int row = selected.isEmpty() ? -1 : mProfiles->row(selected.first());
    if (row >= 0 && row < mRowProfiles.size()) mCMYKProfile = mRowProfiles.at(row);
    BuildTransforms();
  });
}

void CMYKLookupControl::BuildTransforms() {
  runHandler("CMYK calculator transforms", [this] {
    mForward = mBackward = nullptr;
    if (mCMYKProfile) {
      // The two pointers are copied out of the cache entry, so the transforms in use outlive its
      // removal from the cache.
      const Transforms& transforms = transformsFor(mCMYKProfile);
      mForward = transforms.forward;
      mBackward = transforms.backward;
    }
    // Runs without a profile too, which is how the percentages turn to "NA".
    updateResults();
  });
}

// Both directions go through the built-in D50 Lab profile. A profile that gives no transform is
// remembered as such, so that choosing it again does not try again.
const CMYKLookupControl::Transforms& CMYKLookupControl::transformsFor(const Profile& profile) {
  // The returned reference stays valid while other profiles are added to the map, but not once its
  // own entry is erased. An entry with an empty transform counts as known, and hasTransforms()
  // then reports false.
  if (const auto known = mTransformCache.find(profile); known != mTransformCache.end()) return known->second;
  const auto lab = T7NCM::ICCProfile::createLab4();
  Transforms made;
  made.backward = T7NCM::createTransform(*profile, *lab);
  made.forward = T7NCM::createTransform(*lab, *profile);
  return mTransformCache.emplace(profile, made).first->second;
}

// --- Samples and results -------------------------------------------------------------------------

void CMYKLookupControl::SetMeasurement(const cmSpectralSet& measurement) {
  const auto tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return;
  // A reading without this condition leaves the previous sample in place, as does a missing
  // tolerance set.
  const auto spectrum = measurement.getSpectralValueFor(T7NCM::MeasurementModeToString(tolerances->defaultMCondition));
  if (!spectrum) return;
  MeasurementSpectral = spectrum;
  measurementSample = spectrum->ToLab(tolerances->defaultIll, tolerances->DefaultObs);
  // Must come before the check below, as it replaces mComparedPatch with the patch for this
  // reading.
  updateResults();
  if (!mComparedPatch) return;  // no profile chosen yet: nothing was compared
  GA4::Parameters parameters;
  VexoGA4Analytics::MeasurementToProperties(mComparedPatch, QStringLiteral("cmyk calculator"), parameters);
  GA4::AddEvent(QStringLiteral("measurement"), parameters);
}

void CMYKLookupControl::SampleButton_Pressed() {
  runHandler("CMYK calculator sample", [this] {
    // Read before the sample is dropped; a press with no sample leaves the caption and the
    // comparison alone.
    const bool hadSample = MeasurementSpectral != nullptr;
    measurementSample = nullptr;
    MeasurementSpectral = nullptr;
    if (!hadSample) return;
    mSampleButton->setCaption(Translations::kNoSample());
    mSampleButton->setFontSize(28);
    mSampleButton->update();
    showComparison(nullptr);
  });
}

// The sample's L*, a*, b* enter the transform as they are, whatever illuminant the tolerance set
// uses; the round trip comes back labelled with the set's illuminant and observer.
void CMYKLookupControl::updateResults() {
  runHandler("CMYK calculator results", [this] {
    // Tested before the sample, so a missing transform shows "NA" whether or not there is a
    // sample.
    if (!hasTransforms()) {
      setValueTexts(QStringList(4, QStringLiteral("NA")));
      showComparison(nullptr);
      return;
    }
    if (!MeasurementSpectral || !measurementSample) {
      showComparison(nullptr);
      return;
    }
    showSampleOnButton();
    const auto cmyk = T7NCM::Lab2CMYK(measurementSample, mForward);
    const auto roundTrip = T7NCM::CMYK2Lab(cmyk, mBackward);
    const auto tolerances = T7NCM::defaultTolerance();
    if (tolerances) roundTrip->setIlluminantAndObserver(tolerances->defaultIll, tolerances->DefaultObs);
    // A new patch for each result: the measured spectrum is its reference and the round trip its
    // simple sample, so the difference shown is what the profile cannot reproduce.
    const auto patch = ColorBarPatchDefinition::CreateGenericReference(MeasurementSpectral, 100);
    patch->simpleSample = roundTrip;
    patch->ping();
    setValueTexts({percentText(cmyk->Cyan()), percentText(cmyk->Magenta()), percentText(cmyk->Yellow()),
                   percentText(cmyk->Black())});
    showComparison(patch);
  });
}

// "M1 D50/2º 52.34, 10.12, -20.55" over "Click to remove sample".
void CMYKLookupControl::showSampleOnButton() {
  // Needs a sample; updateResults checks for one before calling.
  const CMLab& lab = *measurementSample;
  const QString condition = lab.MeasurementMode + QLatin1Char(' ') + lab.Illuminant() + QLatin1Char('/') +
                            lab.Observer() + QChar(0x00BA) + QLatin1Char(' ') +
                            lab.ToString(QStringLiteral("##0.00"), QStringLiteral(", "));
  // Smaller than the 28 of the one-line caption, which SampleButton_Pressed restores.
  mSampleButton->setFontSize(18);
  mSampleButton->setCaption(condition + QLatin1Char('\n') + Translations::kClickToRemoveSample());
  mSampleButton->update();
}

// Takes four texts in the order cyan, magenta, yellow, black; a shorter list would be read past
// its end.
void CMYKLookupControl::setValueTexts(const QStringList& texts) {
  mCyanValue->setText(texts.at(0));
  mMagentaValue->setText(texts.at(1));
  mYellowValue->setText(texts.at(2));
  mBlackValue->setText(texts.at(3));
}

// Sets the remembered patch and the view together, so that the analytics event describes what is
// on show.
void CMYKLookupControl::showComparison(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  mComparedPatch = patch;
  mMeasurementCompare1->setValues(patch);
}
