#include "qc/ColorBarBuilder.h"

#include "colour/T7NGUI.h"

ColorBarBuilder::ColorBarBuilder(QWidget* parent) : QWidget(parent) { T7NGUI::ensureColorsLoaded(); }

// The builder has no list of stored bars yet.
void ColorBarBuilder::LoadColorBars() {}

// The builder takes no measurements of its own yet.
bool ColorBarBuilder::WantsMeasurement() const { return false; }
