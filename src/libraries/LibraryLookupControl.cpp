// The reading, the sample button, the source switch, and the local source: the colours of the
// library picked in the local list, nearest the reading first, the picked colour shown as the
// standard against the reading.
#include "libraries/LibraryLookupControl.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "controls/CanvasButton.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "instruments/VexoGA4Analytics.h"
#include "libraries/MeasurementCompare.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/GA4.h"
#include "library_server/T7NServerSocket.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kSourceKey = QStringLiteral("librarylookup");

// The server as the analytics may see it: the scheme, host and port the client reaches it at
// ("http://press-server:8080"), never a login, path or query written into the address; empty for
// an address the client could not reach.
QString serverWithoutDetails(const QString& address) {
  const QUrl reached = T7NServerSocket::RequestURL(address);
  if (reached.isEmpty()) return {};
  return reached.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

// No reflectance measured or printed comes near this bound; NaN fails it too.
bool plausibleReflectances(const cmSpectral& spectrum) {
  constexpr double kMaxReflectance = 10;
  const QList<double> reflectances = spectrum.GetCoordinates();
  return std::all_of(reflectances.begin(), reflectances.end(),
                     [](double reflectance) { return std::abs(reflectance) <= kMaxReflectance; });
}

}  // namespace

// --- Opening -------------------------------------------------------------------------------------

void LibraryLookupControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  Opening();
}

// The tool paints its background in the theme's window colour, read at each paint so that it
// follows a change of appearance.
void LibraryLookupControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), T7NGUI::SmartWhite()->color());
}

// The labels take the theme's text colour when they are made. The buttons' captions are given
// here, as the tool opens, since a button on the page not on show is not shown yet.
void LibraryLookupControl::Opening() {
  ReloadLibraries_Opening();
  ReloadServerLibraryButton_Opening();
  SelectedServerAddress_Opening();
  serverUserName_Opening();
  ServerPassword_Opening();
  GA4::ScreenChanged(QStringLiteral("Library lookup"), QStringLiteral("LibraryLookup"), this, {});
}

void LibraryLookupControl::ReloadLibraries_Opening() {
  ReloadLibraries->setCaption(Translations::kReloadLibraries());
  ReloadLibraries->setAlignment(SimpleButton::Center);
}

// --- The reading ---------------------------------------------------------------------------------

// A reading without a spectrum of the judged condition only forgets the spectrum: the sample on
// show stays, and later comparisons show the library colour alone. One whose reflectances are no
// numbers an instrument gives changes nothing: as a colour it would rank the library wrongly.
bool LibraryLookupControl::SetMeasurement(const cmSpectralSet& measurement) {
  try {
    const std::shared_ptr<T7NCM::ToleranceSet> tolerances = T7NCM::defaultTolerance();
    if (!tolerances) return true;
    const std::shared_ptr<cmSpectral> spectrum =
        measurement.getSpectralValueFor(T7NCM::MeasurementModeToString(tolerances->defaultMCondition));
    if (spectrum && !plausibleReflectances(*spectrum)) {
      qWarning().noquote() << "The library lookup left out a reading whose reflectances are no colour.";
      return true;
    }
    measurementSpectral = spectrum;
    if (!measurementSpectral) return true;
    measurementSample = measurementSpectral->ToLab(tolerances->defaultIll, tolerances->DefaultObs);
    showServerColors();
    showLibraryColors();
    showSample();
    if (const std::shared_ptr<CMColor> nearest = nearestShownColour()) reportMeasurementSoon(nearest);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The library lookup could not take the reading:" << failure.what();
  }
  return true;
}

// The conditions the next reading is taken to as SetMeasurement takes them (the tolerance set's
// light and measurement condition), standing in for it while none is held.
std::shared_ptr<CMLab> LibraryLookupControl::expectedReading() {
  const std::shared_ptr<T7NCM::ToleranceSet> tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return nullptr;
  auto expected = std::make_shared<CMLab>(0, 0, 0, tolerances->defaultIll.isEmpty() ? QStringLiteral("D50") : tolerances->defaultIll,
                                          tolerances->DefaultObs.isEmpty() ? QStringLiteral("2") : tolerances->DefaultObs);
  expected->MeasurementMode = T7NCM::MeasurementModeToString(tolerances->defaultMCondition);
  return expected;
}

// The sample's own colour fills the button, its caption in the colour that reads on it.
void LibraryLookupControl::showSample() {
  if (!measurementSample) return;
  SampleButton->overrideTextColor = measurementSample->Contrastcolor();
  SampleButton->overrideColor = true;
  SampleButton->reversedColor = std::make_shared<T7NGUI::ColorGroup>(T7NCM::ScreenSimulation(measurementSample));
  SampleButton->isReversed = true;
  SampleButton->setFontSize(18);
  SampleButton->setCaption(sampleText());
  SampleButton->update();
}

// "M0 D50/2º 52.13, 10.20, 3.45", then the hint on the second line. The sign after the observer
// is the ordinal indicator the product has always shown.
QString LibraryLookupControl::sampleText() const {
  const CMLab& sample = *measurementSample;
  return sample.MeasurementMode + QLatin1Char(' ') + sample.Illuminant() + QLatin1Char('/') + sample.Observer() +
         QChar(0x00BA) + QLatin1Char(' ') + sample.ToString(QStringLiteral("##0.00"), QStringLiteral(", ")) +
         QLatin1Char('\n') + Translations::kClickToRemoveSample();
}

std::shared_ptr<CMColor> LibraryLookupControl::nearestShownColour() const {
  const LibraryColors* shown = PagePanel1->currentIndex() == kLocalPage ? ColorList : ServerColorLIst;
  return shown->RowCount() > 0 ? shown->getSelectedColor(0) : nullptr;
}

