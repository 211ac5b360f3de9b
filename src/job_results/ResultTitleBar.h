#pragma once

#include <QSize>
#include <QString>
#include <memory>

#include "colour/T7NCMTypes.h"

class ColorBarPatchDefinition;
class QPainter;
class RoundRectangle;
class ThemeLabel;

namespace T7NGUI {
class ColorGroup;
}

// The pieces of a result view's title bar that the QC panel and the history browser share: the
// status indicator's looks and drawing, the close cross on the swatch, the swatch's first look
// and a patch's title text.
namespace ResultTitleBar {

// The indicator's colours and word for an overall result.
struct StatusLook {
  std::shared_ptr<const T7NGUI::ColorGroup> fill, text;
  QString word;
};
StatusLook statusLook(T7NCM::DEResults status);

// The indicator on a canvas of that size: the result's word and "Click to see report" below it
// on a rounded face of the result's colour.
void paintStatus(QPainter& painter, const QSize& size, T7NCM::DEResults status);

// A cross inset by 30 % of the width, in the title's text colour, so that it reads on the swatch.
void drawCross(QPainter& painter, const QSize& size, const ThemeLabel& title);

// The swatch as a title bar opens: a thin rounded border around the neutral fill.
void openSwatch(RoundRectangle& swatch);

// The patch's title, followed by the name of its process value's profile in brackets (without
// ".icc", then without ".icm") when it names one.
QString patchTitle(const ColorBarPatchDefinition& patch);

}  // namespace ResultTitleBar
