// The CMYK build page: a slider and a value field per ink, the ink swatches beside them, the
// preview of the build's colour and the patch name.
#include "colour/T7NGUI.h"
#include "controls/RoundRectangle.h"
#include "qc/ColorBarBuilder.h"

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

// The page's reactions to the user: bound, and deciding nothing yet.
void ColorBarBuilder::CyanSlider_ValueChanged() {}
void ColorBarBuilder::MagentaSlider_ValueChanged() {}
void ColorBarBuilder::YellowSlider_ValueChanged() {}
void ColorBarBuilder::BlackSlider_ValueChanged() {}
void ColorBarBuilder::CyanValue_ValueChanged() {}
void ColorBarBuilder::MagentaValue_ValueChanged() {}
void ColorBarBuilder::YellowValue_ValueChanged() {}
void ColorBarBuilder::BlackValue_ValueChanged() {}

// The page's case: not built yet.
void ColorBarBuilder::addBuild() {}