// The analytics learn where the nearest colour came from, never more of a server's address. Judging
// the reading for them takes as long as listing it, so the list is drawn first; what they are
// told is taken now.
void LibraryLookupControl::reportMeasurementSoon(const std::shared_ptr<CMColor>& nearest) {
  const QString source = PagePanel1->currentIndex() == kLocalPage ? QStringLiteral("local")
                                                                  : serverWithoutDetails(SelectedServerAddress->getText());
  QTimer::singleShot(0, this, [nearest, sample = measurementSpectral, source] {
    try {
      const std::shared_ptr<ColorBarPatchDefinition> patch = ColorBarPatchDefinition::CreateGenericReference(nearest, 100);
      patch->setSampleValue(sample);
      GA4::Parameters parameters{{QStringLiteral("source"), source}};
      VexoGA4Analytics::MeasurementToProperties(patch, QStringLiteral("library lookup"), parameters);
      GA4::AddEvent(QStringLiteral("measurement"), parameters);
    } catch (const std::exception& failure) {
      qWarning().noquote() << "The library lookup's reading could not be reported:" << failure.what();
    }
  });
}

void LibraryLookupControl::SampleButton_Pressed() {
  try {
    const bool hadSample = measurementSample != nullptr;
    measurementSample = nullptr;
    measurementSpectral = nullptr;
    if (!hadSample) return;
    showServerColors();
    showLibraryColors();
    SampleButton->setCaption(Translations::kNoSample());
    SampleButton->overrideColor = false;
    SampleButton->isReversed = false;
    SampleButton->reversedColor = T7NGUI::SmartBlack();
    SampleButton->setFontSize(28);
    SampleButton->update();
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The library lookup could not remove the sample:" << failure.what();
  }
}

// --- The local source ----------------------------------------------------------------------------

std::shared_ptr<SpotColorLibrary> LibraryLookupControl::CurrentLibrary() const { return libraryList->CurrentLibrary; }

void LibraryLookupControl::searchColor_TextChanged() { showLibraryColors(); }
void LibraryLookupControl::libraryList_ShowColors() { showLibraryColors(); }

void LibraryLookupControl::ReloadLibraries_Pressed() { libraryList->listLIbraries(QString()); }

// The list always ends announcing its selection, so that the comparison follows the refill even
// when it failed half-way.
void LibraryLookupControl::showLibraryColors() {
  try {
    const std::shared_ptr<SpotColorLibrary> library = CurrentLibrary();
    const QList<std::shared_ptr<CMColor>> colours = library ? library->Colors : QList<std::shared_ptr<CMColor>>();
    ColorList->pauseUpdates = true;
    ColorList->AddWIthFilters(searchColor->getText(), measurementSample, colours,
                              T7NCM::defaultTolerance()->DeltaEType);
    if (!measurementSample) ColorList->prepareFor(expectedReading(), colours);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The library's colours could not be listed:" << failure.what();
  }
  ColorList->ping();
}

// The library colour is the standard, the reading its sample. A refill announces its first row
// twice, as it is selected and as the refill ends; a comparison already on show is not built
// again, since building one costs more than the whole refill.
void LibraryLookupControl::ColorList_ShowColor(const std::shared_ptr<CMColor>& colour) {
  try {
    if (!colour) {
      ShowComparison(nullptr);
      return;
    }
    if (ShownComparison && ShownComparison == mLocalComparison.patch && colour == mLocalComparison.colour &&
        measurementSpectral == mLocalComparison.sample)
      return;
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour))
      patch->ProcessLab = lab;
    else if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour))
      patch->setReferenceValue(spectral);
    else
      return;
    if (measurementSpectral) patch->setSampleValue(measurementSpectral);
    patch->Title = colour->name;
    ShowComparison(patch);
    mLocalComparison = {colour, measurementSpectral, patch};
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The library colour could not be compared:" << failure.what();
  }
}

void LibraryLookupControl::ShowComparison(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  ShownComparison = patch;
  MeasurementCompare1->setValues(patch);
}

// --- The source switch ---------------------------------------------------------------------------

// A stored page the panel does not have counts as the local one.
void LibraryLookupControl::LibrarySource_Opening(int index) {
  CanvasButton* source = LibrarySource[size_t(index)];
  source->FontName = QStringLiteral("Arial Narrow");
  source->FontSize = 18;
  source->hasRadioButton = true;
  source->setSelected(false);
  source->ButtonFillColor = T7NGUI::SmartWhite();
  source->TextColor = T7NGUI::SmartBlack();
  const T7NDictionary* preferences = T7NApp::Preferences();
  qint64 stored = preferences ? preferences->integerValue(kSourceKey) : kLocalPage;
  if (stored != kLocalPage && stored != kServerPage) stored = kLocalPage;
  source->setTitle(index == kLocalPage ? Translations::kLocal() : Translations::kServer());
  source->setTopline(false);
  source->setSelected(index == stored);
  PagePanel1->setCurrentIndex(int(stored));
}

void LibraryLookupControl::LibrarySource_Tapped(int index) {
  PagePanel1->setCurrentIndex(index);
  if (T7NDictionary* preferences = T7NApp::Preferences()) {
    preferences->IntegerValue(kSourceKey, index);
    if (!preferences->save()) qWarning().noquote() << "The library lookup's source could not be remembered.";
  }
  markSource(index);
}

void LibraryLookupControl::markSource(int index) {
  for (size_t member = 0; member < LibrarySource.size(); ++member) LibrarySource[member]->setSelected(int(member) == index);
}
