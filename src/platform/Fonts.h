#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

// The program's layouts name font faces as "Arial", "Arial Bold", "Arial Narrow",
// "Courier New Bold" or "System". Each maps to an installed metric-compatible family and weight,
// so that text measures the same as in the layouts' design.
namespace Fonts {

// The font of a face name at a size in layout points. Layout points are device-independent
// pixels, the unit of every position and size in the layouts, so the size is set in pixels.
// A trailing " Bold" asks for the bold weight; "System" is the application's default family;
// a face without a known counterpart is asked for by its own name.
// Qt loads every font at a whole pixel size, rounding any other (whichever way the size is
// given), so a size with a fraction is rounded here, and never below 1; ScaledFont keeps it.
QFont font(const QString& face, double size);

// A face at a size that need not be whole, such as a line shrunk half a point at a time until it
// fits. The font is taken at a multiple of the size that is whole (the size itself when it is
// whole, so that such text looks as through `font`) and its measures and drawing are scaled
// back down. Sizes below 1 count as 1.
// Where a text is drawn: on the screen, whose interface may be drawn smaller, so that no font is
// made below what still reads there; or on paper (a report's page), which takes every size as
// given whatever the screen.
enum class Surface { Screen, Paper };

class ScaledFont {
public:
  ScaledFont(const QString& face, double size, QFont::HintingPreference hinting = QFont::PreferDefaultHinting,
             Surface surface = Surface::Screen);

  double size() const { return mSize; }
  // The whole-sized font and the factor from its measures to those of the size asked for.
  const QFont& wholeFont() const { return mFont; }
  double scale() const { return mScale; }
  double horizontalAdvance(const QString& text) const;
  double ascent() const;
  // Draws the text in the painter's pen with its baseline starting at `baseline`.
  void draw(QPainter& painter, const QPointF& baseline, const QString& text) const;

private:
  double mSize;
  QFont mFont;    // at mSize / mScale, a whole number of pixels
  double mScale;  // from the font's size down to mSize
};

}  // namespace Fonts
