// The CMYK build page: a slider and a value field per ink, the ink swatches beside them, the
// preview of the build's colour and the patch name; the press that adds the build.
#include <QSlider>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "colour/T7NGUI.h"
#include "controls/CMYKField.h"
#include "controls/OrvelTextField.h"
#include "controls/RoundRectangle.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "preferences/Preferences.h"
#include "platform/Errors.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "texts/Translations.h"

void ColorBarBuilder::BuildSimulation_Opening() {
  RoundRectangle* preview = BuildSimulation();
  preview->FillColor = T7NGUI::SmartWhite();
  preview->BorderColor = T7NGUI::SmartBlack();
  preview->update();
}

void ColorBarBuilder::Cyan_Opening() { inkSwatch_Opening(Cyan(), QColor(0x00, 0xFF, 0xFF)); }
void ColorBarBuilder::Magenta_Opening() { inkSwatch_Opening(Magenta(), QColor(0xFF, 0x00, 0xFF)); }
void ColorBarBuilder::Yellow_Opening() { inkSwatch_Opening(Yellow(), QColor(0xFF, 0xFF, 0x00)); }
void ColorBarBuilder::Black_Opening() { inkSwatch_Opening(Black(), QColor(0x00, 0x00, 0x00)); }

// The ink's own colour in both appearances, outlined in the theme's text colour.
void ColorBarBuilder::inkSwatch_Opening(RoundRectangle* swatch, const QColor& ink) {
  swatch->BorderColor = T7NGUI::SmartBlack();
  swatch->FillColor = std::make_shared<T7NGUI::ColorGroup>(ink);
  swatch->update();
}

// --- Slider and value field in step --------------------------------------------------------------

void ColorBarBuilder::CyanSlider_ValueChanged() { inkSlider_ValueChanged(CyanSlider(), CyanValue()); }
void ColorBarBuilder::MagentaSlider_ValueChanged() { inkSlider_ValueChanged(MagentaSlider(), MagentaValue()); }
void ColorBarBuilder::YellowSlider_ValueChanged() { inkSlider_ValueChanged(YellowSlider(), YellowValue()); }
void ColorBarBuilder::BlackSlider_ValueChanged() { inkSlider_ValueChanged(BlackSlider(), BlackValue()); }
void ColorBarBuilder::CyanValue_ValueChanged() { inkValue_ValueChanged(CyanValue(), CyanSlider()); }
void ColorBarBuilder::MagentaValue_ValueChanged() { inkValue_ValueChanged(MagentaValue(), MagentaSlider()); }
void ColorBarBuilder::YellowValue_ValueChanged() { inkValue_ValueChanged(YellowValue(), YellowSlider()); }
void ColorBarBuilder::BlackValue_ValueChanged() { inkValue_ValueChanged(BlackValue(), BlackSlider()); }

// The field, not the slider, holds the build: the preview follows the field's change. Neither
// the field nor the slider answers a value it already holds, so one round settles them both.
void ColorBarBuilder::inkSlider_ValueChanged(const QSlider* slider, CMYKField* field) {
  field->setValue(slider->value());
}

// A validation that leaves the value as it was keeps the typed text ("-7", "abc", "120" over
// 100): the field is made to show the number the build takes.
void ColorBarBuilder::inkValue_ValueChanged(CMYKField* field, QSlider* slider) {
  const QString shown = QString::number(field->value());
  if (field->text() != shown) field->setText(shown);
  slider->setValue(field->value());
  updateLabSimulation();
}

// Told while the refused text is still on show; the field then shows the percentage it keeps.
void ColorBarBuilder::inkValue_Refused(const CMYKField* field, const QString& ink, const QString& typed) {
  T7NApp::T7NMessageBox(Translations::kInkNotChanged(),
                        Translations::fill(Translations::kInkNotAPercentage(), typed, ink.toLower(), field->value()));
}

// --- The build, its Lab and its preview ----------------------------------------------------------

std::shared_ptr<CMCMYK> ColorBarBuilder::getCMYKBuild() const {
  return std::make_shared<CMCMYK>(double(CyanValue()->value()), double(MagentaValue()->value()),
                                  double(YellowValue()->value()), double(BlackValue()->value()));
}

// Through the bar's CMYK profile, else the default one, so that the preview shows a colour even
// before a profile is chosen; none when neither can convert it.
std::shared_ptr<CMLab> ColorBarBuilder::getLabFromCMYKBuild(const std::shared_ptr<CMCMYK>& cmyk) const {
  if (!cmyk) return std::make_shared<CMLab>(100, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
  std::shared_ptr<T7NCM::ToleranceSet> tolerances = getTolerances ? getTolerances() : nullptr;
  if (!tolerances) tolerances = T7NCM::defaultTolerance();
  if (!tolerances) tolerances = std::make_shared<T7NCM::ToleranceSet>();
  try {
    const std::shared_ptr<CMLab> lab = T7NCM::CMYK2Lab(cmyk, tolerances->CMYK2LabTransformApp);
    lab->setIlluminantAndObserver(tolerances->defaultIll, tolerances->DefaultObs);
    lab->MeasurementMode = T7NCM::MeasurementModeToString(tolerances->defaultMCondition);
    return lab;
  } catch (const RuntimeException&) {
    return nullptr;
  }
}

// White when the build has no Lab or the screen colour cannot be had.
void ColorBarBuilder::updateLabSimulation() {
  QColor shown(255, 255, 255);
  if (const std::shared_ptr<CMLab> lab = getLabFromCMYKBuild(getCMYKBuild())) {
    try {
      shown = T7NCM::ScreenSimulation(lab);
    } catch (const RuntimeException&) {
    }
  }
  RoundRectangle* preview = BuildSimulation();
  preview->FillColor = std::make_shared<T7NGUI::ColorGroup>(shown);
  preview->update();
}

// --- The press -----------------------------------------------------------------------------------

// The name is judged before the inks: a build that repeats both is told of its name.
void ColorBarBuilder::addBuild() {
  const std::shared_ptr<PatchSet> bar = patchSet();
  if (!bar) return;
  const std::shared_ptr<T7NCM::ToleranceSet> tolerances = bar->getTolerances();
  if (!profileReady(tolerances)) return;
  const std::shared_ptr<CMCMYK> build = getCMYKBuild();
  build->iccProfileName = tolerances->CMYKProfileName;
  const std::shared_ptr<CMLab> lab = getLabFromCMYKBuild(build);
  QString name = BuildName()->getText().trimmed();
  if (name.isEmpty()) name = Translations::kReference();
  if (bar->hasPatchWithName(name)) {
    messageDuplicateName();
    return;
  }
  const Patch patch = ColorBarPatchDefinition::CreateBuild(build, lab, name);
  if (!patch) return;
  // Bare paper is a substrate patch, and a bar measures one substrate.
  if (patch->PatchType == ColorBarPatchDefinition::PatchTypes::Substrate && substrateTaken(bar)) return;
  if (bar->hasProcessPatch(patch)) {
    messageDuplicateCMYKValue(build);
    return;
  }
  handOver({patch});
}
