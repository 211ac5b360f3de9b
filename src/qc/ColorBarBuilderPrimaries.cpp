// The primary page (the four process inks, their tints and the quick selections of tints) and
// the overprint page (red, green and blue).
#include "colour/T7NGUI.h"
#include "controls/CanvasButton.h"
#include "controls/SimpleButton.h"
#include "qc/ColorBarBuilder.h"
#include "texts/Translations.h"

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

// The pages' reactions to the user: bound, and deciding nothing yet.
void ColorBarBuilder::PrimarySelection_Tapped(int) {}
void ColorBarBuilder::Overprint_Tapped(int) {}
void ColorBarBuilder::SelectedTints_Opening() {}
void ColorBarBuilder::SelectedTints_SelectionCountChanged() {}
void ColorBarBuilder::TenStep_Pressed() {}
void ColorBarBuilder::ClearPrimarySelection_Pressed() {}
void ColorBarBuilder::clearCMYKTints_Pressed() {}

// The pages' cases: not built yet.
void ColorBarBuilder::checkCanAddProcessTints() {}
void ColorBarBuilder::checkCanAddOverprints() {}
void ColorBarBuilder::addPrimaries() {}
void ColorBarBuilder::addOverprints() {}
