// The primary page (the four process inks, their tints and the quick selections of tints) and
// the overprint page (red, green and blue).
#include <algorithm>
#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "colour/T7NGUI.h"
#include "controls/CanvasButton.h"
#include "controls/CheckboxLists.h"
#include "controls/SimpleButton.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "texts/Translations.h"

namespace {

bool anySelected(const QList<CanvasButton*>& buttons) {
  return std::any_of(buttons.cbegin(), buttons.cend(),
                     [](const CanvasButton* button) { return button->getSelected(); });
}

QString conditionOf(const T7NCM::ToleranceSet& tolerances) {
  return T7NCM::MeasurementModeToString(tolerances.defaultMCondition);
}

// The factories give none only when the profile they were handed cannot convert; the bar must
// never receive an empty patch, so the press ends here.
ColorBarBuilder::Patch made(const ColorBarBuilder::Patch& patch) {
  if (!patch) throw NilObjectException(QStringLiteral("The CMYK profile gave no process patch."));
  return patch;
}

}  // namespace

void ColorBarBuilder::PrimarySelection_Opening(int index) {
  const QString titles[] = {Translations::kCyan(), Translations::kMagenta(), Translations::kYellow(),
                            Translations::kBlack()};
  inkButton_Opening(PrimarySelection(index), titles[index], index == 0);
}

void ColorBarBuilder::Overprint_Opening(int index) {
  const QString titles[] = {Translations::kRed(), Translations::kGreen(), Translations::kBlue()};
  inkButton_Opening(Overprint(index), titles[index], index == 0);
}

// A radio-style option, on at first; only the first of a set draws the line along its top.
void ColorBarBuilder::inkButton_Opening(CanvasButton* button, const QString& title, bool first) {
  button->FontName = QStringLiteral("Arial Narrow");
  button->FontSize = 18;
  button->hasRadioButton = true;
  button->ButtonFillColor = T7NGUI::SmartWhite();
  button->TextColor = T7NGUI::SmartBlack();
  button->setTitle(title);
  button->setTopline(first);
  button->setSelected(true);
}

void ColorBarBuilder::TenStep_Opening() { centerCaption(TenStep(), Translations::kSelect10PCT()); }

// The same in every language.
void ColorBarBuilder::ClearPrimarySelection_Opening() {
  centerCaption(ClearPrimarySelection(), QStringLiteral("100% 75% 50% 25%"));
}

void ColorBarBuilder::clearCMYKTints_Opening() { centerCaption(clearCMYKTints(), Translations::kClearSelections()); }

// --- The user's choices ------------------------------------------------------------------------

void ColorBarBuilder::PrimarySelection_Tapped(int index) {
  CanvasButton* ink = PrimarySelection(index);
  ink->setSelected(!ink->getSelected());
  checkCanAddProcessTints();
}

void ColorBarBuilder::Overprint_Tapped(int index) {
  CanvasButton* overprint = Overprint(index);
  overprint->setSelected(!overprint->getSelected());
  checkCanAddOverprints();
}

// The list opens when its page is first shown, which for a page chosen while the builder was
// hidden comes after the page change set the add button: ticking the solid must reach it too.
void ColorBarBuilder::SelectedTints_Opening() {
  CheckBoxListMultiple* tints = SelectedTints();
  for (const int tint : {100, 90, 80, 75, 70, 60, 50, 40, 30, 25, 20, 10, 5, 4, 3, 2, 1})
    tints->addItem(QString::number(tint) + QLatin1Char('%'), tint);
  tints->item(0)->setSelected(true);
  if (PagePanel1()->currentIndex() == kPrimaryPage) checkCanAddProcessTints();
}

void ColorBarBuilder::SelectedTints_SelectionCountChanged() { checkCanAddProcessTints(); }

void ColorBarBuilder::TenStep_Pressed() {
  tickPrimaryTints([](double tint) { return int(std::trunc(tint)) % 10 == 0; });
}

void ColorBarBuilder::ClearPrimarySelection_Pressed() {
  tickPrimaryTints([](double tint) { return tint == 100 || tint == 75 || tint == 50 || tint == 25; });
}

void ColorBarBuilder::clearCMYKTints_Pressed() {
  tickPrimaryTints([](double) { return false; });
}

// Ticking from code raises nothing, so the add button is set here.
void ColorBarBuilder::tickPrimaryTints(const std::function<bool(double tint)>& ticked) {
  CheckBoxListMultiple* tints = SelectedTints();
  for (int row = 0; row < tints->count(); ++row) tints->item(row)->setSelected(ticked(tints->RowTagAt(row).toDouble()));
  checkCanAddProcessTints();
}

// --- Enabling --------------------------------------------------------------------------------

void ColorBarBuilder::checkCanAddProcessTints() {
  setAddEnabled(SelectedTints()->getCount() > 0 &&
                anySelected({PrimarySelection(0), PrimarySelection(1), PrimarySelection(2), PrimarySelection(3)}));
}

void ColorBarBuilder::checkCanAddOverprints() {
  setAddEnabled(anySelected({Overprint(0), Overprint(1), Overprint(2)}));
}

// --- Adding ----------------------------------------------------------------------------------

// Ink by ink, and each ink's tints from the solid down.
void ColorBarBuilder::addPrimaries() {
  addProcessPatches([this](const T7NCM::ToleranceSet& t) {
    QList<Patch> patches;
    const QList<double> tints = tickedTints(SelectedTints());
    for (int ink = 0; ink < 4; ++ink)
      if (PrimarySelection(ink)->getSelected())
        for (const double tint : tints)
          patches << made(ColorBarPatchDefinition::CreateCMYK(ink, t.selectedProfile, t.CMYK2LabTransformApp,
                                                              t.Lab2CMYKTransformApp, tint / 100, t.defaultIll,
                                                              t.DefaultObs, conditionOf(t)));
    return patches;
  });
}

void ColorBarBuilder::addOverprints() {
  addProcessPatches([this](const T7NCM::ToleranceSet& t) {
    QList<Patch> patches;
    for (int kind = 0; kind < 3; ++kind)
      if (Overprint(kind)->getSelected())
        patches << made(ColorBarPatchDefinition::CreateOverprint(kind, t.selectedProfile, t.CMYK2LabTransformApp,
                                                                 t.Lab2CMYKTransformApp, t.defaultIll, t.DefaultObs,
                                                                 conditionOf(t)));
    return patches;
  });
}

// One press adds every patch or, when the profile is not ready or one patch repeats a process
// value of the bar, none.
void ColorBarBuilder::addProcessPatches(const std::function<QList<Patch>(const T7NCM::ToleranceSet&)>& make) {
  const std::shared_ptr<PatchSet> bar = patchSet();
  if (!bar) return;
  const auto tolerances = bar->getTolerances();
  if (!profileReady(tolerances)) return;
  const QList<Patch> patches = make(*tolerances);
  if (const auto duplicate = firstProcessDuplicate(bar, patches)) {
    messageDuplicateCMYKValue((*duplicate)->ProcessValue);
    return;
  }
  handOver(patches);
}
