#pragma once

#include <QColor>
#include <QPalette>
#include <memory>

#include "colour/ColourContrast.h"
#include "colour/T7NGUI.h"

// How readable a text is against what lies under it, by the contrast ratio of WCAG 2: the
// press result is read at arm's length under press-room light. Every control that draws text
// passes its colour through `readable`, so that a theme colour that reads well is kept and one
// that does not gives way to the nearest one that does.
namespace TextContrast {

using ColourContrast::ratio;

// Large text, which 3:1 lets be read: 18 points and above, 14 points when bold, which are 24
// and 18.7 layout pixels.
constexpr double kLargeText = 24.0;
constexpr double kLargeBoldText = 18.0 + 2.0 / 3.0;
bool isLarge(double size, bool bold);

// What the outline that shows a control is there needs against what lies around it.
constexpr double kBoundary = 3.0;
// The theme's border colour where it reaches that against the theme's page colours, else the
// nearest colour that does.
QColor boundary();

// What a text needs: enabled text 4.5:1, or 3:1 when large; a disabled caption 2.5:1, enough
// to read it while it still looks disabled. Sizes are layout pixels.
double needed(bool enabled, double size, bool bold = false);

// `wanted` when it reaches `minimum` against `under`; otherwise the colour of the same hue and
// saturation whose lightness is nearest to it and reaches it. Black or white always does for
// any minimum up to 4.5.
QColor readable(const QColor& wanted, const QColor& under, double minimum);
inline QColor readable(const QColor& wanted, const QColor& under, bool enabled, double size, bool bold = false) {
  return readable(wanted, under, needed(enabled, size, bold));
}

// The group's colour of the current appearance when it reaches `minimum` against `under`;
// otherwise the group's other colour when that does; otherwise the nearest colour as above.
QColor readable(const std::shared_ptr<const T7NGUI::ColorGroup>& group, const QColor& under, double minimum);
inline QColor readable(const std::shared_ptr<const T7NGUI::ColorGroup>& group, const QColor& under, bool enabled,
                       double size, bool bold = false) {
  return readable(group, under, needed(enabled, size, bold));
}

// The palette's disabled text colours moved, where they must be, to read as disabled captions
// on its backgrounds: the platform's menus and lists draw their headings as disabled entries.
// A heading that must be read as well as any text (an account's e-mail) asks for more.
void readableDisabledText(QPalette& palette, double minimum = needed(false, 0));

using ColourContrast::onPatch;

}  // namespace TextContrast
