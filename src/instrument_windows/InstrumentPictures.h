#pragma once

#include <QIcon>
#include <QRectF>
#include <QSizeF>

#include "colour/VEXO.h"

class QPainter;

// The pictures of instrument state: each loaded once from the resources folder on first use
// and kept for the rest of the run; null when the file could not be read (the next call tries
// again). "Black" pictures are drawn for the light appearance, "White" ones for the dark.
QIcon Black0();
QIcon Black25();
QIcon Black50();
QIcon Black75();
QIcon Black100();
QIcon White0();
QIcon White25();
QIcon White50();
QIcon White75();
QIcon White100();
QIcon WhitePlug();
QIcon USBblack();
QIcon USBwhite();
QIcon icon_connecting_bluetooth_dark1x();   // with its @2x and @3x renditions
QIcon icon_connecting_bluetooth_light1x();  // with its @2x and @3x renditions
QIcon GenericCalibrationVexo();             // the instrument on its calibration tile
QIcon GenericCalibrationTile();

// A picture's size at display scale 1; empty for a null picture.
QSize pictureSize(const QIcon& picture);
// Draws the whole picture into the rectangle, enlarged or reduced to fill it.
void drawPicture(QPainter& g, const QIcon& picture, const QRectF& target);
// Draws the whole picture as large as it fits into an area at the painter's origin, keeping its
// proportions, centred.
void drawPictureCentred(QPainter& g, const QIcon& picture, const QSizeF& area);

namespace VEXO {

// The pictures follow the appearance; `invert` asks for those of the other appearance, for a
// picture drawn on a background of that appearance.

// A battery level as a fraction of full charge (0 to 1), or above 2 for external power.
QIcon BatteryIcon(double level, bool invert);
// The picture of an interface; null for one that is neither Bluetooth nor USB.
QIcon InterfaceIcon(InterfaceType type, bool invert);
// Four bars rising left to right, lit by the received strength in dBm, drawn across the whole
// paint device inside `margin`. Nothing without a painter.
void PaintSignalStrength(QPainter* g, double strength, int margin, bool invert);

}  // namespace VEXO
