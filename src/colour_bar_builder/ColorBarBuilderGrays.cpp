// The grey page: the fixed ramp of process greys, its quick selections, and the press that adds
// every ticked grey.
#include <QStringList>
#include <QVariant>
#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "controls/CheckboxLists.h"
#include "controls/SimpleButton.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/NumberFormat.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "texts/Translations.h"

namespace {

using CMYKPtr = std::shared_ptr<CMCMYK>;

// The ramp value a row carries; none for a row that carries anything else.
CMYKPtr rampValueAt(const CheckBoxListMultiple* list, int row) { return list->RowTagAt(row).value<CMYKPtr>(); }

// "CMY: 50, 40, 40, 0": black is listed too, for the one four-colour grey.
QString rampCaption(const CMCMYK& cmyk) {
  QStringList inks;
  for (const double ink : {cmyk.Cyan(), cmyk.Magenta(), cmyk.Yellow(), cmyk.Black()})
    inks << NumberFormat::format(ink, QStringLiteral("##0"));
  return Translations::kCMY() + QStringLiteral(": ") + inks.join(QStringLiteral(", "));
}

}  // namespace

// A table rather than a curve: each step is the grey balance a typical press prints at that cyan,
// darkest first.
QList<std::shared_ptr<CMCMYK>> ColorBarBuilder::getCMYKNeutralRamp() {
  static constexpr double kRamp[][4] = {
      {100, 100, 100, 100}, {100, 100, 100, 0}, {98, 97, 97, 0}, {95, 93, 93, 0}, {90, 85, 85, 0}, {85, 79, 79, 0},
      {80, 72, 72, 0},      {75, 66, 66, 0},    {70, 60, 60, 0}, {65, 55, 55, 0}, {60, 50, 50, 0}, {55, 45, 45, 0},
      {50, 40, 40, 0},      {45, 36, 36, 0},    {40, 31, 31, 0}, {35, 27, 27, 0}, {30, 23, 23, 0}, {25, 19, 19, 0},
      {20, 15, 15, 0},      {15, 11, 11, 0},    {10, 7, 7, 0},   {8, 6, 6, 0},    {6, 5, 5, 0},    {5, 4, 4, 0},
      {4, 3, 3, 0},         {2, 1, 1, 0}};
  QList<CMYKPtr> ramp;
  for (const auto& inks : kRamp) ramp << std::make_shared<CMCMYK>(inks[0], inks[1], inks[2], inks[3]);
  return ramp;
}

void ColorBarBuilder::GrayPatches_Opening() {
  CheckBoxListMultiple* list = GrayPatches();
  for (const CMYKPtr& grey : getCMYKNeutralRamp()) list->addItem(rampCaption(*grey), QVariant::fromValue(grey));
}

void ColorBarBuilder::GrayPatches_SelectionCountChanged() { checkCanAddNeutralPatches(); }

void ColorBarBuilder::checkCanAddNeutralPatches() { setAddEnabled(GrayPatches()->getCount() > 0); }

void ColorBarBuilder::selectGray10Pct_Opening() { centerCaption(selectGray10Pct(), Translations::kSelect10PCT()); }
void ColorBarBuilder::SelectGrayClear_Opening() { centerCaption(SelectGrayClear(), Translations::kClearSelections()); }
void ColorBarBuilder::selectGrayQuarter_Opening() {
  centerCaption(selectGrayQuarter(), Translations::kSelectQuarters());
}

void ColorBarBuilder::selectGray10Pct_Pressed() {
  tickGrays([](double cyan) { return std::fmod(std::trunc(cyan), 10) == 0; });
}

void ColorBarBuilder::selectGrayQuarter_Pressed() {
  tickGrays([](double cyan) { return cyan == 25 || cyan == 50 || cyan == 75; });
}

void ColorBarBuilder::SelectGrayClear_Pressed() {
  tickGrays([](double) { return false; });
}

// Every row is set afresh from its cyan alone. Ticking from code raises nothing, so the add
// button is brought in line here.
void ColorBarBuilder::tickGrays(const std::function<bool(double cyan)>& wanted) {
  CheckBoxListMultiple* list = GrayPatches();
  for (int row = 0; row < list->count(); ++row) {
    const CMYKPtr grey = rampValueAt(list, row);
    list->item(row)->setSelected(grey && wanted(grey->Cyan()));
  }
  checkCanAddNeutralPatches();
}

// One grey per ticked row, darkest first; none at all when the bar already holds one of them.
void ColorBarBuilder::addGrays() {
  addProcessPatches([this](const T7NCM::ToleranceSet& tolerances) {
    const QString condition = T7NCM::MeasurementModeToString(tolerances.defaultMCondition);
    const CheckBoxListMultiple* list = GrayPatches();
    QList<Patch> greys;
    for (int row = 0; row < list->count(); ++row) {
      const CMYKPtr grey = rampValueAt(list, row);
      if (!grey || !list->item(row)->isSelected()) continue;
      // The patch keeps the value it is given and labels it with the profile: it gets a copy, so
      // that the row's own stays as listed and is shared with no patch.
      if (const Patch patch = ColorBarPatchDefinition::CreateGray(
              std::make_shared<CMCMYK>(grey), tolerances.selectedProfile, tolerances.CMYK2LabTransformApp,
              tolerances.Lab2CMYKTransformApp, tolerances.defaultIll, tolerances.DefaultObs, condition))
        greys << patch;
    }
    return greys;
  });
}
