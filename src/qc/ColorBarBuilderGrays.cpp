// The grey page: the fixed ramp of process greys and its quick selections.
#include "controls/SimpleButton.h"
#include "qc/ColorBarBuilder.h"
#include "texts/Translations.h"

void ColorBarBuilder::selectGray10Pct_Opening() { centerCaption(selectGray10Pct(), Translations::kSelect10PCT()); }
void ColorBarBuilder::SelectGrayClear_Opening() { centerCaption(SelectGrayClear(), Translations::kClearSelections()); }
void ColorBarBuilder::selectGrayQuarter_Opening() {
  centerCaption(selectGrayQuarter(), Translations::kSelectQuarters());
}

// The page's reactions to the user: bound, and deciding nothing yet.
void ColorBarBuilder::GrayPatches_Opening() {}
void ColorBarBuilder::GrayPatches_SelectionCountChanged() {}
void ColorBarBuilder::selectGray10Pct_Pressed() {}
void ColorBarBuilder::SelectGrayClear_Pressed() {}
void ColorBarBuilder::selectGrayQuarter_Pressed() {}

// The page's case: not built yet.
void ColorBarBuilder::checkCanAddNeutralPatches() {}
void ColorBarBuilder::addGrays() {}
