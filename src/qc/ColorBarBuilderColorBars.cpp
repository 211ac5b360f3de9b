// The saved colour bar page: the stored colour bars with their filter, the preview of the chosen
// one, and importing and deleting bars.
#include "controls/SimpleButton.h"
#include "qc/ColorBarBuilder.h"
#include "texts/Translations.h"

// The preview shows its patches in the large rows of the QC panel's own bar.
qint64 ColorBarBuilder::TheColorBar_GetMode() { return 7; }

// Both the list's opening and a change of the filter list the stored bars again.
void ColorBarBuilder::colorBarList_Opening() { LoadColorBars(); }
void ColorBarBuilder::ColorBarFilter_TextChanged() { LoadColorBars(); }

void ColorBarBuilder::DeleteColorBarButton_Opening() { centerCaption(DeleteColorBarButton(), Translations::kDelete()); }
void ColorBarBuilder::importColorBar_Opening() { centerCaption(importColorBar(), Translations::kImport()); }

// The page's reactions to the user: bound, and deciding nothing yet.
void ColorBarBuilder::colorBarList_SelectionChanged() {}
void ColorBarBuilder::DeleteColorBarButton_Pressed() {}
void ColorBarBuilder::importColorBar_Pressed() {}

// The page's case: not built yet.
void ColorBarBuilder::LoadColorBars() {}
void ColorBarBuilder::checkCanAddColorBar() {}
void ColorBarBuilder::addColorBar() {}
